// The Direct3D 8 driver: loading Direct3D, making the device and its present parameters,
// frames, presentation, device loss and reset, render targets, the viewport, screenshots and
// the capability answers (the body shared with Direct3D 9 is D3DDriver.inl).
#include "engine/video/direct3d/D3D8Driver_internal.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/video/Image.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D8Texture.h"

namespace quarl::video {

namespace {

// The test seam's current wrap for each new IDirect3D8; null leaves the created object unwrapped.
D3D8Interceptor interceptor = nullptr;

// True for any non-negative HRESULT, so success codes other than zero also count as success.
bool succeeded(HRESULT result) { return SUCCEEDED(result); }

// The names the part shared with Direct3D 9 (D3DDriver.inl) uses.
using CD3DDriver = CD3D8Driver;
using D3DObject = IDirect3D8;
using D3DDevice = IDirect3DDevice8;
using D3DAdapterIdentifier = D3DADAPTER_IDENTIFIER8;
using D3DSurface = IDirect3DSurface8;
using D3DViewport = D3DVIEWPORT8;
// These names are read by the body in D3DDriver.inl; the library and entry point are looked up by
// these exact strings.
constexpr const char* kD3DLibrary = "d3d8.dll";
constexpr const char* kD3DCreate = "Direct3DCreate8";
constexpr UINT kD3DSdkVersion = kD3D8SdkVersion;
constexpr const char* kClearFailed = "Direct3D8 clear failed.";
constexpr const char* kBeginSceneFailed = "Direct3D8 begin scene failed.";
constexpr const char* kClearZBufferFailed = "CD3D8Driver clearZBuffer() failed.";
constexpr const char* kDeviceFailed = "Was not able to create Direct3D8 device.";
constexpr const char* kNoDevice = "Was not able to create Direct3D8 device.";
// Adapts the texture module's accessor to the name the shared body calls; it gives null for
// textures of another driver.
D3DSurface* renderTargetSurfaceOf(ITexture* texture) { return getD3D8RenderTargetSurface(texture); }
}  // namespace

// A null wrap turns the seam off again.
void setDirect3D8Interceptor(D3D8Interceptor wrap) { interceptor = wrap; }

}  // namespace quarl::video

// These select the Direct3D 8 branches of D3DDriver.inl and name the class whose members it
// defines.
#define QUARL_D3D_VERSION 8
#define QUARL_D3D_DRIVER CD3D8Driver
#include "engine/video/direct3d/D3DDriver.inl"

namespace quarl::video {

bool CD3D8Driver::initDriver(const SQuarlCreationParameters& parameters) {
  u32 antiAlias = parameters.antiAlias;
  window = static_cast<HWND>(parameters.windowHandle);

  // The member is set only on success, so a failed load leaves direct3D untouched; from here on
  // the destructor releases it even if a later step fails.
  D3DObject* created = createDirect3D(library);
  if (!created) return false;
  direct3D = created;

  // D3DENUM_NO_WHQL_LEVEL skips the driver certification query; if the call fails, only the
  // adapter log line is lost.
  D3DADAPTER_IDENTIFIER8 identifier{};
  if (succeeded(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
    logAdapter(identifier);

  D3DDISPLAYMODE displayMode{};
  if (!succeeded(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))) {
    logLine("Error: Could not get Adapter Display mode.", ELL_ERROR);
    return false;
  }

  // The zero fill leaves MultiSampleType as none, and leaves width and height 0 when windowed,
  // which makes Direct3D size the back buffer from the window's client area, also on every later
  // Reset.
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
    // Only 32 gives X8R8G8B8; any other bit depth, 24 included, gets R5G6B5.
    presentParameters.BackBufferFormat = parameters.bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  } else {
    presentParameters.Windowed = TRUE;
    presentParameters.BackBufferFormat = displayMode.Format;
    // Direct3D 8 has no presentation interval for windowed swap chains, so the request is kept and
    // enforced by polling in endScene.
    windowedVSync = parameters.vsync;
  }
  const D3DFORMAT format = presentParameters.BackBufferFormat;

  // Levels 0 and 1 both mean no multisampling. For example, 20 is clamped to 16, and the loop
  // tries 16, 15 and so on down to 2, keeping the first type the adapter accepts; if none is
  // accepted it ends at 1 and warns.
  if (antiAlias > 1) {
    if (antiAlias > 16) antiAlias = 16;
    while (antiAlias > 1) {
      // The windowed argument is the opposite of fullscreen, matching the Windowed field set
      // above.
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

  // This must run after the back buffer format is fixed, because the depth format is checked
  // against it.
  if (!chooseDepthFormat(direct3D, format, stencilBuffer, presentParameters.AutoDepthStencilFormat)) return false;

  if (!openDevice(parameters.highPrecisionFPU)) return false;
  // The render state can only be set once openDevice has made the device, and only when a
  // multisample type was accepted.
  if (antiAlias > 1) device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  prepareDevice();
  set3DRenderStates();
  // Clamped to 16: a device reporting 4 gets 4, and one reporting 16 or more gets 16. Direct3D 8
  // keeps anisotropy per texture stage, so each layer's stage is set.
  const DWORD anisotropy = caps.MaxAnisotropy < 16 ? caps.MaxAnisotropy : 16;
  for (DWORD stage = 0; stage < kMaxTextureLayers; ++stage)
    device->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, anisotropy);
  return true;
}

u32 CD3D8Driver::getDriverType() const { return EDT_DIRECT3D8; }

const wchar* CD3D8Driver::getName() const { return u"Direct3D 8.1"; }

// Without a device, neither the base class nor Direct3D hears of the new size.
void CD3D8Driver::onResize(const dimension2d<u32>& size) {
  if (!device) return;
  CNullVideoDriver::onResize(size);
  // Windowed back buffers keep width and height 0, so Reset picks up the window's new client size
  // by itself.
  resetDevice();
}

// The base class's frame end runs even when there is no device.
bool CD3D8Driver::endScene() {
  CNullVideoDriver::endScene();
  if (!device) return false;
  if (!succeeded(device->EndScene())) {
    logLine("DIRECT3D8 end scene failed.", ELL_WARNING);
    return false;
  }

  // Only when the device can report the scanline: it yields with Sleep(0) until the raster enters
  // vertical blank or the query fails, which stands in for windowed vsync.
  if (windowedVSync && (caps.Caps & D3DCAPS_READ_SCANLINE)) {
    D3DRASTER_STATUS status{};
    while (succeeded(device->GetRasterStatus(&status)) && !status.InVBlank) Sleep(0);
  }

  // Local storage handed to presentSource for the source rectangle it passes to Present.
  RECT source{};
  const HRESULT result = device->Present(presentSource(source), nullptr, presentWindow, nullptr);
  if (succeeded(result)) return true;
  // Only device loss is recorded in deviceLost; any other failure is just logged. Both return
  // false.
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
  // Resets with the present parameters kept since initDriver; on failure, restoreAfterReset is
  // skipped.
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
  restoreAfterReset();
  return true;
}

// --- textures and render targets

ITexture* CD3D8Driver::createTextureFromImage(CImage* image) {
  // A null image or a missing device gives null, not a texture.
  if (!image || !device) return nullptr;
  return createD3D8Texture(this, image);
}

// The format is not passed on: the Direct3D 8 render-target texture takes the back buffer's
// format, with X8R8G8B8 turned into A8R8G8B8.
ITexture* CD3D8Driver::createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat) {
  if (!device) return nullptr;
  return createD3D8RenderTargetTexture(this, size);
}

// --- creation

IVideoDriver* createDirect3D8Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem) {
  CD3D8Driver* driver = new CD3D8Driver(parameters, fileSystem);
  // On a failed initialisation, drop releases the only reference, so the caller gets null and no
  // half-made driver.
  if (!driver->initDriver(parameters)) {
    driver->drop();
    return nullptr;
  }
  return driver;
}

namespace {

// Adapts the creation function to the factory signature; a null driver is handed to
// makeDeviceObject as it is.
DeviceObject<IVideoDriver> makeDirect3D8Driver(const SQuarlCreationParameters& parameters,
                                               io::IFileSystem* fileSystem) {
  return makeDeviceObject<IVideoDriver>(createDirect3D8Driver(parameters, fileSystem));
}

}  // namespace

// Registers the factory under EDT_DIRECT3D8, so the driver is offered only after this call.
void installDirect3D8VideoDriver() { DeviceFactories::installVideoDriver(EDT_DIRECT3D8, &makeDirect3D8Driver); }

}  // namespace quarl::video

// This file's API only: a source compiled after it in the same unit defines its own.
#undef QUARL_D3D_VERSION
#undef QUARL_D3D_DRIVER
