// The content sources' one-line grab of a pointer that may be null, for members that keep a
// reference to a service given at construction.
#pragma once

namespace quarl::content {

template <typename T>
inline void grabIf(T* object) {
  if (object) object->grab();
}

}  // namespace quarl::content
