// A null driver that remembers what it was asked to draw, for tests of everything that draws:
// each draw call with the material, transform and scissor in force, the 2D images, rectangles
// and lines, clip planes and state switches, plus a journal of call names in order. It also
// makes memory textures from images, so content and nodes see real texture sizes and pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "engine/video/Texture.h"

namespace quarl::test {

// Pixels in memory in one colour format, pitch = width x bytes per pixel. Made from an image it
// holds the image's pixels converted to its format and keeps the image unless told otherwise.
class CMemoryTexture : public video::ITexture {
public:
  CMemoryTexture(const dimension2d<u32>& size, video::ColorFormat format);
  // keepImage false releases the image at once, as texture-creation flag 16 asks.
  CMemoryTexture(video::CImage* image, video::ColorFormat format, bool keepImage);
  ~CMemoryTexture() override;

  CMemoryTexture(const CMemoryTexture&) = delete;
  CMemoryTexture& operator=(const CMemoryTexture&) = delete;

  // Null while failLock is set.
  void* lock(bool readOnly = false) override;
  void unlock() override;
  dimension2d<u32> getImageSize() const override { return imageSize; }
  dimension2d<u32> getSize() const override { return size; }
  u32 getDriverType() const override { return video::EDT_NULL; }
  video::ColorFormat getColorFormat() const override { return format; }
  u32 getPitch() const override { return pitch; }
  void rebuildMipMaps() override {}
  video::CImage* getImage() const override { return image; }
  void dropImage() override;

  // The pixel at (x, y) as an A8R8G8B8 colour, read through the format.
  SColor getPixel(u32 x, u32 y) const;
  void setPixel(u32 x, u32 y, SColor color);

  std::vector<u8> pixels;
  bool failLock = false;
  u32 lockCount = 0;
  u32 unlockCount = 0;

private:
  dimension2d<u32> imageSize;
  dimension2d<u32> size;
  video::ColorFormat format;
  u32 pitch;
  video::CImage* image = nullptr;
};

class CRecordingVideoDriver : public video::CNullVideoDriver {
public:
  // One drawVertexPrimitiveList call, with copies of what it was given.
  struct DrawCall {
    video::VertexType vertexType = video::EVT_STANDARD;
    video::IndexType indexType = video::EIT_16BIT;
    video::PrimitiveType primitiveType = video::EPT_TRIANGLES;
    u32 vertexCount = 0;
    u32 primitiveCount = 0;
    // Raw vertex records, vertexCount x the type's pitch.
    std::vector<u8> vertexBytes;
    // The vertices again as S2DVertex, for type 0 only.
    std::vector<video::S2DVertex> vertices;
    // Widened to 32 bits; as many as the primitives consume. Empty when drawn without indices.
    std::vector<u32> indices;
    bool indexed = false;
    // The last material given to setMaterial before the call (a default one when none was).
    video::SMaterial material;
    video::matrix4 world;
    bool scissorEnabled = false;
    recti scissorRect;
  };

  // Both draw2DImage variants with a position or a rectangle; the row variant arrives here
  // once per image. destRect is the position variant's position plus the source size.
  struct ImageCall {
    video::ITexture* texture = nullptr;
    bool positioned = false;
    recti destRect;
    recti sourceRect;
    bool clipped = false;
    recti clipRect;
    // Upper left, lower left, lower right, upper right.
    SColor colors[4];
    bool useAlphaChannel = false;
  };

  struct RectangleCall {
    recti area;
    // Upper left, upper right, lower left, lower right.
    SColor colors[4];
    bool clipped = false;
    recti clipRect;
  };

  struct LineCall {
    vector2d<s32> start;
    vector2d<s32> end;
    SColor color;
  };

  // setClipPlane (planeSet true) or enableClipPlane (planeSet false, plane untouched).
  struct ClipPlaneCall {
    u32 index = 0;
    bool planeSet = false;
    video::SPlane plane;
    bool enable = false;
  };

  struct TransformCall {
    video::TransformState state = video::ETS_WORLD;
    video::matrix4 matrix;
  };

  // With the 29 placeholder renderers, like the null driver from createNullVideoDriver.
  explicit CRecordingVideoDriver(const SQuarlCreationParameters& parameters = SQuarlCreationParameters(),
                                 io::IFileSystem* fileSystem = nullptr);

  // Forgets every record and count; the driver's state (transforms, viewport, material, scissor,
  // flags) stays.
  void reset();

  // The quads of draw call i: its primitives / 2 for triangle lists drawn by the batch.
  u32 getQuadCount(u32 drawIndex) const { return draws.at(drawIndex).primitiveCount / 2; }

  // --- recorded
  std::vector<std::string> calls;
  std::vector<DrawCall> draws;
  std::vector<video::SMaterial> materials;
  std::vector<ImageCall> images;
  std::vector<RectangleCall> rectangles;
  std::vector<LineCall> lines;
  std::vector<vector2d<u32>> pixels;
  std::vector<ClipPlaneCall> clipPlanes;
  std::vector<recti> scissorRects;
  std::vector<bool> scissorEnables;
  std::vector<recti> viewPorts;
  std::vector<TransformCall> transformCalls;
  u32 beginSceneCount = 0;
  u32 endSceneCount = 0;
  u32 set2DRenderStatesCount = 0;
  u32 set3DRenderStatesCount = 0;
  u32 clearZBufferCount = 0;
  u32 texturesCreated = 0;

  // --- behaviour the tests may change
  // What getPrimitiveLimit answers; draws above it log the driver's error and are not recorded.
  u32 primitiveLimit = 0xFFFFFFFFu;
  // setClipPlane answers true for indices below this, as a driver with that many planes does.
  u32 clipPlaneCount = 6;
  // False makes createTextureFromImage answer null, as the null driver does.
  bool makeTextures = true;

  // The material last given to setMaterial.
  const video::SMaterial& getCurrentMaterial() const { return currentMaterial; }
  bool isScissorEnabled() const { return scissorEnabled; }
  const recti& getScissorRect() const { return scissorRect; }

  // --- overrides that record
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  bool endScene() override;
  bool set3DRenderStates() override;
  bool set2DRenderStates() override;
  // Stored, as a concrete driver stores it.
  void setTransform(video::TransformState state, const video::matrix4& matrix) override;
  void setMaterial(const video::SMaterial& material) override;
  // Stored, as a concrete driver stores it.
  void setViewPort(const recti& area) override;
  video::ITexture* createTextureFromImage(video::CImage* image) override;
  void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                               video::VertexType vertexType, video::IndexType indexType,
                               video::PrimitiveType primitiveType) override;
  void draw2DImage(video::ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                   const SColor* colors, bool useAlphaChannelOfTexture) override;
  void draw2DImage(video::ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect,
                   const recti* clipRect, SColor color, bool useAlphaChannelOfTexture) override;
  using video::CNullVideoDriver::draw2DImage;
  void draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                       const recti* clipRect) override;
  using video::CNullVideoDriver::draw2DRectangle;
  void draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) override;
  void drawPixel(u32 x, u32 y, SColor color) override;
  u32 getPrimitiveLimit() const override { return primitiveLimit; }
  void clearZBuffer() override;
  bool setClipPlane(u32 index, const video::SPlane& plane, bool enable) override;
  void enableClipPlane(u32 index, bool enable) override;
  void setScissorRect(const recti& area) override;
  void enableScissor(bool enable) override;

private:
  video::SMaterial currentMaterial;
  bool scissorEnabled = false;
  recti scissorRect;
};

}  // namespace quarl::test
