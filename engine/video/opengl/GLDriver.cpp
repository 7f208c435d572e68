// The OpenGL driver's life: the context on the device's window, the initial GL state, frames,
// resizing, the screenshot, the services its renderers call, and its creator.
#include "engine/video/opengl/GLDriver.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/os/Error.h"
#include "engine/platform/os/GLContext.h"
#include "engine/video/Image.h"
#include "engine/video/opengl/GLHelpers_internal.h"
#include "engine/video/opengl/GLMaterialRenderers.h"
#include "engine/video/opengl/GLShaderMaterialRenderers.h"

namespace quarl::video {

namespace {

// Caps both the sample count asked of the platform layer and the count the driver records after
// creation.
constexpr u32 kMaxSamples = 16;
// glProvokingVertex's first-vertex convention (flat shading takes the first vertex's colour).
constexpr GLenum kFirstVertexConvention = 0x8E4D;

}  // namespace

os::GLRequest makeOpenGLRequest(const SQuarlCreationParameters& parameters) {
  os::GLRequest request;
  request.colorBits = parameters.bits;
  // The depth the driver always asks for first; the layer falls back to 16 bits.
  request.depthBits = 24;
  // One stencil bit is asked for when a stencil buffer is wanted, none otherwise.
  request.stencilBits = parameters.stencilBuffer ? 1 : 0;
  // Example: antiAlias 32 asks for 16 samples; 4 asks for 4.
  request.samples = parameters.antiAlias < kMaxSamples ? parameters.antiAlias : kMaxSamples;
  return request;
}

void reverseRowOrder(u8* pixels, u32 pitch, u32 rowCount) {
  // Swaps row top with row bottom - 1 until the two meet. Example: 5 rows swap (0,4) and (1,3),
  // and row 2 stays; 0 or 1 rows swap nothing.
  for (u32 top = 0, bottom = rowCount; top + 1 < bottom; ++top, --bottom) {
    // The size_t cast keeps the offset from wrapping in u32 for large images.
    u8* upper = pixels + static_cast<size_t>(top) * pitch;
    u8* lower = pixels + static_cast<size_t>(bottom - 1) * pitch;
    std::swap_ranges(upper, upper + pitch, lower);
  }
}

stringw makeOpenGLDriverName(const char* versionText) {
  if (!versionText) return stringw(u"OpenGL");
  stringw result(u"OpenGL ");
  // Each byte is widened as it is, without decoding, and copying stops at the first space.
  // Example: "2.1 Mesa" gives "OpenGL 2.1".
  for (const char* c = versionText; *c && *c != ' '; ++c) result += static_cast<wchar>(static_cast<u8>(*c));
  return result;
}

// Makes no GL call; context stays null until initDriver succeeds.
COpenGLDriver::COpenGLDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem,
                             os::Window* targetWindow)
    : CNullVideoDriver(parameters, fileSystem),
      renderMode(ERM_NONE),
      resetRenderStates(true),
      antiAlias(parameters.antiAlias),
      renderTargetTexture(nullptr),
      currentTexture{nullptr, nullptr, nullptr, nullptr},
      renderTargetSize(0, 0),
      colorFormat(ECF_R8G8B8),
      currentTarget(ERT_FRAME_BUFFER),
      window(targetWindow) {}

COpenGLDriver::~COpenGLDriver() {
  dynamicLights.clear();
  // A driver replaced by another may go after its successor's context became current: that
  // context must be current again afterwards, or nothing more is drawn.
  const os::GLContext::Binding previous = os::GLContext::currentBinding();
  // Read before makeCurrent below, which would otherwise make this context look current.
  const bool ownWasCurrent = context && previous.context == context->handle();
  // Renderers delete GL objects: they go while the context is there, and current.
  if (context) context->makeCurrent();
  if (vertexBufferObject) extensions.extGlDeleteBuffers(1, &vertexBufferObject);
  if (indexBufferObject) extensions.extGlDeleteBuffers(1, &indexBufferObject);
  // Renderers may delete GL objects, so they are dropped while the context is current and before
  // it is reset.
  for (MaterialRendererEntry& entry : materialRenderers) {
    if (entry.renderer) entry.renderer->drop();
  }
  materialRenderers.clear();
  context.reset();
  // When another context was current, it is bound again; when this one was, nothing is restored,
  // since it no longer exists.
  if (!ownWasCurrent) os::GLContext::restoreBinding(previous);
}

// --- creation

bool COpenGLDriver::initDriver(const SQuarlCreationParameters& parameters) {
  if (!window) {
    logLine("Cannot create a GL device context.", ELL_ERROR);
    return false;
  }
  const os::GLRequest request = makeOpenGLRequest(parameters);
  context = os::GLContext::create(*window, request);
  if (!context) {
    logLine("Cannot create a GL rendering context.", ELL_ERROR);
    logLine(os::lastError(), ELL_INFORMATION);
    return false;
  }
  const os::GLFormat& format = context->format();

  // Only a warning: initContextState below is told what the format really holds.
  if (parameters.stencilBuffer && format.stencilBits == 0)
    logLine("Cannot create a GL device with stencil buffer, disabling stencil shadows.", ELL_WARNING);
  // The sample count obtained, 0 without multisampling: the context reports what it really has.
  if (antiAlias > 0) {
    // Example: 4 samples asked and 1 obtained records 0; 32 obtained records 16. When antiAlias
    // was 0 it stays 0.
    const u32 samples = format.samples < kMaxSamples ? format.samples : kMaxSamples;
    antiAlias = static_cast<u8>(samples >= 2 ? samples : 0);
  }
  // Example: 8 red bits with alpha give A8R8G8B8; 5 red bits without alpha give R5G6B5.
  if (format.alphaBits > 0)
    colorFormat = format.redBits >= 8 ? ECF_A8R8G8B8 : ECF_A1R5G5B5;
  else
    colorFormat = format.redBits >= 8 ? ECF_R8G8B8 : ECF_R5G6B5;

  if (!initContextState(screenSize, format.stencilBits > 0)) return false;

  // Systems without swap control refuse; the driver then runs at whatever pace they give.
  context->setSwapInterval(parameters.vsync ? 1 : 0);

  // The native handles are filled in only once every earlier step has succeeded.
  nativeHandles.deviceContext = window->handle();
  nativeHandles.renderingContext = context->handle();
  nativeHandles.window = window;
  return true;
}

bool COpenGLDriver::initContextState(const dimension2d<u32>& screen, bool stencil) {
  name = makeOpenGLDriverName(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  stringw line(u"Using renderer: ");
  line += name;
  CLogger::getInstance()->log(line, ELL_INFORMATION);

  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  // vendorName is set only when both texts exist; otherwise it keeps its earlier value.
  if (renderer && vendor) {
    stringc text(renderer);
    text += vendor;
    CLogger::getInstance()->log(text, ELL_INFORMATION);
    vendorName = vendor;
  }

  // A new context has nothing bound, so no texture is remembered on any unit.
  for (const ITexture*& texture : currentTexture) texture = nullptr;
  extensions.loadExtensions(stencil);
  // Buffer objects are made only when all five entry points exist; otherwise both names stay 0.
  if (extensions.hasEntryPoint(QGLF_GenBuffersARB) && extensions.hasEntryPoint(QGLF_BindBufferARB) &&
      extensions.hasEntryPoint(QGLF_BufferDataARB) && extensions.hasEntryPoint(QGLF_BufferSubDataARB) &&
      extensions.hasEntryPoint(QGLF_DeleteBuffersARB)) {
    extensions.extGlGenBuffers(1, &vertexBufferObject);
    extensions.extGlGenBuffers(1, &indexBufferObject);
  }

  if (hasFeature(EVDF_ARB_GLSL)) {
    const u32 glsl = extensions.getShadingLanguageVersion();
    char text[64];
    // Example: a version of 120 prints "GLSL version: 1.20".
    std::snprintf(text, sizeof(text), "GLSL version: %u.%u", glsl / 100, glsl % 100);
    logLine(text, ELL_INFORMATION);
  } else {
    logLine("GLSL not available.", ELL_INFORMATION);
  }

  // Screenshots and texture reads take the frame being drawn, before it is swapped away.
  glReadBuffer(GL_BACK);
  // glReadPixels rows are then packed without padding, e.g. an RGB row of width 5 is 15 bytes
  // rather than 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glViewport(0, 0, static_cast<GLsizei>(screen.width), static_cast<GLsizei>(screen.height));

  setAmbientLight(SColorf(0.0f, 0.0f, 0.0f, 0.0f));
  if (extensions.hasExtension(QGL_EXT_separate_specular_color))
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glClearDepth(1.0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDepthFunc(GL_LEQUAL);
  // Clockwise triangles count as front faces.
  glFrontFace(GL_CW);

  if (extensions.hasEntryPoint(QGLF_ProvokingVertex) || extensions.hasEntryPoint(QGLF_ProvokingVertexEXT))
    extensions.extGlProvokingVertex(kFirstVertexConvention);

  if (antiAlias > 1) {
    if (extensions.hasExtension(QGL_ARB_multisample)) glEnable(GL_MULTISAMPLE_ARB);
    glEnable(GL_LINE_SMOOTH);
  }
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);

  userClipPlanes.clear();
  // One disabled plane per GL clip plane; the list is cleared first, so a second call does not add
  // the planes twice.
  for (u32 i = 0; i < extensions.getClipPlaneCount(); ++i) {
    SUserClipPlane entry;
    entry.plane.normal = vector3df(0.0f, 1.0f, 0.0f);
    entry.plane.distance = 0.0f;
    entry.enabled = false;
    userClipPlanes.push_back(entry);
  }

  const matrix4 identity;
  // Goes through setTransform so the driver's own record of every transform matches GL.
  for (s32 state = 0; state < ETS_COUNT; ++state) setTransform(static_cast<TransformState>(state), identity);

  // The renderers must exist before set3DRenderStates, which applies the material through its
  // renderer.
  addOpenGLMaterialRenderers(*this);

  resetRenderStates = true;
  set3DRenderStates();

  // Fog is sent again from the driver's stored settings, since the new context has none of them.
  setFog(fogColor, fogLinear, fogStart, fogEnd, fogDensity, fogPixel, fogRange);

  // The 2D texture transform that flips v: scale (1, -1), then translate by (0, 1).
  const f32 flip[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                        0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  textureFlipMatrix = matrix4(flip);
  return true;
}

// --- frames

bool COpenGLDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                               const recti* sourceRect) {
  // The common step's result is ignored; this always returns true.
  CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, windowId, sourceRect);
  clearFrameBuffers(clearBackBuffer, clearZBuffer, false, color);
  return true;
}

void COpenGLDriver::clearFrameBuffers(bool clearBackBuffer, bool clearZBuffer, bool clearStencil, SColor color) {
  GLbitfield mask = 0;
  if (clearBackBuffer) {
    // Roughly 1/255, turning a byte into [0,1]: 255 gives about 1.0 and 128 gives about 0.502.
    constexpr f32 inverse = 0.003921569f;
    glClearColor(static_cast<f32>(color.getRed()) * inverse, static_cast<f32>(color.getGreen()) * inverse,
                 static_cast<f32>(color.getBlue()) * inverse, static_cast<f32>(color.getAlpha()) * inverse);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearStencil) mask |= GL_STENCIL_BUFFER_BIT;
  // A depth clear takes the other buffers with it, so one glClear does all of them.
  if (clearZBuffer) {
    clearDepthAnd(mask);
    return;
  }
  glClear(mask);
}

void COpenGLDriver::clearZBuffer() { clearDepthAnd(0); }

// Clearing depth needs depth writes on; the mask is put back as it was, so the cached last
// material (whose sprites may have turned writes off) still matches GL.
void COpenGLDriver::clearDepthAnd(unsigned int otherBuffers) {
  // Saves the depth state, including the write mask, so glPopAttrib restores it after the forced
  // write.
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_TRUE);
  glClear(otherBuffers | GL_DEPTH_BUFFER_BIT);
  glPopAttrib();
}

bool COpenGLDriver::endScene() {
  CNullVideoDriver::endScene();
  // Flushes before the swap; without a context nothing is swapped and false is returned.
  glFlush();
  if (!context) return false;
  context->swapBuffers();
  return true;
}

void COpenGLDriver::onResize(const dimension2d<u32>& size) {
  CNullVideoDriver::onResize(size);
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
  transformationChanged = true;
}

CImage* COpenGLDriver::takeScreenshot() {
  CImage* image = new CImage(ContentKey(), ECF_R8G8B8, screenSize);
  u8* pixels = image->getData();
  // Without pixel memory the image is released and no screenshot is returned.
  if (!pixels) {
    image->drop();
    return nullptr;
  }
  const GLsizei width = static_cast<GLsizei>(screenSize.width);
  const GLsizei height = static_cast<GLsizei>(screenSize.height);
  if (extensions.hasExtension(QGL_MESA_pack_invert)) {
    // This extension has GL write rows top first; it is switched off again so that other reads
    // stay bottom first.
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  } else {
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    // Without the extension, the bottom-first rows GL wrote are reversed in place.
    reverseRowOrder(pixels, image->getPitch(), screenSize.height);
  }
  return image;
}

bool COpenGLDriver::setRenderTarget(s32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  // Leaving another target first resets through the texture overload with null, not through this
  // method.
  if (target != currentTarget) setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0u));
  if (target == ERT_RENDER_TEXTURE) {
    logLine("Fatal Error: For render textures call setRenderTarget with the actual texture as first parameter.",
            ELL_ERROR);
    return false;
  }
  // Example: with 2 aux buffers, ERT_AUX_BUFFER_0 + 1 draws to GL_AUX1; + 2 falls to the back
  // buffer and returns false.
  if (target >= ERT_AUX_BUFFER_0 && target - ERT_AUX_BUFFER_0 < static_cast<s32>(extensions.getAuxBufferCount())) {
    glDrawBuffer(static_cast<GLenum>(GL_AUX0 + (target - ERT_AUX_BUFFER_0)));
  } else {
    glDrawBuffer(GL_BACK_LEFT);
    // An unknown target keeps the back buffer but returns false before currentTarget changes or
    // anything is cleared.
    if (target != ERT_FRAME_BUFFER) return false;
  }
  currentTarget = target;
  clearFrameBuffers(clearBackBuffer, clearZBuffer, false, color);
  return true;
}

// --- answers

u32 COpenGLDriver::getDriverType() const { return EDT_OPENGL; }

bool COpenGLDriver::hasFeature(s32 feature) const {
  // A feature must be switched on in the driver and also backed by the extensions; negative or
  // too-large indices give false.
  if (feature < 0 || static_cast<u32>(feature) >= kDriverFeatureCount) return false;
  return featureEnabled[feature] && extensions.supportsFeature(feature);
}

ColorFormat COpenGLDriver::getColorFormat() const { return colorFormat; }

dimension2d<u32> COpenGLDriver::getCurrentRenderTargetSize() const {
  // A width of 0 means no render-target texture is set.
  return renderTargetSize.width != 0 ? renderTargetSize : screenSize;
}

u32 COpenGLDriver::getLightLimit() const { return extensions.getLightCount(); }

const wchar* COpenGLDriver::getName() const { return name.c_str(); }

u32 COpenGLDriver::getPrimitiveLimit() const { return 65535; }

IShaderMaterialServices* COpenGLDriver::getShaderMaterialServices() { return this; }

const char* COpenGLDriver::getAdapterInfo() const { return vendorName.c_str(); }

// Only copies; no GL call happens here.
void COpenGLDriver::setMaterial(const SMaterial& newMaterial) { material = newMaterial; }

// --- shader materials

s32 COpenGLDriver::createHighLevelShaderMaterial(const char* vertexProgram, const char*, VertexShaderTarget,
                                                 const char* pixelProgram, const char*, PixelShaderTarget,
                                                 IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  // The entry-point names and shader targets are not passed on.
  return createOpenGLHighLevelShaderMaterial(*this, vertexProgram, pixelProgram, callback, baseMaterial, userData);
}

s32 COpenGLDriver::createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                           IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  return createOpenGLAsmShaderMaterial(*this, vertexProgram, pixelProgram, callback, baseMaterial, userData);
}

// --- renderer services

void COpenGLDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  // Register startRegister + i takes floats 4i to 4i + 3, so data must hold 4 * constantCount
  // floats; a count of 0 or less sets nothing.
  for (s32 i = 0; i < constantCount; ++i)
    extensions.extGlProgramLocalParameter4fv(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(startRegister + i),
                                             data + 4 * i);
}

void COpenGLDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
  for (s32 i = 0; i < constantCount; ++i)
    extensions.extGlProgramLocalParameter4fv(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(startRegister + i),
                                             data + 4 * i);
}

bool COpenGLDriver::setVertexShaderConstant(const char* constantName, const f32* floats, s32 count) {
  // Routed to the pixel overload, so both named setters log the same notice and return false.
  return setPixelShaderConstant(constantName, floats, count);
}

bool COpenGLDriver::setPixelShaderConstant(const char*, const f32*, s32) {
  logLine("Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().",
          ELL_INFORMATION);
  return false;
}

IVideoDriver* COpenGLDriver::getVideoDriver() { return this; }

// --- creation

IVideoDriver* createOpenGLDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  // parameters.windowHandle is taken as the layer's window; a null handle makes initDriver fail.
  COpenGLDriver* driver = new COpenGLDriver(parameters, fileSystem, static_cast<os::Window*>(parameters.windowHandle));
  if (!driver->initDriver(parameters)) {
    // Releases the only reference; the destructor then runs with no context.
    driver->drop();
    return nullptr;
  }
  return driver;
}

namespace {

DeviceObject<IVideoDriver> makeOpenGLDriver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  // The wrapped pointer is null when creation failed.
  return makeDeviceObject<IVideoDriver>(createOpenGLDriver(parameters, fileSystem));
}

}  // namespace

// Registers makeOpenGLDriver as the creator for EDT_OPENGL.
void installOpenGLVideoDriver() { DeviceFactories::installVideoDriver(EDT_OPENGL, &makeOpenGLDriver); }

}  // namespace quarl::video
