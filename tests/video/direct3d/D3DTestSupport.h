// What the tests of both Direct3D drivers share, without either API's headers: a Win32 window
// of their own, a flat material, and the recorder of the thin wrappers of Direct3D's
// interfaces, which see every call and can answer one in Direct3D's place (out of memory, a
// lost device, a refused format): the real Direct3D cannot be made to do that.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/CreationParameters.h"
#include "engine/video/Material.h"
#include "tests/video/ComparisonScenes.h"

namespace quarl::video {
class IVideoDriver;
class ITexture;
}  // namespace quarl::video

namespace quarl::test {

// One call through a wrapper: its method name and its arguments as 64-bit words (pointers as
// addresses, floats as their bits).
struct D3DCall {
  std::string method;
  std::vector<std::uint64_t> args;
};

// An argument as a call word.
template <typename T>
std::uint64_t callWord(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
  } else if constexpr (std::is_reference_v<T> || std::is_class_v<T>) {
    return 0;
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

// Shared by the wrapped Direct3D object and the devices it makes.
struct D3DRecorder {
  std::vector<D3DCall> calls;
  // Asked before each call that answers an HRESULT: true (with the result set) answers it
  // in Direct3D's place, and the real call is not made.
  std::function<bool(const D3DCall& call, HRESULT& result)> answer;

  // The calls of one method, in order.
  std::vector<D3DCall> callsOf(const std::string& method) const;
  // The values sent to a render state (SetRenderState) in order.
  std::vector<DWORD> renderStatesSent(DWORD state) const;
  // The values sent to a texture-stage state (SetTextureStageState) or, on Direct3D 9, to a
  // sampler state (SetSamplerState) of one stage, in order.
  std::vector<DWORD> stageStatesSent(DWORD stage, DWORD state) const;
  std::vector<DWORD> samplerStatesSent(DWORD sampler, DWORD state) const;
  void clear() { calls.clear(); }

  template <typename... Args>
  const D3DCall& record(const char* method, Args... args) {
    calls.push_back(D3DCall{method, {callWord(args)...}});
    return calls.back();
  }
  bool intercept(const D3DCall& call, HRESULT& result) const { return answer && answer(call, result); }
};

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

// The back buffer of a driver of each API, ARGB words, rows from the top; the one of each is
// defined with that API's support (D3D8TestSupport.cpp, D3D9TestSupport.cpp).
std::vector<u32> readDirect3D8Frame(video::IVideoDriver* driver, u32& width, u32& height);
std::vector<u32> readDirect3D9Frame(video::IVideoDriver* driver, u32& width, u32& height);

// Windowed 32-bit parameters of the driver type on the window.
SQuarlCreationParameters direct3DParameters(u32 driverType, HWND window, u32 width, u32 height);

// A driver of its own window, made through the recording wrapper, for every test of a suite.
// Api gives the driver class (Driver), its capabilities (Caps), its driver type, the switch of
// its wrapper (intercept) and the capabilities Wine's device reports (wineCaps).
template <typename Api>
class D3DFixture : public ::testing::Test {
protected:
  using Driver = typename Api::Driver;
  using Caps = typename Api::Caps;
  static constexpr u32 kWidth = 64;
  static constexpr u32 kHeight = 48;

  D3DFixture()
      : window(kWidth, kHeight), parameters(direct3DParameters(Api::kDriverType, window.handle(), kWidth, kHeight)) {
    Api::intercept(&recorder);
  }
  ~D3DFixture() override {
    if (driver) driver->drop();
    Api::intercept(nullptr);
  }

  // initDriver's result; the driver is kept either way.
  bool make() {
    driver = new Driver(parameters, nullptr);
    return driver->initDriver(parameters);
  }
  // make() with the device capabilities change() leaves of Wine's.
  bool makeWith(void (*change)(Caps&)) {
    caps = Api::wineCaps();
    change(caps);
    auto previous = recorder.answer;
    recorder.answer = [this, previous](const D3DCall& call, HRESULT& result) {
      if (call.method == "GetDeviceCaps" && call.args.size() == 1) {
        *reinterpret_cast<Caps*>(call.args[0]) = caps;
        result = S_OK;
        return true;
      }
      return previous && previous(call, result);
    };
    return make();
  }
  // Answers every call of the method (whose argument at index equals value, when given).
  void refuse(const std::string& method, HRESULT result, int index = -1, std::uint64_t value = 0) {
    auto previous = recorder.answer;
    recorder.answer = [=](const D3DCall& call, HRESULT& answer) {
      if (call.method == method && (index < 0 || call.args[index] == value)) {
        answer = result;
        return true;
      }
      return previous && previous(call, answer);
    };
  }

  TestWindow window;
  SQuarlCreationParameters parameters;
  D3DRecorder recorder;
  Driver* driver = nullptr;
  Caps caps{};
};

// The rows of a locked 32-bit surface, without the padding its pitch may add.
std::vector<u32> packedRows(const void* bits, s32 pitch, u32 width, u32 height);

// A 4 x 4 opaque white texture of the driver (null when it makes none).
video::ITexture* makeWhiteTexture(video::IVideoDriver* driver);

// The colour entries of a stretched image: upper left red, lower left green, lower right blue,
// upper right yellow.
const SColor* cornerColourEntries();

// Expects the white-textured image stretched over colouredArea with cornerColourEntries() to
// show each entry's colour at its corner pixel (the interpolation moves the far corners by a
// thirtieth at most), and the one over whiteArea without entries to be white.
void expectCornerColours(const std::vector<u32>& frame, u32 frameWidth, const recti& colouredArea,
                         const recti& whiteArea);

// Draws, for each layer wrap mode, a quad over the top 16 rows of a 64-pixel-wide target whose
// texture coordinates run from 0 to 2 across it (the texture: two red columns, then two blue),
// in the 2D material mode with point sampling, and expects the texture's repetition (wrap),
// last texel (clamp), reflection (mirror) or border (black) beyond its right edge. bind puts
// the texture on stage 0 after each material is set; readFrame gives the target's pixels.
void expectAddressModeStripes(video::IVideoDriver* driver, const std::function<void(video::ITexture*)>& bind,
                              const std::function<std::vector<u32>()>& readFrame, u32 frameWidth);

}  // namespace quarl::test
