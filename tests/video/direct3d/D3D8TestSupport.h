// What the Direct3D 8 driver's tests share: a Win32 window of their own, the driver made on it,
// back-buffer read-back, and the recorder of a thin wrapper of Direct3D's two interfaces
// (D3D8TestSupport.cpp), which sees every call and can answer one in Direct3D's place (out of
// memory, a lost device, a refused format): the real Direct3D cannot be made to do that.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/video/direct3d/D3D8Driver_internal.h"

namespace quarl::test {

// One call through the wrapper: its method name and its arguments as 64-bit words (pointers
// as addresses, floats as their bits).
struct D3D8Call {
  std::string method;
  std::vector<std::uint64_t> args;
};

// Shared by the wrapped Direct3D object and the devices it makes.
struct D3D8Recorder {
  std::vector<D3D8Call> calls;
  // Asked before each call that answers an HRESULT: true (with the result set) answers it
  // in Direct3D's place, and the real call is not made.
  std::function<bool(const D3D8Call& call, HRESULT& result)> answer;

  // The calls of one method, in order.
  std::vector<D3D8Call> callsOf(const std::string& method) const;
  // The values sent to render state (SetRenderState) in order.
  std::vector<DWORD> renderStatesSent(D3DRENDERSTATETYPE state) const;
  std::vector<DWORD> stageStatesSent(DWORD stage, D3DTEXTURESTAGESTATETYPE state) const;
  void clear() { calls.clear(); }
};

// The recorder every driver made from now on records into (null: Direct3D is not wrapped).
void interceptDirect3D8(D3D8Recorder* recorder);

// A visible top-level window without a frame, at (16, 24) on the screen, of the given size.
class TestWindow {
public:
  TestWindow(int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND handle() const { return window; }

private:
  HWND window;
};

// A lit-free, unculled material of the type, so vertex colours reach the screen as they are.
video::SMaterial flatMaterial(s32 type);

// Windowed 32-bit parameters on the window.
SQuarlCreationParameters direct3D8Parameters(HWND window, u32 width, u32 height);

// The pixels of the device's back buffer, ARGB words, rows from the top (alpha as stored).
std::vector<u32> readBackBuffer(IDirect3DDevice8* device, u32& width, u32& height);

// A driver of its own window, made through the wrapper, for every test of a suite.
class D3D8Fixture : public ::testing::Test {
protected:
  static constexpr u32 kWidth = 64;
  static constexpr u32 kHeight = 48;

  D3D8Fixture();
  ~D3D8Fixture() override;
  // initDriver's result; the driver is kept either way.
  bool make();

  TestWindow window;
  SQuarlCreationParameters parameters;
  D3D8Recorder recorder;
  video::CD3D8Driver* driver = nullptr;
};

// A driver whose device reports Wine's capabilities changed by the test.
class D3D8ChangedCaps : public D3D8Fixture {
protected:
  // make() with the capabilities change() leaves.
  bool makeWith(void (*change)(D3DCAPS8&));
  D3DCAPS8 caps{};
};

}  // namespace quarl::test
