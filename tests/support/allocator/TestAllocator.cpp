// The test programs' replacement of every form of new and delete, with the hooks of
// CountingAllocator.h and ReusingAllocator.h. A program holds one replacement, so one serves
// all three: each block is freed by the allocator that made it (Mesa's compiler allocates with
// the nothrow form and frees with the plain one).
#include <cstdlib>
#include <new>

#include "tests/support/CountingAllocator.h"
#include "tests/support/ReusingAllocator.h"

bool countingAllocations = false;
unsigned allocationCount = 0;

bool watchingAllocations = false;
std::size_t largeAllocationSize = 0;
unsigned largeAllocations = 0;

namespace {
void* reuseWatched = nullptr;
void* reuseHeld = nullptr;
std::size_t reuseSize = 0;
}  // namespace

void reuseAddressOf(const void* block, std::size_t size) {
  reuseWatched = const_cast<void*>(block);
  reuseHeld = nullptr;
  reuseSize = size;
}

void stopReusing() {
  if (reuseHeld) std::free(reuseHeld);
  reuseWatched = nullptr;
  reuseHeld = nullptr;
  reuseSize = 0;
}

namespace {
void* allocate(std::size_t size) noexcept {
  if (countingAllocations) ++allocationCount;
  if (watchingAllocations && size >= largeAllocationSize) ++largeAllocations;
  if (reuseHeld && size == reuseSize) {
    void* memory = reuseHeld;
    reuseHeld = nullptr;
    return memory;
  }
  return std::malloc(size ? size : 1);
}

void release(void* memory) noexcept {
  if (memory && memory == reuseWatched) {
    reuseWatched = nullptr;
    reuseHeld = memory;
    return;
  }
  std::free(memory);
}
}  // namespace

// Kept out of line: inlined, the compiler would see free() meet a pointer from operator new.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
__attribute__((noinline)) void* operator new[](std::size_t size) { return ::operator new(size); }
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { release(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { release(memory); }
__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
__attribute__((noinline)) void operator delete[](void* memory) noexcept { release(memory); }
__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
