// Hands the block of one chosen object, once it is freed, to the next allocation of the same
// size, as a busy allocator often does: a test can make a new object take the address of one
// just destroyed, deterministically. Replaces every form of new and delete (each block freed by
// the allocator that made it). Include it in exactly one source file of a test program.
#pragma once

#include <cstdlib>
#include <new>

namespace {
void* reuseWatched = nullptr;
void* reuseHeld = nullptr;
std::size_t reuseSize = 0;

// The next time block is freed it is kept, and the next allocation of size bytes gets it.
[[maybe_unused]] void reuseAddressOf(const void* block, std::size_t size) {
  reuseWatched = const_cast<void*>(block);
  reuseHeld = nullptr;
  reuseSize = size;
}

// Frees a block still kept; nothing is watched afterwards.
[[maybe_unused]] void stopReusing() {
  if (reuseHeld) std::free(reuseHeld);
  reuseWatched = nullptr;
  reuseHeld = nullptr;
  reuseSize = 0;
}
}  // namespace

// Kept out of line: inlined, the compiler would see free() meet a pointer from operator new.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (reuseHeld && size == reuseSize) {
    void* memory = reuseHeld;
    reuseHeld = nullptr;
    return memory;
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return ::operator new(size); }
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* memory) noexcept {
  if (memory && memory == reuseWatched) {
    reuseWatched = nullptr;
    reuseHeld = memory;
    return;
  }
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }
__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept { ::operator delete(memory); }
__attribute__((noinline)) void operator delete[](void* memory) noexcept { ::operator delete(memory); }
__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept { ::operator delete(memory); }
__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept { ::operator delete(memory); }
