// The one interface through which the engine and the game draw. The common driver implements
// all of it (and alone is the null driver); the OpenGL and Direct3D drivers build on that. The
// device creates one driver from its creation parameters and hands it out.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/platform/DeviceVideoDriver.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/Light.h"
#include "engine/video/Material.h"
#include "engine/video/Matrix4.h"
#include "engine/video/ShaderMaterialServices.h"
#include "engine/video/Texture.h"
#include "engine/video/Vertex.h"

namespace quarl {
class CPropertyCollection;
}  // namespace quarl

namespace quarl::video {

class CImage;
class IMeshBuffer;
class IQuadBatch;

// The creation parameter that selects a driver, and what getDriverType answers. 4 and 5 name
// drivers that are not built.
enum DriverType : u32 {
  EDT_NULL = 0,
  EDT_DIRECT3D8 = 1,
  EDT_DIRECT3D9 = 2,
  EDT_OPENGL = 3,
};

// Index of the driver's seven matrices, all identity at first.
enum TransformState : s32 {
  ETS_VIEW = 0,
  ETS_WORLD = 1,
  ETS_PROJECTION = 2,
  ETS_TEXTURE_0 = 3,
  ETS_TEXTURE_1 = 4,
  ETS_TEXTURE_2 = 5,
  ETS_TEXTURE_3 = 6,
  ETS_COUNT = 7,
};

// Bits of the texture-creation mask, read whenever a texture is made from an image. The two
// depth bits exclude each other: enabling either clears both first.
enum TextureCreationFlag : u32 {
  ETCF_ALWAYS_16_BIT = 0x1,
  ETCF_ALWAYS_32_BIT = 0x2,
  ETCF_CREATE_MIP_MAPS = 0x4,
  ETCF_NO_ALPHA_CHANNEL = 0x8,
  ETCF_RELEASE_IMAGE = 0x10,
};

// Kinds of setRenderTarget; kinds from ERT_AUX_BUFFER_0 on are the auxiliary buffers.
enum RenderTarget : s32 {
  ERT_FRAME_BUFFER = 0,
  ERT_RENDER_TEXTURE = 1,
  ERT_BACK_BUFFER = 2,
  ERT_AUX_BUFFER_0 = 5,
};

// Driver feature ids. Each driver keeps an enable switch per id (all on at first); hasFeature
// is true when the switch is on and the driver supports the capability. Only the ids that
// drivers name are listed.
enum DriverFeature : s32 {
  EVDF_MULTITEXTURE = 2,
  EVDF_MIP_MAP_AUTO_UPDATE = 5,
  EVDF_STENCIL_BUFFER = 6,
  EVDF_ARB_VERTEX_PROGRAM_1 = 16,
  EVDF_ARB_FRAGMENT_PROGRAM_1 = 17,
  EVDF_ARB_GLSL = 18,
  EVDF_TEXTURE_NSQUARE = 20,
  EVDF_TEXTURE_NPOT = 21,
  EVDF_FRAMEBUFFER_OBJECT = 22,
  EVDF_VERTEX_BUFFER_OBJECT = 23,
  EVDF_MULTISAMPLE = 24,
};
constexpr u32 kDriverFeatureCount = 26;

// getPrimitivesDrawn modes; any other value answers the total.
enum PrimitivesDrawnMode : u32 {
  EPDM_LAST_FRAME = 0,
  EPDM_PER_SECOND = 1,
  EPDM_TOTAL = 2,
};

// What a driver knows of its window system; the concrete drivers fill it. Pointers, because
// the platform's handles are pointers here.
struct SNativeHandles {
  void* deviceContext = nullptr;
  void* renderingContext = nullptr;
  void* window = nullptr;
  void* reserved[2] = {nullptr, nullptr};
};

// A user clip plane: points p with dot(normal, p) + distance >= 0 are kept.
struct SPlane {
  vector3df normal;
  f32 distance = 0.0f;
};

// Operations are declared in the drivers' slot order. Textures, images and property collections
// that an operation answers are new references for the caller unless said otherwise.
class IVideoDriver : public IDeviceVideoDriver {
public:
  ~IVideoDriver() override {}

  // windowId and sourceRect may be null: present to the device's window, whole back buffer.
  virtual bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                          const recti* sourceRect) = 0;
  virtual bool endScene() = 0;

  virtual bool hasFeature(s32 feature) const = 0;
  virtual void setFeatureEnabled(s32 feature, bool enabled) = 0;

  virtual bool set3DRenderStates() = 0;
  virtual bool set2DRenderStates() = 0;

  virtual void setTransform(TransformState state, const matrix4& matrix) = 0;
  virtual const matrix4& getTransform(TransformState state) const = 0;

  // The driver copies the material; it applies it on the next draw.
  virtual void setMaterial(const SMaterial& material) = 0;

  // Null for a null image.
  virtual ITexture* addTexture(CImage* image) = 0;
  // From a new image of that size and format.
  virtual ITexture* addTexture(const dimension2d<u32>& size, ColorFormat format) = 0;
  virtual ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) = 0;

  // Pixels equal to the key become transparent black (A1R5G5B5 and A8R8G8B8 textures only);
  // the key is the texture's own pixel at position, or the given colour.
  virtual void makeColorKeyChannel(ITexture* texture, const vector2d<s32>& position) = 0;
  virtual void makeColorKeyChannel(ITexture* texture, SColor color) = 0;

  // By kind (RenderTarget), or a texture (null = the frame buffer).
  virtual bool setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) = 0;
  virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) = 0;

  virtual void setViewPort(const recti& area) = 0;
  virtual recti getViewPort() const = 0;

  virtual ITexture* createTextureFromImage(CImage* image) = 0;

  // indices null draws the vertices in order. vertices point at records of vertexType, indices
  // at 16- or 32-bit values as indexType says.
  virtual void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                       u32 primitiveCount, VertexType vertexType, IndexType indexType,
                                       PrimitiveType primitiveType) = 0;
  virtual void drawIndexedTriangleList(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount) = 0;
  virtual void drawIndexedTriangleList(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount) = 0;
  virtual void drawIndexedTriangleList(const SVertex* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount) = 0;
  virtual void drawIndexedTriangleFan(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                                      u32 triangleCount) = 0;
  virtual void drawIndexedTriangleFan(const SVertex* vertices, u32 vertexCount, const u16* indices,
                                      u32 triangleCount) = 0;

  // colors: four vertex colours upper left, lower left, lower right, upper right; null = white.
  // clip may be null.
  virtual void draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                           const SColor* colors, bool useAlphaChannelOfTexture) = 0;
  // Draws sourceRects[indices[i]] in order from position, advancing x by each width plus spacing.
  virtual void draw2DImageRow(ITexture* texture, const vector2d<s32>& position, const array<recti>& sourceRects,
                              const array<s32>& indices, s32 spacing, const recti* clipRect, SColor color,
                              bool useAlphaChannelOfTexture) = 0;
  virtual void draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect,
                           const recti* clipRect, SColor color, bool useAlphaChannelOfTexture) = 0;
  // The whole texture, unclipped, white, without texture alpha.
  virtual void draw2DImage(ITexture* texture, const vector2d<s32>& destPos) = 0;

  // Corner colours upper left, upper right, lower left, lower right.
  virtual void draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                               SColor lowerRight, const recti* clipRect) = 0;
  virtual void draw2DRectangle(SColor color, const recti& area, const recti* clipRect) = 0;
  virtual void draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) = 0;
  virtual void drawPixel(u32 x, u32 y, SColor color) = 0;
  // Outline of vertexCount corners; nothing below three.
  virtual void draw2DRegularPolygon(const vector2df& center, f32 radius, SColor color, s32 vertexCount) = 0;

  virtual void drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) = 0;
  virtual void drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                 SColor lowerRight) = 0;
  // Nothing for null.
  virtual void drawMeshBuffer(const IMeshBuffer* meshBuffer) = 0;

  // linearFog false = exponential.
  virtual void setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                      bool rangeFog) = 0;

  // getScreenSize and getBitsPerPixel come from IDeviceVideoDriver.
  virtual ColorFormat getColorFormat() const = 0;
  // The screen size, or the render target's while one is set.
  virtual dimension2d<u32> getCurrentRenderTargetSize() const = 0;
  virtual s32 getFPS() const = 0;
  // See PrimitivesDrawnMode.
  virtual u32 getPrimitivesDrawn(u32 mode) const = 0;

  virtual void removeAllLights() = 0;
  // Keeps a copy; answers its index.
  virtual s32 addLight(const SLight& light) = 0;
  virtual u32 getLightLimit() const = 0;
  virtual u32 getLightCount() const = 0;
  virtual void setLightEnabled(u32 index, bool enabled) = 0;
  // Null out of range; the record belongs to the driver.
  virtual const SLight* getLight(u32 index) const = 0;

  virtual const wchar* getName() const = 0;
  virtual u32 getPrimitiveLimit() const = 0;

  // flag is a TextureCreationFlag; the getter answers whether any bit of flag is set.
  virtual void setTextureCreationFlag(u32 flag, bool enabled) = 0;
  virtual bool getTextureCreationFlag(u32 flag) const = 0;

  // See CImage's constructors for useCallerMemory and deleteMemory.
  virtual CImage* createImage(ColorFormat format, const dimension2d<u32>& size, void* data, bool useCallerMemory,
                              bool deleteMemory) = 0;

  // onResize comes from IDeviceVideoDriver.

  // Registers renderer at index (the driver grabs it), padding the list with empty "null"
  // entries up to index; a null name gives the material type's name below 29, else "". Answers
  // index, or -1 for a null renderer. The list always grows to cover the index before it is
  // written: index -1 (what shader renderers pass) appends after the last entry and answers the
  // new index; any other negative index, or one too far past the end for the driver to pad up
  // to, registers nothing and answers -1.
  virtual s32 addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const char* name) = 0;
  // Null out of range or for an entry without renderer; not a new reference.
  virtual IMaterialRenderer* getMaterialRenderer(u32 index) const = 0;
  virtual u32 getMaterialRendererCount() const = 0;
  // Null out of range.
  virtual const char* getMaterialRendererName(u32 index) const = 0;
  // Only entries after the 29 built-in types can be renamed.
  virtual void setMaterialRendererName(s32 index, const char* name) = 0;

  virtual CPropertyCollection* createPropertiesFromMaterial(const SMaterial& material) = 0;
  virtual void fillMaterialFromProperties(SMaterial& material, CPropertyCollection* properties) = 0;

  virtual SNativeHandles getNativeHandles() const = 0;

  // getDriverType comes from IDeviceVideoDriver.

  // Not a new reference; null when the driver has none.
  virtual IShaderMaterialServices* getShaderMaterialServices() = 0;
  // The driver's 2D quad batch; not a new reference.
  virtual IQuadBatch* getQuadBatch() = 0;

  virtual void clearZBuffer() = 0;
  // A new R8G8B8 image of the screen, or null.
  virtual CImage* takeScreenshot() = 0;

  // False for an index the driver has no plane for.
  virtual bool setClipPlane(u32 index, const SPlane& plane, bool enable) = 0;
  virtual void enableClipPlane(u32 index, bool enable) = 0;
  virtual void setScissorRect(const recti& area) = 0;
  virtual void enableScissor(bool enable) = 0;
  virtual void setAmbientLight(const SColorf& color) = 0;

  virtual const char* getAdapterInfo() const = 0;
  // A word no one sets or reads; always null.
  virtual void* getReservedObject() const = 0;
};

}  // namespace quarl::video
