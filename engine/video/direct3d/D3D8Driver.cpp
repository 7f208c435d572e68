// The Direct3D 8 driver: loading Direct3D, making the device and its present parameters,
// frames, presentation, device loss and reset, render targets, the viewport, screenshots and
// the capability answers.
#include "engine/video/direct3d/D3D8Driver_internal.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D8Texture.h"

namespace quarl::video {

namespace {

D3D8Interceptor interceptor = nullptr;

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

bool succeeded(HRESULT result) { return SUCCEEDED(result); }

}  // namespace

void setDirect3D8Interceptor(D3D8Interceptor wrap) { interceptor = wrap; }

CD3D8Driver::CD3D8Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CNullVideoDriver(parameters, fileSystem),
      renderMode(ED3DRM_NONE),
      presentParameters(),
      windowedVSync(false),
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

CD3D8Driver::~CD3D8Driver() {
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

const matrix4& CD3D8Driver::getSphereMapMatrix() {
  static const matrix4 sphere(
      {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f});
  return sphere;
}

bool CD3D8Driver::initDriver(const SQuarlCreationParameters& parameters) {
  u32 antiAlias = parameters.antiAlias;
  window = static_cast<HWND>(parameters.windowHandle);

  // From the system folder only: a d3d8.dll planted in the working folder is never loaded.
  library = LoadLibraryExA("d3d8.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) {
    logLine("Error, could not load d3d8.dll.", ELL_ERROR);
    return false;
  }
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  const CreateFunction create =
      reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate8")));
  if (!create) {
    logLine("Error, could not get proc adress of Direct3DCreate8.", ELL_ERROR);
    return false;
  }
  direct3D = create(kD3D8SdkVersion);
  if (direct3D && interceptor) direct3D = interceptor(direct3D);
  if (!direct3D) {
    logLine("Error initializing D3D.", ELL_ERROR);
    return false;
  }

  D3DADAPTER_IDENTIFIER8 identifier{};
  if (succeeded(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier))) {
    char text[1024];
    const u32 high = static_cast<u32>(identifier.DriverVersion.HighPart);
    const u32 low = static_cast<u32>(identifier.DriverVersion.LowPart);
    std::snprintf(text, sizeof(text), "%s %s %d.%d.%d.%d", identifier.Description, identifier.Driver,
                  static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
                  static_cast<int>(low & 0xFFFF));
    logLine(text, ELL_INFORMATION);
  }

  D3DDISPLAYMODE displayMode{};
  if (!succeeded(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))) {
    logLine("Error: Could not get Adapter Display mode.", ELL_ERROR);
    return false;
  }

  std::memset(&presentParameters, 0, sizeof(presentParameters));
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.BackBufferCount = 1;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.hDeviceWindow = window;
  if (parameters.fullscreen) {
    presentParameters.Windowed = FALSE;
    presentParameters.BackBufferWidth = parameters.windowWidth;
    presentParameters.BackBufferHeight = parameters.windowHeight;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    presentParameters.FullScreen_PresentationInterval =
        parameters.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    presentParameters.BackBufferFormat = parameters.bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  } else {
    presentParameters.Windowed = TRUE;
    presentParameters.BackBufferFormat = displayMode.Format;
    windowedVSync = parameters.vsync;
  }
  const D3DFORMAT format = presentParameters.BackBufferFormat;

  if (antiAlias > 1) {
    if (antiAlias > 16) antiAlias = 16;
    while (antiAlias > 1) {
      if (succeeded(direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format,
                                                         !parameters.fullscreen,
                                                         static_cast<D3DMULTISAMPLE_TYPE>(antiAlias)))) {
        presentParameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(antiAlias);
        presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        break;
      }
      --antiAlias;
    }
    if (antiAlias == 1) logLine("Anti aliasing disabled because hardware/driver lacks necessary caps.", ELL_WARNING);
  }

  auto depthFormatAccepted = [&](D3DFORMAT depthFormat) {
    return succeeded(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                                 D3DRTYPE_SURFACE, depthFormat));
  };
  if (stencilBuffer) {
    if (depthFormatAccepted(D3DFMT_D24S8)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
      if (!succeeded(
              direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, D3DFMT_D24S8))) {
        logLine("Depth-stencil format is not compatible with display format, disabling stencil buffer.", ELL_WARNING);
        stencilBuffer = false;
      }
    } else if (depthFormatAccepted(D3DFMT_D24X4S4)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D24X4S4;
    } else if (depthFormatAccepted(D3DFMT_D15S1)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D15S1;
    } else {
      logLine("Device does not support stencilbuffer, disabling stencil buffer.", ELL_WARNING);
      stencilBuffer = false;
    }
  }
  if (!stencilBuffer) {
    if (depthFormatAccepted(D3DFMT_D32)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D32;
    } else if (depthFormatAccepted(D3DFMT_D24X8)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D24X8;
    } else if (depthFormatAccepted(D3DFMT_D16)) {
      presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
    } else {
      logLine("Device does not support required depth buffer.", ELL_WARNING);
      return false;
    }
  }

  const DWORD fpu = parameters.highPrecisionFPU ? D3DCREATE_FPU_PRESERVE : 0;
  const DWORD processing[3] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  for (DWORD flags : processing) {
    if (succeeded(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags | fpu, &presentParameters,
                                         &device)))
      break;
    device = nullptr;
  }
  // Reported for the three failures, and again for the missing device.
  if (!device) logLine("Was not able to create Direct3D8 device.", ELL_ERROR);
  if (!device) {
    logLine("Was not able to create Direct3D8 device.", ELL_ERROR);
    return false;
  }

  device->GetDeviceCaps(&caps);
  if (stencilBuffer) {
    const DWORD needed = D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_KEEP;
    if ((caps.StencilCaps & needed) != needed) {
      logLine("Device not able to use stencil buffer, disabling stencil buffer.", ELL_WARNING);
      stencilBuffer = false;
    }
  }

  setVertexType(EVT_STANDARD);
  if (antiAlias > 1) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  setFog(fogColor, fogLinear, fogStart, fogEnd, fogDensity, fogPixel, fogRange);

  // The last three of the record's five words.
  nativeHandles.window = direct3D;
  nativeHandles.reserved[0] = device;
  nativeHandles.reserved[1] = window;

  resetRenderStates = true;
  createMaterialRenderers();
  textureUnits = caps.MaxSimultaneousTextures < kMaxTextureLayers ? caps.MaxSimultaneousTextures : kMaxTextureLayers;
  userClipPlanes = caps.MaxUserClipPlanes;
  set3DRenderStates();
  const DWORD anisotropy = caps.MaxAnisotropy < 16 ? caps.MaxAnisotropy : 16;
  for (DWORD stage = 0; stage < kMaxTextureLayers; ++stage)
    device->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, anisotropy);
  return true;
}

u32 CD3D8Driver::getDriverType() const { return EDT_DIRECT3D8; }

const wchar* CD3D8Driver::getName() const { return u"Direct3D 8.1"; }

u32 CD3D8Driver::getPrimitiveLimit() const { return caps.MaxPrimitiveCount; }

IShaderMaterialServices* CD3D8Driver::getShaderMaterialServices() { return this; }

void CD3D8Driver::onResize(const dimension2d<u32>& size) {
  if (!device) return;
  CNullVideoDriver::onResize(size);
  resetDevice();
}

bool CD3D8Driver::hasFeature(s32 feature) const {
  if (feature < 0 || static_cast<u32>(feature) >= kDriverFeatureCount || !featureEnabled[feature]) return false;
  switch (feature) {
    case 0:
    case 2:
    case 3:
      return true;
    case 1:
      return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    case 4:
      return (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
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

// --- frames

bool CD3D8Driver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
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
  if (!succeeded(device->Clear(0, nullptr, flags, color.value, 1.0f, 0)))
    logLine("Direct3D8 clear failed.", ELL_WARNING);

  if (!succeeded(device->BeginScene())) {
    logLine("Direct3D8 begin scene failed.", ELL_WARNING);
    return false;
  }
  return true;
}

bool CD3D8Driver::endScene() {
  CNullVideoDriver::endScene();
  if (!device) return false;
  if (!succeeded(device->EndScene())) {
    logLine("DIRECT3D8 end scene failed.", ELL_WARNING);
    return false;
  }

  if (windowedVSync && (caps.Caps & D3DCAPS_READ_SCANLINE)) {
    D3DRASTER_STATUS status{};
    while (succeeded(device->GetRasterStatus(&status)) && !status.InVBlank) Sleep(0);
  }

  RECT source{};
  const RECT* sourcePointer = nullptr;
  if (presentSourceRect) {
    source.left = presentSourceRect->upperLeft.x;
    source.top = presentSourceRect->upperLeft.y;
    source.right = presentSourceRect->lowerRight.x;
    source.bottom = presentSourceRect->lowerRight.y;
    sourcePointer = &source;
  }
  const HRESULT result = device->Present(sourcePointer, nullptr, presentWindow, nullptr);
  if (succeeded(result)) return true;
  if (result == D3DERR_DEVICELOST) {
    deviceLost = true;
    logLine("DIRECT3D8 device lost.", ELL_WARNING);
  } else {
    logLine("DIRECT3D8 present failed.", ELL_WARNING);
  }
  return false;
}

bool CD3D8Driver::resetDevice() {
  logLine("Resetting D3D8 device.", ELL_INFORMATION);
  const HRESULT result = device->Reset(&presentParameters);
  if (!succeeded(result)) {
    if (result == D3DERR_DEVICELOST) {
      deviceLost = true;
      logLine("Resetting failed due to device lost.", ELL_WARNING);
    } else {
      logLine("Resetting failed.", ELL_WARNING);
    }
    return false;
  }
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
  return true;
}

void CD3D8Driver::clearZBuffer() {
  if (!device) return;
  if (!succeeded(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
    logLine("CD3D8Driver clearZBuffer() failed.", ELL_WARNING);
}

// --- textures and render targets

ITexture* CD3D8Driver::createTextureFromImage(CImage* image) {
  if (!image || !device) return nullptr;
  return createD3D8Texture(this, image);
}

ITexture* CD3D8Driver::createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat) {
  if (!device) return nullptr;
  return createD3D8RenderTargetTexture(this, size);
}

bool CD3D8Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  if (!device) return false;
  bool result = true;
  if (texture) {
    if (texture->getDriverType() != EDT_DIRECT3D8) {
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
    if (!previousRenderTarget && !succeeded(device->GetRenderTarget(&previousRenderTarget))) {
      previousRenderTarget = nullptr;
      logLine("Could not get previous render target.", ELL_ERROR);
      return false;
    }
    IDirect3DSurface8* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    if (!succeeded(device->SetRenderTarget(getD3D8RenderTargetSurface(texture), depth))) {
      logLine("Error: Could not set render target.", ELL_ERROR);
      result = false;
    }
    if (depth) depth->Release();
    renderTargetSize = size;
    // The 2D projection follows the target's size.
    transformationChanged = true;
  } else if (previousRenderTarget) {
    IDirect3DSurface8* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    if (!succeeded(device->SetRenderTarget(previousRenderTarget, depth))) {
      logLine("Error: Could not set back to previous render target.", ELL_ERROR);
      result = false;
    }
    if (depth) depth->Release();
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

dimension2d<u32> CD3D8Driver::getCurrentRenderTargetSize() const {
  return renderTargetSize.width ? renderTargetSize : screenSize;
}

void CD3D8Driver::setViewPort(const recti& area) {
  const recti clipped = clipViewPort(area, screenSize);
  bool failed = clipped.getWidth() < 1 || clipped.getHeight() < 1 || !device;
  if (!failed) {
    D3DVIEWPORT8 viewport;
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

recti CD3D8Driver::getViewPort() const { return viewPort; }

// --- screenshots

CImage* CD3D8Driver::takeScreenshot() {
  if (!device) return nullptr;
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(&mode);
  IDirect3DSurface8* surface = nullptr;
  if (!succeeded(device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)) || !surface)
    return nullptr;
  if (!succeeded(device->GetFrontBuffer(surface))) {
    surface->Release();
    return nullptr;
  }

  POINT origin{0, 0};
  ClientToScreen(static_cast<HWND>(nativeHandles.reserved[1]), &origin);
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

// --- creation

IVideoDriver* createDirect3D8Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  CD3D8Driver* driver = new CD3D8Driver(parameters, fileSystem);
  if (!driver->initDriver(parameters)) {
    driver->drop();
    return nullptr;
  }
  return driver;
}

namespace {

DeviceObject<IVideoDriver> makeDirect3D8Driver(const SQuarlCreationParameters& parameters,
                                               io::IFileSystem* fileSystem) {
  return makeDeviceObject<IVideoDriver>(createDirect3D8Driver(parameters, fileSystem));
}

}  // namespace

void installDirect3D8VideoDriver() { DeviceFactories::installVideoDriver(EDT_DIRECT3D8, &makeDirect3D8Driver); }

}  // namespace quarl::video
