// The recording driver and its memory textures.
#include "tests/support/RecordingVideoDriver.h"

#include <cstring>

#include "engine/video/ColorFormat.h"
#include "engine/video/Image.h"

namespace quarl::test {

using namespace quarl::video;

// Rows are packed with no padding: 10 pixels wide in a 4-byte format gives pitch 40, or 400 bytes
// for 10 rows.
CMemoryTexture::CMemoryTexture(const dimension2d<u32>& textureSize, ColorFormat textureFormat)
    : imageSize(textureSize),
      size(textureSize),
      format(textureFormat),
      pitch(textureSize.width * getBytesPerPixel(textureFormat)) {
  pixels.assign(static_cast<size_t>(pitch) * size.height, 0);
}

CMemoryTexture::CMemoryTexture(CImage* source, ColorFormat textureFormat, bool keepImage)
    : CMemoryTexture(source->getSize(), textureFormat) {
  // A zero-sized image leaves pixels empty, so the copy is skipped rather than handed a null
  // buffer.
  if (!pixels.empty()) source->copyToBuffer(pixels.data(), size.width, size.height, format, pitch);
  // The grab is released by dropImage, which the destructor also calls.
  if (keepImage) {
    image = source;
    image->grab();
  }
}

CMemoryTexture::~CMemoryTexture() { dropImage(); }

void* CMemoryTexture::lock(bool) {
  // A forced failure returns before counting, so lockCount tallies only successful locks.
  if (failLock) return nullptr;
  ++lockCount;
  return pixels.data();
}

// Counted whether or not a lock succeeded, so tests can compare the two counts.
void CMemoryTexture::unlock() { ++unlockCount; }

void CMemoryTexture::dropImage() { dropAndNull(image); }

SColor CMemoryTexture::getPixel(u32 x, u32 y) const {
  // Byte offset is y × pitch + x × bytes per pixel: (3, 2) with pitch 40 at 4 bytes gives 92.
  return readPixel(pixels.data() + static_cast<size_t>(y) * pitch + x * getBytesPerPixel(format), format);
}

void CMemoryTexture::setPixel(u32 x, u32 y, SColor color) {
  writePixel(pixels.data() + static_cast<size_t>(y) * pitch + x * getBytesPerPixel(format), format, color);
}

CRecordingVideoDriver::CRecordingVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* files)
    : CNullVideoDriver(parameters, files) {
  addPlaceholderMaterialRenderers();
}

// Only records and counters are cleared; transforms, viewport, current material and scissor state
// stay.
void CRecordingVideoDriver::reset() {
  calls.clear();
  draws.clear();
  materials.clear();
  images.clear();
  rectangles.clear();
  lines.clear();
  pixels.clear();
  clipPlanes.clear();
  scissorRects.clear();
  scissorEnables.clear();
  viewPorts.clear();
  transformCalls.clear();
  beginSceneCount = 0;
  endSceneCount = 0;
  set2DRenderStatesCount = 0;
  set3DRenderStatesCount = 0;
  clearZBufferCount = 0;
  texturesCreated = 0;
}

bool CRecordingVideoDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                                       const recti* sourceRect) {
  // The name is journaled before the base call, so it appears even if beginning the scene fails.
  calls.push_back("beginScene");
  ++beginSceneCount;
  return CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, windowId, sourceRect);
}

bool CRecordingVideoDriver::endScene() {
  calls.push_back("endScene");
  ++endSceneCount;
  return CNullVideoDriver::endScene();
}

bool CRecordingVideoDriver::set3DRenderStates() {
  calls.push_back("set3DRenderStates");
  ++set3DRenderStatesCount;
  return CNullVideoDriver::set3DRenderStates();
}

bool CRecordingVideoDriver::set2DRenderStates() {
  calls.push_back("set2DRenderStates");
  ++set2DRenderStatesCount;
  return CNullVideoDriver::set2DRenderStates();
}

void CRecordingVideoDriver::setTransform(TransformState state, const matrix4& matrix) {
  calls.push_back("setTransform");
  transformCalls.push_back({state, matrix});
  // An out-of-range state still goes into transformCalls but is not stored, while
  // transformationChanged is always set.
  if (state >= 0 && state < ETS_COUNT) transforms[state] = matrix;
  transformationChanged = true;
}

void CRecordingVideoDriver::setMaterial(const SMaterial& material) {
  calls.push_back("setMaterial");
  materials.push_back(material);
  // Each later DrawCall copies this material, so a draw reflects the last setMaterial before it.
  currentMaterial = material;
}

void CRecordingVideoDriver::setViewPort(const recti& area) {
  calls.push_back("setViewPort");
  viewPorts.push_back(area);
  viewPort = area;
}

ITexture* CRecordingVideoDriver::createTextureFromImage(CImage* image) {
  // Returns before counting, so texturesCreated counts only textures actually made.
  if (!makeTextures || !image) return nullptr;
  ++texturesCreated;
  // The image is kept exactly when the release-image creation flag is off.
  return new CMemoryTexture(image, getTextureColorFormat(image->getColorFormat()),
                            !getTextureCreationFlag(ETCF_RELEASE_IMAGE));
}

void CRecordingVideoDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                                    u32 primitiveCount, VertexType vertexType, IndexType indexType,
                                                    PrimitiveType primitiveType) {
  calls.push_back("drawVertexPrimitiveList");
  // The call name is journaled first, so a draw rejected by checkPrimitiveCount shows in calls but
  // never in draws.
  if (!checkPrimitiveCount(primitiveCount)) return;

  DrawCall call;
  call.vertexType = vertexType;
  call.indexType = indexType;
  call.primitiveType = primitiveType;
  call.vertexCount = vertexCount;
  call.primitiveCount = primitiveCount;
  // vertexCount times the type's pitch, so the copy spans exactly the records the caller
  // described.
  const size_t vertexBytes = static_cast<size_t>(vertexCount) * getVertexPitch(vertexType);
  if (vertices && vertexBytes) {
    const u8* bytes = static_cast<const u8*>(vertices);
    call.vertexBytes.assign(bytes, bytes + vertexBytes);
    // Only the standard type is also copied into the S2DVertex array; other types keep just the
    // raw bytes.
    if (vertexType == EVT_STANDARD) {
      call.vertices.resize(vertexCount);
      std::memcpy(call.vertices.data(), vertices, vertexBytes);
    }
  }
  call.indexed = indices != nullptr;
  if (indices) {
    // The index count follows from the primitive type and count, not from the vertex count.
    const u32 count = getPrimitiveVertexCount(primitiveType, primitiveCount);
    call.indices.resize(count);
    for (u32 i = 0; i < count; ++i) {
      // 16-bit indices are widened so tests compare one element type for both index formats.
      call.indices[i] =
          indexType == EIT_32BIT ? static_cast<const u32*>(indices)[i] : static_cast<const u16*>(indices)[i];
    }
  }
  // Snapshots the material, world transform and scissor in force at this moment, since later calls
  // change them.
  call.material = currentMaterial;
  call.world = getTransform(ETS_WORLD);
  call.scissorEnabled = scissorEnabled;
  call.scissorRect = scissorRect;
  draws.push_back(call);

  // The base call runs after recording, so its checks and bookkeeping still happen.
  CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                            primitiveType);
}

void CRecordingVideoDriver::draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect,
                                        const recti* clipRect, const SColor* colors, bool useAlphaChannelOfTexture) {
  calls.push_back("draw2DImage");
  ImageCall call;
  call.texture = texture;
  call.destRect = destRect;
  call.sourceRect = sourceRect;
  call.clipped = clipRect != nullptr;
  if (clipRect) call.clipRect = *clipRect;
  // Null colours record opaque white in all four corners.
  for (u32 i = 0; i < 4; ++i) call.colors[i] = colors ? colors[i] : SColor(0xFFFFFFFFu);
  call.useAlphaChannel = useAlphaChannelOfTexture;
  images.push_back(call);
}

void CRecordingVideoDriver::draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect,
                                        const recti* clipRect, SColor color, bool useAlphaChannelOfTexture) {
  calls.push_back("draw2DImage");
  ImageCall call;
  call.texture = texture;
  call.positioned = true;
  // Position (10, 20) with a 32 × 16 source gives destRect (10, 20, 42, 36).
  call.destRect = recti(destPos.x, destPos.y, destPos.x + sourceRect.getWidth(), destPos.y + sourceRect.getHeight());
  call.sourceRect = sourceRect;
  call.clipped = clipRect != nullptr;
  if (clipRect) call.clipRect = *clipRect;
  // The single colour fills all four corners, matching the rectangle variant's layout.
  for (SColor& corner : call.colors) corner = color;
  call.useAlphaChannel = useAlphaChannelOfTexture;
  images.push_back(call);
}

void CRecordingVideoDriver::draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                            SColor lowerRight, const recti* clipRect) {
  calls.push_back("draw2DRectangle");
  RectangleCall call;
  call.area = area;
  // Colours are kept in argument order: upper left, upper right, lower left, lower right.
  call.colors[0] = upperLeft;
  call.colors[1] = upperRight;
  call.colors[2] = lowerLeft;
  call.colors[3] = lowerRight;
  call.clipped = clipRect != nullptr;
  if (clipRect) call.clipRect = *clipRect;
  rectangles.push_back(call);
}

void CRecordingVideoDriver::draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) {
  calls.push_back("draw2DLine");
  // Recorded only; the base driver is not called for lines, pixels or depth clears.
  lines.push_back({start, end, color});
}

void CRecordingVideoDriver::drawPixel(u32 x, u32 y, SColor) {
  calls.push_back("drawPixel");
  // The colour is not kept, only the position.
  pixels.push_back(vector2d<u32>(x, y));
}

void CRecordingVideoDriver::clearZBuffer() {
  calls.push_back("clearZBuffer");
  ++clearZBufferCount;
}

bool CRecordingVideoDriver::setClipPlane(u32 index, const SPlane& plane, bool enable) {
  calls.push_back("setClipPlane");
  ClipPlaneCall call;
  call.index = index;
  // planeSet marks this as a setClipPlane entry; enableClipPlane entries leave it false and the
  // plane default.
  call.planeSet = true;
  call.plane = plane;
  call.enable = enable;
  clipPlanes.push_back(call);
  // The call is recorded even when rejected: index 6 with the default clipPlaneCount of 6 returns
  // false.
  return index < clipPlaneCount;
}

void CRecordingVideoDriver::enableClipPlane(u32 index, bool enable) {
  calls.push_back("enableClipPlane");
  ClipPlaneCall call;
  call.index = index;
  call.enable = enable;
  clipPlanes.push_back(call);
}

void CRecordingVideoDriver::setScissorRect(const recti& area) {
  calls.push_back("setScissorRect");
  scissorRects.push_back(area);
  // Stored so later draws capture this rectangle in their DrawCall.
  scissorRect = area;
}

void CRecordingVideoDriver::enableScissor(bool enable) {
  calls.push_back("enableScissor");
  scissorEnables.push_back(enable);
  // Stored so later draws capture whether scissoring was on.
  scissorEnabled = enable;
}

}  // namespace quarl::test
