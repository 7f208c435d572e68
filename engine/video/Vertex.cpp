// Pitches and names of the vertex types, and how many vertices a primitive count consumes.
#include "engine/video/Vertex.h"

namespace quarl::video {

u32 getVertexPitch(VertexType type) {
  switch (type) {
    case EVT_STANDARD:
      return sizeof(S2DVertex);
    case EVT_STANDARD_2T:
      return sizeof(S2DVertex2TCoords);
    case EVT_NORMALS:
      return sizeof(SVertex);
    case EVT_2TCOORDS:
      return sizeof(SVertex2TCoords);
    case EVT_TANGENTS:
      return sizeof(SVertexTangents);
  }
  return sizeof(S2DVertex);
}

const char* getVertexTypeName(VertexType type) {
  switch (type) {
    case EVT_STANDARD:
      return "standard";
    case EVT_STANDARD_2T:
      return "standard_2t";
    case EVT_NORMALS:
      return "normals";
    case EVT_2TCOORDS:
      return "2tcoords";
    case EVT_TANGENTS:
      return "tangents";
  }
  return nullptr;
}

// Each case gives the vertex count for n primitives; for example, 4 strip or fan triangles need 4
// + 2 = 6 vertices and 3 quad-strip quads need 2*3 + 2 = 8. The u32 products wrap for counts above
// about a billion.
u32 getPrimitiveVertexCount(PrimitiveType type, u32 primitiveCount) {
  const u32 n = primitiveCount;
  switch (type) {
    case EPT_POINTS:
    // A loop closes back on its first vertex, so n lines use n vertices; a polygon's count is
    // taken as its corner count.
    case EPT_LINE_LOOP:
    case EPT_POLYGON:
    case EPT_POINT_SPRITES:
      return n;
    case EPT_LINE_STRIP:
      return n + 1;
    case EPT_LINES:
      return 2 * n;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
      return n + 2;
    case EPT_TRIANGLES:
      return 3 * n;
    case EPT_QUAD_STRIP:
      return 2 * n + 2;
    case EPT_QUADS:
      return 4 * n;
  }
  // Reached only for a value outside the enumerators, for example one cast from an integer.
  return 0;
}

}  // namespace quarl::video
