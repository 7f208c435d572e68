// Stateless element allocator shared by strings and arrays: raw storage from the global
// allocation operator, elements constructed and destroyed in place one by one.
#pragma once

#include <new>
#include <utility>

#include "engine/core/Types.h"

namespace quarl {

template <typename T>
class allocator {
public:
  T* allocate(u32 count) { return static_cast<T*>(::operator new(static_cast<std::size_t>(count) * sizeof(T))); }
  void deallocate(T* p) { ::operator delete(p); }
  void construct(T* p, const T& value) { ::new (static_cast<void*>(p)) T(value); }
  void destruct(T* p) { p->~T(); }
};

}  // namespace quarl
