// The 2D quad batch. Its arrays are allocated once, so adding and flushing never allocate.
#include "engine/video/QuadBatch.h"

#include <cassert>
#include <cstring>

#include "engine/video/VideoDriver.h"

namespace quarl::video {

CQuadBatch2D::CQuadBatch2D(IVideoDriver* owner)
    : driver(owner),
      primitiveType(EPT_TRIANGLES),
      quadMode(true),
      primitiveCount(0),
      vertices(new S2DVertex[kVertexCapacity]),
      vertexCount(0),
      vertexCapacity(kVertexCapacity),
      indices(new u16[kIndexCapacity]),
      indexCount(0),
      indexCapacity(kIndexCapacity),
      quadIndices(new u16[kQuadIndexCount]) {
  // 6144 / 6 gives 1024 quads, whose 4 × 1024 = 4096 vertices match the vertex capacity, so every
  // pending quad has its indices ready and the largest index, 4095, fits in u16.
  for (u32 k = 0; k < kQuadIndexCount / 6; ++k) {
    // For quad k = 2 the six entries are 8, 9, 10, 8, 10, 11: two triangles sharing the diagonal
    // from corner 0 to corner 2.
    const u16 first = static_cast<u16>(4 * k);
    u16* six = quadIndices + 6 * k;
    six[0] = first;
    six[1] = static_cast<u16>(first + 1);
    six[2] = static_cast<u16>(first + 2);
    six[3] = first;
    six[4] = static_cast<u16>(first + 2);
    six[5] = static_cast<u16>(first + 3);
  }
}

CQuadBatch2D::~CQuadBatch2D() {
  delete[] vertices;
  delete[] indices;
  delete[] quadIndices;
}

void CQuadBatch2D::begin() {
  // Pending geometry is dropped rather than drawn, so anything added before begin is lost.
  driver->set2DRenderStates();
  vertexCount = 0;
  indexCount = 0;
  primitiveCount = 0;
}

void CQuadBatch2D::end() { flush(); }

void CQuadBatch2D::flush() {
  if (primitiveCount == 0) return;
  driver->setMaterial(material);
  // In quad mode the indices array is never filled, and the prebuilt quadIndices pattern is drawn
  // instead, two triangles per quad.
  driver->drawVertexPrimitiveList(vertices, vertexCount, quadMode ? quadIndices : indices, primitiveCount, EVT_STANDARD,
                                  EIT_16BIT, primitiveType);
  vertexCount = 0;
  indexCount = 0;
  primitiveCount = 0;
}

void CQuadBatch2D::prepareQuad(const SMaterial& quadMaterial) {
  // The quad's material on the left: only its layers in use take part in the comparison.
  if (quadMaterial != material || !quadMode) {
    // Flushing before the material is replaced draws what is pending with the material it was
    // added under.
    flush();
    material = quadMaterial;
    quadMode = true;
    primitiveType = EPT_TRIANGLES;
  }
  // One vertex slot stays unused: at most 1023 quads are ever pending.
  if (vertexCount + 4 >= vertexCapacity) flush();
}

void CQuadBatch2D::appendQuad(const S2DVertex* corners) {
  std::memcpy(vertices + vertexCount, corners, 4 * sizeof(S2DVertex));
  vertexCount += 4;
  // indexCount only feeds getIndexCount here; quad draws read quadIndices, not indices.
  indexCount += 6;
  primitiveCount += 2;
}

void CQuadBatch2D::addQuad(const SQuad2D& quad) {
  if (!quad.material) return;
  prepareQuad(*quad.material);
  appendQuad(quad.vertices);
}

void CQuadBatch2D::addQuad(const SMaterial* quadMaterial, const vector2df* positions, const vector2df* textureCoords,
                           f32 z, SColor color) {
  if (!quadMaterial) return;
  assert(positions && textureCoords);
  prepareQuad(*quadMaterial);
  // The slot pointer is taken after prepareQuad because a flush there moves the write position
  // back to the start of the array.
  S2DVertex* corners = vertices + vertexCount;
  for (u32 i = 0; i < 4; ++i) {
    corners[i].position = vector3df(positions[i].x, positions[i].y, z);
    corners[i].color = color;
    corners[i].textureCoords = textureCoords[i];
  }
  vertexCount += 4;
  indexCount += 6;
  primitiveCount += 2;
}

void CQuadBatch2D::addPrimitives(const IMeshBuffer* block) {
  // A block at or above the driver's primitive limit is dropped entirely, not split.
  if (!block || block->primitiveCount >= driver->getPrimitiveLimit()) return;

  const u32 blockVertexCount = block->getVertexCount();
  const S2DVertex* blockVertices = static_cast<const S2DVertex*>(block->getVertices());
  const u16* blockIndices = block->getIndices();
  const u32 blockIndexCount = block->getIndexCount();
  // Counts without data behind them are a broken block; drawing it would read past its end.
  if ((blockVertexCount > 0 && !blockVertices) || (blockIndexCount > 0 && !blockIndices)) return;

  // Pending quads force a flush too: their indices exist only in the quadIndices pattern, which a
  // block's rebased indices cannot extend.
  if (block->material != material || block->primitiveType != primitiveType || quadMode) {
    flush();
    material = block->material;
    quadMode = false;
    primitiveType = block->primitiveType;
  }
  // As with quads, reaching capacity exactly flushes: 4000 pending vertices plus a 96-vertex block
  // gives 4096, so the pending run is drawn first.
  if (vertexCount + blockVertexCount >= vertexCapacity || indexCount + blockIndexCount >= indexCapacity) flush();

  // A block larger than the arrays even on its own is drawn straight from its own arrays;
  // copying it would overrun them.
  if (blockVertexCount > vertexCapacity || blockIndexCount > indexCapacity) {
    if (block->primitiveCount == 0) return;
    driver->setMaterial(material);
    // Nothing is pending here, since a block this large always met the flush condition above, and
    // material already holds the block's material.
    driver->drawVertexPrimitiveList(blockVertices, blockVertexCount, blockIndices, block->primitiveCount, EVT_STANDARD,
                                    EIT_16BIT, primitiveType);
    return;
  }

  if (blockVertexCount > 0) std::memcpy(vertices + vertexCount, blockVertices, blockVertexCount * sizeof(S2DVertex));
  const u32 base = vertexCount;
  u16* target = indices + indexCount;
  // Each index is shifted by the vertices already pending: with 40 pending, block index 2 becomes
  // 42.
  for (u32 i = 0; i < blockIndexCount; ++i) target[i] = static_cast<u16>(blockIndices[i] + base);
  vertexCount += blockVertexCount;
  indexCount += blockIndexCount;
  primitiveCount += block->primitiveCount;
}

}  // namespace quarl::video
