// Shader materials from Direct3D 8 shader assembly, assembled by the system's assembler and
// drawn by Wine's device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/ShaderMaterialServices.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using video::SMaterial;

// Counts what the renderer asks of it.
class SpyCallback : public video::IShaderConstantCallback {
public:
  void onMaterialSet(const SMaterial&) override { ++materialSets; }
  void setConstants(video::IMaterialRendererServices*, s32 userData) override { constantUsers.push_back(userData); }
  int materialSets = 0;
  std::vector<s32> constantUsers;
};

constexpr const char* kPassThroughVertex = "vs.1.1\nmov oPos, v0\nmov oD0, v2\n";
// Green whatever the vertex gives.
constexpr const char* kGreenPixel = "ps.1.1\ndef c0, 0.0, 1.0, 0.0, 1.0\nmov r0, c0\n";

class D3D8ShaderMaterial : public D3D8Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }
  // The registered renderers hold the callback: the driver goes first.
  ~D3D8ShaderMaterial() override {
    if (driver) driver->drop();
    driver = nullptr;
  }
  s32 create(const char* vertex, const char* pixel, s32 base = video::EMT_SOLID, s32 userData = 7) {
    return driver->getShaderMaterialServices()->createAsmShaderMaterial(vertex, pixel, &callback, base, userData);
  }
  video::IMaterialRenderer* renderer(s32 type) { return driver->getMaterialRenderer(static_cast<u32>(type)); }
  SpyCallback callback;
};

TEST_F(D3D8ShaderMaterial, PixelProgramDraws) {
  const s32 type = create(nullptr, kGreenPixel);
  // After every built-in type.
  ASSERT_EQ(type, static_cast<s32>(video::kBuiltInMaterialTypeCount));
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(type));
  recorder.clear();
  driver->draw2DRectangle(SColor(0xFFFF0000u), recti(8, 8, 24, 24), nullptr);
  const auto sets = recorder.callsOf("SetPixelShader");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0].args[0], 0u);
  u32 width = 0, height = 0;
  const std::vector<u32> pixels = readBackBuffer(driver->getDevice(), width, height);
  driver->endScene();
  EXPECT_EQ(pixels[16 * width + 16] & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(pixels[16 * width + 30] & 0xFFFFFFu, 0x000000u);
}

// Each draw of a case lights its own part of the target through the vertex program, which
// takes the positions as they are (so pixel positions of the 2D draws are device coordinates).
TEST_F(D3D8ShaderMaterial, VertexProgramDrawsEveryDrawWhileItsMaterialIsCurrent) {
  const s32 type = create("vs.1.1\nmov oPos, v0\nmov oD0, c0\n", nullptr);
  ASSERT_GE(type, 0);
  const SColor red(0xFFFF0000u);
  // A quad of the program's own vertex type over a quarter of the device's square.
  auto quad = [&](f32 left, f32 top) {
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    const video::SVertex2TCoords corners[4] = {
        {vector3df(left, top, 0), vector3df(), red, vector2df(), vector2df()},
        {vector3df(left + 1, top, 0), vector3df(), red, vector2df(), vector2df()},
        {vector3df(left + 1, top - 1, 0), vector3df(), red, vector2df(), vector2df()},
        {vector3df(left, top - 1, 0), vector3df(), red, vector2df(), vector2df()}};
    driver->drawVertexPrimitiveList(corners, 4, indices, 2, video::EVT_2TCOORDS, video::EIT_16BIT,
                                    video::EPT_TRIANGLES);
  };
  struct Draw {
    std::function<void()> draw;
    u32 x, y;  // a pixel the program lights (or one beside it)
  };
  const struct {
    const char* name;
    Draw first, second;
  } cases[] = {
      {"vertex list", {[&] { quad(-1, 0); }, 16, 36}, {[&] { quad(0, 0); }, 48, 36}},
      {"rectangle",
       {[&] { driver->draw2DRectangle(red, recti(-1, 0, 0, 1), nullptr); }, 16, 12},
       {[&] { driver->draw2DRectangle(red, recti(0, 0, 1, 1), nullptr); }, 48, 12}},
      {"line",
       {[&] { driver->draw2DLine(vector2d<s32>(-1, -1), vector2d<s32>(1, 1), red); }, 16, 36},
       {[&] { driver->draw2DLine(vector2d<s32>(-1, 1), vector2d<s32>(1, -1), red); }, 48, 36}},
      {"pixel", {[&] { driver->drawPixel(0, 0, red); }, 32, 24}, {[&] { driver->drawPixel(0, 0, red); }, 32, 24}},
  };
  const f32 green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // Whether the draw left a green pixel at (x, y) or beside it.
  auto greenNear = [&](const Draw& draw) {
    driver->getDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    draw.draw();
    u32 width = 0, height = 0;
    const std::vector<u32> pixels = readBackBuffer(driver->getDevice(), width, height);
    for (u32 y = draw.y - 2; y <= draw.y + 2; ++y)
      for (u32 x = draw.x - 2; x <= draw.x + 2; ++x)
        if ((pixels[y * width + x] & 0xFFFFFFu) == 0x00FF00u) return true;
    return false;
  };
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From another material each time, so the first draw of a case is the first after a change.
    driver->setMaterial(flatMaterial(video::EMT_SOLID));
    driver->draw2DRectangle(red, recti(0, 0, 1, 1), nullptr);
    driver->setMaterial(flatMaterial(type));
    driver->setVertexShaderConstant(green, 0, 1);
    EXPECT_TRUE(greenNear(c.first));
    EXPECT_TRUE(greenNear(c.second));
  }
  // Another material draws with the fixed pipeline again, in pixel positions.
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->getDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  driver->draw2DRectangle(red, recti(8, 8, 24, 24), nullptr);
  u32 width = 0, height = 0;
  const std::vector<u32> pixels = readBackBuffer(driver->getDevice(), width, height);
  driver->endScene();
  EXPECT_EQ(pixels[16 * width + 16] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixels[12 * width + 48] & 0xFFFFFFu, 0u);
}

TEST_F(D3D8ShaderMaterial, ShadersAreSetOnAChangeAndTheCallbackOnEveryCall) {
  recorder.clear();
  const s32 type = create(kPassThroughVertex, kGreenPixel, video::EMT_TRANSPARENT_ADD_COLOR, 42);
  ASSERT_GE(type, 0);
  // The declaration is the two-coordinate vertex's.
  const auto creates = recorder.callsOf("CreateVertexShader");
  ASSERT_EQ(creates.size(), 1u);
  const auto* declaration = reinterpret_cast<const DWORD*>(creates[0].args[0]);
  const std::vector<DWORD> expected = {D3DVSD_STREAM(0),
                                       D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                       D3DVSD_REG(3, D3DVSDT_FLOAT2),
                                       D3DVSD_REG(4, D3DVSDT_FLOAT2),
                                       D3DVSD_END()};
  EXPECT_EQ(std::vector<DWORD>(declaration, declaration + expected.size()), expected);
  EXPECT_EQ(creates[0].args[3], 0u);

  video::IMaterialRenderer* shader = renderer(type);
  EXPECT_TRUE(shader->isTransparent());
  SMaterial material = flatMaterial(type);
  const SMaterial solid = flatMaterial(video::EMT_SOLID);
  recorder.clear();
  shader->applyMaterial(material, solid, false, driver);
  shader->applyMaterial(material, material, false, driver);
  EXPECT_EQ(recorder.callsOf("SetVertexShader").size(), 1u);
  EXPECT_EQ(recorder.callsOf("SetPixelShader").size(), 1u);
  // The base renderer's full set, once.
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_DESTBLEND), std::vector<DWORD>{D3DBLEND_INVSRCCOLOR});
  EXPECT_EQ(callback.materialSets, 2);
  EXPECT_TRUE(shader->prepareDraw(driver, video::EVT_2TCOORDS));
  EXPECT_EQ(callback.constantUsers, std::vector<s32>{42});

  // Left: the pixel shader goes, the vertex shader stays.
  recorder.clear();
  shader->releaseMaterial();
  EXPECT_EQ(recorder.callsOf("SetPixelShader").size(), 1u);
  EXPECT_TRUE(recorder.callsOf("SetVertexShader").empty());
}

TEST_F(D3D8ShaderMaterial, WithoutProgramsItIsTheBaseAndTheCallback) {
  const s32 type = create(nullptr, nullptr, video::EMT_SOLID);
  ASSERT_GE(type, 0);
  video::IMaterialRenderer* shader = renderer(type);
  EXPECT_FALSE(shader->isTransparent());
  SMaterial material = flatMaterial(type);
  recorder.clear();
  shader->applyMaterial(material, flatMaterial(video::EMT_SPRITE_COLOR_ADD), false, driver);
  EXPECT_TRUE(recorder.callsOf("SetVertexShader").empty());
  EXPECT_TRUE(recorder.callsOf("SetPixelShader").empty());
  EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_COLOROP), std::vector<DWORD>{D3DTOP_MODULATE});
  EXPECT_EQ(callback.materialSets, 1);
  EXPECT_TRUE(shader->prepareDraw(driver, video::EVT_2TCOORDS));
  EXPECT_TRUE(callback.constantUsers.empty());
}

TEST_F(D3D8ShaderMaterial, ProgramsThatDoNotAssembleRegisterNothing) {
  const u32 count = driver->getMaterialRendererCount();
  {
    // Vertex error: one warning line, and the pixel program is never assembled.
    LogCapture log;
    recorder.clear();
    EXPECT_EQ(create("vs.1.1\nmov oPos, nothing\n", kGreenPixel), -1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, ELL_WARNING);
    EXPECT_EQ(log.lines[0].second.rfind("Vertex shader compilation failed: ", 0), 0u) << log.lines[0].second;
    EXPECT_GT(log.lines[0].second.size(), std::string("Vertex shader compilation failed: ").size());
    EXPECT_TRUE(recorder.callsOf("CreatePixelShader").empty());
  }
  {
    // Pixel error: a heading line and the assembler's text; the vertex shader made is deleted.
    LogCapture log;
    recorder.clear();
    EXPECT_EQ(create(kPassThroughVertex, "ps.1.1\nmov r0, nothing\n"), -1);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string("Pixel shader compilation failed:")));
    EXPECT_EQ(log.lines[1].first, ELL_INFORMATION);
    EXPECT_FALSE(log.lines[1].second.empty());
    EXPECT_EQ(recorder.callsOf("DeleteVertexShader").size(), 1u);
  }
  EXPECT_EQ(driver->getMaterialRendererCount(), count);
  // The callback was given back by the failed renderers.
  EXPECT_EQ(callback.getReferenceCount(), 1);
}

}  // namespace
}  // namespace quarl::test
