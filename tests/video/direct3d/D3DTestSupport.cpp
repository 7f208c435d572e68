#include "tests/video/direct3d/D3DTestSupport.h"

#include <stdexcept>

namespace quarl::test {

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The third word of each call of the method whose first two are (first, second).
std::vector<DWORD> valuesSent(const std::vector<D3DCall>& calls, const char* method, DWORD first, DWORD second) {
  std::vector<DWORD> values;
  for (const D3DCall& call : calls)
    if (call.method == method && call.args[0] == first && call.args[1] == second)
      values.push_back(static_cast<DWORD>(call.args[2]));
  return values;
}

}  // namespace

std::vector<D3DCall> D3DRecorder::callsOf(const std::string& method) const {
  std::vector<D3DCall> found;
  for (const D3DCall& call : calls)
    if (call.method == method) found.push_back(call);
  return found;
}

std::vector<DWORD> D3DRecorder::renderStatesSent(DWORD state) const {
  std::vector<DWORD> values;
  for (const D3DCall& call : calls)
    if (call.method == "SetRenderState" && call.args[0] == state) values.push_back(static_cast<DWORD>(call.args[1]));
  return values;
}

std::vector<DWORD> D3DRecorder::stageStatesSent(DWORD stage, DWORD state) const {
  return valuesSent(calls, "SetTextureStageState", stage, state);
}

std::vector<DWORD> D3DRecorder::samplerStatesSent(DWORD sampler, DWORD state) const {
  return valuesSent(calls, "SetSamplerState", sampler, state);
}

TestWindow::TestWindow(int width, int height) : window(nullptr) {
  static const wchar_t* className = L"QuarlD3DTest";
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
  window = CreateWindowExW(0, className, L"Direct3D test", WS_POPUP, 16, 24, width, height, nullptr, nullptr, instance,
                           nullptr);
  if (!window) throw std::runtime_error("no window");
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

TestWindow::~TestWindow() { DestroyWindow(window); }

SQuarlCreationParameters direct3DParameters(u32 driverType, HWND window, u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = driverType;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

std::vector<u32> packedRows(const void* bits, s32 pitch, u32 width, u32 height) {
  std::vector<u32> pixels(static_cast<size_t>(width) * height);
  for (u32 y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<const u8*>(bits) + y * pitch, width * 4);
  return pixels;
}

}  // namespace quarl::test
