// Shader materials of the Direct3D 9 driver from shader assembly and from HLSL, translated by
// the system's d3dx9_30.dll and drawn by Wine's device.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/ShaderMaterialServices.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

using video::SMaterial;

// These two sizes feed both the pixel-to-clip transform in NamedConstants and the row stride of
// every pixel index below (y * kWidth + x), so they must match the render target the fixture
// makes.
constexpr u32 kWidth = 64;  // the fixture's window
constexpr u32 kHeight = 48;

// Sets the constants the HLSL programs below declare, by name, and keeps what each call gave.
class NamedConstants : public video::IShaderConstantCallback {
public:
  void onMaterialSet(const SMaterial&) override { ++materialSets; }
  // Called with the userData given when the material was made (9 from createHLSL); each call
  // appends two results, vertex constant first, then pixel constant, so a single draw leaves
  // {true, true}.
  void setConstants(video::IMaterialRendererServices* services, s32 userData) override {
    users.push_back(userData);
    // Pixel positions to clip space, rows of the row-vector convention.
    const f32 w = static_cast<f32>(kWidth);
    const f32 h = static_cast<f32>(kHeight);
    // Row-major, with the translation in the last row because the HLSL multiplies the position as
    // a row vector. Worked: pixel (16,16) gives x = 16·2/64 − 1 = −0.5 and y = 16·(−2/48) + 1 ≈
    // 0.33; (0,0) lands on (−1,1), the top-left corner, and (64,48) on (1,−1).
    const f32 transform[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // Sixteen floats fill the four registers of the float4x4, found by name in the vertex
    // program's constant table.
    results.push_back(services->setVertexShaderConstant("mTransform", transform, 16));
    results.push_back(services->setPixelShaderConstant("tint", tint, 4));
  }
  int materialSets = 0;
  std::vector<s32> users;
  std::vector<bool> results;
  // Magenta: white times this tint gives 0xFF00FF, the colour the first test expects inside the
  // rectangle.
  f32 tint[4] = {1.0f, 0.0f, 1.0f, 1.0f};
};

// row_major makes the HLSL matrix layout match the 16 floats in the order NamedConstants writes
// them, and mul(position, mTransform) is the row-vector product that layout is built for.
constexpr const char* kVertexHLSL =
    "row_major float4x4 mTransform : register(c0);\n"
    "struct Output { float4 position : POSITION; float4 color : COLOR0; };\n"
    "Output vertexMain(float4 position : POSITION, float4 color : COLOR0) {\n"
    "  Output result;\n"
    "  result.position = mul(position, mTransform);\n"
    "  result.color = color;\n"
    "  return result;\n"
    "}\n";
// tint has no register of its own, so the compiler picks one and it can only be reached by name
// through the pixel program's constant table.
constexpr const char* kPixelHLSL =
    "float4 tint;\n"
    "float4 pixelMain(float4 color : COLOR0) : COLOR0 { return color * tint; }\n";

// Direct3D 9 vertex programs declare their inputs.
constexpr const char* kPassThroughVertex = "vs.1.1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n";
// The colour is defined inside the program with def, so this program has no named constants and
// draws green whatever the vertex colour.
constexpr const char* kGreenPixel = "ps.1.1\ndef c0, 0.0, 1.0, 0.0, 1.0\nmov r0, c0\n";

class D3D9ShaderMaterial : public D3D9Fixture {
protected:
  // A failed make ends each test here, before its body touches the driver.
  void SetUp() override { ASSERT_TRUE(make()); }
  // The registered renderers hold the callback: the driver goes first.
  ~D3D9ShaderMaterial() override {
    // Nulling after the drop leaves no dangling pointer for anything that runs later in teardown.
    if (driver) driver->drop();
    driver = nullptr;
  }
  // Returns the new material type, or -1 when the programs cannot be made; userData 7 marks it as
  // the assembly path.
  s32 createAsm(const char* vertex, const char* pixel) {
    // No callback: the named constants it sets would reach the assembly renderer.
    return driver->getShaderMaterialServices()->createAsmShaderMaterial(vertex, pixel, nullptr, video::EMT_SOLID, 7);
  }
  // Targets are taken as s32 so tests can pass values outside the enums (4, 5, −1, 8) and have
  // them cast. Entry points are always vertexMain and pixelMain; userData is 9.
  s32 createHLSL(const char* vertex, s32 vertexTarget, const char* pixel, s32 pixelTarget) {
    return driver->getShaderMaterialServices()->createHighLevelShaderMaterial(
        vertex, "vertexMain", static_cast<video::VertexShaderTarget>(vertexTarget), pixel, "pixelMain",
        static_cast<video::PixelShaderTarget>(pixelTarget), &constants, video::EMT_SOLID, 9);
  }
  // Reads the back buffer while the scene is still open; the size it reports is dropped because
  // callers index with kWidth.
  std::vector<u32> frame() {
    u32 width = 0, height = 0;
    return readRenderTarget(driver->getDevice(), nullptr, width, height);
  }
  // Held by the fixture so tests can check its reference count after failed creations; only the
  // HLSL path is given it.
  NamedConstants constants;
};

TEST_F(D3D9ShaderMaterial, HLSLProgramsDrawWithConstantsSetByName) {
  const s32 type = createHLSL(kVertexHLSL, video::EVST_VS_1_1, kPixelHLSL, video::EPST_PS_2_0);
  // The first material a fresh driver registers takes the first number after the built-in types.
  ASSERT_EQ(type, static_cast<s32>(video::kBuiltInMaterialTypeCount));
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(type));
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(8, 8, 24, 24), nullptr);
  const std::vector<u32> pixels = frame();
  driver->endScene();
  // White times the tint, where the transform put it.
  EXPECT_EQ(pixels[16 * kWidth + 16] & 0xFFFFFFu, 0xFF00FFu);
  // Column 40 is right of the rectangle's 8..24 span, and row 30 below it, so both must stay the
  // black clear colour.
  EXPECT_EQ(pixels[16 * kWidth + 40] & 0xFFFFFFu, 0u);
  EXPECT_EQ(pixels[30 * kWidth + 16] & 0xFFFFFFu, 0u);
  // One draw set the constants once: one vertex and one pixel result, both found.
  EXPECT_EQ(constants.results, (std::vector<bool>{true, true}));
  EXPECT_EQ(constants.users, std::vector<s32>{9});
}

TEST_F(D3D9ShaderMaterial, UnknownVariableListsTheTable) {
  // Pixel target 3.0 here, so the table being listed comes from a different compile than in the
  // first test.
  const s32 type = createHLSL(kVertexHLSL, video::EVST_VS_1_1, kPixelHLSL, video::EPST_PS_3_0);
  ASSERT_GE(type, 0);
  driver->setMaterial(flatMaterial(type));
  const f32 values[4] = {};
  LogCapture caseLog;
  // No scene is begun: setting a constant only needs the current material's renderer.
  EXPECT_FALSE(driver->setVertexShaderConstant("nothing", values, 4));
  ASSERT_EQ(caseLog.lines.size(), 2u);
  EXPECT_EQ(caseLog.lines[0], std::make_pair(static_cast<s32>(ELL_WARNING),
                                             std::string("HLSL Variable to set not found: 'nothing'. Available "
                                                         "variables are:")));
  // One line per constant, with the registers the compiler gave it: setting the matrix by
  // name fills exactly those.
  EXPECT_EQ(caseLog.lines[1].first, ELL_INFORMATION);
  // The begin register is whatever the compiler chose, so it is read back out of the message
  // rather than assumed.
  unsigned begin = 0, count = 0;
  ASSERT_EQ(std::sscanf(caseLog.lines[1].second.c_str(), "  'mTransform' Registers:[begin:%u, count:%u]", &begin, &count),
            2)
      << caseLog.lines[1].second;
  // A float4x4 takes four float4 registers.
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(caseLog.lines[1].second, "  'mTransform' Registers:[begin:" + std::to_string(begin) + ", count:4]");
  f32 matrix[16];
  for (int i = 0; i < 16; ++i) matrix[i] = static_cast<f32>(i + 1);
  EXPECT_TRUE(driver->setVertexShaderConstant("mTransform", matrix, 16));
  f32 held[16] = {};
  // Four registers from begin are 16 floats; equality with 1..16 shows the name mapped to that
  // register and the data kept its order.
  driver->getDevice()->GetVertexShaderConstantF(begin, held, 4);
  EXPECT_EQ(std::vector<f32>(held, held + 16), std::vector<f32>(matrix, matrix + 16));
  // The pixel table is another: its own constant is found there, not in the vertex one.
  EXPECT_TRUE(driver->setPixelShaderConstant("tint", values, 4));
  // tint exists only in the pixel table, so looking it up among the vertex constants fails.
  EXPECT_FALSE(driver->setVertexShaderConstant("tint", values, 4));
}

TEST_F(D3D9ShaderMaterial, ProgramsWithoutAVertexPartHaveNoVertexTable) {
  // A null vertex program: no vertex part is compiled, so no vertex table exists.
  const s32 type = createHLSL(nullptr, video::EVST_VS_1_1, kPixelHLSL, video::EPST_PS_2_0);
  ASSERT_GE(type, 0);
  driver->setMaterial(flatMaterial(type));
  const f32 values[4] = {};
  LogCapture caseLog;
  // Unlike the unknown-name case above, a missing table fails without logging anything.
  EXPECT_FALSE(driver->setVertexShaderConstant("mTransform", values, 4));
  EXPECT_TRUE(caseLog.lines.empty());
  EXPECT_TRUE(driver->setPixelShaderConstant("tint", values, 4));
}

// Each case must fail with only the target message, which shows the compiler was never reached for
// these targets.
TEST_F(D3D9ShaderMaterial, TargetsWithoutAProfileAreRefusedBeforeTheCompiler) {
  const u32 count = driver->getMaterialRendererCount();
  const struct {
    s32 vertexTarget, pixelTarget;
    const char* message;
  } cases[] = {
      {4, video::EPST_PS_2_0, "Invalid HLSL vertex shader compilation target"},
      {5, video::EPST_PS_2_0, "Invalid HLSL vertex shader compilation target"},
      {-1, video::EPST_PS_2_0, "Invalid HLSL vertex shader compilation target"},
      {video::EVST_VS_1_1, 8, "Invalid HLSL pixel shader compilation target"},
  };
  for (const auto& c : cases) {
    // This number only labels the failing case in the trace.
    SCOPED_TRACE(c.vertexTarget * 10 + c.pixelTarget);
    LogCapture caseLog;
    EXPECT_EQ(createHLSL(kVertexHLSL, c.vertexTarget, kPixelHLSL, c.pixelTarget), -1);
    ASSERT_EQ(caseLog.lines.size(), 1u);
    EXPECT_EQ(caseLog.lines[0], std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string(c.message)));
  }
  // No renderer was registered for any refused case.
  EXPECT_EQ(driver->getMaterialRendererCount(), count);
  // One reference, the fixture's own: no refused attempt kept hold of the callback.
  EXPECT_EQ(constants.getReferenceCount(), 1);
}

TEST_F(D3D9ShaderMaterial, HLSLErrorsAreLoggedWithTheCompilersText) {
  const u32 count = driver->getMaterialRendererCount();
  {
    LogCapture caseLog;
    // The second logged line carries the compiler's own text, which names the undefined symbol.
    EXPECT_EQ(createHLSL("float4 vertexMain() : POSITION { return undefinedThing; }\n", 0, kPixelHLSL, 4), -1);
    ASSERT_EQ(caseLog.lines.size(), 2u);
    EXPECT_EQ(caseLog.lines[0],
              std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string("HLSL vertex shader compilation failed:")));
    EXPECT_NE(caseLog.lines[1].second.find("undefinedThing"), std::string::npos) << caseLog.lines[1].second;
  }
  {
    LogCapture caseLog;
    // A syntax error in the pixel program, with a valid vertex program, still yields the header
    // line and the compiler's text.
    EXPECT_EQ(createHLSL(kVertexHLSL, 0, "float4 pixelMain() : COLOR0 { return 1 +; }\n", 4), -1);
    ASSERT_EQ(caseLog.lines.size(), 2u);
    EXPECT_EQ(caseLog.lines[0],
              std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string("HLSL pixel shader compilation failed:")));
  }
  // Neither failed compile left a renderer behind.
  EXPECT_EQ(driver->getMaterialRendererCount(), count);
}

TEST_F(D3D9ShaderMaterial, AssemblyPixelProgramDraws) {
  const s32 type = createAsm(nullptr, kGreenPixel);
  ASSERT_EQ(type, static_cast<s32>(video::kBuiltInMaterialTypeCount));
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(type));
  // Drawn red, but the program's fixed green replaces the vertex colour.
  driver->draw2DRectangle(SColor(0xFFFF0000u), recti(8, 8, 24, 24), nullptr);
  const std::vector<u32> pixels = frame();
  driver->endScene();
  EXPECT_EQ(pixels[16 * kWidth + 16] & 0xFFFFFFu, 0x00FF00u);
  // Column 30 is outside the rectangle's 8..24 span, so it stays black.
  EXPECT_EQ(pixels[16 * kWidth + 30] & 0xFFFFFFu, 0x000000u);
  // An assembly material has no named constants.
  const f32 values[4] = {};
  driver->setMaterial(flatMaterial(type));
  // An assembly material has no constant table, so name lookup fails at the material itself.
  EXPECT_FALSE(driver->setPixelShaderConstant("tint", values, 4));
  // Counted over the whole fixture log, so exactly one such line must have been written during
  // this test.
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Invalid material to set variable in."), 1u);
}

TEST_F(D3D9ShaderMaterial, UnsettingPutsBackTheVertexShaderTheDeviceHad) {
  const s32 type = createAsm(kPassThroughVertex, kGreenPixel);
  ASSERT_GE(type, 0);
  IDirect3DDevice9* device = driver->getDevice();
  // GetVertexShader adds a reference; releasing it at once leaves a pointer that is only compared,
  // while the device keeps its own reference.
  auto vertexShader = [device] {
    IDirect3DVertexShader9* shader = nullptr;
    device->GetVertexShader(&shader);
    if (shader) shader->Release();
    return shader;
  };
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(type));
  driver->set3DRenderStates();
  // After set3DRenderStates the material's own vertex shader must be the one bound.
  IDirect3DVertexShader9* own = vertexShader();
  ASSERT_NE(own, nullptr);
  // Applied again while current (a 2D draw and the return to 3D each apply it anew): what is
  // put back is still what the device had before the material.
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 4, 4), nullptr);
  driver->setMaterial(flatMaterial(type));
  driver->set3DRenderStates();
  // Still the material's shader after being applied twice more.
  EXPECT_EQ(vertexShader(), own);
  // Leaving for a fixed-function material: the fixed pipeline (null) again, no pixel shader.
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->set3DRenderStates();
  // Back on a fixed-function material the device holds no vertex shader.
  EXPECT_EQ(vertexShader(), nullptr);
  IDirect3DPixelShader9* pixel = nullptr;
  device->GetPixelShader(&pixel);
  // The pixel shader is unset as well.
  EXPECT_EQ(pixel, nullptr);
  driver->endScene();
}

TEST_F(D3D9ShaderMaterial, AssemblyErrorsRegisterNothing) {
  const u32 count = driver->getMaterialRendererCount();
  {
    LogCapture caseLog;
    // Clearing first makes callsOf see only this attempt: a vertex failure must stop before any
    // pixel shader is created.
    recorder.clear();
    EXPECT_EQ(createAsm("vs.1.1\nmov oPos, nothing\n", kGreenPixel), -1);
    ASSERT_EQ(caseLog.lines.size(), 1u);
    EXPECT_EQ(caseLog.lines[0].first, ELL_WARNING);
    // rfind at 0 checks that the warning starts with this text; the assembler's own message
    // follows it.
    EXPECT_EQ(caseLog.lines[0].second.rfind("Vertex shader compilation failed: ", 0), 0u);
    EXPECT_TRUE(recorder.callsOf("CreatePixelShader").empty());
  }
  {
    LogCapture caseLog;
    EXPECT_EQ(createAsm(kPassThroughVertex, "ps.1.1\nmov r0, nothing\n"), -1);
    // Two lines: the header and the assembler's text.
    ASSERT_EQ(caseLog.lines.size(), 2u);
    EXPECT_EQ(caseLog.lines[0],
              std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string("Pixel shader compilation failed:")));
  }
  {
    LogCapture caseLog;
    // Makes the recorder answer CreatePixelShader with D3DERR_INVALIDCALL, so the program
    // assembles but the device refuses it.
    refuse("CreatePixelShader", D3DERR_INVALIDCALL);
    EXPECT_EQ(createAsm(nullptr, kGreenPixel), -1);
    // Exactly one line: a refused creation logs no assembler text.
    EXPECT_EQ(caseLog.lines, (std::vector<std::pair<s32, std::string>>{{ELL_INFORMATION, "Could not create pixel shader."}}));
  }
  // None of the three failures registered a renderer.
  EXPECT_EQ(driver->getMaterialRendererCount(), count);
  // Only assembly materials were attempted, and they are never given the callback, so the
  // fixture's reference is the only one.
  EXPECT_EQ(constants.getReferenceCount(), 1);
}

}  // namespace
}  // namespace quarl::test
