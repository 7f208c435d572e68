// How the Direct3D 9 driver's states differ from its twin's: sampler states, the scissor test,
// the anti-aliasing and vendor states of materials, the 2D state set, the layout cache and the
// renderers' named constants. Calls are seen through the wrapper; states and pixels are read
// back from Wine's device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Image.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

using video::SMaterial;

// Each test starts with a driver already made on the default parameters.
class D3D9RenderStates : public D3D9Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }

  void drawTriangle(video::VertexType type) {
    // The buffer is sized by SVertexTangents and zero-filled, so the three vertices are one point.
    // The draw matters only for the states it sends.
    std::vector<u8> vertices(3 * sizeof(video::SVertexTangents), 0);
    driver->drawVertexPrimitiveList(vertices.data(), 3, nullptr, 1, type, video::EIT_16BIT, video::EPT_TRIANGLES);
  }
  std::vector<u32> frame() {
    u32 width = 0, height = 0;
    return readRenderTarget(driver->getDevice(), nullptr, width, height);
  }
  // The alpha byte is masked off, so comparisons hold whatever alpha the target keeps. Rows are
  // taken as kWidth pixels wide.
  static u32 at(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels[y * kWidth + x] & 0xFFFFFFu; }
};

// For every wrap mode, layer 2's addressing goes to sampler 2 once each for U and V. Both clamp
// modes map to D3DTADDRESS_CLAMP. A reset apply sends them even though the two materials are the
// same.
TEST_F(D3D9RenderStates, FiltersAddressingAndBiasGoToTheSampler) {
  const struct {
    u8 wrap;
    DWORD address;
  } wraps[] = {{video::ETW_REPEAT, D3DTADDRESS_WRAP},         {video::ETW_CLAMP, D3DTADDRESS_CLAMP},
               {video::ETW_CLAMP_TO_EDGE, D3DTADDRESS_CLAMP}, {video::ETW_CLAMP_TO_BORDER, D3DTADDRESS_BORDER},
               {video::ETW_MIRROR, D3DTADDRESS_MIRROR}};
  for (const auto& w : wraps) {
    SCOPED_TRACE(int(w.wrap));
    SMaterial material;
    material.textureLayerCount = 3;
    material.textureLayers[2].wrapMode = w.wrap;
    material.textureLayers[2].trilinearFilter = true;
    material.textureLayers[2].lodBias = -4;
    recorder.clear();
    driver->applyBaseStates(material, material, true);
    EXPECT_EQ(recorder.samplerStatesSent(2, D3DSAMP_ADDRESSU), std::vector<DWORD>{w.address});
    EXPECT_EQ(recorder.samplerStatesSent(2, D3DSAMP_ADDRESSV), std::vector<DWORD>{w.address});
    // The device holds them: Wine takes each of these modes.
    DWORD address = 0;
    driver->getDevice()->GetSamplerState(2, D3DSAMP_ADDRESSV, &address);
    EXPECT_EQ(address, w.address);
    DWORD mip = 0;
    // A trilinear layer gets the linear mip filter.
    driver->getDevice()->GetSamplerState(2, D3DSAMP_MIPFILTER, &mip);
    EXPECT_EQ(mip, static_cast<DWORD>(D3DTEXF_LINEAR));
    DWORD bias = 0;
    // The sampler holds the bias as float bits, so the expected float is copied bitwise before
    // comparing. A lodBias of -4 arrives as -0.5, that is, divided by 8.
    driver->getDevice()->GetSamplerState(2, D3DSAMP_MIPMAPLODBIAS, &bias);
    const f32 expected = -0.5f;
    DWORD expectedBits;
    std::memcpy(&expectedBits, &expected, 4);
    EXPECT_EQ(bias, expectedBits);
    // Direct3D 9 has none of these among the stage states.
    for (const D3DCall& call : recorder.callsOf("SetTextureStageState"))
      EXPECT_FALSE(call.args[1] >= 13 && call.args[1] <= 21) << "stage state " << call.args[1];
  }
}

TEST_F(D3D9RenderStates, ScissorRectangleGoesToTheDeviceClampedAtZero) {
  const struct {
    recti area;
    RECT sent;
  } cases[] = {
      {recti(-5, 3, 20, 30), RECT{0, 3, 20, 30}},
      {recti(4, -1, -2, 10), RECT{4, 0, 0, 10}},
      {recti(0, 0, kWidth, kHeight), RECT{0, 0, kWidth, kHeight}},
  };
  // Negative coordinates are raised to zero, and nothing else is changed. (4, -1, -2, 10) becomes
  // (4, 0, 0, 10): the right edge is clamped but not reordered against the left.
  for (const auto& c : cases) {
    driver->setScissorRect(c.area);
    RECT held{};
    driver->getDevice()->GetScissorRect(&held);
    EXPECT_EQ(held.left, c.sent.left);
    EXPECT_EQ(held.top, c.sent.top);
    EXPECT_EQ(held.right, c.sent.right);
    EXPECT_EQ(held.bottom, c.sent.bottom);
  }
  for (bool enable : {true, false}) {
    driver->enableScissor(enable);
    // The value starts at 2, which is neither TRUE nor FALSE, so a read that wrote nothing fails
    // the check.
    DWORD state = 2;
    driver->getDevice()->GetRenderState(D3DRS_SCISSORTESTENABLE, &state);
    EXPECT_EQ(state, static_cast<DWORD>(enable));
  }
  // Clipping is done by the scissor rectangle alone, with no user clip planes.
  EXPECT_TRUE(recorder.callsOf("SetClipPlane").empty());
}

TEST_F(D3D9RenderStates, ScissorTestClipsDrawing) {
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  // The scissor (-8, 10, 20, 30) clamps to (0, 10, 20, 30), so the full-screen white rectangle
  // shows only inside it. (0, 10) and (19, 29) are its inner corners, and x 20, y 9 and y 30 lie
  // just outside.
  driver->setScissorRect(recti(-8, 10, 20, 30));
  driver->enableScissor(true);
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, kWidth, kHeight), nullptr);
  driver->enableScissor(false);
  const std::vector<u32> pixels = frame();
  driver->endScene();
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  // Edges of the rectangle: inside drawn, the next pixel out not.
  EXPECT_EQ(at(pixels, 0, 10), 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 19, 29), 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 20, 20), 0u);
  EXPECT_EQ(at(pixels, 5, 9), 0u);
  EXPECT_EQ(at(pixels, 5, 30), 0u);
}

TEST_F(D3D9RenderStates, AntiAliasingFlagsFollowTheMaterial) {
  // Without multisampling the flags send nothing.
  SMaterial material;
  material.antiAliasing = video::EAA_SIMPLE | video::EAA_LINE_SMOOTH;
  recorder.clear();
  driver->applyBaseStates(material, material, true);
  EXPECT_TRUE(recorder.renderStatesSent(D3DRS_MULTISAMPLEANTIALIAS).empty());
  driver->drop();
  driver = nullptr;

  // With four samples asked for, Wine gives four, so the material's flags now reach the device.
  parameters.antiAlias = 4;
  ASSERT_TRUE(make());
  ASSERT_EQ(driver->getAntiAliasLevel(), 4u);
  // Traced through the cases: simple with line smoothing sends TRUE to both states. Quality after
  // it sends multisample TRUE and lines FALSE. Off after quality sends only multisample FALSE. Off
  // after off sends nothing even on a reset, and point smoothing alone sends neither state.
  const struct {
    u8 flags, lastFlags;
    bool reset;
    std::vector<DWORD> multisample, lines;
  } cases[] = {
      {video::EAA_SIMPLE | video::EAA_LINE_SMOOTH, 0, true, {TRUE}, {TRUE}},
      {video::EAA_QUALITY, video::EAA_SIMPLE | video::EAA_LINE_SMOOTH, false, {TRUE}, {FALSE}},
      {video::EAA_OFF, video::EAA_QUALITY, false, {FALSE}, {}},
      {video::EAA_OFF, video::EAA_OFF, true, {}, {}},
      {video::EAA_POINT_SMOOTH, video::EAA_OFF, false, {}, {}},
  };
  for (const auto& c : cases) {
    // Both flag sets are packed into one trace number, flags * 100 + lastFlags.
    SCOPED_TRACE(int(c.flags) * 100 + c.lastFlags);
    SMaterial now;
    now.antiAliasing = c.flags;
    SMaterial last;
    last.antiAliasing = c.lastFlags;
    recorder.clear();
    driver->applyBaseStates(now, last, c.reset);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_MULTISAMPLEANTIALIAS), c.multisample);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ANTIALIASEDLINEENABLE), c.lines);
  }
}

// NVIDIA's code goes through D3DRS_ADAPTIVETESS_Y as ATOC on and 0 off. ATI's goes through
// D3DRS_POINTSIZE as A2M1 on and A2M0 off.
TEST_F(D3D9RenderStates, AlphaToCoverageUsesEachVendorsCode) {
  const struct {
    u16 vendor;
    D3DRENDERSTATETYPE state;
    DWORD on, off;
  } cases[] = {
      {0x10DE, D3DRS_ADAPTIVETESS_Y, MAKEFOURCC('A', 'T', 'O', 'C'), 0},
      {0x1002, D3DRS_POINTSIZE, MAKEFOURCC('A', '2', 'M', '1'), MAKEFOURCC('A', '2', 'M', '0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    // The fixture's driver is dropped so that the pretended vendor is seen by a newly made one.
    driver->drop();
    driver = nullptr;
    recorder.answer = nullptr;
    pretendVendor(c.vendor);
    ASSERT_TRUE(make());
    ASSERT_TRUE(driver->hasAlphaToCoverage());
    SMaterial covered;
    covered.antiAliasing = video::EAA_ALPHA_TO_COVERAGE;
    // Both materials share a thickness of 2, so the anti-aliasing flag is the only difference
    // between them.
    covered.thickness = 2.0f;
    SMaterial plain;
    plain.antiAliasing = video::EAA_OFF;
    plain.thickness = 2.0f;
    recorder.clear();
    driver->applyBaseStates(covered, plain, false);
    EXPECT_EQ(recorder.renderStatesSent(c.state), std::vector<DWORD>{c.on});
    recorder.clear();
    driver->applyBaseStates(plain, covered, false);
    EXPECT_EQ(recorder.renderStatesSent(c.state), std::vector<DWORD>{c.off});
    recorder.clear();
    // A reset between two plain materials sends no NVIDIA coverage state.
    driver->applyBaseStates(plain, plain, true);
    EXPECT_TRUE(recorder.renderStatesSent(D3DRS_ADAPTIVETESS_Y).empty());
  }
}

TEST_F(D3D9RenderStates, VertexLayoutIsSentOnlyOnAChange) {
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->set3DRenderStates();
  recorder.clear();
  // Repeating a vertex type sends no layout, so four draws give two SetFVF calls, first the
  // normals layout and then the standard one. No vertex shader is set for fixed-function drawing.
  drawTriangle(video::EVT_NORMALS);
  drawTriangle(video::EVT_NORMALS);
  drawTriangle(video::EVT_STANDARD);
  drawTriangle(video::EVT_STANDARD);
  std::vector<std::uint64_t> sent;
  for (const D3DCall& call : recorder.callsOf("SetFVF")) sent.push_back(call.args[0]);
  EXPECT_EQ(sent, (std::vector<std::uint64_t>{video::kD3D9VertexLayouts[2], video::kD3D9VertexLayouts[0]}));
  EXPECT_TRUE(recorder.callsOf("SetVertexShader").empty());
  driver->endScene();

  // A reset forgets the cache: the standard layout is sent again, and once.
  recorder.clear();
  // After the reset the cache is empty, so the standard layout is sent again, and only once.
  ASSERT_TRUE(driver->resetDevice());
  drawTriangle(video::EVT_STANDARD);
  EXPECT_EQ(recorder.callsOf("SetFVF").size(), 1u);
  EXPECT_EQ(driver->getLastVertexType(), video::EVT_STANDARD);

  // The shadow volume mode sends its own layout and leaves the cache unknown.
  recorder.clear();
  // Shadow-volume mode sends the position-only layout directly.
  driver->enterShadowVolumeMode(true);
  ASSERT_EQ(recorder.callsOf("SetFVF").size(), 1u);
  EXPECT_EQ(recorder.callsOf("SetFVF")[0].args[0], static_cast<std::uint64_t>(D3DFVF_XYZ));
  EXPECT_EQ(driver->getLastVertexType(), -1);
}

TEST_F(D3D9RenderStates, TwoDStateSetUsesSamplerZeroWithLinearFilters) {
  recorder.clear();
  // The 2D set touches only sampler 0: wrap addressing, linear minify and magnify, and point mip
  // filtering.
  driver->enter2DMode(false, true, false);
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_SPECULARENABLE), std::vector<DWORD>{FALSE});
  EXPECT_EQ(recorder.samplerStatesSent(0, D3DSAMP_ADDRESSU), std::vector<DWORD>{D3DTADDRESS_WRAP});
  EXPECT_EQ(recorder.samplerStatesSent(0, D3DSAMP_ADDRESSV), std::vector<DWORD>{D3DTADDRESS_WRAP});
  EXPECT_TRUE(recorder.samplerStatesSent(1, D3DSAMP_ADDRESSU).empty());
  EXPECT_EQ(recorder.samplerStatesSent(0, D3DSAMP_MINFILTER), std::vector<DWORD>{D3DTEXF_LINEAR});
  EXPECT_EQ(recorder.samplerStatesSent(0, D3DSAMP_MIPFILTER), std::vector<DWORD>{D3DTEXF_POINT});
  EXPECT_EQ(recorder.samplerStatesSent(0, D3DSAMP_MAGFILTER), std::vector<DWORD>{D3DTEXF_LINEAR});
  // The fog state comes before the specular one.
  size_t fog = 0, specular = 0;
  // The index of the last call of each state is kept, and the fog call must come before the
  // specular one.
  for (size_t i = 0; i < recorder.calls.size(); ++i) {
    if (recorder.calls[i].method != "SetRenderState") continue;
    if (recorder.calls[i].args[0] == D3DRS_FOGENABLE) fog = i;
    if (recorder.calls[i].args[0] == D3DRS_SPECULARENABLE) specular = i;
  }
  EXPECT_LT(fog, specular);
  // Without a texture no filter is sent.
  recorder.clear();
  // Without a texture, no sampler state of any kind is sent.
  driver->enter2DMode(false, false, false);
  EXPECT_TRUE(recorder.callsOf("SetSamplerState").empty());
}

TEST_F(D3D9RenderStates, VertexAlphaRendererAlsoDisablesStageOneAlpha) {
  recorder.clear();
  // Stage states and the first render states are recorded in call order. Stage 1 must disable both
  // colour and alpha after stage 0 is set up.
  driver->getMaterialRenderer(video::EMT_TRANSPARENT_VERTEX_ALPHA)
      ->applyMaterial(flatMaterial(video::EMT_TRANSPARENT_VERTEX_ALPHA), flatMaterial(video::EMT_SOLID), false, driver);
  std::vector<std::string> steps;
  for (const D3DCall& call : recorder.calls) {
    if (call.method == "SetTextureStageState")
      steps.push_back("S" + std::to_string(call.args[0]) + ":" + std::to_string(call.args[1]) + "=" +
                      std::to_string(call.args[2]));
    // Render states are taken only while fewer than nine steps exist, so later render states
    // cannot shift the compared prefix.
    if (call.method == "SetRenderState" && steps.size() < 9)
      steps.push_back("R" + std::to_string(call.args[0]) + "=" + std::to_string(call.args[1]));
  }
  const std::vector<std::string> expected = {
      "S0:1=4",  // COLOROP MODULATE
      "S0:2=2",  // COLORARG1 TEXTURE
      "S0:3=0",  // COLORARG2 DIFFUSE
      "S0:4=2",  // ALPHAOP SELECTARG1
      "S0:5=0",  // ALPHAARG1 DIFFUSE
      "S1:1=1",  // COLOROP DISABLE
      "S1:4=1",  // ALPHAOP DISABLE
      "R27=1",   // ALPHABLENDENABLE
      "R19=5",   // SRCBLEND SRCALPHA
  };
  ASSERT_GE(steps.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 9), expected);
}

TEST_F(D3D9RenderStates, NamedConstantsOfFixedMaterialsAreRefused) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  const f32 values[4] = {1, 2, 3, 4};
  // A fixed-function renderer refuses named constants and logs once for each refusal.
  EXPECT_FALSE(driver->setVertexShaderConstant("anything", values, 4));
  EXPECT_FALSE(driver->setPixelShaderConstant("anything", values, 1));
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Invalid material to set variable in."), 2u);
  // A type without a renderer answers false without a message.
  driver->setMaterial(flatMaterial(200));
  EXPECT_FALSE(driver->setVertexShaderConstant("anything", values, 4));
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Invalid material to set variable in."), 2u);
}

TEST_F(D3D9RenderStates, ConstantsByRegisterReachTheDevice) {
  const f32 values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Register 3 with a count of 2 takes eight floats, and pixel register 1 takes the four from
  // values + 4. A count of zero sends nothing, so only one vertex-constant call is recorded.
  driver->setVertexShaderConstant(values, 3, 2);
  driver->setPixelShaderConstant(values + 4, 1, 1);
  driver->setVertexShaderConstant(nullptr, 0, 1);
  f32 held[8] = {};
  // Reading the constants back from the device shows that they reached Wine, not just the wrapper.
  driver->getDevice()->GetVertexShaderConstantF(3, held, 2);
  EXPECT_EQ(std::memcmp(held, values, sizeof(f32) * 8), 0);
  driver->getDevice()->GetPixelShaderConstantF(1, held, 1);
  EXPECT_EQ(std::memcmp(held, values + 4, sizeof(f32) * 4), 0);
  EXPECT_EQ(recorder.callsOf("SetVertexShaderConstantF").size(), 1u);
}

}  // namespace
}  // namespace quarl::test
