// Stands in for platform/allocation.cpp in the builds of kvat that cannot
// have the memory of one of their blocks: the block of
// KVAT_FAILING_ELEMENT_COUNT elements.
#include <cstdlib>

#include "platform/allocation.h"

void* allocateZeroed(std::size_t count, std::size_t size) {
  if (count == KVAT_FAILING_ELEMENT_COUNT) return nullptr;
  return std::calloc(count, size);
}
