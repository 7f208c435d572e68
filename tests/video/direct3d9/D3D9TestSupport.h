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

// The capabilities Wine's Direct3D 9 device reports.
D3DCAPS9 wineDirect3D9Caps();

struct Direct3D9Api {
  using Driver = video::CD3D9Driver;
  using Caps = D3DCAPS9;
  static constexpr u32 kDriverType = 2;
  static void intercept(D3DRecorder* recorder) { interceptDirect3D9(recorder); }
  static Caps wineCaps() { return wineDirect3D9Caps(); }
};

// The shared fixture with the log and the adapter's vendor.
class D3D9Fixture : public D3DFixture<Direct3D9Api> {
protected:
  // Answers GetAdapterIdentifier with an adapter of the vendor.
  void pretendVendor(u16 vendor);
  // Whether a line of the level with exactly the text was logged, and how often.
  u32 loggedCount(s32 level, const std::string& text) const;

  LogCapture log;
};

}  // namespace quarl::test
