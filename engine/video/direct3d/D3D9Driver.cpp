// The Direct3D 9 driver: loading Direct3D, making the device and its present parameters,
// frames, presentation, device loss and reset, render targets, the viewport, screenshots and
// the capability answers.
#include "engine/video/direct3d/D3D9Driver_internal.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/video/Image.h"
#include "engine/video/direct3d/D3D9ShaderRenderers.h"
#include "engine/video/direct3d/D3D9Texture.h"

namespace quarl::video {

namespace {

D3D9Interceptor interceptor = nullptr;

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

bool succeeded(HRESULT result) { return SUCCEEDED(result); }


constexpr u16 kVendorNvidia = 0x10DE;
constexpr u16 kVendorAti = 0x1002;

const char* knownVendor(u16 id) {
  switch (id) {
    case 0x1002:
      return "ATI Technologies Inc.";
    case 0x102B:
      return "Matrox Electronic Systems Ltd.";
    case 0x10DE:
      return "NVIDIA Corporation";
    case 0x121A:
      return "3dfx Interactive Inc";
    case 0x5333:
      return "S3 Graphics Co., Ltd.";
    case 0x8086:
      return "Intel Corporation";
    default:
      return nullptr;
  }
}

}  // namespace

void setDirect3D9Interceptor(D3D9Interceptor wrap) { interceptor = wrap; }

bool CD3D9MaterialRenderer::setVariable(bool, const char*, const f32*, s32) {
  logLine("Invalid material to set variable in.", ELL_INFORMATION);
  return false;
}

CD3D9Driver::CD3D9Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem)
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
      // The square root of the largest float, rounded to nearest: 2^64.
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

CD3D9Driver::~CD3D9Driver() {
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

const matrix4& CD3D9Driver::getSphereMapMatrix() {
  static const matrix4 sphere(
      {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f});
  return sphere;
}

bool CD3D9Driver::initDriver(const SQuarlCreationParameters& parameters) {
  fullScreen = parameters.fullscreen;
  screenArea = dimension2d<u32>(parameters.windowWidth, parameters.windowHeight);
  antiAliasLevel = parameters.antiAlias;
  window = static_cast<HWND>(parameters.windowHandle);

  if (!direct3D) {
    // From the system folder only: a d3d9.dll planted in the working folder is never loaded.
    library = LoadLibraryExA("d3d9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
      logLine("Error, could not load d3d9.dll.", ELL_ERROR);
      return false;
    }
    using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
    const CreateFunction create =
        reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate9")));
    if (!create) {
      logLine("Error, could not get proc adress of Direct3DCreate9.", ELL_ERROR);
      return false;
    }
    direct3D = create(kD3D9SdkVersion);
    if (direct3D && interceptor) direct3D = interceptor(direct3D);
    if (!direct3D) {
      logLine("Error initializing D3D.", ELL_ERROR);
      return false;
    }
  }

  D3DADAPTER_IDENTIFIER9 identifier{};
  if (succeeded(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
    char text[1024];
    const u32 high = static_cast<u32>(identifier.DriverVersion.HighPart);
    const u32 low = static_cast<u32>(identifier.DriverVersion.LowPart);
    std::snprintf(text, sizeof(text), "%s %s %d.%d.%d.%d", identifier.Description, identifier.Driver,
                  static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
                  static_cast<int>(low & 0xFFFF));
    logLine(text, ELL_INFORMATION);
    vendorId = static_cast<u16>(identifier.VendorId);
    if (const char* name = knownVendor(vendorId)) {
      vendorText = name;
    } else {
      vendorText = "Unknown VendorId: ";
      vendorText += static_cast<s32>(vendorId);
    }
  }

  D3DDISPLAYMODE displayMode{};
  if (!succeeded(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))) {
    logLine("Could not get Adapter Display mode.", ELL_ERROR);
    return false;
  }

  std::memset(&presentParameters, 0, sizeof(presentParameters));
  presentParameters.BackBufferCount = 1;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.PresentationInterval = parameters.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  if (fullScreen) {
    presentParameters.BackBufferWidth = screenArea.width;
    presentParameters.BackBufferHeight = screenArea.height;
    presentParameters.BackBufferFormat = parameters.bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    presentParameters.Windowed = FALSE;
    presentParameters.FullScreen_RefreshRateInHz = 0;
  } else {
    presentParameters.hDeviceWindow = window;
    presentParameters.BackBufferFormat = displayMode.Format;
    presentParameters.Windowed = TRUE;
  }
  const D3DFORMAT format = presentParameters.BackBufferFormat;

  if (antiAliasLevel > 0) {
    if (antiAliasLevel > 16) antiAliasLevel = 16;
    // Level 1 asks for the non-maskable type, whose quality levels stand for the samples.
    while (antiAliasLevel > 0) {
      const D3DMULTISAMPLE_TYPE type =
          antiAliasLevel == 1 ? D3DMULTISAMPLE_NONMASKABLE : static_cast<D3DMULTISAMPLE_TYPE>(antiAliasLevel);
      DWORD qualityLevels = 0;
      if (succeeded(direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, !fullScreen, type,
                                                         &qualityLevels))) {
        presentParameters.MultiSampleType = type;
        presentParameters.MultiSampleQuality = qualityLevels > 0 ? qualityLevels - 1 : 0;
        presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        break;
      }
      --antiAliasLevel;
    }
    if (antiAliasLevel == 0) logLine("Anti aliasing disabled because hardware/driver lacks necessary caps.", ELL_WARNING);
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
  if (!device) logLine("Was not able to create Direct3D9 device.", ELL_ERROR);
  if (!device) {
    logLine("Was not able to create DIRECT3D9 device.", ELL_ERROR);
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
  setFog(fogColor, fogLinear, fogStart, fogEnd, fogDensity, fogPixel, fogRange);

  // Adapter, device type, Direct3D object, device, window: the textures read the first three.
  nativeHandles.deviceContext = reinterpret_cast<void*>(static_cast<uintptr_t>(D3DADAPTER_DEFAULT));
  nativeHandles.renderingContext = reinterpret_cast<void*>(static_cast<uintptr_t>(D3DDEVTYPE_HAL));
  nativeHandles.window = direct3D;
  nativeHandles.reserved[0] = device;
  nativeHandles.reserved[1] = window;

  resetRenderStates = true;
  createMaterialRenderers();
  textureUnits = caps.MaxSimultaneousTextures < kMaxTextureLayers ? caps.MaxSimultaneousTextures : kMaxTextureLayers;
  userClipPlanes = caps.MaxUserClipPlanes;

  if (vendorId == kVendorNvidia) {
    alphaToCoverage = succeeded(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                            D3DRTYPE_SURFACE,
                                                            static_cast<D3DFORMAT>(fourcc('A', 'T', 'O', 'C'))));
  } else {
    alphaToCoverage = vendorId == kVendorAti;
  }

  set3DRenderStates();

  backBufferFormat = D3DFMT_A8R8G8B8;
  IDirect3DSurface9* backBuffer = nullptr;
  if (succeeded(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
    D3DSURFACE_DESC description{};
    backBuffer->GetDesc(&description);
    backBufferFormat = description.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : description.Format;
    backBuffer->Release();
  }
  backBufferColorFormat = colorFormatOfD3D9(backBufferFormat);
  return true;
}

u32 CD3D9Driver::getDriverType() const { return EDT_DIRECT3D9; }

const wchar* CD3D9Driver::getName() const { return u"Direct3D 9.0"; }

u32 CD3D9Driver::getPrimitiveLimit() const { return caps.MaxPrimitiveCount; }

IShaderMaterialServices* CD3D9Driver::getShaderMaterialServices() { return this; }

ColorFormat CD3D9Driver::getColorFormat() const { return backBufferColorFormat; }

const char* CD3D9Driver::getAdapterInfo() const { return vendorText.c_str(); }

void CD3D9Driver::onResize(const dimension2d<u32>& size) {
  if (!device) return;
  CNullVideoDriver::onResize(size);
  // Also when windowed: the back buffer takes the new size even where Direct3D would not.
  presentParameters.BackBufferWidth = size.width;
  presentParameters.BackBufferHeight = size.height;
  resetDevice();
}

bool CD3D9Driver::hasFeature(s32 feature) const {
  if (feature < 0 || static_cast<u32>(feature) >= kDriverFeatureCount || !featureEnabled[feature]) return false;
  switch (feature) {
    case 0:
      return caps.NumSimultaneousRTs != 0;
    case 2:
    case 3:
      return true;
    case 1:
      return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    case 4:
      return (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
    case 5:
      // The textures make their mip chains on the device when it can.
      return (caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0;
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
    case 19:
      return caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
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

bool CD3D9Driver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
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
    logLine("DIRECT3D9 clear failed.", ELL_WARNING);

  if (!succeeded(device->BeginScene())) {
    logLine("DIRECT3D9 begin scene failed.", ELL_WARNING);
    return false;
  }
  return true;
}

bool CD3D9Driver::endScene() {
  CNullVideoDriver::endScene();
  deviceWasReset = false;
  if (!device) return false;
  if (!succeeded(device->EndScene())) {
    logLine("DIRECT3D9 end scene failed.", ELL_WARNING);
    return false;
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
    logLine("Present failed: DIRECT3D9 device lost.", ELL_WARNING);
  } else if (result == D3DERR_DEVICEREMOVED) {
    logLine("Present failed: Device removed.", ELL_WARNING);
  } else if (result == D3DERR_INVALIDCALL) {
    logLine("Present failed: Invalid Call", ELL_WARNING);
  } else {
    logLine("DIRECT3D9 present failed.", ELL_WARNING);
  }
  return false;
}

bool CD3D9Driver::resetDevice() {
  logLine("Resetting D3D9 device.", ELL_INFORMATION);
  deviceWasReset = true;
  const HRESULT result = device->Reset(&presentParameters);
  if (!succeeded(result)) {
    switch (result) {
      case D3DERR_DEVICELOST:
        deviceLost = true;
        logLine("Resetting failed due to device lost.", ELL_WARNING);
        break;
      case D3DERR_DEVICEREMOVED:
        logLine("Resetting failed due to device removed.", ELL_WARNING);
        break;
      case D3DERR_DRIVERINTERNALERROR:
        logLine("Resetting failed due to internal error.", ELL_WARNING);
        break;
      case D3DERR_OUTOFVIDEOMEMORY:
        logLine("Resetting failed due to out of memory.", ELL_WARNING);
        break;
      case D3DERR_DEVICENOTRESET:
        logLine("Resetting failed due to not reset.", ELL_WARNING);
        break;
      case D3DERR_INVALIDCALL:
        logLine("Resetting failed due to invalid call.", ELL_WARNING);
        break;
      default: {
        stringc text("Resetting failed due to unknown reason: ");
        text += static_cast<s32>(result);
        logLine(text.c_str(), ELL_WARNING);
        break;
      }
    }
    return false;
  }
  // The device forgot its layout: the cache must not skip the next one.
  lastVertexType = -1;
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

void CD3D9Driver::clearZBuffer() {
  if (!device) return;
  if (!succeeded(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
    logLine("CD3D9Driver clearZBuffer() failed.", ELL_WARNING);
}

// --- textures and render targets

ITexture* CD3D9Driver::createTextureFromImage(CImage* image) {
  if (!image || !device) return nullptr;
  return createD3D9Texture(this, image);
}

ITexture* CD3D9Driver::createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) {
  if (!device) return nullptr;
  return createD3D9RenderTargetTexture(this, size, format);
}

bool CD3D9Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) {
  if (!device) return false;
  bool result = true;
  if (texture) {
    if (texture->getDriverType() != EDT_DIRECT3D9) {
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
    if (!previousRenderTarget && !succeeded(device->GetRenderTarget(0, &previousRenderTarget))) {
      previousRenderTarget = nullptr;
      logLine("Could not get previous render target.", ELL_ERROR);
      return false;
    }
    if (!succeeded(device->SetRenderTarget(0, getD3D9RenderTargetSurface(texture)))) {
      logLine("Error: Could not set render target.", ELL_ERROR);
      return false;
    }
    renderTargetSize = size;
    // The 2D projection follows the target's size.
    transformationChanged = true;
  } else if (previousRenderTarget) {
    if (!succeeded(device->SetRenderTarget(0, previousRenderTarget))) {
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

dimension2d<u32> CD3D9Driver::getCurrentRenderTargetSize() const {
  return renderTargetSize.width ? renderTargetSize : screenSize;
}

void CD3D9Driver::setViewPort(const recti& area) {
  const recti clipped = clipViewPort(area, screenSize);
  bool failed = clipped.getWidth() < 1 || clipped.getHeight() < 1 || !device;
  if (!failed) {
    D3DVIEWPORT9 viewport;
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

recti CD3D9Driver::getViewPort() const { return viewPort; }

// --- screenshots

CImage* CD3D9Driver::takeScreenshot() {
  if (!device) return nullptr;
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(0, &mode);
  IDirect3DSurface9* surface = nullptr;
  if (!succeeded(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                     &surface, nullptr)) ||
      !surface)
    return nullptr;
  if (!succeeded(device->GetFrontBufferData(0, surface))) {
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

// --- shader materials

s32 CD3D9Driver::createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                         IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  if (!device) return -1;
  IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
  return addD3D9AsmShaderMaterial(this, vertexProgram, pixelProgram, callback, base, userData);
}

s32 CD3D9Driver::createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                               VertexShaderTarget vertexTarget, const char* pixelProgram,
                                               const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                               IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  if (!device) return -1;
  IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
  return addD3D9HLSLShaderMaterial(this, vertexProgram, vertexEntryName, vertexTarget, pixelProgram, pixelEntryName,
                                   pixelTarget, callback, base, userData);
}

// --- creation

IVideoDriver* createDirect3D9Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  CD3D9Driver* driver = new CD3D9Driver(parameters, fileSystem);
  if (!driver->initDriver(parameters)) {
    driver->drop();
    return nullptr;
  }
  return driver;
}

namespace {

DeviceObject<IVideoDriver> makeDirect3D9Driver(const SQuarlCreationParameters& parameters,
                                               io::IFileSystem* fileSystem) {
  return makeDeviceObject<IVideoDriver>(createDirect3D9Driver(parameters, fileSystem));
}

}  // namespace

void installDirect3D9VideoDriver() { DeviceFactories::installVideoDriver(EDT_DIRECT3D9, &makeDirect3D9Driver); }

}  // namespace quarl::video
