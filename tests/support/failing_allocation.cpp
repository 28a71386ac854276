// Stands in for platform/allocation.cpp in the builds of kvat that cannot
// have the memory of one of their blocks: the block of KVAT_FAILING_BLOCK
// bytes.
#include <cstdlib>

#include "compiler/compilation_pass.h"
#include "compiler/reference_table.h"
#include "platform/allocation.h"

void* allocateZeroed(std::size_t count, std::size_t size) {
  if (count * size == KVAT_FAILING_BLOCK) return nullptr;
  return std::calloc(count, size);
}
