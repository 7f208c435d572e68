// Growable array used for every list in the engine. Elements are moved by destroying a slot and
// copy-constructing it again, never by raw memory moves, so elements that own buffers stay valid.
#pragma once

#include <cassert>
#include <functional>
#include <utility>

#include "engine/core/Allocator.h"
#include "engine/core/Types.h"

namespace quarl {

template <typename T>
class array {
public:
  array() : data(nullptr), allocated(0), used(0), ownsBuffer(false), sorted(true) {}

  array(const array& other) : array() { *this = other; }

  ~array() { clear(); }

  array& operator=(const array& other) {
    if (this == &other) return *this;
    clear();
    if (other.allocated > 0) {
      data = allocator.allocate(other.allocated);
      ownsBuffer = true;
    }
    used = other.used;
    sorted = other.sorted;
    allocated = other.allocated;
    for (u32 i = 0; i < other.used; ++i) allocator.construct(&data[i], other.data[i]);
    return *this;
  }

  // Inserts before position index (index == size() appends).
  void insert(const T& element, u32 index) {
    assert(index <= used);
    if (used + 1 > allocated) {
      // The element may live in the buffer that is about to be freed.
      const T copy(element);
      u32 extra;
      if (allocated >= 500)
        extra = used / 4;
      else if (allocated >= 5)
        extra = used;
      else
        extra = 5;
      reallocate(used + 1 + extra);
      shiftUpAndPlace(copy, index);
    } else if (aliasesElements(element)) {
      // Shifting would overwrite (or destroy) the element before it is copied.
      const T copy(element);
      shiftUpAndPlace(copy, index);
    } else {
      shiftUpAndPlace(element, index);
    }
    sorted = false;
    ++used;
  }

  void push_back(const T& element) { insert(element, used); }

  // Removes element index, keeping the order of the rest.
  void erase(u32 index) {
    assert(index < used);
    for (u32 i = index + 1; i < used; ++i) {
      allocator.destruct(&data[i - 1]);
      allocator.construct(&data[i - 1], data[i]);
    }
    allocator.destruct(&data[used - 1]);
    --used;
  }

  // Removes element index by moving the last element into its place.
  void eraseFast(u32 index) {
    assert(index < used);
    const u32 last = used - 1;
    if (index != last) {
      allocator.destruct(&data[index]);
      allocator.construct(&data[index], data[last]);
    }
    sorted = false;
    allocator.destruct(&data[last]);
    --used;
  }

  // Moves the elements into a fresh buffer of exactly n slots; used is clipped to n.
  void reallocate(u32 n) {
    T* old = data;
    const u32 keep = used < n ? used : n;
    data = allocator.allocate(n);
    for (u32 i = 0; i < keep; ++i) allocator.construct(&data[i], old[i]);
    if (ownsBuffer && old) {
      for (u32 i = 0; i < used; ++i) allocator.destruct(&old[i]);
      allocator.deallocate(old);
    }
    ownsBuffer = true;
    allocated = n;
    used = keep;
  }

  // Sets the element count without constructing or destroying anything: meant for plain
  // element types whose slots are then written directly.
  void setUsed(u32 n) {
    if (allocated < n) reallocate(n);
    used = n;
  }

  // Forgets the buffer; destroys and frees it only when this array owns it.
  void clear() {
    if (ownsBuffer) {
      for (u32 i = 0; i < used; ++i) allocator.destruct(&data[i]);
      allocator.deallocate(data);
      ownsBuffer = false;
    }
    data = nullptr;
    used = 0;
    allocated = 0;
    sorted = true;
  }

  // Adopts a buffer of size constructed elements; it is destroyed and freed on clear only when
  // canDeleteMemory is set (then it must come from allocator<T>).
  void set_pointer(T* buffer, u32 size, bool isSorted, bool canDeleteMemory) {
    clear();
    data = buffer;
    allocated = size;
    used = size;
    sorted = isSorted;
    ownsBuffer = canDeleteMemory;
  }

  // Ascending heap sort by operator<; not stable. The heap is addressed from 1.
  void sort() {
    if (sorted || used < 2) return;
    for (u32 i = (used - 1) / 2 + 1; i-- > 0;) heapSink(i + 1, used + 1);
    for (u32 i = used; i-- > 0;) {
      swapSlots(0, i);
      heapSink(1, i + 1);
    }
    sorted = true;
  }

  // Index of the first element equal to value, -1 when there is none.
  s32 linear_search(const T& value) const {
    for (u32 i = 0; i < used; ++i)
      if (data[i] == value) return static_cast<s32>(i);
    return -1;
  }

  T& operator[](u32 index) { return data[index]; }
  const T& operator[](u32 index) const { return data[index]; }

  T& getLast() {
    assert(used > 0);
    return data[used - 1];
  }
  const T& getLast() const {
    assert(used > 0);
    return data[used - 1];
  }

  u32 size() const { return used; }
  u32 allocated_size() const { return allocated; }
  bool empty() const { return used == 0; }
  bool isSorted() const { return sorted; }
  bool ownsMemory() const { return ownsBuffer; }

  T* pointer() { return data; }
  const T* const_pointer() const { return data; }

  T* begin() { return data; }
  T* end() { return data + used; }
  const T* begin() const { return data; }
  const T* end() const { return data + used; }

private:
  bool aliasesElements(const T& element) const {
    const std::less<const T*> before;
    return data && !before(&element, data) && before(&element, data + used);
  }

  // Moves [index, used) up one slot, last first, then constructs the element at index.
  // Slot used holds nothing yet, so it is only constructed.
  void shiftUpAndPlace(const T& element, u32 index) {
    for (u32 i = used; i > index; --i) {
      if (i < used) allocator.destruct(&data[i]);
      allocator.construct(&data[i], data[i - 1]);
    }
    if (index < used) allocator.destruct(&data[index]);
    allocator.construct(&data[index], element);
  }

  // Heap position p (from 1) is slot p - 1.
  void heapSink(u32 p, u32 m) {
    while (2 * p < m) {
      u32 c = 2 * p;
      if (c + 1 < m && data[c - 1] < data[c]) ++c;
      if (!(data[p - 1] < data[c - 1])) return;
      swapSlots(p - 1, c - 1);
      p = c;
    }
  }

  void swapSlots(u32 a, u32 b) {
    if (a == b) return;
    using std::swap;
    swap(data[a], data[b]);
  }

  T* data;
  u32 allocated;
  u32 used;
  quarl::allocator<T> allocator;
  bool ownsBuffer;
  bool sorted;
};

}  // namespace quarl
