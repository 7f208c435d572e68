// The common driver: the device-independent base of every video driver and, made by itself, the
// null driver (driver type 0) that draws nothing. It keeps the state every driver shares
// (transforms, viewport, screen, fog, lights, texture-creation flags, feature switches), owns the
// material-renderer list and the 2D quad batch, counts primitives per frame, and refuses shader
// materials. Concrete drivers override what their device does and call the common bodies.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/FPSCounter.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/VideoDriver.h"

namespace quarl::io {
class IFileSystem;
}  // namespace quarl::io

namespace quarl::video {

class CNullVideoDriver : public IVideoDriver, public IShaderMaterialServices {
public:
  // Larger indices are refused by addMaterialRenderer: padding up to them would only ever be a
  // caller's mistake, and an unbounded one.
  static constexpr u32 kMaxMaterialRenderers = 0x10000;

  // Grabs the file system (may be null: then no shader program file can be opened). The list of
  // material renderers starts empty; see addPlaceholderMaterialRenderers.
  CNullVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);
  ~CNullVideoDriver() override;

  CNullVideoDriver(const CNullVideoDriver&) = delete;
  CNullVideoDriver& operator=(const CNullVideoDriver&) = delete;

  // The null driver's renderers: a plain CMaterialRenderer for each built-in material type.
  void addPlaceholderMaterialRenderers();

  // --- IDeviceVideoDriver
  u32 getDriverType() const override;
  dimension2d<u32> getScreenSize() const override;
  s32 getBitsPerPixel() const override;
  // A viewport that covered the whole old screen follows the new size; a smaller one stays.
  void onResize(const dimension2d<u32>& size) override;

  // --- IVideoDriver
  // Resets the frame's primitive count.
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  // Registers the frame with the counter, at the device timer's real time.
  bool endScene() override;

  bool hasFeature(s32 feature) const override;
  void setFeatureEnabled(s32 feature, bool enabled) override;

  bool set3DRenderStates() override;
  bool set2DRenderStates() override;

  void setTransform(TransformState state, const matrix4& matrix) override;
  const matrix4& getTransform(TransformState state) const override;

  void setMaterial(const SMaterial& material) override;

  ITexture* addTexture(CImage* image) override;
  ITexture* addTexture(const dimension2d<u32>& size, ColorFormat format) override;
  ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) override;

  void makeColorKeyChannel(ITexture* texture, const vector2d<s32>& position) override;
  void makeColorKeyChannel(ITexture* texture, SColor color) override;

  bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
  bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;

  void setViewPort(const recti& area) override;
  recti getViewPort() const override;

  ITexture* createTextureFromImage(CImage* image) override;

  // Counts the primitives; draws nothing.
  void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                               VertexType vertexType, IndexType indexType, PrimitiveType primitiveType) override;
  void drawIndexedTriangleList(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) override;
  void drawIndexedTriangleList(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) override;
  void drawIndexedTriangleList(const SVertex* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) override;
  void drawIndexedTriangleFan(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                              u32 triangleCount) override;
  void drawIndexedTriangleFan(const SVertex* vertices, u32 vertexCount, const u16* indices, u32 triangleCount) override;

  void draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                   const SColor* colors, bool useAlphaChannelOfTexture) override;
  // Indices outside sourceRects are skipped.
  void draw2DImageRow(ITexture* texture, const vector2d<s32>& position, const array<recti>& sourceRects,
                      const array<s32>& indices, s32 spacing, const recti* clipRect, SColor color,
                      bool useAlphaChannelOfTexture) override;
  void draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect, const recti* clipRect,
                   SColor color, bool useAlphaChannelOfTexture) override;
  // Nothing for a null texture: it has no size to draw.
  void draw2DImage(ITexture* texture, const vector2d<s32>& destPos) override;

  void draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                       const recti* clipRect) override;
  void draw2DRectangle(SColor color, const recti& area, const recti* clipRect) override;
  void draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) override;
  void drawPixel(u32 x, u32 y, SColor color) override;
  // A closed line strip through the corners, in the 2D states.
  void draw2DRegularPolygon(const vector2df& center, f32 radius, SColor color, s32 vertexCount) override;

  void drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) override;
  void drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight) override;
  void drawMeshBuffer(const IMeshBuffer* meshBuffer) override;

  void setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;

  ColorFormat getColorFormat() const override;
  dimension2d<u32> getCurrentRenderTargetSize() const override;
  s32 getFPS() const override;
  u32 getPrimitivesDrawn(u32 mode) const override;

  void removeAllLights() override;
  s32 addLight(const SLight& light) override;
  u32 getLightLimit() const override;
  u32 getLightCount() const override;
  void setLightEnabled(u32 index, bool enabled) override;
  const SLight* getLight(u32 index) const override;

  const wchar* getName() const override;
  u32 getPrimitiveLimit() const override;

  void setTextureCreationFlag(u32 flag, bool enabled) override;
  bool getTextureCreationFlag(u32 flag) const override;

  CImage* createImage(ColorFormat format, const dimension2d<u32>& size, void* data, bool useCallerMemory,
                      bool deleteMemory) override;

  s32 addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const char* name) override;
  IMaterialRenderer* getMaterialRenderer(u32 index) const override;
  u32 getMaterialRendererCount() const override;
  const char* getMaterialRendererName(u32 index) const override;
  void setMaterialRendererName(s32 index, const char* name) override;

  CPropertyCollection* createPropertiesFromMaterial(const SMaterial& material) override;
  void fillMaterialFromProperties(SMaterial& material, CPropertyCollection* properties) override;

  SNativeHandles getNativeHandles() const override;

  // Null: the null driver offers no shader materials, though it answers their requests.
  IShaderMaterialServices* getShaderMaterialServices() override;
  IQuadBatch* getQuadBatch() override;

  void clearZBuffer() override;
  CImage* takeScreenshot() override;

  bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
  void enableClipPlane(u32 index, bool enable) override;
  void setScissorRect(const recti& area) override;
  void enableScissor(bool enable) override;
  void setAmbientLight(const SColorf& color) override;

  const char* getAdapterInfo() const override;
  void* getReservedObject() const override;

  // --- operations every driver adds
  // Does nothing in every driver; kept so drivers written against it fit.
  virtual void reservedOperation(u32, u32, u32, u32, u32, u32, u32);
  // The format a texture made from an image of imageFormat is stored in, after the flags.
  virtual ColorFormat getTextureColorFormat(ColorFormat imageFormat) const;

  // --- IShaderMaterialServices: refusals with -1
  s32 createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                    VertexShaderTarget vertexTarget, const char* pixelProgram,
                                    const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
  s32 createHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const char* vertexEntryName,
                                             VertexShaderTarget vertexTarget, io::IReadFile* pixelProgram,
                                             const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                             IShaderConstantCallback* callback, s32 baseMaterial,
                                             s32 userData) override;
  s32 createHighLevelShaderMaterialFromFiles(const wchar* vertexProgramFileName, const char* vertexEntryName,
                                             VertexShaderTarget vertexTarget, const wchar* pixelProgramFileName,
                                             const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                             IShaderConstantCallback* callback, s32 baseMaterial,
                                             s32 userData) override;
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback* callback,
                              s32 baseMaterial, s32 userData) override;
  s32 createAsmShaderMaterialFromFiles(const wchar* vertexProgramFileName, const wchar* pixelProgramFileName,
                                       IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
  s32 createAsmShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                       IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;

  // --- helpers for the drivers
  // addMaterialRenderer without a name, then drops the caller's reference to the renderer.
  s32 addAndDropMaterialRenderer(s32 index, IMaterialRenderer* renderer);
  // False, with an error logged, when count is above getPrimitiveLimit.
  bool checkPrimitiveCount(u32 count) const;

  // The stored fog, as setFog last gave it.
  SColor getFogColor() const { return fogColor; }
  bool isFogLinear() const { return fogLinear; }
  f32 getFogStart() const { return fogStart; }
  f32 getFogEnd() const { return fogEnd; }
  f32 getFogDensity() const { return fogDensity; }
  bool isPixelFog() const { return fogPixel; }
  bool isRangeFog() const { return fogRange; }
  u32 getTextureCreationFlags() const { return textureCreationFlags; }

protected:
  struct MaterialRendererEntry {
    stringc name;
    IMaterialRenderer* renderer = nullptr;
  };

  array<SLight> lights;
  array<MaterialRendererEntry> materialRenderers;
  io::IFileSystem* fileSystem;
  CQuadBatch2D* quadBatch;
  matrix4 transforms[ETS_COUNT];
  // A 2D or 3D matrix set-up must be redone before the next draw.
  bool transformationChanged;
  recti viewPort;
  dimension2d<u32> screenSize;
  s32 bitsPerPixel;
  CFPSCounter fpsCounter;
  u32 primitivesDrawn;
  u32 textureCreationFlags;
  SColor fogColor;
  bool fogLinear;
  f32 fogStart;
  f32 fogEnd;
  f32 fogDensity;
  bool fogPixel;
  bool fogRange;
  SNativeHandles nativeHandles;
  bool featureEnabled[kDriverFeatureCount];
  void* reservedObject;

private:
  // Reads the file whole from its position into a new zero-terminated buffer (delete[]).
  static char* readWholeFile(io::IReadFile* file);

  // draw2DRegularPolygon's outline, kept so drawing it again allocates nothing.
  array<S2DVertex> polygonVertices;
};

// A null driver with its 29 placeholder renderers; the caller owns the one reference.
IVideoDriver* createNullVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);

// Makes createNullVideoDriver the device's creator for driver type 0. Idempotent.
void installNullVideoDriver();

}  // namespace quarl::video
