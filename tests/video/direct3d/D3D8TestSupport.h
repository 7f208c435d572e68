// What the Direct3D 8 driver's tests share: the driver made on a window of its own through the
// recording wrapper of Direct3D 8's two interfaces (D3D8TestSupport.cpp), and back-buffer
// read-back.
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
#include "tests/video/direct3d/D3DTestSupport.h"

namespace quarl::test {

using D3D8Call = D3DCall;
using D3D8Recorder = D3DRecorder;

// The recorder every driver made from now on records into (null: Direct3D is not wrapped).
void interceptDirect3D8(D3D8Recorder* recorder);

// Windowed 32-bit parameters on the window.
SQuarlCreationParameters direct3D8Parameters(HWND window, u32 width, u32 height);

// The pixels of the device's back buffer, ARGB words, rows from the top (alpha as stored).
std::vector<u32> readBackBuffer(IDirect3DDevice8* device, u32& width, u32& height);

// The capabilities Wine's Direct3D 8 device reports.
D3DCAPS8 wineDirect3D8Caps();

struct Direct3D8Api {
  using Driver = video::CD3D8Driver;
  using Caps = D3DCAPS8;
  static constexpr u32 kDriverType = 1;
  static void intercept(D3DRecorder* recorder) { interceptDirect3D8(recorder); }
  static Caps wineCaps() { return wineDirect3D8Caps(); }
};

using D3D8Fixture = D3DFixture<Direct3D8Api>;
// A driver whose device reports Wine's capabilities changed by the test (makeWith).
using D3D8ChangedCaps = D3D8Fixture;

}  // namespace quarl::test
