// The vertex records every driver draws from, and the primitive and index vocabularies of
// drawVertexPrimitiveList. The records are packed little-endian layouts that the drivers read at
// fixed byte offsets, so their sizes and offsets are pinned here.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl::video {

enum VertexType : s32 {
  EVT_STANDARD = 0,     // S2DVertex, 24 bytes
  EVT_STANDARD_2T = 1,  // S2DVertex2TCoords, 32 bytes
  EVT_NORMALS = 2,      // SVertex, 36 bytes
  EVT_2TCOORDS = 3,     // SVertex2TCoords, 44 bytes
  EVT_TANGENTS = 4,     // SVertexTangents, 60 bytes
};

// Any type outside the table has the pitch of the standard vertex.
u32 getVertexPitch(VertexType type);
// "standard", "standard_2t", "normals", "2tcoords", "tangents"; null outside the table.
const char* getVertexTypeName(VertexType type);

enum PrimitiveType : s32 {
  EPT_POINTS = 0,
  EPT_LINE_STRIP = 1,
  EPT_LINE_LOOP = 2,
  EPT_LINES = 3,
  EPT_TRIANGLE_STRIP = 4,
  EPT_TRIANGLE_FAN = 5,
  EPT_TRIANGLES = 6,
  EPT_QUAD_STRIP = 7,
  EPT_QUADS = 8,
  EPT_POLYGON = 9,
  EPT_POINT_SPRITES = 10,
};

// Vertices (or indices) that primitiveCount primitives of the type consume; 0 for an unknown type.
u32 getPrimitiveVertexCount(PrimitiveType type, u32 primitiveCount);

enum IndexType : s32 {
  EIT_16BIT = 0,
  EIT_32BIT = 1,
};

// Type 0: what the 2D quad batch and the sprite, text and particle nodes fill.
struct S2DVertex {
  S2DVertex() {}
  S2DVertex(const vector3df& position, SColor color, const vector2df& textureCoords)
      : position(position), color(color), textureCoords(textureCoords) {}
  S2DVertex(f32 x, f32 y, f32 z, SColor color, f32 u, f32 v) : position(x, y, z), color(color), textureCoords(u, v) {}

  vector3df position;
  SColor color;
  vector2df textureCoords;
};

// Type 1.
struct S2DVertex2TCoords {
  S2DVertex2TCoords() {}
  S2DVertex2TCoords(const vector3df& position, SColor color, const vector2df& textureCoords,
                    const vector2df& textureCoords2)
      : position(position), color(color), textureCoords(textureCoords), textureCoords2(textureCoords2) {}

  vector3df position;
  SColor color;
  vector2df textureCoords;
  vector2df textureCoords2;
};

// Type 2.
struct SVertex {
  SVertex() {}
  SVertex(const vector3df& position, const vector3df& normal, SColor color, const vector2df& textureCoords)
      : position(position), normal(normal), color(color), textureCoords(textureCoords) {}

  vector3df position;
  vector3df normal;
  SColor color;
  vector2df textureCoords;
};

// Type 3.
struct SVertex2TCoords {
  SVertex2TCoords() {}
  SVertex2TCoords(const vector3df& position, const vector3df& normal, SColor color, const vector2df& textureCoords,
                  const vector2df& textureCoords2)
      : position(position), normal(normal), color(color), textureCoords(textureCoords), textureCoords2(textureCoords2) {}

  vector3df position;
  vector3df normal;
  SColor color;
  vector2df textureCoords;
  vector2df textureCoords2;
};

// Type 4.
struct SVertexTangents {
  SVertexTangents() {}
  SVertexTangents(const vector3df& position, const vector3df& normal, SColor color, const vector2df& textureCoords,
                  const vector3df& tangent, const vector3df& binormal)
      : position(position), normal(normal), color(color), textureCoords(textureCoords), tangent(tangent),
        binormal(binormal) {}

  vector3df position;
  vector3df normal;
  SColor color;
  vector2df textureCoords;
  vector3df tangent;
  vector3df binormal;
};

// Drivers hand these arrays to the GPU and the batch copies them as raw bytes.
static_assert(sizeof(S2DVertex) == 24 && sizeof(S2DVertex2TCoords) == 32 && sizeof(SVertex) == 36 &&
                  sizeof(SVertex2TCoords) == 44 && sizeof(SVertexTangents) == 60,
              "vertex records have fixed pitches");
static_assert(std::is_trivially_copyable_v<S2DVertex> && std::is_trivially_copyable_v<S2DVertex2TCoords> &&
                  std::is_trivially_copyable_v<SVertex> && std::is_trivially_copyable_v<SVertex2TCoords> &&
                  std::is_trivially_copyable_v<SVertexTangents>,
              "vertex records are copied as bytes");
static_assert(offsetof(S2DVertex, color) == 12 && offsetof(S2DVertex, textureCoords) == 16);
static_assert(offsetof(S2DVertex2TCoords, color) == 12 && offsetof(S2DVertex2TCoords, textureCoords2) == 24);
static_assert(offsetof(SVertex, normal) == 12 && offsetof(SVertex, color) == 24 && offsetof(SVertex, textureCoords) == 28);
static_assert(offsetof(SVertex2TCoords, color) == 24 && offsetof(SVertex2TCoords, textureCoords2) == 36);
static_assert(offsetof(SVertexTangents, color) == 24 && offsetof(SVertexTangents, tangent) == 36 &&
              offsetof(SVertexTangents, binormal) == 48);

}  // namespace quarl::video
