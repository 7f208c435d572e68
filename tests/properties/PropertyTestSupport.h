// Helpers the property tests share: plain property values made in one call.
#pragma once

#include "engine/core/PropertyData.h"

namespace quarl::test {

inline PropertyHolder intValue(s32 v) {
  PropertyHolder h;
  makeIntProperty(h, v);
  return h;
}

inline PropertyHolder floatValue(f32 v) {
  PropertyHolder h;
  makeFloatProperty(h, v);
  return h;
}

inline PropertyHolder boolValue(bool v) {
  PropertyHolder h;
  makeBoolProperty(h, v);
  return h;
}

}  // namespace quarl::test
