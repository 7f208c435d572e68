// The Direct3D 9 driver: loading Direct3D, making the device and its present parameters,
// frames, presentation, device loss and reset, render targets, the viewport, screenshots and
// the capability answers (the body shared with Direct3D 8 is D3DDriver.inl).
#include "engine/video/direct3d/D3D9Driver_internal.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/video/Image.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D9ShaderRenderers.h"
#include "engine/video/direct3d/D3D9Texture.h"

namespace quarl::video {

namespace {

// The test seam's current wrap for each new IDirect3D9; null leaves the created object unwrapped.
D3D9Interceptor interceptor = nullptr;

// True for any non-negative HRESULT, so success codes other than zero also count as success.
bool succeeded(HRESULT result) { return SUCCEEDED(result); }

// Adapter vendor ids compared in initDriver to decide whether alpha to coverage is available.
constexpr u16 kVendorNvidia = 0x10DE;
constexpr u16 kVendorAti = 0x1002;

// Maps a vendor id from the adapter identifier to the display text getAdapterInfo returns; null
// for any id not listed, which initDriver turns into a numbered fallback.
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

// The names the part shared with Direct3D 8 (D3DDriver.inl) uses.
using CD3DDriver = CD3D9Driver;
using D3DObject = IDirect3D9;
using D3DDevice = IDirect3DDevice9;
using D3DAdapterIdentifier = D3DADAPTER_IDENTIFIER9;
using D3DSurface = IDirect3DSurface9;
using D3DViewport = D3DVIEWPORT9;
// These names are read by the body in D3DDriver.inl; the library and entry point are looked up by
// these exact strings.
constexpr const char* kD3DLibrary = "d3d9.dll";
constexpr const char* kD3DCreate = "Direct3DCreate9";
constexpr UINT kD3DSdkVersion = kD3D9SdkVersion;
constexpr const char* kClearFailed = "DIRECT3D9 clear failed.";
constexpr const char* kBeginSceneFailed = "DIRECT3D9 begin scene failed.";
constexpr const char* kClearZBufferFailed = "CD3D9Driver clearZBuffer() failed.";
constexpr const char* kDeviceFailed = "Was not able to create Direct3D9 device.";
constexpr const char* kNoDevice = "Was not able to create DIRECT3D9 device.";
// Adapts the texture module's accessor to the name the shared body calls.
D3DSurface* renderTargetSurfaceOf(ITexture* texture) { return getD3D9RenderTargetSurface(texture); }
}  // namespace

// A null wrap turns the seam off again.
void setDirect3D9Interceptor(D3D9Interceptor wrap) { interceptor = wrap; }

}  // namespace quarl::video

// These select the Direct3D 9 branches of D3DDriver.inl and name the class whose members it
// defines.
#define QUARL_D3D_VERSION 9
#define QUARL_D3D_DRIVER CD3D9Driver
#include "engine/video/direct3d/D3DDriver.inl"

namespace quarl::video {

// The base renderer has no shader constants, so every call here logs and reports failure.
bool CD3D9MaterialRenderer::setVariable(bool, const char*, const f32*, s32) {
  logLine("Invalid material to set variable in.", ELL_INFORMATION);
  return false;
}

bool CD3D9Driver::initDriver(const SQuarlCreationParameters& parameters) {
  // Kept in members because onResize, the anti-aliasing loop and the device creation read them
  // later.
  fullScreen = parameters.fullscreen;
  screenArea = dimension2d<u32>(parameters.windowWidth, parameters.windowHeight);
  antiAliasLevel = parameters.antiAlias;
  window = static_cast<HWND>(parameters.windowHandle);

  // An existing Direct3D object is reused; a new one is made only when none is held, and a failed
  // load ends initialisation.
  if (!direct3D) {
    direct3D = createDirect3D(library);
    if (!direct3D) return false;
  }

  D3DADAPTER_IDENTIFIER9 identifier{};
  // Flags 0 skip the certification query. If the call fails, vendorId and vendorText keep whatever
  // they held before.
  if (succeeded(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
    logAdapter(identifier);
    vendorId = static_cast<u16>(identifier.VendorId);
    if (const char* name = knownVendor(vendorId)) {
      vendorText = name;
    } else {
      vendorText = "Unknown VendorId: ";
      // The fallback appends the id in decimal: an unlisted id 0x1234 gives "Unknown VendorId:
      // 4660".
      vendorText += static_cast<s32>(vendorId);
    }
  }

  D3DDISPLAYMODE displayMode{};
  if (!succeeded(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))) {
    logLine("Could not get Adapter Display mode.", ELL_ERROR);
    return false;
  }

  // The zero fill leaves MultiSampleType as none, and leaves width and height 0 when windowed, so
  // Direct3D takes the window's client size.
  std::memset(&presentParameters, 0, sizeof(presentParameters));
  presentParameters.BackBufferCount = 1;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // Direct3D 9 honours the interval in both modes, so unlike Direct3D 8 no scanline polling is
  // needed at frame end.
  presentParameters.PresentationInterval = parameters.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  if (fullScreen) {
    presentParameters.BackBufferWidth = screenArea.width;
    presentParameters.BackBufferHeight = screenArea.height;
    // Only 32 gives X8R8G8B8; any other bit depth gets R5G6B5.
    presentParameters.BackBufferFormat = parameters.bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    presentParameters.Windowed = FALSE;
    presentParameters.FullScreen_RefreshRateInHz = 0;
  } else {
    // The device window is set only when windowed; in fullscreen it stays null, and Direct3D then
    // presents to the focus window.
    presentParameters.hDeviceWindow = window;
    presentParameters.BackBufferFormat = displayMode.Format;
    presentParameters.Windowed = TRUE;
  }
  const D3DFORMAT format = presentParameters.BackBufferFormat;

  // Level 0 means off. For example, 3 tries type 3, then type 2, then level 1 as non-maskable; if
  // that type reports 4 quality levels, quality 3, the highest, is chosen. If every type fails,
  // the level ends at 0 and a warning is logged.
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

  // The depth format is checked against the back buffer format fixed above; failure ends
  // initialisation.
  if (!chooseDepthFormat(direct3D, format, stencilBuffer, presentParameters.AutoDepthStencilFormat)) return false;

  if (!openDevice(parameters.highPrecisionFPU)) return false;
  // Adapter, device type, Direct3D object, device, window: the textures read the first three.
  nativeHandles.deviceContext = reinterpret_cast<void*>(static_cast<uintptr_t>(D3DADAPTER_DEFAULT));
  nativeHandles.renderingContext = reinterpret_cast<void*>(static_cast<uintptr_t>(D3DDEVTYPE_HAL));
  prepareDevice();

  // For the kVendorNvidia id, support is asked through the ATOC four-character format check. The
  // kVendorAti id is assumed to support it, and any other vendor gets false.
  if (vendorId == kVendorNvidia) {
    alphaToCoverage = succeeded(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                            D3DRTYPE_SURFACE,
                                                            static_cast<D3DFORMAT>(fourcc('A', 'T', 'O', 'C'))));
  } else {
    alphaToCoverage = vendorId == kVendorAti;
  }

  // Runs after alphaToCoverage is known and after prepareDevice.
  set3DRenderStates();

  // A8R8G8B8 is the fallback when the back buffer cannot be read. X8R8G8B8 is reported as
  // A8R8G8B8, the same mapping the Direct3D 8 render-target texture uses.
  backBufferFormat = D3DFMT_A8R8G8B8;
  IDirect3DSurface9* backBuffer = nullptr;
  if (succeeded(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
    D3DSURFACE_DESC description{};
    backBuffer->GetDesc(&description);
    backBufferFormat = description.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : description.Format;
    backBuffer->Release();
  }
  // Read once here; getColorFormat answers this value even after later resets.
  backBufferColorFormat = colorFormatOfD3D9(backBufferFormat);
  return true;
}

u32 CD3D9Driver::getDriverType() const { return EDT_DIRECT3D9; }

const wchar* CD3D9Driver::getName() const { return u"Direct3D 9.0"; }

ColorFormat CD3D9Driver::getColorFormat() const { return backBufferColorFormat; }

const char* CD3D9Driver::getAdapterInfo() const { return vendorText.c_str(); }

// Without a device, neither the base class nor Direct3D hears of the new size.
void CD3D9Driver::onResize(const dimension2d<u32>& size) {
  if (!device) return;
  CNullVideoDriver::onResize(size);
  // Also when windowed: the back buffer takes the new size even where Direct3D would not.
  presentParameters.BackBufferWidth = size.width;
  presentParameters.BackBufferHeight = size.height;
  resetDevice();
}

bool CD3D9Driver::endScene() {
  CNullVideoDriver::endScene();
  // Cleared at each frame end, so deviceWasReset is true only from a resetDevice call until the
  // next endScene.
  deviceWasReset = false;
  if (!device) return false;
  if (!succeeded(device->EndScene())) {
    logLine("DIRECT3D9 end scene failed.", ELL_WARNING);
    return false;
  }

  // Local storage handed to presentSource for the source rectangle it passes to Present.
  RECT source{};
  const HRESULT result = device->Present(presentSource(source), nullptr, presentWindow, nullptr);
  if (succeeded(result)) return true;
  // Only device loss is recorded in deviceLost; removal, invalid calls and other failures are just
  // logged. All of them return false.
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
  // Set before Reset, so it is true even when the reset fails.
  deviceWasReset = true;
  const HRESULT result = device->Reset(&presentParameters);
  if (!succeeded(result)) {
    // Each failure code gets its own log line, but only device loss sets deviceLost.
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
        // The HRESULT is printed as a signed decimal, so failure codes show up as negative
        // numbers.
        text += static_cast<s32>(result);
        logLine(text.c_str(), ELL_WARNING);
        break;
      }
    }
    return false;
  }
  // The device forgot its layout: the cache must not skip the next one.
  lastVertexType = -1;
  // Runs only after a successful Reset and after the layout cache is cleared.
  restoreAfterReset();
  return true;
}

// --- textures and render targets

ITexture* CD3D9Driver::createTextureFromImage(CImage* image) {
  // A null image or a missing device gives null, not a texture.
  if (!image || !device) return nullptr;
  return createD3D9Texture(this, image);
}

ITexture* CD3D9Driver::createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) {
  if (!device) return nullptr;
  // Unlike Direct3D 8, the requested format is passed on to the texture.
  return createD3D9RenderTargetTexture(this, size, format);
}

// --- shader materials

s32 CD3D9Driver::createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                         IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  // -1 is the failure value for a material id, returned here before anything is compiled.
  if (!device) return -1;
  // A negative baseMaterial means no base renderer; any other value is looked up by index.
  IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
  return addD3D9AsmShaderMaterial(this, vertexProgram, pixelProgram, callback, base, userData);
}

s32 CD3D9Driver::createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                               VertexShaderTarget vertexTarget, const char* pixelProgram,
                                               const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                               IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  // Same checks as the assembly path: no device gives -1, and a negative base means no base
  // renderer.
  if (!device) return -1;
  IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
  return addD3D9HLSLShaderMaterial(this, vertexProgram, vertexEntryName, vertexTarget, pixelProgram, pixelEntryName,
                                   pixelTarget, callback, base, userData);
}

// --- creation

IVideoDriver* createDirect3D9Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  CD3D9Driver* driver = new CD3D9Driver(parameters, fileSystem);
  // On a failed initialisation, drop releases the only reference, so the caller gets null.
  if (!driver->initDriver(parameters)) {
    driver->drop();
    return nullptr;
  }
  return driver;
}

namespace {

// Adapts the creation function to the factory signature; a null driver is handed on as it is.
DeviceObject<IVideoDriver> makeDirect3D9Driver(const SQuarlCreationParameters& parameters,
                                               io::IFileSystem* fileSystem) {
  return makeDeviceObject<IVideoDriver>(createDirect3D9Driver(parameters, fileSystem));
}

}  // namespace

// Registers the factory under EDT_DIRECT3D9, so the driver is offered only after this call.
void installDirect3D9VideoDriver() { DeviceFactories::installVideoDriver(EDT_DIRECT3D9, &makeDirect3D9Driver); }

}  // namespace quarl::video

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
#undef QUARL_D3D_DRIVER
