// Linked into the test builds of a program in place of platform/allocation.cpp
// and of the C++ library's allocation, so that a test can choose, as the
// program starts, which allocation of its run fails. The environment
// variable KVAT_FAILING_ALLOCATION says which:
//   zeroed:K  the K-th zero-filled block of the run (allocateZeroed) cannot be had;
//   name:K    the K-th array allocated by new (nothrow), a name too long for its inline buffer;
//   over:N    every allocation by new of N bytes or more throws std::bad_alloc.
// Unset, every allocation is as always.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/allocation.h"

namespace {

enum class Failing { nothing, zeroed, name, over };

struct Choice {
  Failing what = Failing::nothing;
  unsigned long long number = 0;
};

// Read once, at the first allocation; getenv and strtoull allocate nothing.
const Choice& choice() {
  static const Choice chosen = [] {
    Choice c;
    const char* setting = std::getenv("KVAT_FAILING_ALLOCATION");
    if (setting == nullptr) return c;
    const char* colon = std::strchr(setting, ':');
    if (colon == nullptr) return c;
    std::size_t kind = static_cast<std::size_t>(colon - setting);
    if (kind == 6 && std::strncmp(setting, "zeroed", 6) == 0) c.what = Failing::zeroed;
    if (kind == 4 && std::strncmp(setting, "name", 4) == 0) c.what = Failing::name;
    if (kind == 4 && std::strncmp(setting, "over", 4) == 0) c.what = Failing::over;
    c.number = std::strtoull(colon + 1, nullptr, 10);
    return c;
  }();
  return chosen;
}

unsigned long long zeroedBlocks = 0;
unsigned long long nameArrays = 0;

void* allocateOrThrow(std::size_t size) {
  const Choice& c = choice();
  if (c.what == Failing::over && size >= c.number) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* allocateZeroed(std::size_t count, std::size_t size) {
  const Choice& c = choice();
  if (c.what == Failing::zeroed && ++zeroedBlocks == c.number) return nullptr;
  return std::calloc(count, size);
}

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  const Choice& c = choice();
  if (c.what == Failing::name && ++nameArrays == c.number) return nullptr;
  if (c.what == Failing::over && size >= c.number) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
