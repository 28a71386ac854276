// Stands in for the C++ library's allocation that may fail (new (nothrow)
// of an array) in the builds of kvat that cannot have the memory of one name
// too long for its inline buffer: the KVAT_FAILING_NAME_ALLOCATION-th such
// allocation of the run (counted from 1) fails, the others are as always.
#include <cstddef>
#include <new>

namespace {

int allocations = 0;

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (++allocations == KVAT_FAILING_NAME_ALLOCATION) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
