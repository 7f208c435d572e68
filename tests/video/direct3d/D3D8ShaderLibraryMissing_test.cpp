// Shader materials when the shader assembler's library cannot be found. A program of its own:
// the library is looked up once per process.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/video/ShaderMaterialServices.h"
#include "engine/video/direct3d/D3D8ShaderAssembler.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using D3D8ShaderLibraryMissing = D3D8Fixture;

TEST_F(D3D8ShaderLibraryMissing, ShaderMaterialsFailWithOneMessageAndTheRestRuns) {
  video::setD3D8ShaderAssemblerLibrary("quarl_no_such_d3dx.dll");
  ASSERT_TRUE(make());
  LogCapture log;
  video::IShaderMaterialServices* services = driver->getShaderMaterialServices();
  const u32 renderers = driver->getMaterialRendererCount();

  EXPECT_EQ(services->createAsmShaderMaterial("vs.1.1\nmov oPos, v0\n", nullptr, nullptr, video::EMT_SOLID, 0), -1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], std::make_pair(static_cast<s32>(ELL_ERROR),
                                         std::string("Could not load the shader assembler D3DXAssembleShader from "
                                                     "quarl_no_such_d3dx.dll")));

  // Later programs of either kind fail without a word, and nothing reaches the device.
  recorder.clear();
  EXPECT_EQ(services->createAsmShaderMaterial(nullptr, "ps.1.1\nmov r0, v0\n", nullptr, video::EMT_SOLID, 0), -1);
  EXPECT_EQ(services->createAsmShaderMaterial("vs.1.1\nmov oPos, v0\n", nullptr, nullptr, video::EMT_SOLID, 0), -1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(recorder.callsOf("CreateVertexShader").empty());
  EXPECT_TRUE(recorder.callsOf("CreatePixelShader").empty());
  EXPECT_EQ(driver->getMaterialRendererCount(), renderers);

  // Drawing goes on.
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 8, 8), nullptr);
  u32 width = 0, height = 0;
  const std::vector<u32> pixels = readBackBuffer(driver->getDevice(), width, height);
  EXPECT_TRUE(driver->endScene());
  EXPECT_EQ(pixels[4 * width + 4] & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
}  // namespace quarl::test
