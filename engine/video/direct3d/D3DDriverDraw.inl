// The drawing of the Direct3D drivers, one body for both APIs: every draw goes from user memory
// in one call (two for a line loop and for each shadow pass); no vertex or index buffers are
// made. Included by D3D8DriverDraw.cpp and D3D9DriverDraw.cpp after their API's driver header,
// with QUARL_D3D_VERSION, the alias CD3DDriver and kVertexLayouts set.
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/direct3d/D3DConversions_internal.h"

namespace quarl::video {

namespace {

constexpr u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The engine's normal-vertex record is what the type-2 layout code declares (position, normal,
// colour, texture coordinates), so the driver's own quads are filled in that order too.
SVertex vertexAt(f32 x, f32 y, f32 z, SColor color, f32 u, f32 v) {
  return SVertex(vector3df(x, y, z), vector3df(0.0f, 0.0f, 0.0f), color, vector2df(u, v));
}

D3DPRIMITIVETYPE toD3D(PrimitiveType type) {
  switch (type) {
    case EPT_LINE_STRIP:
    case EPT_LINE_LOOP:
      return D3DPT_LINESTRIP;
    case EPT_LINES:
      return D3DPT_LINELIST;
    case EPT_TRIANGLE_STRIP:
      return D3DPT_TRIANGLESTRIP;
    case EPT_TRIANGLE_FAN:
      return D3DPT_TRIANGLEFAN;
    case EPT_TRIANGLES:
      return D3DPT_TRIANGLELIST;
    default:
      return D3DPT_POINTLIST;
  }
}

}  // namespace

#if QUARL_D3D_VERSION == 9
// The last layout sent is cached: an unchanged type sends nothing (a reset sets it to -1).
void CD3DDriver::setVertexType(s32 vertexType) {
  if (vertexType == lastVertexType) return;
  lastVertexType = vertexType;
  if (vertexType < 0 || vertexType > EVT_TANGENTS || !device) return;
  if (!SUCCEEDED(device->SetFVF(kVertexLayouts[vertexType])))
    CLogger::getInstance()->log("Could not set vertex Shader.", ELL_ERROR);
}

void CD3DDriver::dropVertexProgram() {}
#else
// Direct3D 8 sets a layout and a vertex program through the one SetVertexShader: while a shader
// material's program is kept, the layout is only recorded.
void CD3DDriver::setVertexType(s32 vertexType) {
  lastVertexType = vertexType;
  if (vertexType < 0 || vertexType > EVT_TANGENTS || !device || vertexProgram) return;
  if (!SUCCEEDED(device->SetVertexShader(kVertexLayouts[vertexType])))
    CLogger::getInstance()->log("Could not set vertex Shader.", ELL_ERROR);
}

// The program leaves the device with its material: the recorded layout takes its place.
void CD3DDriver::dropVertexProgram() {
  if (!vertexProgram) return;
  vertexProgram = 0;
  setVertexType(lastVertexType);
}
#endif

void CD3DDriver::unbindStage0() {
  if (currentTextures[0]) setActiveTexture(0, nullptr);
}

void CD3DDriver::drawQuad(const void* vertices, UINT stride) {
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices, D3DFMT_INDEX16, vertices, stride);
}

void CD3DDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                          u32 primitiveCount, VertexType vertexType, IndexType indexType,
                                          PrimitiveType primitiveType) {
  if (!checkPrimitiveCount(primitiveCount)) return;
  CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                            primitiveType);
  if (!vertexCount || !primitiveCount || !device) return;

  setVertexType(vertexType);
  const UINT stride = getVertexPitch(vertexType);
  const D3DFORMAT indexFormat = indexType == EIT_16BIT ? D3DFMT_INDEX16 : D3DFMT_INDEX32;

  bool ready = false;
  if (renderMode == ED3DRM_2D)
    ready = set2DRenderStates();
  else if (renderMode == ED3DRM_3D)
    ready = set3DRenderStates();
  if (!ready) return;

  switch (primitiveType) {
    case EPT_LINE_STRIP:
    case EPT_LINES:
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
    case EPT_TRIANGLES:
      if (indices)
        device->DrawIndexedPrimitiveUP(toD3D(primitiveType), 0, vertexCount, primitiveCount, indices, indexFormat,
                                       vertices, stride);
      else
        device->DrawPrimitiveUP(toD3D(primitiveType), primitiveCount, vertices, stride);
      break;
    case EPT_LINE_LOOP: {
      if (primitiveCount > 1) {
        if (indices)
          device->DrawIndexedPrimitiveUP(D3DPT_LINESTRIP, 0, vertexCount, primitiveCount - 1, indices, indexFormat,
                                         vertices, stride);
        else
          device->DrawPrimitiveUP(D3DPT_LINESTRIP, primitiveCount - 1, vertices, stride);
      }
      // The closing line joins the vertex at position primitiveCount - 1 to vertex 0.
      const u16 closing[2] = {static_cast<u16>(primitiveCount - 1), 0};
      device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, closing, D3DFMT_INDEX16, vertices, stride);
      break;
    }
    case EPT_POINTS:
    case EPT_POINT_SPRITES: {
      // Points are drawn indexed; a caller without indices gets its vertices in order.
      if (primitiveType == EPT_POINT_SPRITES) device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
      device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
      device->SetRenderState(D3DRS_POINTSIZE, floatBits(material.thickness));
      device->SetRenderState(D3DRS_POINTSCALE_C, floatBits(1.0f));
      device->SetRenderState(D3DRS_POINTSIZE_MIN, floatBits(0.0f));
      device->SetRenderState(D3DRS_POINTSCALE_A, floatBits(0.0f));
      device->SetRenderState(D3DRS_POINTSCALE_B, floatBits(0.0f));
      if (indices)
        device->DrawIndexedPrimitiveUP(D3DPT_POINTLIST, 0, vertexCount, primitiveCount, indices, indexFormat, vertices,
                                       stride);
      else
        device->DrawPrimitiveUP(D3DPT_POINTLIST, primitiveCount, vertices, stride);
      device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
      if (primitiveType == EPT_POINT_SPRITES) device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
      break;
    }
    default:
      // Quad strips, quads and polygons have no Direct3D form: counted, not drawn.
      break;
  }
}

void CD3DDriver::draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect,
                              const recti* clipRect, SColor color, bool useAlphaChannelOfTexture) {
  if (!texture || !device) return;
  if (sourceRect.lowerRight.x < sourceRect.upperLeft.x || sourceRect.lowerRight.y < sourceRect.upperLeft.y) return;
  if (!setActiveTexture(0, texture)) return;

  vector2d<s32> target = destPos;
  vector2d<s32> source = sourceRect.upperLeft;
  dimension2d<s32> size(sourceRect.getWidth(), sourceRect.getHeight());
  const dimension2d<u32> rtSize = getCurrentRenderTargetSize();
  const s32 rtWidth = static_cast<s32>(rtSize.width);
  const s32 rtHeight = static_cast<s32>(rtSize.height);

  // One axis against a lower and an upper bound; false when nothing is left.
  auto clipAxis = [](s32& position, s32& sourcePosition, s32& length, s32 low, s32 high) {
    if (position < low) {
      length -= low - position;
      if (length <= 0) return false;
      sourcePosition += low - position;
      position = low;
    }
    if (position + length > high) {
      length = high - position;
      if (length <= 0) return false;
    }
    return true;
  };
  if (clipRect) {
    if (!clipAxis(target.x, source.x, size.width, clipRect->upperLeft.x, clipRect->lowerRight.x)) return;
    if (!clipAxis(target.y, source.y, size.height, clipRect->upperLeft.y, clipRect->lowerRight.y)) return;
  }
  if (!clipAxis(target.x, source.x, size.width, 0, rtWidth)) return;
  if (!clipAxis(target.y, source.y, size.height, 0, rtHeight)) return;

  const dimension2d<u32> textureSize = texture->getSize();
  const f32 w = static_cast<f32>(textureSize.width);
  const f32 h = static_cast<f32>(textureSize.height);
  const f32 uL = (static_cast<f32>(source.x) + 0.5f) / w;
  const f32 vT = (static_cast<f32>(source.y) + 0.5f) / h;
  const f32 uR = (static_cast<f32>(source.x) + 0.5f + static_cast<f32>(size.width)) / w;
  const f32 vB = (static_cast<f32>(source.y) + 0.5f + static_cast<f32>(size.height)) / h;

  enter2DMode(color.getAlpha() < 255, true, useAlphaChannelOfTexture);

  // From the integer halves of the target; Direct3D 8 divides by the half again, Direct3D 9 by
  // the whole side over two (they differ on odd sides).
  const s32 halfWidth = rtWidth / 2;
  const s32 halfHeight = rtHeight / 2;
#if QUARL_D3D_VERSION == 9
  constexpr s32 kFactor = 2;
  const f32 xDivisor = static_cast<f32>(rtWidth);
  const f32 yDivisor = static_cast<f32>(rtHeight);
#else
  constexpr s32 kFactor = 1;
  const f32 xDivisor = static_cast<f32>(halfWidth);
  const f32 yDivisor = static_cast<f32>(halfHeight);
#endif
  auto ndcX = [&](s32 x) { return static_cast<f32>((x - halfWidth) * kFactor) / xDivisor; };
  auto ndcY = [&](s32 y) { return static_cast<f32>((rtHeight - halfHeight - y) * kFactor) / yDivisor; };
  const f32 left = ndcX(target.x);
  const f32 right = ndcX(target.x + size.width);
  const f32 top = ndcY(target.y);
  const f32 bottom = ndcY(target.y + size.height);
  const SVertex quad[4] = {vertexAt(left, top, 0.0f, color, uL, vT), vertexAt(right, top, 0.0f, color, uR, vT),
                           vertexAt(right, bottom, 0.0f, color, uR, vB), vertexAt(left, bottom, 0.0f, color, uL, vB)};
  setVertexType(EVT_NORMALS);
  drawQuad(quad, sizeof(SVertex));
}

#if QUARL_D3D_VERSION == 9
// Drawn with the fixed 2D state set in device coordinates, clipped by the scissor test.
void CD3DDriver::draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                             const SColor* colors, bool useAlphaChannelOfTexture) {
  if (!texture || !device) return;
  const dimension2d<u32> textureSize = texture->getSize();
  const f32 w = static_cast<f32>(textureSize.width);
  const f32 h = static_cast<f32>(textureSize.height);
  const f32 uL = static_cast<f32>(sourceRect.upperLeft.x) / w;
  const f32 vT = static_cast<f32>(sourceRect.upperLeft.y) / h;
  const f32 uR = static_cast<f32>(sourceRect.lowerRight.x) / w;
  const f32 vB = static_cast<f32>(sourceRect.lowerRight.y) / h;
  const SColor white(0xFFFFFFFFu);
  const SColor upperLeft = colors ? colors[0] : white;
  const SColor upperRight = colors ? colors[3] : white;
  const SColor lowerRight = colors ? colors[2] : white;
  const SColor lowerLeft = colors ? colors[1] : white;
  const bool alpha = upperLeft.getAlpha() < 255 || upperRight.getAlpha() < 255 || lowerRight.getAlpha() < 255 ||
                     lowerLeft.getAlpha() < 255;
  if (!setActiveTexture(0, texture)) return;
  enter2DMode(alpha, true, useAlphaChannelOfTexture);

  const dimension2d<u32> rtSize = getCurrentRenderTargetSize();
  const f32 halfWidth = static_cast<f32>(rtSize.width) * 0.5f;
  const f32 halfHeight = static_cast<f32>(rtSize.height) * 0.5f;
  const f32 left = static_cast<f32>(destRect.upperLeft.x) / halfWidth - 1.0f;
  const f32 right = static_cast<f32>(destRect.lowerRight.x) / halfWidth - 1.0f;
  const f32 top = 1.0f - static_cast<f32>(destRect.upperLeft.y) / halfHeight;
  const f32 bottom = 1.0f - static_cast<f32>(destRect.lowerRight.y) / halfHeight;
  const SVertex quad[4] = {vertexAt(left, top, 0.0f, upperLeft, uL, vT), vertexAt(right, top, 0.0f, upperRight, uR, vT),
                           vertexAt(right, bottom, 0.0f, lowerRight, uR, vB),
                           vertexAt(left, bottom, 0.0f, lowerLeft, uL, vB)};
  if (clipRect) {
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    RECT clip{clipRect->upperLeft.x, clipRect->upperLeft.y, clipRect->lowerRight.x, clipRect->lowerRight.y};
    device->SetScissorRect(&clip);
  }
  setVertexType(EVT_NORMALS);
  drawQuad(quad, sizeof(SVertex));
  if (clipRect) device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}
#else
void CD3DDriver::draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti*,
                              const SColor* colors, bool) {
  if (!texture || !device) return;
  const dimension2d<u32> textureSize = texture->getSize();
  const f32 w = static_cast<f32>(textureSize.width);
  const f32 h = static_cast<f32>(textureSize.height);
  const f32 uL = static_cast<f32>(sourceRect.upperLeft.x) / w;
  const f32 vT = static_cast<f32>(sourceRect.upperLeft.y) / h;
  const f32 uR = static_cast<f32>(sourceRect.lowerRight.x) / w;
  const f32 vB = static_cast<f32>(sourceRect.lowerRight.y) / h;
  // Drawn in the 2D material mode, whose projection takes pixel positions.
  const f32 left = static_cast<f32>(destRect.upperLeft.x);
  const f32 top = static_cast<f32>(destRect.upperLeft.y);
  const f32 right = static_cast<f32>(destRect.lowerRight.x);
  const f32 bottom = static_cast<f32>(destRect.lowerRight.y);
  const SColor white(0xFFFFFFFFu);
  const SColor upperLeft = colors ? colors[0] : white;
  const SColor upperRight = colors ? colors[3] : white;
  const SColor lowerRight = colors ? colors[2] : white;
  const SColor lowerLeft = colors ? colors[1] : white;
  const SVertex quad[4] = {vertexAt(left, top, 0.0f, upperLeft, uL, vT), vertexAt(right, top, 0.0f, upperRight, uR, vT),
                           vertexAt(right, bottom, 0.0f, lowerRight, uR, vB),
                           vertexAt(left, bottom, 0.0f, lowerLeft, uL, vB)};
  if (!set2DRenderStates()) return;
  setActiveTexture(0, texture);
  setVertexType(EVT_NORMALS);
  drawQuad(quad, sizeof(SVertex));
}

#endif

void CD3DDriver::draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                  SColor lowerRight, const recti* clipRect) {
  if (!device) return;
  recti r = area;
  if (clipRect) {
    if (r.lowerRight.x > clipRect->lowerRight.x) r.lowerRight.x = clipRect->lowerRight.x;
    if (r.lowerRight.y > clipRect->lowerRight.y) r.lowerRight.y = clipRect->lowerRight.y;
    if (r.upperLeft.x < clipRect->upperLeft.x) r.upperLeft.x = clipRect->upperLeft.x;
    if (r.upperLeft.y < clipRect->upperLeft.y) r.upperLeft.y = clipRect->upperLeft.y;
    if (r.upperLeft.y > r.lowerRight.y) r.upperLeft.y = r.lowerRight.y;
    if (r.upperLeft.x > r.lowerRight.x) r.upperLeft.x = r.lowerRight.x;
  } else if (r.lowerRight.x < r.upperLeft.x) {
    return;
  }
  if (r.lowerRight.y < r.upperLeft.y) return;

  const f32 left = static_cast<f32>(r.upperLeft.x);
  const f32 top = static_cast<f32>(r.upperLeft.y);
  const f32 right = static_cast<f32>(r.lowerRight.x);
  const f32 bottom = static_cast<f32>(r.lowerRight.y);
  const S2DVertex quad[4] = {
      S2DVertex(left, top, 0.0f, upperLeft, 0.0f, 0.0f), S2DVertex(right, top, 0.0f, upperRight, 0.0f, 0.0f),
      S2DVertex(right, bottom, 0.0f, lowerRight, 0.0f, 0.0f), S2DVertex(left, bottom, 0.0f, lowerLeft, 0.0f, 0.0f)};
  if (!set2DRenderStates()) return;
  unbindStage0();
  setVertexType(EVT_STANDARD);
  drawQuad(quad, sizeof(S2DVertex));
}

void CD3DDriver::draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) {
  if (!device) return;
  const S2DVertex line[2] = {S2DVertex(static_cast<f32>(start.x), static_cast<f32>(start.y), 0.0f, color, 0.0f, 0.0f),
                             S2DVertex(static_cast<f32>(end.x), static_cast<f32>(end.y), 0.0f, color, 0.0f, 0.0f)};
  if (!set2DRenderStates()) return;
  unbindStage0();
  setVertexType(EVT_STANDARD);
  device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(S2DVertex));
}

void CD3DDriver::drawPixel(u32 x, u32 y, SColor color) {
  if (!device) return;
  const dimension2d<u32> size = getCurrentRenderTargetSize();
  if (x > size.width || y > size.height) return;
  const S2DVertex point(static_cast<f32>(x), static_cast<f32>(y), 0.0f, color, 0.0f, 0.0f);
  if (!set2DRenderStates()) return;
  unbindStage0();
  setVertexType(EVT_STANDARD);
  device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(S2DVertex));
}

void CD3DDriver::draw3DLine(const vector3df& start, const vector3df& end, SColor color) {
  if (!device) return;
  setVertexType(EVT_NORMALS);
  set3DRenderStates();
  const SVertex line[2] = {vertexAt(start.x, start.y, start.z, color, 0.0f, 0.0f),
                           vertexAt(end.x, end.y, end.z, color, 0.0f, 0.0f)};
  device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(SVertex));
}

void CD3DDriver::drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) {
  if (!stencilBuffer || vertexCount <= 0 || !device) return;
  enterShadowVolumeMode(zFail);
  const UINT count = static_cast<UINT>(vertexCount) / 3;
  const D3DSTENCILOP counting[2] = {D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT};
  const D3DCULL culling[2] = {zFail ? D3DCULL_CW : D3DCULL_CCW, zFail ? D3DCULL_CCW : D3DCULL_CW};
  for (u32 pass = 0; pass < 2; ++pass) {
    device->SetRenderState(D3DRS_CULLMODE, culling[pass]);
    device->SetRenderState(zFail ? D3DRS_STENCILZFAIL : D3DRS_STENCILPASS, counting[pass]);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, count, triangles, sizeof(vector3df));
  }
}

void CD3DDriver::drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                    SColor lowerRight) {
  if (!stencilBuffer || !device) return;
  const SVertex quad[4] = {
      vertexAt(1.0f, 1.0f, 0.0f, upperLeft, 0.0f, 0.0f), vertexAt(1.0f, -1.0f, 0.0f, upperRight, 0.0f, 1.0f),
      vertexAt(-1.0f, 1.0f, 0.0f, lowerLeft, 1.0f, 0.0f), vertexAt(-1.0f, -1.0f, 0.0f, lowerRight, 1.0f, 1.0f)};
  static constexpr u16 indices[6] = {0, 1, 2, 1, 3, 2};
  const bool alpha = upperLeft.getAlpha() < 255 || upperRight.getAlpha() < 255 || lowerLeft.getAlpha() < 255 ||
                     lowerRight.getAlpha() < 255;
  enterStencilFillMode(alpha);
  unbindStage0();
  setVertexType(EVT_NORMALS);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(SVertex));
  if (clearStencilBuffer) device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

}  // namespace quarl::video
