// The dynamic-light record the drivers keep by value in their light lists. The common driver
// only stores and counts the records; each concrete driver reads the fields it supports.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl::video {

enum LightType : s32 {
  ELT_POINT = 0,
  ELT_SPOT = 1,
  ELT_DIRECTIONAL = 2,
};

struct SLight {
  // Channels from 0 to 1.
  SColorf ambientColor{0.0f, 0.0f, 0.0f, 1.0f};
  SColorf diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
  SColorf specularColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Constant, linear and quadratic attenuation.
  vector3df attenuation{1.0f, 0.0f, 0.0f};
  // The range of the Direct3D drivers; OpenGL does not read it.
  f32 radius = 100.0f;
  // Cone half-angles of spot lights, in degrees; only Direct3D reads the inner one.
  f32 outerCone = 45.0f;
  f32 innerCone = 0.0f;
  f32 falloff = 2.0f;
  // Kept for the record's layout; no driver reads it.
  u32 reserved = 0;
  LightType type = ELT_POINT;
  vector3df position;
  vector3df direction{0.0f, 0.0f, 1.0f};
};

}  // namespace quarl::video
