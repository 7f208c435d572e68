// The 2D quad batch: every 2D node draws through the one batch of its driver, which collects
// quads (and blocks of indexed primitives) that share a material and draws each run of them
// with a single drawVertexPrimitiveList call. Also the mesh-buffer block that the batch and
// drawMeshBuffer take.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/Material.h"
#include "engine/video/Vertex.h"

namespace quarl::video {

class IVideoDriver;

// A block of indexed primitives. The owner answers the vertex and index data; the block itself
// holds how to draw them. The batch reads the vertices as S2DVertex records whatever the vertex
// type says; drawMeshBuffer honours the vertex type.
class IMeshBuffer : public virtual IReferenceCounted {
public:
  ~IMeshBuffer() override {}

  virtual const void* getVertices() const = 0;
  virtual u32 getVertexCount() const = 0;
  // 16-bit indices into this block's own vertices.
  virtual const u16* getIndices() const = 0;
  virtual u32 getIndexCount() const = 0;
  virtual VertexType getVertexType() const = 0;

  PrimitiveType primitiveType = EPT_TRIANGLES;
  u32 primitiveCount = 0;
  SMaterial material;
};

// A mesh buffer of type-0 vertices that owns its arrays: what the 2D nodes fill.
class CMeshBuffer2D : public IMeshBuffer {
public:
  const void* getVertices() const override { return vertices.const_pointer(); }
  u32 getVertexCount() const override { return vertices.size(); }
  const u16* getIndices() const override { return indices.const_pointer(); }
  u32 getIndexCount() const override { return indices.size(); }
  VertexType getVertexType() const override { return EVT_STANDARD; }

  array<S2DVertex> vertices;
  array<u16> indices;
};

// What addQuad takes: the quad's material (not copied unless it starts a new run) and its
// corners, drawn as the triangles 0, 1, 2 and 0, 2, 3.
struct SQuad2D {
  const SMaterial* material = nullptr;
  S2DVertex vertices[4];
};

class IQuadBatch : public virtual IReferenceCounted {
public:
  ~IQuadBatch() override {}

  // Switches the driver to its 2D states and forgets whatever is pending, without drawing it.
  virtual void begin() = 0;
  // The same as flush.
  virtual void end() = 0;
  // Draws what is pending, if anything, with the batch's material. An empty batch makes no
  // driver call at all.
  virtual void flush() = 0;
  // Nothing for a null material. A new material (or pending blocks) flushes first.
  virtual void addQuad(const SQuad2D& quad) = 0;
  // positions and textureCoords point at four entries each; all corners share z and colour.
  virtual void addQuad(const SMaterial* material, const vector2df* positions, const vector2df* textureCoords, f32 z,
                       SColor color) = 0;
  // Appends a block, its indices rebased onto the vertices already pending. Nothing for null or
  // for a block with at least the driver's primitive limit.
  virtual void addPrimitives(const IMeshBuffer* block) = 0;
};

class CQuadBatch2D : public IQuadBatch {
public:
  static constexpr u32 kVertexCapacity = 4096;
  static constexpr u32 kIndexCapacity = 6144;
  static constexpr u32 kQuadIndexCount = 6144;

  // The driver owns the batch, so the batch does not grab it.
  explicit CQuadBatch2D(IVideoDriver* driver);
  ~CQuadBatch2D() override;

  CQuadBatch2D(const CQuadBatch2D&) = delete;
  CQuadBatch2D& operator=(const CQuadBatch2D&) = delete;

  void begin() override;
  void end() override;
  void flush() override;
  void addQuad(const SQuad2D& quad) override;
  void addQuad(const SMaterial* material, const vector2df* positions, const vector2df* textureCoords, f32 z,
               SColor color) override;
  void addPrimitives(const IMeshBuffer* block) override;

  // What is pending, for tests and statistics.
  u32 getVertexCount() const { return vertexCount; }
  u32 getIndexCount() const { return indexCount; }
  u32 getPrimitiveCount() const { return primitiveCount; }
  bool isQuadMode() const { return quadMode; }
  const SMaterial& getMaterial() const { return material; }

private:
  // Starts a run of quads with the material when it differs from the pending one.
  void prepareQuad(const SMaterial& quadMaterial);
  void appendQuad(const S2DVertex* corners);

  IVideoDriver* driver;
  SMaterial material;
  PrimitiveType primitiveType;
  bool quadMode;
  u32 primitiveCount;
  S2DVertex* vertices;
  u32 vertexCount;
  u32 vertexCapacity;
  u16* indices;
  u32 indexCount;
  u32 indexCapacity;
  // 4k, 4k+1, 4k+2, 4k, 4k+2, 4k+3 for every quad k that fits the vertex array.
  u16* quadIndices;
};

}  // namespace quarl::video
