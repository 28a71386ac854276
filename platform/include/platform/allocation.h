// Memory that a program keeps until it ends.
#pragma once

#include <cstddef>

// A zero-filled block of `count` elements of `size` bytes each, or nullptr
// when the memory cannot be had. It is never released: the end of the
// process takes it back.
void* allocateZeroed(std::size_t count, std::size_t size);
