// Counts every allocation of the benchmark program that includes it, so a benchmark can show
// that a warm path allocates nothing. Include it from exactly one source of a program: it
// replaces the global allocation functions.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<unsigned long long> benchAllocations{0};

// The replacements pair malloc with free themselves; g++ cannot see that and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  benchAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
