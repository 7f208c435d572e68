// What the Direct3D 9 driver's tests share: the driver made on a window of its own through the
// recording wrapper of Direct3D 9's two interfaces (D3D9TestSupport.cpp), and back-buffer
// read-back.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/video/direct3d/D3D9Driver_internal.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3DTestSupport.h"

namespace quarl::test {

// The recorder every driver made from now on records into (null: Direct3D is not wrapped).
void interceptDirect3D9(D3DRecorder* recorder);

// Windowed 32-bit parameters on the window.
SQuarlCreationParameters direct3D9Parameters(HWND window, u32 width, u32 height);

// The pixels of a render-target surface (the back buffer when null), ARGB words, rows from the
// top (alpha as stored).
std::vector<u32> readRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* surface, u32& width, u32& height);

// A driver of its own window, made through the wrapper, for every test of a suite.
class D3D9Fixture : public ::testing::Test {
protected:
  static constexpr u32 kWidth = 64;
  static constexpr u32 kHeight = 48;

  D3D9Fixture();
  ~D3D9Fixture() override;
  // initDriver's result; the driver is kept either way.
  bool make();
  // make() with the device capabilities change() leaves of Wine's.
  bool makeWith(void (*change)(D3DCAPS9&));
  // Answers every call of the method (whose argument at index equals value, when given).
  void refuse(const std::string& method, HRESULT result, int index = -1, std::uint64_t value = 0);
  // Answers GetAdapterIdentifier with an adapter of the vendor.
  void pretendVendor(u16 vendor);
  // Whether a line of the level with exactly the text was logged, and how often.
  u32 loggedCount(s32 level, const std::string& text) const;

  TestWindow window;
  SQuarlCreationParameters parameters;
  D3DRecorder recorder;
  video::CD3D9Driver* driver = nullptr;
  D3DCAPS9 caps{};
  LogCapture log;
};

}  // namespace quarl::test
