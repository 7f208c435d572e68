// The Direct3D drivers' construction, loading and device steps, frames, render targets,
// viewport, screenshots and capability answers, one body for both APIs. Included by
// D3D8Driver.cpp and D3D9Driver.cpp before their driver's own members, with QUARL_D3D_VERSION,
// QUARL_D3D_DRIVER (the class's name), the aliases CD3DDriver, D3DObject, D3DDevice,
// D3DAdapterIdentifier, D3DSurface and D3DViewport, kThisDriverType, kD3DLibrary, kD3DCreate
// and kD3DSdkVersion, the function renderTargetSurfaceOf, the messages kClearFailed,
// kBeginSceneFailed, kClearZBufferFailed, kDeviceFailed and kNoDevice, and that file's
// interceptor, logLine and succeeded.
#include <cstdio>

#include "engine/core/String.h"

namespace quarl::video {

namespace {

// Loads Direct3D from the system folder only (a library planted in the working folder is never
// loaded) and makes its object, handed to the test seam when one is set; null, logged, when a
// step fails.
D3DObject* createDirect3D(HMODULE& library) {
  library = LoadLibraryExA(kD3DLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) {
    stringc text("Error, could not load ");
    text += kD3DLibrary;
    text += ".";
    logLine(text.c_str(), ELL_ERROR);
    return nullptr;
  }
  using CreateFunction = D3DObject*(WINAPI*)(UINT);
  const CreateFunction create =
      reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library, kD3DCreate)));
  if (!create) {
    stringc text("Error, could not get proc adress of ");
    text += kD3DCreate;
    text += ".";
    logLine(text.c_str(), ELL_ERROR);
    return nullptr;
  }
  D3DObject* direct3D = create(kD3DSdkVersion);
  if (direct3D && interceptor) direct3D = interceptor(direct3D);
  if (!direct3D) logLine("Error initializing D3D.", ELL_ERROR);
  return direct3D;
}

// The adapter's description, driver and driver version, logged.
void logAdapter(const D3DAdapterIdentifier& identifier) {
  char text[1024];
  const u32 high = static_cast<u32>(identifier.DriverVersion.HighPart);
  const u32 low = static_cast<u32>(identifier.DriverVersion.LowPart);
  std::snprintf(text, sizeof(text), "%s %s %d.%d.%d.%d", identifier.Description, identifier.Driver,
                static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
                static_cast<int>(low & 0xFFFF));
  logLine(text, ELL_INFORMATION);
}

// The depth buffer's format for the back-buffer format: one with a stencil when stencilBuffer
// asks for it and the device has one (else stencilBuffer is cleared), else the deepest the
// device takes. False, logged, when it takes none.
bool chooseDepthFormat(D3DObject* direct3D, D3DFORMAT format, bool& stencilBuffer, D3DFORMAT& depthFormat) {
  auto depthFormatAccepted = [&](D3DFORMAT candidate) {
    return succeeded(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                                 D3DRTYPE_SURFACE, candidate));
  };
  if (stencilBuffer) {
    if (depthFormatAccepted(D3DFMT_D24S8)) {
      depthFormat = D3DFMT_D24S8;
      if (!succeeded(
              direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, D3DFMT_D24S8))) {
        logLine("Depth-stencil format is not compatible with display format, disabling stencil buffer.", ELL_WARNING);
        stencilBuffer = false;
      }
    } else if (depthFormatAccepted(D3DFMT_D24X4S4)) {
      depthFormat = D3DFMT_D24X4S4;
    } else if (depthFormatAccepted(D3DFMT_D15S1)) {
      depthFormat = D3DFMT_D15S1;
    } else {
      logLine("Device does not support stencilbuffer, disabling stencil buffer.", ELL_WARNING);
      stencilBuffer = false;
    }
  }
  if (!stencilBuffer) {
    if (depthFormatAccepted(D3DFMT_D32)) {
      depthFormat = D3DFMT_D32;
    } else if (depthFormatAccepted(D3DFMT_D24X8)) {
      depthFormat = D3DFMT_D24X8;
    } else if (depthFormatAccepted(D3DFMT_D16)) {
      depthFormat = D3DFMT_D16;
    } else {
      logLine("Device does not support required depth buffer.", ELL_WARNING);
      return false;
    }
  }
  return true;
}

// The device on the window with hardware, else mixed, else software vertex processing (the FPU
// kept in double precision when asked); null when none can be made.
D3DDevice* createDevice(D3DObject* direct3D, HWND window, bool highPrecisionFPU,
                        D3DPRESENT_PARAMETERS& presentParameters) {
  const DWORD fpu = highPrecisionFPU ? D3DCREATE_FPU_PRESERVE : 0;
  const DWORD processing[3] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  for (DWORD flags : processing) {
    D3DDevice* device = nullptr;
    if (succeeded(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags | fpu, &presentParameters,
                                         &device)))
      return device;
  }
  return nullptr;
}

// Whether the device's stencil operations are the ones the stencil buffer's users need.
bool stencilOperationsSuffice(DWORD stencilCaps) {
  const DWORD needed = D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_KEEP;
  return (stencilCaps & needed) == needed;
}

}  // namespace

// A constructor is named by its class's own name, not an alias: QUARL_D3D_DRIVER gives it.
QUARL_D3D_DRIVER::QUARL_D3D_DRIVER(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CNullVideoDriver(parameters, fileSystem),
      renderMode(ED3DRM_NONE),
      presentParameters(),
      resetRenderStates(true),
      stencilBuffer(parameters.stencilBuffer),
      currentTextures{},
      library(nullptr),
      direct3D(nullptr),
      device(nullptr),
      previousRenderTarget(nullptr),
      renderTargetSize(0, 0),
      presentWindow(nullptr),
      presentSourceRect(nullptr),
      caps(),
      lastVertexType(-1),
      textureUnits(0),
      userClipPlanes(0),
      // The square root of the largest float, rounded to nearest: 2^64. Computed through double,
      // sqrt gives the float below it.
      maxLightRange(1.8446744e19f),
      lastLightIndex(-1),
      deviceLost(false),
      ambientLight(0.0f, 0.0f, 0.0f, 0.0f),
      scissorRect(0, 0, 0, 0),
      window(nullptr) {
  // A wrap mode no material uses, so the first material always sends its address modes.
  for (SMaterialLayer& layer : lastMaterial.textureLayers) layer.wrapMode = 5;
  stringw line(u"Using renderer: ");
  line += getName();
  CLogger::getInstance()->log(line, ELL_INFORMATION);
}

CD3DDriver::~CD3DDriver() {
  for (ITexture* texture : currentTextures) {
    if (texture) texture->drop();
  }
  // The renderers hold the device without a reference: they go first.
  for (MaterialRendererEntry& entry : materialRenderers) {
    if (entry.renderer) entry.renderer->drop();
  }
  materialRenderers.clear();
  if (previousRenderTarget) previousRenderTarget->Release();
  if (device) device->Release();
  if (direct3D) direct3D->Release();
}

const matrix4& CD3DDriver::getSphereMapMatrix() {
  static const matrix4 sphere(
      {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f});
  return sphere;
}

u32 CD3DDriver::getPrimitiveLimit() const { return caps.MaxPrimitiveCount; }

IShaderMaterialServices* CD3DDriver::getShaderMaterialServices() { return this; }

bool CD3DDriver::hasFeature(s32 feature) const {
  if (feature < 0 || static_cast<u32>(feature) >= kDriverFeatureCount || !featureEnabled[feature]) return false;
  switch (feature) {
#if QUARL_D3D_VERSION == 9
    case 0:
      return caps.NumSimultaneousRTs != 0;
#else
    case 0:
#endif
    case 2:
    case 3:
      return true;
    case 1:
      return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    case 4:
      return (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
#if QUARL_D3D_VERSION == 9
    case 5:
      // The textures make their mip chains on the device when it can.
      return (caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0;
#endif
    case 6:
      return stencilBuffer && caps.StencilCaps != 0;
    case 7:
      return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
    case 8:
      return caps.VertexShaderVersion >= D3DVS_VERSION(2, 0);
    case 9:
      return caps.VertexShaderVersion >= D3DVS_VERSION(3, 0);
    case 10:
      return caps.PixelShaderVersion >= D3DPS_VERSION(1, 1);
    case 11:
      return caps.PixelShaderVersion >= D3DPS_VERSION(1, 2);
    case 12:
      return caps.PixelShaderVersion >= D3DPS_VERSION(1, 3);
    case 13:
      return caps.PixelShaderVersion >= D3DPS_VERSION(1, 4);
    case 14:
      return caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    case 15:
      return caps.PixelShaderVersion >= D3DPS_VERSION(3, 0);
#if QUARL_D3D_VERSION == 9
    case 19:
      return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
#endif
    case 20:
      return (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0;
    case 21:
      return (caps.TextureCaps & D3DPTEXTURECAPS_POW2) == 0;
    case 25:
      return (caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
    default:
      return false;
  }
}

// --- the device's set-up

bool CD3DDriver::openDevice(bool highPrecisionFPU) {
  device = createDevice(direct3D, window, highPrecisionFPU, presentParameters);
  // Reported for the three failures, and again for the missing device.
  if (!device) {
    logLine(kDeviceFailed, ELL_ERROR);
    logLine(kNoDevice, ELL_ERROR);
    return false;
  }
  device->GetDeviceCaps(&caps);
  if (stencilBuffer && !stencilOperationsSuffice(caps.StencilCaps)) {
    logLine("Device not able to use stencil buffer, disabling stencil buffer.", ELL_WARNING);
    stencilBuffer = false;
  }
  setVertexType(EVT_STANDARD);
  return true;
}

void CD3DDriver::prepareDevice() {
  setFog(fogColor, fogLinear, fogStart, fogEnd, fogDensity, fogPixel, fogRange);
  // The last three of the record's five words.
  nativeHandles.window = direct3D;
  nativeHandles.reserved[0] = device;
  nativeHandles.reserved[1] = window;
  resetRenderStates = true;
  createMaterialRenderers();
  textureUnits = caps.MaxSimultaneousTextures < kMaxTextureLayers ? caps.MaxSimultaneousTextures : kMaxTextureLayers;
  userClipPlanes = caps.MaxUserClipPlanes;
}

void CD3DDriver::restoreAfterReset() {
  deviceLost = false;
  resetRenderStates = true;
  for (ITexture*& texture : currentTextures) {
    if (texture) texture->drop();
    texture = nullptr;
  }
  setVertexType(EVT_STANDARD);
  set3DRenderStates();
  setFog(fogColor, fogLinear, fogStart, fogEnd, fogDensity, fogPixel, fogRange);
  setAmbientLight(ambientLight);
}

const RECT* CD3DDriver::presentSource(RECT& source) const {
  if (!presentSourceRect) return nullptr;
  source.left = presentSourceRect->upperLeft.x;
  source.top = presentSourceRect->upperLeft.y;
  source.right = presentSourceRect->lowerRight.x;
  source.bottom = presentSourceRect->lowerRight.y;
  return &source;
}

// --- frames

bool CD3DDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                            const recti* sourceRect) {
  CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, color, windowId, sourceRect);
  presentWindow = static_cast<HWND>(windowId);
  presentSourceRect = sourceRect;
  if (!device) return false;

  if (deviceLost) {
    HRESULT result = device->TestCooperativeLevel();
    if (result == D3DERR_DEVICELOST) {
      Sleep(100);
      result = device->TestCooperativeLevel();
      if (result == D3DERR_DEVICELOST) return false;
    }
    if (result == D3DERR_DEVICENOTRESET && !resetDevice()) return false;
  }

  DWORD flags = 0;
  if (clearBackBuffer) flags |= D3DCLEAR_TARGET;
  if (clearZBuffer) flags |= D3DCLEAR_ZBUFFER;
  if (stencilBuffer) flags |= D3DCLEAR_STENCIL;
  if (!succeeded(device->Clear(0, nullptr, flags, color.value, 1.0f, 0))) logLine(kClearFailed, ELL_WARNING);

  if (!succeeded(device->BeginScene())) {
    logLine(kBeginSceneFailed, ELL_WARNING);
    return false;
  }
  return true;
}

void CD3DDriver::clearZBuffer() {
  if (!device) return;
  if (!succeeded(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0))) logLine(kClearZBufferFailed, ELL_WARNING);
}

// --- render targets

namespace {

#if QUARL_D3D_VERSION == 9
HRESULT getDeviceRenderTarget(IDirect3DDevice9* device, D3DSurface** target) {
  return device->GetRenderTarget(0, target);
}

HRESULT setDeviceRenderTarget(IDirect3DDevice9* device, D3DSurface* target) {
  return device->SetRenderTarget(0, target);
}
#else
HRESULT getDeviceRenderTarget(IDirect3DDevice8* device, D3DSurface** target) { return device->GetRenderTarget(target); }

// Direct3D 8 sets a target together with its depth buffer: the device's own is kept.
HRESULT setDeviceRenderTarget(IDirect3DDevice8* device, D3DSurface* target) {
  D3DSurface* depth = nullptr;
  device->GetDepthStencilSurface(&depth);
  const HRESULT result = device->SetRenderTarget(target, depth);
  if (depth) depth->Release();
  return result;
}
#endif

}  // namespace

bool CD3DDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  if (!device) return false;
  bool result = true;
  if (texture) {
    if (texture->getDriverType() != kThisDriverType) {
      logLine("Fatal Error: Tried to set a texture not owned by this driver.", ELL_ERROR);
      return false;
    }
    if (!texture->isRenderTarget()) {
      logLine("Fatal Error: Tried to set a non render target texture as render target.", ELL_ERROR);
      return false;
    }
    const dimension2d<u32> size = texture->getSize();
    if (size.width > screenSize.width || size.height > screenSize.height) {
      logLine("Error: Tried to set a render target texture which is bigger than the screen.", ELL_ERROR);
      return false;
    }
    // Only the first back buffer is kept: a second target in a row must not replace it.
    if (!previousRenderTarget && !succeeded(getDeviceRenderTarget(device, &previousRenderTarget))) {
      previousRenderTarget = nullptr;
      logLine("Could not get previous render target.", ELL_ERROR);
      return false;
    }
    if (!succeeded(setDeviceRenderTarget(device, renderTargetSurfaceOf(texture)))) {
      logLine("Error: Could not set render target.", ELL_ERROR);
#if QUARL_D3D_VERSION == 9
      return false;
#else
      result = false;
#endif
    }
    renderTargetSize = size;
    // The 2D projection follows the target's size.
    transformationChanged = true;
  } else if (previousRenderTarget) {
    if (!succeeded(setDeviceRenderTarget(device, previousRenderTarget))) {
      logLine("Error: Could not set back to previous render target.", ELL_ERROR);
      result = false;
    }
    renderTargetSize = dimension2d<u32>(0, 0);
    transformationChanged = true;
    previousRenderTarget->Release();
    previousRenderTarget = nullptr;
  }

  if (clearBackBuffer || clearZBuffer) {
    DWORD flags = 0;
    if (clearBackBuffer) flags |= D3DCLEAR_TARGET;
    if (clearZBuffer) flags |= D3DCLEAR_ZBUFFER;
    device->Clear(0, nullptr, flags, color.value, 1.0f, 0);
  }
  return result;
}

dimension2d<u32> CD3DDriver::getCurrentRenderTargetSize() const {
  return renderTargetSize.width ? renderTargetSize : screenSize;
}

void CD3DDriver::setViewPort(const recti& area) {
  const recti clipped = clipViewPort(area, screenSize);
  bool failed = clipped.getWidth() < 1 || clipped.getHeight() < 1 || !device;
  if (!failed) {
    D3DViewport viewport;
    viewport.X = static_cast<DWORD>(clipped.upperLeft.x);
    viewport.Y = static_cast<DWORD>(clipped.upperLeft.y);
    viewport.Width = static_cast<DWORD>(clipped.getWidth());
    viewport.Height = static_cast<DWORD>(clipped.getHeight());
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    failed = !succeeded(device->SetViewport(&viewport));
  }
  if (failed) logLine("Failed setting the viewport.", ELL_WARNING);
  viewPort = clipped;
}

recti CD3DDriver::getViewPort() const { return viewPort; }

// --- screenshots

CImage* CD3DDriver::takeScreenshot() {
  if (!device) return nullptr;
  D3DDISPLAYMODE mode{};
  D3DSurface* surface = nullptr;
#if QUARL_D3D_VERSION == 9
  device->GetDisplayMode(0, &mode);
  if (!succeeded(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                     &surface, nullptr)) ||
      !surface)
    return nullptr;
  if (!succeeded(device->GetFrontBufferData(0, surface))) {
#else
  device->GetDisplayMode(&mode);
  if (!succeeded(device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)) || !surface)
    return nullptr;
  if (!succeeded(device->GetFrontBuffer(surface))) {
#endif
    surface->Release();
    return nullptr;
  }

  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT area{origin.x, origin.y, origin.x + static_cast<LONG>(screenSize.width),
            origin.y + static_cast<LONG>(screenSize.height)};
  D3DLOCKED_RECT locked{};
  if (!succeeded(surface->LockRect(&locked, &area, D3DLOCK_READONLY))) {
    surface->Release();
    return nullptr;
  }
  CImage* image = new CImage(ContentKey(), ECF_A8R8G8B8, screenSize);
  copyScreenshotRows(static_cast<const u8*>(locked.pBits), static_cast<u32>(locked.Pitch),
                     mode.Format == D3DFMT_X8R8G8B8, image);
  surface->UnlockRect();
  surface->Release();
  return image;
}

}  // namespace quarl::video
