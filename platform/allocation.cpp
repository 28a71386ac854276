#include "platform/allocation.h"

#include <cstdlib>

// Alone in its file: a test build links its own definition in place of this
// one to make an allocation fail.
void* allocateZeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }
