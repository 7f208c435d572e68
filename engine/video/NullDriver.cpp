// The common driver's bodies and the null driver's creator.
#include "engine/video/NullDriver.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/ReadFile.h"
#include "engine/core/Timer.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/video/Image.h"

namespace quarl::video {

CNullVideoDriver::CNullVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* files)
    : fileSystem(files),
      quadBatch(nullptr),
      transformationChanged(true),
      viewPort(0, 0, static_cast<s32>(parameters.windowWidth), static_cast<s32>(parameters.windowHeight)),
      screenSize(parameters.windowWidth, parameters.windowHeight),
      bitsPerPixel(static_cast<s32>(parameters.bits)),
      primitivesDrawn(0),
      textureCreationFlags(ETCF_CREATE_MIP_MAPS),
      fogColor(0x00FFFFFFu),
      fogLinear(true),
      fogStart(50.0f),
      fogEnd(100.0f),
      fogDensity(0.01f),
      fogPixel(false),
      fogRange(false),
      reservedObject(nullptr) {
  // Every feature switch starts enabled, but hasFeature in this driver answers false whatever the
  // switches hold, so they only record what callers asked for.
  for (bool& enabled : featureEnabled) enabled = true;

  // Named explicitly: while the base is being built the concrete driver's name is not there yet.
  stringw line(u"Using renderer: ");
  line += CNullVideoDriver::getName();
  CLogger::getInstance()->log(line, ELL_INFORMATION);

  // The driver owns the quad batch's one reference. The destructor releases it through
  // dropAndNull, and getQuadBatch hands out the raw pointer without grabbing it.
  quadBatch = new CQuadBatch2D(this);
  // This grab balances the dropAndNull in the destructor. A null file system is kept as null, and
  // the shader overloads that take file names then fail to open their programs.
  if (fileSystem) fileSystem->grab();
}

// Only entries with a renderer are dropped. Padding entries made by addMaterialRenderer hold none,
// and each stored renderer was grabbed exactly once when it entered its slot.
CNullVideoDriver::~CNullVideoDriver() {
  dropAndNull(fileSystem);
  dropAndNull(quadBatch);
  for (MaterialRendererEntry& entry : materialRenderers) {
    if (entry.renderer) entry.renderer->drop();
  }
  materialRenderers.clear();
  lights.clear();
}

// Runs after construction, on the list the constructor leaves empty, so type i lands in slot i.
// With addAndDrop, each slot ends up holding the only reference to its renderer, named by
// getMaterialTypeName.
void CNullVideoDriver::addPlaceholderMaterialRenderers() {
  for (s32 type = 0; type < static_cast<s32>(kBuiltInMaterialTypeCount); ++type)
    addAndDropMaterialRenderer(type, new CMaterialRenderer());
}

// --- IDeviceVideoDriver

u32 CNullVideoDriver::getDriverType() const { return EDT_NULL; }

dimension2d<u32> CNullVideoDriver::getScreenSize() const { return screenSize; }

s32 CNullVideoDriver::getBitsPerPixel() const { return bitsPerPixel; }

// Only width and height are compared, not the origin. A viewport of 0,0,800,600 on an 800x600
// screen becomes 0,0,1024,768 after a resize to 1024x768. A 400x300 viewport stays as it is.
void CNullVideoDriver::onResize(const dimension2d<u32>& size) {
  if (static_cast<u32>(viewPort.getWidth()) == screenSize.width &&
      static_cast<u32>(viewPort.getHeight()) == screenSize.height)
    viewPort = recti(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
  // Assigned after the test, because the test needs the old screen size.
  screenSize = size;
}

// --- frames

bool CNullVideoDriver::beginScene(bool, bool, SColor, void*, const recti*) {
  // drawVertexPrimitiveList adds to this count during the frame, and endScene hands the total to
  // the counter.
  primitivesDrawn = 0;
  return true;
}

bool CNullVideoDriver::endScene() {
  // Without a device (tools, tests) there is no clock; frames then all fall at time 0.
  const CQuarlDeviceStub* device = getDevice();
  const u32 now = device && device->getTimer() ? device->getTimer()->getRealTime() : 0;
  // The counter's state is what getFPS and every mode of getPrimitivesDrawn read back.
  fpsCounter.registerFrame(now, primitivesDrawn);
  return true;
}

// This is false for every feature, even ones enabled through setFeatureEnabled.
bool CNullVideoDriver::hasFeature(s32) const { return false; }

void CNullVideoDriver::setFeatureEnabled(s32 feature, bool enabled) {
  // A negative feature, or one at kDriverFeatureCount or above, is ignored without a message.
  if (feature >= 0 && static_cast<u32>(feature) < kDriverFeatureCount) featureEnabled[feature] = enabled;
}

bool CNullVideoDriver::set3DRenderStates() { return false; }

bool CNullVideoDriver::set2DRenderStates() { return false; }

// Nothing is stored here, so getTransform in this driver keeps returning the identity matrices the
// array was built with.
void CNullVideoDriver::setTransform(TransformState, const matrix4&) {}

const matrix4& CNullVideoDriver::getTransform(TransformState state) const {
  // An out-of-range state returns the shared identity matrix instead of reading past the array.
  if (state < 0 || state >= ETS_COUNT) return getIdentityMatrix();
  return transforms[state];
}

void CNullVideoDriver::setMaterial(const SMaterial&) {}

// --- textures

ITexture* CNullVideoDriver::addTexture(CImage* image) {
  // A null image returns null without reaching createTextureFromImage.
  if (!image) return nullptr;
  return createTextureFromImage(image);
}

ITexture* CNullVideoDriver::addTexture(const dimension2d<u32>& size, ColorFormat format) {
  // The blank image is dropped right after the texture is made, so the driver keeps no reference
  // to it. In this driver the result is always null.
  CImage* image = new CImage(ContentKey(), format, size);
  ITexture* texture = createTextureFromImage(image);
  image->drop();
  return texture;
}

ITexture* CNullVideoDriver::createRenderTargetTexture(const dimension2d<u32>&, ColorFormat) { return nullptr; }

ITexture* CNullVideoDriver::createTextureFromImage(CImage*) { return nullptr; }

namespace {

constexpr const char* kUnsupportedColorKeyFormat =
    "Error: Unsupported texture color format for making color key channel.";
constexpr const char* kColorKeyLockFailed = "Could not lock texture for making color key channel.";

// Keys are compared with their alpha forced on, so a pixel's own alpha never decides.
void keyA8R8G8B8(u8* pixels, u32 pitch, u32 rows, u32 key) {
  // The loop walks the whole pitch, padding pixels included. A pitch of 40 bytes gives 10 pixels
  // per row. A matching pixel becomes 0, and every other pixel comes back with its alpha forced
  // on.
  const u32 perRow = pitch / 4;
  for (u32 y = 0; y < rows; ++y) {
    // The size_t cast keeps y * perRow * 4 from wrapping in 32 bits on tall textures.
    u8* row = pixels + static_cast<size_t>(y) * perRow * 4;
    for (u32 x = 0; x < perRow; ++x) {
      const u32 opaque = loadU32(row + 4 * x) | 0xFF000000u;
      storeU32(row + 4 * x, opaque == key ? 0u : opaque);
    }
  }
}

void keyA1R5G5B5(u8* pixels, u32 pitch, u32 rows, u16 key) {
  // This is the 16-bit form of the same pass. A pitch of 20 bytes gives 10 pixels, and the top bit
  // plays the part of alpha.
  const u32 perRow = pitch / 2;
  for (u32 y = 0; y < rows; ++y) {
    u8* row = pixels + static_cast<size_t>(y) * perRow * 2;
    for (u32 x = 0; x < perRow; ++x) {
      const u16 opaque = static_cast<u16>(loadU16(row + 2 * x) | 0x8000);
      storeU16(row + 2 * x, opaque == key ? static_cast<u16>(0) : opaque);
    }
  }
}

// Only these two formats are accepted. Anything else is logged and refused before any lock, so
// unsupported textures are never locked. Callers have already checked that texture is not null.
bool canCarryColorKey(ITexture* texture) {
  const ColorFormat format = texture->getColorFormat();
  if (format == ECF_A1R5G5B5 || format == ECF_A8R8G8B8) return true;
  CLogger::getInstance()->log(kUnsupportedColorKeyFormat, ELL_ERROR);
  return false;
}

}  // namespace

void CNullVideoDriver::makeColorKeyChannel(ITexture* texture, SColor color) {
  if (!texture || !canCarryColorKey(texture)) return;
  u8* pixels = static_cast<u8*>(texture->lock(false));
  // A failed lock is logged and returns without calling unlock.
  if (!pixels) {
    CLogger::getInstance()->log(kColorKeyLockFailed, ELL_ERROR);
    return;
  }
  const u32 pitch = texture->getPitch();
  const u32 rows = texture->getSize().height;
  // The 32-bit key is the color with alpha forced on. The 16-bit key goes through argbToA1R5G5B5
  // and then gets its top bit set, matching the forcing each pixel gets.
  if (texture->getColorFormat() == ECF_A8R8G8B8)
    keyA8R8G8B8(pixels, pitch, rows, color.value | 0xFF000000u);
  else
    keyA1R5G5B5(pixels, pitch, rows, static_cast<u16>(argbToA1R5G5B5(color.value) | 0x8000));
  texture->unlock();
}

void CNullVideoDriver::makeColorKeyChannel(ITexture* texture, const vector2d<s32>& position) {
  if (!texture || !canCarryColorKey(texture)) return;
  u8* pixels = static_cast<u8*>(texture->lock(false));
  if (!pixels) {
    CLogger::getInstance()->log(kColorKeyLockFailed, ELL_ERROR);
    return;
  }
  // Every other format was refused by canCarryColorKey, so this test alone picks the pixel size.
  const bool wide = texture->getColorFormat() == ECF_A8R8G8B8;
  const u32 bytes = wide ? 4 : 2;
  const u32 pitch = texture->getPitch();
  const u32 rows = texture->getSize().height;
  // The key pixel is addressed with the texture's width, not its pitch; a position that would
  // fall outside the locked pixels leaves the texture unchanged.
  const u64 index = static_cast<u64>(position.y) * texture->getSize().width + static_cast<u64>(position.x);
  // Example: width 10, pitch 40, 4 bytes and 5 rows give 50 pixels. Position (3,2) gives index 23
  // and is used. Position (0,5) gives 50 and is ignored.
  const u64 available = static_cast<u64>(pitch / bytes) * rows;
  // The sign test is needed because a negative coordinate cast to u64 becomes a huge value that
  // the index alone might not reveal.
  if (position.x >= 0 && position.y >= 0 && index < available) {
    // The key is read by value before the pass, so overwriting the key pixel itself does not
    // change the key.
    const u8* keyPixel = pixels + index * bytes;
    if (wide)
      keyA8R8G8B8(pixels, pitch, rows, loadU32(keyPixel) | 0xFF000000u);
    else
      keyA1R5G5B5(pixels, pitch, rows, static_cast<u16>(loadU16(keyPixel) | 0x8000));
  }
  // The texture is unlocked whether or not the position was accepted.
  texture->unlock();
}

bool CNullVideoDriver::setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  if (target != ERT_FRAME_BUFFER) return false;
  // The call is virtual, so a concrete driver's texture overload handles the frame buffer as a
  // null texture. Any other target number is refused with false.
  return setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, clearZBuffer, color);
}

bool CNullVideoDriver::setRenderTarget(ITexture*, bool, bool, SColor) { return false; }

void CNullVideoDriver::setViewPort(const recti&) {}

// Only the constructor and onResize change this, because setViewPort here ignores its argument.
recti CNullVideoDriver::getViewPort() const { return viewPort; }

// --- drawing

void CNullVideoDriver::drawVertexPrimitiveList(const void*, u32, const void*, u32 primitiveCount, VertexType, IndexType,
                                               PrimitiveType) {
  // The counter is unsigned, so a frame with more than 4294967295 primitives wraps.
  primitivesDrawn += primitiveCount;
}

void CNullVideoDriver::drawIndexedTriangleList(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                                               u32 triangleCount) {
  // Each overload below forwards with the vertex type of its struct and 16-bit indices. The
  // virtual call lets a concrete driver's drawVertexPrimitiveList draw them.
  drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_TANGENTS, EIT_16BIT, EPT_TRIANGLES);
}

void CNullVideoDriver::drawIndexedTriangleList(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                                               u32 triangleCount) {
  drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_2TCOORDS, EIT_16BIT, EPT_TRIANGLES);
}

void CNullVideoDriver::drawIndexedTriangleList(const SVertex* vertices, u32 vertexCount, const u16* indices,
                                               u32 triangleCount) {
  drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMALS, EIT_16BIT, EPT_TRIANGLES);
}

void CNullVideoDriver::drawIndexedTriangleFan(const SVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                                              u32 triangleCount) {
  drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_2TCOORDS, EIT_16BIT, EPT_TRIANGLE_FAN);
}

void CNullVideoDriver::drawIndexedTriangleFan(const SVertex* vertices, u32 vertexCount, const u16* indices,
                                              u32 triangleCount) {
  drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMALS, EIT_16BIT, EPT_TRIANGLE_FAN);
}

void CNullVideoDriver::draw2DImage(ITexture*, const recti&, const recti&, const recti*, const SColor*, bool) {}

void CNullVideoDriver::draw2DImageRow(ITexture* texture, const vector2d<s32>& position, const array<recti>& sourceRects,
                                      const array<s32>& indices, s32 spacing, const recti* clipRect, SColor color,
                                      bool useAlphaChannelOfTexture) {
  vector2d<s32> target = position;
  // The target advances by each drawn source's width plus spacing, and skipped indices do not
  // advance it. Example: position x 10, widths 8 and 12, indices {0,5,1}, spacing 2 draw at x 10
  // and then x 20.
  for (u32 i = 0; i < indices.size(); ++i) {
    const s32 index = indices[i];
    if (index < 0 || static_cast<u32>(index) >= sourceRects.size()) continue;
    const recti& source = sourceRects[static_cast<u32>(index)];
    draw2DImage(texture, target, source, clipRect, color, useAlphaChannelOfTexture);
    target.x += source.getWidth() + spacing;
  }
}

void CNullVideoDriver::draw2DImage(ITexture*, const vector2d<s32>&, const recti&, const recti*, SColor, bool) {}

void CNullVideoDriver::draw2DImage(ITexture* texture, const vector2d<s32>& destPos) {
  if (!texture) return;
  const dimension2d<u32> size = texture->getImageSize();
  // The whole image is the source, drawn in white with no clip rectangle and without the texture's
  // alpha.
  draw2DImage(texture, destPos, recti(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height)), nullptr,
              SColor(0xFFFFFFFFu), false);
}

void CNullVideoDriver::draw2DRectangle(const recti&, SColor, SColor, SColor, SColor, const recti*) {}

void CNullVideoDriver::draw2DRectangle(SColor color, const recti& area, const recti* clipRect) {
  // The one color goes to all four corners of the gradient overload.
  draw2DRectangle(area, color, color, color, color, clipRect);
}

void CNullVideoDriver::draw2DLine(const vector2d<s32>&, const vector2d<s32>&, SColor) {}

void CNullVideoDriver::drawPixel(u32, u32, SColor) {}

void CNullVideoDriver::draw2DRegularPolygon(const vector2df& center, f32 radius, SColor color, s32 vertexCount) {
  // Fewer than three corners draws nothing.
  if (vertexCount < 3) return;
  const u32 count = static_cast<u32>(vertexCount);
  // Only the used count is reset, so the storage from the last call is reused.
  polygonVertices.setUsed(0);
  for (u32 i = 0; i < count; ++i) {
    const f32 angle = static_cast<f32>(i) / static_cast<f32>(count) * 6.2831855f;
    // x uses sin and y uses cos, so corner 0 lies at (center.x, center.y + radius).
    polygonVertices.push_back(
        S2DVertex(center.x + radius * std::sin(angle), center.y + radius * std::cos(angle), 0.0f, color, 0.0f, 0.0f));
  }
  // Closes the outline.
  polygonVertices.push_back(polygonVertices[0]);
  // There are count + 1 vertices and count line segments. Six corners send 7 vertices and 6
  // primitives, with no index data.
  set2DRenderStates();
  drawVertexPrimitiveList(polygonVertices.const_pointer(), count + 1, nullptr, count, EVT_STANDARD, EIT_16BIT,
                          EPT_LINE_STRIP);
}

void CNullVideoDriver::drawShadowVolume(const vector3df*, s32, bool) {}

void CNullVideoDriver::drawShadowOverlay(bool, SColor, SColor, SColor, SColor) {}

void CNullVideoDriver::drawMeshBuffer(const IMeshBuffer* meshBuffer) {
  if (!meshBuffer) return;
  // The index type is fixed at 16-bit. The primitive count and type come from the buffer's own
  // fields.
  drawVertexPrimitiveList(meshBuffer->getVertices(), meshBuffer->getVertexCount(), meshBuffer->getIndices(),
                          meshBuffer->primitiveCount, meshBuffer->getVertexType(), EIT_16BIT,
                          meshBuffer->primitiveType);
}

void CNullVideoDriver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                              bool rangeFog) {
  // Nothing is applied here. Drivers read the stored values back through the fog getters.
  fogColor = color;
  fogLinear = linearFog;
  fogStart = start;
  fogEnd = end;
  fogDensity = density;
  fogPixel = pixelFog;
  fogRange = rangeFog;
}

// --- screen and statistics

ColorFormat CNullVideoDriver::getColorFormat() const { return ECF_R5G6B5; }

// This is always the screen size, since setRenderTarget here never switches to a texture.
dimension2d<u32> CNullVideoDriver::getCurrentRenderTargetSize() const { return screenSize; }

s32 CNullVideoDriver::getFPS() const { return fpsCounter.getFPS(); }

u32 CNullVideoDriver::getPrimitivesDrawn(u32 mode) const {
  switch (mode) {
    case EPDM_LAST_FRAME:
      return fpsCounter.getPrimitivesLastFrame();
    case EPDM_PER_SECOND:
      return fpsCounter.getPrimitivesPerSecond();
    default:
      // Any mode other than the two named ones reports the running total.
      return fpsCounter.getPrimitivesTotal();
  }
}

// --- lights

void CNullVideoDriver::removeAllLights() { lights.clear(); }

s32 CNullVideoDriver::addLight(const SLight& light) {
  // The returned index is the light's position. Lights are only removed all together, so an index
  // stays valid until removeAllLights.
  lights.push_back(light);
  return static_cast<s32>(lights.size() - 1);
}

// The limit is 0, yet addLight still stores lights and getLightCount still counts them.
u32 CNullVideoDriver::getLightLimit() const { return 0; }

u32 CNullVideoDriver::getLightCount() const { return lights.size(); }

void CNullVideoDriver::setLightEnabled(u32, bool) {}

const SLight* CNullVideoDriver::getLight(u32 index) const { return index < lights.size() ? &lights[index] : nullptr; }

const wchar* CNullVideoDriver::getName() const { return u"Null Device"; }

// The limit is the largest u32, so checkPrimitiveCount cannot fail in this driver.
u32 CNullVideoDriver::getPrimitiveLimit() const { return 0xFFFFFFFFu; }

// --- texture-creation flags

void CNullVideoDriver::setTextureCreationFlag(u32 flag, bool enabled) {
  // The two depth bits exclude each other.
  if (enabled && (flag & (ETCF_ALWAYS_16_BIT | ETCF_ALWAYS_32_BIT)))
    textureCreationFlags &= ~static_cast<u32>(ETCF_ALWAYS_16_BIT | ETCF_ALWAYS_32_BIT);
  // flag may hold several bits, and all of them are set or cleared together. Example: with
  // ALWAYS_16_BIT set, enabling ALWAYS_32_BIT first clears 16 and then sets 32. Disabling one
  // depth bit leaves the other alone.
  if (enabled)
    textureCreationFlags |= flag;
  else
    textureCreationFlags &= ~flag;
}

// This is true when any bit of flag is set.
bool CNullVideoDriver::getTextureCreationFlag(u32 flag) const { return (textureCreationFlags & flag) != 0; }

ColorFormat CNullVideoDriver::getTextureColorFormat(ColorFormat imageFormat) const {
  ColorFormat format = imageFormat;
  // Dropping alpha comes before the depth flags. A8R8G8B8 with NO_ALPHA_CHANNEL and ALWAYS_16_BIT
  // goes to R8G8B8 and then to R5G6B5.
  if (getTextureCreationFlag(ETCF_NO_ALPHA_CHANNEL)) {
    if (format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4)
      format = ECF_R5G6B5;
    else if (format == ECF_A8R8G8B8)
      format = ECF_R8G8B8;
  }
  switch (format) {
    case ECF_A1R5G5B5:
    case ECF_A4R4G4B4:
    case ECF_R5G6B5:
      // Under ALWAYS_32_BIT the 16-bit formats widen to A8R8G8B8. The setter keeps the two depth
      // flags from both being set.
      return getTextureCreationFlag(ETCF_ALWAYS_32_BIT) ? ECF_A8R8G8B8 : format;
    case ECF_R8G8B8:
      return getTextureCreationFlag(ETCF_ALWAYS_16_BIT) ? ECF_R5G6B5 : ECF_R8G8B8;
    case ECF_A8R8G8B8:
      return getTextureCreationFlag(ETCF_ALWAYS_16_BIT) ? ECF_A4R4G4B4 : ECF_A8R8G8B8;
  }
  // Codes beyond the five image formats (the float formats) are stored as A8R8G8B8.
  return ECF_A8R8G8B8;
}

CImage* CNullVideoDriver::createImage(ColorFormat format, const dimension2d<u32>& size, void* data,
                                      bool useCallerMemory, bool deleteMemory) {
  // The caller receives the reference the new image starts with.
  return new CImage(ContentKey(), format, size, data, useCallerMemory, deleteMemory);
}

// --- material renderers

s32 CNullVideoDriver::addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const char* name) {
  // A null renderer is refused before anything changes.
  if (!renderer) return -1;
  // -1 asks for the next free type (shader materials); other negative indices name no entry.
  if (index == -1) index = static_cast<s32>(materialRenderers.size());
  if (index < 0) return -1;
  const u32 slot = static_cast<u32>(index);
  if (slot >= kMaxMaterialRenderers) {
    stringc text("Material renderer index out of range: ");
    text += slot;
    CLogger::getInstance()->log(text, ELL_ERROR);
    return -1;
  }

  // The list is padded up to the slot. With a list of size 3 and index 6, slots 3 to 5 get the
  // name "null" and no renderer, and slot 6 is then added and filled.
  while (materialRenderers.size() < slot + 1) {
    MaterialRendererEntry padding;
    padding.name = "null";
    materialRenderers.push_back(padding);
  }

  MaterialRendererEntry& entry = materialRenderers[slot];
  if (name) {
    entry.name = name;
  } else {
    // Without a name, built-in slots take their type name and other slots get an empty name.
    const char* typeName = slot < kBuiltInMaterialTypeCount ? getMaterialTypeName(index) : nullptr;
    entry.name = typeName ? typeName : "";
  }
  // Grab before dropping: the renderer may already sit in this entry.
  renderer->grab();
  if (entry.renderer) entry.renderer->drop();
  entry.renderer = renderer;
  // This returns the slot actually used. For -1, that is the list's size before the call.
  return index;
}

s32 CNullVideoDriver::addAndDropMaterialRenderer(s32 index, IMaterialRenderer* renderer) {
  const s32 result = addMaterialRenderer(index, renderer, nullptr);
  // The caller's reference is dropped even when the add returned -1.
  if (renderer) renderer->drop();
  return result;
}

IMaterialRenderer* CNullVideoDriver::getMaterialRenderer(u32 index) const {
  return index < materialRenderers.size() ? materialRenderers[index].renderer : nullptr;
}

u32 CNullVideoDriver::getMaterialRendererCount() const { return materialRenderers.size(); }

const char* CNullVideoDriver::getMaterialRendererName(u32 index) const {
  // The pointer points into the entry's own string. Renaming the entry or growing the list can
  // invalidate it.
  return index < materialRenderers.size() ? materialRenderers[index].name.c_str() : nullptr;
}

void CNullVideoDriver::setMaterialRendererName(s32 index, const char* name) {
  // The built-in types keep their names.
  if (index < static_cast<s32>(kBuiltInMaterialTypeCount) || static_cast<u32>(index) >= materialRenderers.size())
    return;
  materialRenderers[static_cast<u32>(index)].name = name ? name : "";
}

CPropertyCollection* CNullVideoDriver::createPropertiesFromMaterial(const SMaterial&) {
  // The caller owns the new empty collection.
  return new CPropertyCollection();
}

void CNullVideoDriver::fillMaterialFromProperties(SMaterial&, CPropertyCollection*) {}

SNativeHandles CNullVideoDriver::getNativeHandles() const { return nativeHandles; }

IShaderMaterialServices* CNullVideoDriver::getShaderMaterialServices() { return nullptr; }

IQuadBatch* CNullVideoDriver::getQuadBatch() { return quadBatch; }

void CNullVideoDriver::clearZBuffer() {}

CImage* CNullVideoDriver::takeScreenshot() { return nullptr; }

bool CNullVideoDriver::setClipPlane(u32, const SPlane&, bool) { return false; }

void CNullVideoDriver::enableClipPlane(u32, bool) {}

void CNullVideoDriver::setScissorRect(const recti&) {}

void CNullVideoDriver::enableScissor(bool) {}

void CNullVideoDriver::setAmbientLight(const SColorf&) {}

const char* CNullVideoDriver::getAdapterInfo() const { return "Not available on this driver."; }

void* CNullVideoDriver::getReservedObject() const { return reservedObject; }

void CNullVideoDriver::reservedOperation(u32, u32, u32, u32, u32, u32, u32) {}

bool CNullVideoDriver::checkPrimitiveCount(u32 count) const {
  // The call is virtual, so a concrete driver's own limit is checked.
  const u32 limit = getPrimitiveLimit();
  if (count <= limit) return true;
  char text[1024];
  // snprintf truncates to the buffer, so a long message cannot overrun it.
  std::snprintf(text, sizeof text, "Could not draw triangles, too many primitives(%u), maxium is %u.", count, limit);
  CLogger::getInstance()->log(text, ELL_ERROR);
  return false;
}

// --- shader materials

s32 CNullVideoDriver::createHighLevelShaderMaterial(const char*, const char*, VertexShaderTarget, const char*,
                                                    const char*, PixelShaderTarget, IShaderConstantCallback*, s32,
                                                    s32) {
  CLogger::getInstance()->log("High level shader materials not available (yet) in this driver, sorry", ELL_INFORMATION);
  // -1 tells the caller that no material type was created.
  return -1;
}

s32 CNullVideoDriver::createAsmShaderMaterial(const char*, const char*, IShaderConstantCallback*, s32, s32) {
  CLogger::getInstance()->log("Shader materials not implemented yet in this driver, sorry.", ELL_INFORMATION);
  return -1;
}

char* CNullVideoDriver::readWholeFile(io::IReadFile* file) {
  const s32 size = file->getSize();
  // A zero or negative size gives an empty string.
  const u32 length = size > 0 ? static_cast<u32>(size) : 0;
  char* text = new char[length + 1];
  // Reading starts at the file's current position.
  const s32 got = length ? file->read(text, static_cast<s32>(length)) : 0;
  // The terminator goes after the bytes actually read. A short read gives a shorter string, and a
  // failed read gives an empty one.
  text[got > 0 ? static_cast<u32>(got) : 0] = 0;
  return text;
}

namespace {

// Both programs read whole; the same file given twice is rewound before its second read.
struct ProgramTexts {
  // The reader is passed in because readWholeFile is a private member of the driver.
  ProgramTexts(io::IReadFile* vertexFile, io::IReadFile* pixelFile, char* (*read)(io::IReadFile*)) {
    if (vertexFile) vertex = read(vertexFile);
    if (pixelFile) {
      // The first read left the file at its end, so without the seek the second read would get
      // nothing.
      if (pixelFile == vertexFile) pixelFile->seek(0);
      pixel = read(pixelFile);
    }
  }
  // Both buffers are freed on scope exit, after the create call has returned.
  ~ProgramTexts() {
    delete[] vertex;
    delete[] pixel;
  }
  ProgramTexts(const ProgramTexts&) = delete;
  ProgramTexts& operator=(const ProgramTexts&) = delete;

  char* vertex = nullptr;
  char* pixel = nullptr;
};

// The opened vertex and pixel program files, dropped on scope exit. ok is false (warning
// logged) when a named program cannot be opened.
struct ProgramFiles {
  ProgramFiles(io::IFileSystem* fileSystem, const wchar* vertexName, const wchar* pixelName) {
    if (vertexName) {
      // A missing file system is handled as a file that cannot be opened.
      vertex = fileSystem ? fileSystem->createAndOpenFile(stringw(vertexName)) : nullptr;
      if (!vertex) {
        stringw text(u"Could not open vertex shader program file: ");
        text += vertexName;
        CLogger::getInstance()->log(text, ELL_WARNING);
        ok = false;
        // When the vertex program fails, the pixel file is never tried.
        return;
      }
    }
    if (pixelName) {
      pixel = fileSystem ? fileSystem->createAndOpenFile(stringw(pixelName)) : nullptr;
      if (!pixel) {
        stringw text(u"Could not open pixel shader program file: ");
        text += pixelName;
        CLogger::getInstance()->log(text, ELL_WARNING);
        // When the pixel program fails after the vertex one opened, the destructor still drops the
        // vertex file.
        ok = false;
      }
    }
  }
  ~ProgramFiles() {
    if (vertex) vertex->drop();
    if (pixel) pixel->drop();
  }
  ProgramFiles(const ProgramFiles&) = delete;
  ProgramFiles& operator=(const ProgramFiles&) = delete;

  io::IReadFile* vertex = nullptr;
  io::IReadFile* pixel = nullptr;
  bool ok = true;
};

}  // namespace

s32 CNullVideoDriver::createHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const char* vertexEntryName,
                                                             VertexShaderTarget vertexTarget,
                                                             io::IReadFile* pixelProgram, const char* pixelEntryName,
                                                             PixelShaderTarget pixelTarget,
                                                             IShaderConstantCallback* callback, s32 baseMaterial,
                                                             s32 userData) {
  const ProgramTexts texts(vertexProgram, pixelProgram, &readWholeFile);
  // A null file gives a null text, which is passed on as it is.
  return createHighLevelShaderMaterial(texts.vertex, vertexEntryName, vertexTarget, texts.pixel, pixelEntryName,
                                       pixelTarget, callback, baseMaterial, userData);
}

s32 CNullVideoDriver::createHighLevelShaderMaterialFromFiles(
    const wchar* vertexProgramFileName, const char* vertexEntryName, VertexShaderTarget vertexTarget,
    const wchar* pixelProgramFileName, const char* pixelEntryName, PixelShaderTarget pixelTarget,
    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  const ProgramFiles files(fileSystem, vertexProgramFileName, pixelProgramFileName);
  // On failure, -1 returns before any shader call. The opened files are dropped when files goes
  // out of scope.
  if (!files.ok) return -1;
  return createHighLevelShaderMaterialFromFiles(files.vertex, vertexEntryName, vertexTarget, files.pixel,
                                                pixelEntryName, pixelTarget, callback, baseMaterial, userData);
}

s32 CNullVideoDriver::createAsmShaderMaterialFromFiles(const wchar* vertexProgramFileName,
                                                       const wchar* pixelProgramFileName,
                                                       IShaderConstantCallback* callback, s32 baseMaterial,
                                                       s32 userData) {
  const ProgramFiles files(fileSystem, vertexProgramFileName, pixelProgramFileName);
  if (!files.ok) return -1;
  // This reaches the IReadFile overload through a virtual call, so a concrete driver's version
  // reads the files.
  return createAsmShaderMaterialFromFiles(files.vertex, files.pixel, callback, baseMaterial, userData);
}

s32 CNullVideoDriver::createAsmShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                                       IShaderConstantCallback* callback, s32 baseMaterial,
                                                       s32 userData) {
  const ProgramTexts texts(vertexProgram, pixelProgram, &readWholeFile);
  return createAsmShaderMaterial(texts.vertex, texts.pixel, callback, baseMaterial, userData);
}

// --- creation

IVideoDriver* createNullVideoDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  CNullVideoDriver* driver = new CNullVideoDriver(parameters, fileSystem);
  // The constructor leaves the renderer list empty, so the placeholders are added here after it
  // finishes.
  driver->addPlaceholderMaterialRenderers();
  return driver;
}

namespace {

DeviceObject<IVideoDriver> makeNullVideoDriver(const SQuarlCreationParameters& parameters,
                                               io::IFileSystem* fileSystem) {
  return makeDeviceObject<IVideoDriver>(createNullVideoDriver(parameters, fileSystem));
}

}  // namespace

// This registers makeNullVideoDriver under EDT_NULL, so the device factories can create the null
// driver.
void installNullVideoDriver() { DeviceFactories::installVideoDriver(EDT_NULL, &makeNullVideoDriver); }

}  // namespace quarl::video
