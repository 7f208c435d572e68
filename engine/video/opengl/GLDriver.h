// The OpenGL driver (driver type 3): the video-driver interface on the common driver, drawn with
// the fixed-function pipeline on a compatibility context that the platform layer makes on the
// device's window. Its textures, drawing and material renderers live in the files beside it;
// this header is what they share: the driver's state, the render-state cache and the extensions.
#pragma once

#include <memory>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/os/Window.h"
#include "engine/video/Light.h"
#include "engine/video/Material.h"
#include "engine/video/Matrix4.h"
#include "engine/video/ImageRows.h"
#include "engine/video/NullDriver.h"
#include "engine/video/opengl/GLExtensions.h"

namespace quarl::io {
class IFileSystem;
}  // namespace quarl::io

namespace quarl::os {
class GLContext;
}  // namespace quarl::os

namespace quarl::video {

class COpenGLDepthTexture;

// Which matrix set-up is loaded in GL.
enum ERenderMode : s32 {
  ERM_NONE = 0,
  ERM_2D = 1,
  ERM_3D = 2,
};

// One GL user clip plane.
struct SUserClipPlane {
  SPlane plane;
  bool enabled = false;
};

// A light the driver was given, and the GL light that lights it now (-1 for none: GL has
// fewer lights than were added and enabled).
struct SDynamicLight {
  SLight light;
  s32 glLight = -1;
  bool wantedOn = true;
};

class COpenGLDriver : public CNullVideoDriver, public IMaterialRendererServices, public ITextureRowWriter {
public:
  // window is the layer's window the driver draws into; it belongs to the caller and must
  // outlive the driver. Nothing GL happens before initDriver.
  COpenGLDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem, os::Window* window);
  // Releases the material renderers while the context still exists, then the context.
  ~COpenGLDriver() override;

  COpenGLDriver(const COpenGLDriver&) = delete;
  COpenGLDriver& operator=(const COpenGLDriver&) = delete;

  // Makes the context on the window (current on the calling thread) and sets GL up. False,
  // logged, when there is no usable context.
  bool initDriver(const SQuarlCreationParameters& parameters);

  // --- IDeviceVideoDriver
  u32 getDriverType() const override;
  // The common step, then the GL viewport; the 2D projection is rebuilt at the next 2D draw.
  void onResize(const dimension2d<u32>& size) override;

  // --- IVideoDriver: frames (GLDriver.cpp)
  // The present-window and source-rectangle arguments are not used.
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  bool endScene() override;
  bool hasFeature(s32 feature) const override;
  void clearZBuffer() override;
  // The back buffer as it is now (call it before endScene), rows top first, R8G8B8.
  CImage* takeScreenshot() override;
  bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
  ColorFormat getColorFormat() const override;
  // The render-target texture's size while one is set, else the screen size.
  dimension2d<u32> getCurrentRenderTargetSize() const override;
  u32 getLightLimit() const override;
  // "OpenGL " and the GL version up to its first space.
  const wchar* getName() const override;
  u32 getPrimitiveLimit() const override;
  IShaderMaterialServices* getShaderMaterialServices() override;
  // The GL vendor text.
  const char* getAdapterInfo() const override;
  // Copies the material; it is applied at the next draw.
  void setMaterial(const SMaterial& material) override;

  // --- IVideoDriver: render states (GLRenderStates.cpp)
  bool set3DRenderStates() override;
  bool set2DRenderStates() override;

  // --- IVideoDriver: textures and render targets (GLTexture.cpp)
  ITexture* createTextureFromImage(CImage* image) override;
  ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) override;
  bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;

  // --- ITextureRowWriter (GLTexture.cpp)
  ITexture* createTextureForRows(const dimension2d<u32>& size, ColorFormat format,
                                 ITextureRowSource* later = nullptr) override;
  bool writeTextureRows(ITexture* texture, u32 firstRow, u32 rowCount, const u8* rows, u32 pitch) override;

  // --- IVideoDriver: drawing, transforms, lights, fog, viewport, clipping (GLDriverDraw.cpp)
  void setTransform(TransformState state, const matrix4& matrix) override;
  void setViewPort(const recti& area) override;
  void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                               VertexType vertexType, IndexType indexType, PrimitiveType primitiveType) override;
  void draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                   const SColor* colors, bool useAlphaChannelOfTexture) override;
  void draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect, const recti* clipRect,
                   SColor color, bool useAlphaChannelOfTexture) override;
  using CNullVideoDriver::draw2DImage;
  void draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                       const recti* clipRect) override;
  void draw2DRectangle(SColor color, const recti& area, const recti* clipRect) override;
  void draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) override;
  void drawPixel(u32 x, u32 y, SColor color) override;
  void drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) override;
  void drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight) override;
  void setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
  void removeAllLights() override;
  s32 addLight(const SLight& light) override;
  void setLightEnabled(u32 index, bool enabled) override;
  bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
  void enableClipPlane(u32 index, bool enable) override;
  void setScissorRect(const recti& area) override;
  void enableScissor(bool enable) override;
  void setAmbientLight(const SColorf& color) override;
  // The driver's own addition: source rectangles picked by indices, drawn left to right from
  // position, each advancing x by its width.
  virtual void draw2DImageStrip(ITexture* texture, const vector2d<s32>& position, const array<recti>& sourceRects,
                                const array<s32>& indices, const recti* clipRect, SColor color,
                                bool useAlphaChannelOfTexture);

  // --- IShaderMaterialServices (GLDriver.cpp, building through GLShaderMaterialRenderers)
  s32 createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                    VertexShaderTarget vertexTarget, const char* pixelProgram,
                                    const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback* callback,
                              s32 baseMaterial, s32 userData) override;
  using CNullVideoDriver::createAsmShaderMaterialFromFiles;
  using CNullVideoDriver::createHighLevelShaderMaterialFromFiles;

  // --- IMaterialRendererServices (the driver's, handed to its renderers)
  // Applies every group of states whose fields differ between material and lastMaterial (all
  // of them with reset); texture filters and wrap modes on every call (GLRenderStates.cpp).
  void applyBaseStates(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates) override;
  // Local parameters of the ARB vertex or fragment program, four floats per register.
  void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  // Named constants belong to the GLSL renderers' own services: refused with a notice.
  bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
  bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
  IVideoDriver* getVideoDriver() override;

  // --- the render-state cache, for the textures and the material renderers (GLRenderStates.cpp)
  // Binds texture (null: none) on a texture unit and remembers it; that unit stays selected.
  // False for a unit the driver does not use, or a texture of another driver (logged; texturing
  // is then off on that unit). A texture of this driver is a COpenGLTexture, bound by its
  // getOpenGLTextureName().
  bool bindTexture(u32 stage, const ITexture* texture);
  // Unbinds every remembered texture from unit first on. True.
  bool unbindTexturesFrom(u32 first);
  // The texture remembered on a unit; null out of range.
  const ITexture* getCurrentTexture(u32 stage) const {
    return stage < kMaxTextureLayers ? currentTexture[stage] : nullptr;
  }
  // Wrap modes of the material's layers on the units in use.
  void setTextureWrapModes(const SMaterial& material);
  // The fixed 2D set-up of the image operations (leaving 3D releases the material first).
  void begin2DMode();
  // Blending, alpha test and texture environment of one 2D image draw.
  void set2DImageRenderStates(bool alpha, bool texture, bool alphaChannel);
  // The next material application re-applies every state.
  void setResetRenderStates() { resetRenderStates = true; }
  ERenderMode getRenderMode() const { return renderMode; }

  // --- frame buffers (GLDriver.cpp)
  // glClear of the chosen buffers (an empty clear when none is chosen); a depth clear turns
  // depth writes on.
  void clearFrameBuffers(bool clearBackBuffer, bool clearZBuffer, bool clearStencil, SColor color);
  void clearDepthAnd(unsigned int otherBuffers);
  // The driver never reads GL's error state after its calls.
  bool checkGLError() const { return false; }

  // --- for the other parts of the driver
  const COpenGLExtensions& getExtensions() const { return extensions; }
  COpenGLExtensions& getExtensions() { return extensions; }
  // Maps texture coordinate v to 1 - v: render-target textures are stored bottom row first.
  const matrix4& getTextureFlipMatrix() const { return textureFlipMatrix; }
  // The material given to setMaterial, and the one last applied to GL.
  const SMaterial& getMaterial() const { return material; }
  const SMaterial& getLastMaterial() const { return lastMaterial; }
  // The multisample count obtained (0 or 1 without multisampling).
  u8 getAntiAliasing() const { return antiAlias; }
  os::Window* getWindow() const { return window; }
  // A depth texture for a frame-buffer render target; null for any other texture (GLTexture.cpp).
  COpenGLDepthTexture* makeDepthTexture(ITexture* renderTarget);

private:
  // GL state after the context is made: name, limits, fixed states, renderers, 3D mode.
  bool initContextState(const dimension2d<u32>& screenSize, bool stencilBuffer);
  // Applies the current material through its renderer, in the mode just set up.
  void applyMaterialForMode();
  // The 2D projection of the current render target.
  void load2DProjection();

  // Drawing helpers (GLDriverDraw.cpp).
  void fillColorBuffer(const void* vertices, u32 vertexCount, VertexType vertexType);
  // Copies a draw's vertices, then its colour buffer, into the vertex buffer object (grown as
  // needed, never shrunk), and its indices (indexBytes of them, none for 0) into the index
  // buffer object; false when the context has no buffer objects.
  bool uploadDraw(const void* vertices, u32 vertexBytes, const void* indices, u32 indexBytes);
  // indexed: glDrawElements with indices (a pointer, or an offset into the bound index buffer).
  void submitPrimitives(PrimitiveType primitiveType, u32 primitiveCount, bool indexed, const void* indices,
                        IndexType indexType);
  void assignGLLight(u32 index);
  void loadClipPlane(u32 index);

  COpenGLExtensions extensions;
  stringw name;
  // The current draw's vertex colours as R, G, B, A bytes; kept to reuse its memory.
  array<u8> colorBuffer;
  // Buffer objects every draw is copied into and drawn from (0 without buffer objects): they
  // live as long as the context, so GL copies nothing of its own into fresh memory per draw.
  GLuint vertexBufferObject = 0;
  GLuint indexBufferObject = 0;
  u32 vertexBufferSize = 0;
  u32 indexBufferSize = 0;
  ERenderMode renderMode;
  bool resetRenderStates;
  u8 antiAlias;
  SMaterial material;
  SMaterial lastMaterial;
  ITexture* renderTargetTexture;
  const ITexture* currentTexture[kMaxTextureLayers];
  array<SUserClipPlane> userClipPlanes;
  dimension2d<u32> renderTargetSize;
  stringc vendorName;
  matrix4 textureFlipMatrix;
  // Whether the 2D texture matrix of unit 0 holds the render-target flip.
  bool texture2DFlipped = false;
  ColorFormat colorFormat;
  s32 currentTarget;
  array<SDynamicLight> dynamicLights;
  os::Window* window;
  std::unique_ptr<os::GLContext> context;
};

// The pixel format the driver asks of the window for these parameters. A window made with it
// (WindowParams::openGL and gl) keeps its handle when the driver makes its context; any other
// window is made again by the layer.
os::GLRequest makeOpenGLRequest(const SQuarlCreationParameters& parameters);

// Reverses the order of rowCount rows of pitch bytes in place: GL reads pixels bottom row first.
void reverseRowOrder(u8* pixels, u32 pitch, u32 rowCount);

// "OpenGL " and a GL_VERSION text cut before its first space ("OpenGL" alone for no text).
stringw makeOpenGLDriverName(const char* versionText);

// The driver on the layer's window that parameters.windowHandle points at (an os::Window*);
// null, logged, when there is no window or no context. The caller owns the one reference.
IVideoDriver* createOpenGLDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);

// Makes createOpenGLDriver the device's creator for driver type 3. Idempotent.
void installOpenGLVideoDriver();

}  // namespace quarl::video
