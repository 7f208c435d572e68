// Counts the program's allocations while counting is on, so a test can show that a path
// (a frame's drawing, the level's update) allocates nothing once its buffers have grown.
// Replaces every form of new and delete, so each block is freed by the allocator that made it
// (Mesa's compiler allocates with the nothrow form and frees with the plain one). Include it in
// exactly one source file of a test program.
#pragma once

#include <cstdlib>
#include <new>

namespace {
bool countingAllocations = false;
unsigned allocationCount = 0;
}  // namespace

// Kept out of line: inlined, the compiler would see free() meet a pointer from operator new.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (countingAllocations) ++allocationCount;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (countingAllocations) ++allocationCount;
  return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return ::operator new(size); }
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
