// Shader materials when the D3DX 9 library cannot be found. A program of its own: the library's
// entry points are looked up once per process.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/video/direct3d/D3D9ShaderRenderers.h"
#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

using D3D9ShaderLibraryMissing = D3D9Fixture;

TEST_F(D3D9ShaderLibraryMissing, EachKindIsDisabledWithOneMessageAndTheRestRuns) {
  video::setD3D9ShaderLibrary("quarl_no_such_d3dx.dll");
  ASSERT_TRUE(make());
  video::IShaderMaterialServices* services = driver->getShaderMaterialServices();
  const std::string assembleError =
      "Could not load shader function D3DXAssembleShader from dll, shaders disabled: quarl_no_such_d3dx.dll";
  const std::string compileError =
      "Could not load shader function D3DXCompileShader from dll, shaders disabled: quarl_no_such_d3dx.dll";

  EXPECT_EQ(services->createAsmShaderMaterial("vs.1.1\ndcl_position v0\nmov oPos, v0\n", nullptr, nullptr, 0, 0), -1);
  EXPECT_EQ(loggedCount(ELL_ERROR, assembleError), 1u);
  EXPECT_EQ(loggedCount(ELL_INFORMATION, "Could not create vertex shader."), 1u);

  // The second material finds the entry point disabled: nothing new but its own failure.
  const size_t before = log.lines.size();
  EXPECT_EQ(services->createAsmShaderMaterial(nullptr, "ps.1.1\nmov r0, v0\n", nullptr, 0, 0), -1);
  ASSERT_EQ(log.lines.size(), before + 1);
  EXPECT_EQ(log.lines.back(), std::make_pair(static_cast<s32>(ELL_INFORMATION), std::string("Could not create pixel shader.")));

  // HLSL: its own entry point's message once, then silent failures.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(services->createHighLevelShaderMaterial("float4 main() : POSITION { return 0; }", "main", video::EVST_VS_1_1,
                                                      nullptr, nullptr, video::EPST_PS_2_0, nullptr, 0, 0),
              -1);
  }
  EXPECT_EQ(loggedCount(ELL_ERROR, compileError), 1u);
  EXPECT_EQ(loggedCount(ELL_ERROR, assembleError), 1u);
  EXPECT_EQ(log.lines.size(), before + 2);

  // Drawing goes on.
  ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF000000u), nullptr, nullptr));
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 8, 8), nullptr);
  EXPECT_TRUE(driver->endScene());
}

}  // namespace
}  // namespace quarl::test
