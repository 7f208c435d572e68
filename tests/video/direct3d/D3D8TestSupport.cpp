#include "tests/video/direct3d/D3D8TestSupport.h"

#include <stdexcept>

namespace quarl::test {

namespace {

D3D8Recorder* activeRecorder = nullptr;

IDirect3D8* wrapDirect3D(IDirect3D8* real) {
  return activeRecorder ? new CInterceptedDirect3D8(real, activeRecorder) : real;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::vector<D3D8Call> D3D8Recorder::callsOf(const std::string& method) const {
  std::vector<D3D8Call> found;
  for (const D3D8Call& call : calls)
    if (call.method == method) found.push_back(call);
  return found;
}

std::vector<DWORD> D3D8Recorder::renderStatesSent(D3DRENDERSTATETYPE state) const {
  std::vector<DWORD> values;
  for (const D3D8Call& call : calls)
    if (call.method == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(state))
      values.push_back(static_cast<DWORD>(call.args[1]));
  return values;
}

std::vector<DWORD> D3D8Recorder::stageStatesSent(DWORD stage, D3DTEXTURESTAGESTATETYPE state) const {
  std::vector<DWORD> values;
  for (const D3D8Call& call : calls)
    if (call.method == "SetTextureStageState" && call.args[0] == stage &&
        call.args[1] == static_cast<std::uint64_t>(state))
      values.push_back(static_cast<DWORD>(call.args[2]));
  return values;
}

void interceptDirect3D8(D3D8Recorder* recorder) {
  activeRecorder = recorder;
  video::setDirect3D8Interceptor(recorder ? &wrapDirect3D : nullptr);
}

TestWindow::TestWindow(int width, int height) : window(nullptr) {
  static const wchar_t* className = L"QuarlD3D8Test";
  static bool registered = false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    registered = true;
  }
  // Without a frame: a captioned window may not be made narrower than its buttons, and the
  // client area must have exactly the size asked for.
  window = CreateWindowExW(0, className, L"Direct3D 8 test", WS_POPUP, 16, 24, width, height, nullptr, nullptr,
                           instance, nullptr);
  if (!window) throw std::runtime_error("no window");
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

TestWindow::~TestWindow() { DestroyWindow(window); }

video::SMaterial flatMaterial(s32 type) {
  video::SMaterial material;
  material.materialType = type;
  material.lighting = false;
  material.backFaceCulling = false;
  material.textureLayerCount = 1;
  material.textureLayers[0].bilinearFilter = false;
  return material;
}

D3D8Fixture::D3D8Fixture() : window(kWidth, kHeight), parameters(direct3D8Parameters(window.handle(), kWidth, kHeight)) {
  interceptDirect3D8(&recorder);
}

D3D8Fixture::~D3D8Fixture() {
  if (driver) driver->drop();
  interceptDirect3D8(nullptr);
}

bool D3D8Fixture::make() {
  driver = new video::CD3D8Driver(parameters, nullptr);
  return driver->initDriver(parameters);
}

SQuarlCreationParameters direct3D8Parameters(HWND window, u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = 1;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

std::vector<u32> readBackBuffer(IDirect3DDevice8* device, u32& width, u32& height) {
  std::vector<u32> pixels;
  IDirect3DSurface8* backBuffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return pixels;
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  width = description.Width;
  height = description.Height;
  // The back buffer cannot be locked; a copy into an image surface can.
  IDirect3DSurface8* copy = nullptr;
  if (SUCCEEDED(device->CreateImageSurface(width, height, description.Format, &copy))) {
    if (SUCCEEDED(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(width) * height);
        for (u32 y = 0; y < height; ++y)
          std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<const u8*>(locked.pBits) + y * locked.Pitch,
                      width * 4);
        copy->UnlockRect();
      }
    }
    copy->Release();
  }
  backBuffer->Release();
  return pixels;
}

}  // namespace quarl::test
