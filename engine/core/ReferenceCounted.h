// The one reference-counted base of every shared object, and two helpers that keep the
// grab/drop bookkeeping out of callers: RefHolder (owns one reference) and dropAndNull.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

// Starts with the creator's reference; the last drop deletes through the virtual destructor.
// The count is a plain integer: an object is grabbed and dropped on one thread at a time.
class IReferenceCounted {
public:
  IReferenceCounted() : referenceCount(1) {}
  // A copy is a new object: it starts with its own creator's reference.
  IReferenceCounted(const IReferenceCounted&) : referenceCount(1) {}
  // Assigning the contents of an object never hands over its owners.
  IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }
  virtual ~IReferenceCounted() {}

  // const so that holders of const pointers can still share ownership.
  void grab() const { ++referenceCount; }

  // True when this was the last reference and the object is gone.
  bool drop() const {
    --referenceCount;
    if (referenceCount == 0) {
      delete this;
      return true;
    }
    return false;
  }

  s32 getReferenceCount() const { return referenceCount; }

private:
  mutable s32 referenceCount;
};

// Releases a member pointer and clears it; templated so the drop goes through the
// pointee's own base when it derives from IReferenceCounted virtually.
template <typename T>
inline void dropAndNull(T*& pointer) {
  if (pointer) {
    pointer->drop();
    pointer = nullptr;
  }
}

// Makes a member pointer hold a reference to object (or nothing). Grabs before dropping, as
// the old and new object may be the same.
template <typename T>
inline void holdReference(T*& slot, T* object) {
  if (object) object->grab();
  T* old = slot;
  slot = object;
  if (old) old->drop();
}

// Owns one reference of a property value or collection. Raw pointers given to it are adopted
// without a grab, because they come fresh from a constructor, clone or factory.
template <typename T>
class RefHolder {
public:
  RefHolder() : object(nullptr) {}
  RefHolder(T* adopted) : object(adopted) {}
  RefHolder(const RefHolder& other) : object(other.object) {
    if (object) object->grab();
  }
  ~RefHolder() {
    if (object) object->drop();
  }

  RefHolder& operator=(const RefHolder& other) {
    if (object == other.object) return *this;
    // Grab before dropping: the old object may be what keeps the new one alive.
    if (other.object) other.object->grab();
    T* old = object;
    object = other.object;
    if (old) old->drop();
    return *this;
  }

  void reset(T* adopted) {
    if (adopted == object) return;
    T* old = object;
    object = adopted;
    if (old) old->drop();
  }

  // A holder of a deep copy. A template so that only holders that clone need a clone().
  template <typename U = T>
  RefHolder clone() const {
    if (!object) return RefHolder();
    return RefHolder(static_cast<U*>(object->clone()));
  }

  bool isNull() const { return object == nullptr; }
  T* get() const { return object; }
  T* operator->() const { return object; }

private:
  T* object;
};

}  // namespace quarl
