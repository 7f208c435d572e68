// The Direct3D 8 driver's fixed-function renderers: which types exist, and the device states
// each sends, seen through the wrapper as short words (S<stage>.<state>=<value> for a stage
// state, R<state>=<value> for a render state, T<transform>=sphere|identity).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using video::SMaterial;

class D3D8MaterialRenderers : public D3D8Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }

  // The states the renderer of material's type sends when it follows last.
  std::vector<std::string> apply(SMaterial& material, const SMaterial& last, bool reset = false) {
    recorder.clear();
    driver->getMaterialRenderer(static_cast<u32>(material.materialType))->applyMaterial(material, last, reset, driver);
    return sent();
  }
  std::vector<std::string> unset(s32 type) {
    recorder.clear();
    driver->getMaterialRenderer(static_cast<u32>(type))->releaseMaterial();
    return sent();
  }
  std::vector<std::string> sent() const {
    std::vector<std::string> words;
    for (const D3D8Call& call : recorder.calls) {
      if (call.method == "SetTextureStageState") {
        words.push_back("S" + std::to_string(call.args[0]) + "." + std::to_string(call.args[1]) + "=" +
                        std::to_string(call.args[2]));
      } else if (call.method == "SetRenderState") {
        words.push_back("R" + std::to_string(call.args[0]) + "=" + std::to_string(call.args[1]));
      } else if (call.method == "SetTransform") {
        const auto* m = reinterpret_cast<const D3DMATRIX*>(call.args[1]);
        const bool sphere = m->m[0][0] == 0.5f && m->m[1][1] == -0.5f && m->m[3][0] == 0.5f && m->m[3][1] == 0.5f;
        const bool identity = m->m[0][0] == 1.0f && m->m[1][1] == 1.0f && m->m[3][0] == 0.0f && m->m[3][1] == 0.0f;
        words.push_back("T" + std::to_string(call.args[0]) + "=" + (sphere ? "sphere" : identity ? "identity" : "?"));
      } else {
        words.push_back(call.method);
      }
    }
    return words;
  }
  // A material without depth writes (which the translucent types would clear, making the
  // basic states send them): a material that differs from it only in type sends no basic state.
  static SMaterial base() {
    SMaterial material = flatMaterial(video::EMT_SOLID);
    material.depthWrite = false;
    return material;
  }
  static SMaterial after(s32 type, const SMaterial& last) {
    SMaterial material = last;
    material.materialType = type;
    return material;
  }
};

TEST_F(D3D8MaterialRenderers, FourteenTypesAreRegisteredWithTheirTransparency) {
  // type, registered, transparent
  const struct {
    s32 type;
    bool exists;
    bool transparent;
  } cases[] = {{0, true, false},   {1, true, false},   {2, false, false},  {8, false, false},  {9, true, false},
               {10, true, false},  {11, true, false},  {12, true, true},   {13, true, true},   {14, true, false},
               {15, true, true},   {16, true, true},   {17, false, false}, {22, false, false}, {23, true, false},
               {24, true, true},   {25, true, true},   {26, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    video::IMaterialRenderer* renderer = driver->getMaterialRenderer(static_cast<u32>(c.type));
    ASSERT_EQ(renderer != nullptr, c.exists);
    if (renderer) {
      EXPECT_EQ(renderer->isTransparent(), c.transparent);
    }
  }
  // The list ends after the last sprite type.
  EXPECT_EQ(driver->getMaterialRendererCount(), 27u);
}

TEST_F(D3D8MaterialRenderers, FullSetsInTheirOrder) {
  const SMaterial solid = base();
  const struct {
    s32 type;
    std::vector<std::string> states;
  } cases[] = {
      {video::EMT_SOLID_2_LAYER, {"S0.1=2", "S0.2=2", "S0.4=1", "S1.11=0", "S1.1=12", "R27=0"}},
      {video::EMT_DETAIL_MAP,
       {"S0.1=4", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=8", "S1.2=2", "S1.3=1", "S1.4=1", "S1.11=1", "R27=0"}},
      {video::EMT_SPHERE_MAP,
       {"S0.1=4", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=1", "R27=0", "T16=sphere", "S0.24=2", "S0.11=65536"}},
      // The reflection's set ends with blending off; the translucent one turns it on after.
      {video::EMT_TRANSPARENT_REFLECTION_2_LAYER,
       {"S0.1=4", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=4", "S1.2=2", "S1.3=1", "T17=sphere", "S1.24=2",
        "S1.11=196608", "R27=0", "R27=1", "R19=5", "R20=6"}},
      {video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF,
       {"S0.1=4", "S0.2=2", "S0.3=1", "S0.4=2", "S0.5=2", "S1.1=1", "S1.4=1", "R27=0", "R24=127", "R25=7",
        "R15=1"}},
      {video::EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
       {"R27=1", "R19=5", "R20=6", "S0.11=0", "S0.1=4", "S0.2=2", "S0.3=0", "S0.4=4", "S0.5=2", "S0.6=0",
        "S1.11=1", "S1.1=4", "S1.2=2", "S1.3=1", "S1.4=4", "S1.5=2", "S1.6=1", "S2.1=1", "S2.4=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SMaterial material = after(c.type, solid);
    EXPECT_EQ(apply(material, solid), c.states);
    // The same material again sends nothing; a reset sends the whole set, then every basic state.
    EXPECT_TRUE(apply(material, material).empty());
    const std::vector<std::string> onReset = apply(material, material, true);
    ASSERT_GT(onReset.size(), c.states.size());
    EXPECT_EQ(std::vector<std::string>(onReset.begin(), onReset.begin() + c.states.size()), c.states);
  }
}

TEST_F(D3D8MaterialRenderers, UnsettingPutsBackWhatTheNextRendererWouldNotReset) {
  const struct {
    s32 type;
    std::vector<std::string> states;
  } cases[] = {
      {video::EMT_SOLID, {}},
      {video::EMT_SPHERE_MAP, {"S0.24=0", "S0.11=0", "T16=identity"}},
      {video::EMT_REFLECTION_2_LAYER, {"S1.24=0", "S1.11=1", "T17=identity"}},
      {video::EMT_TRANSPARENT_REFLECTION_2_LAYER, {"S1.24=0", "S1.11=1", "T17=identity"}},
      {video::EMT_TRANSPARENT_ALPHA_CHANNEL, {"R15=0"}},
      {video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, {"R15=0"}},
      {video::EMT_TRANSPARENT_ADD_COLOR, {}},
      {video::EMT_ONETEXTURE_BLEND, {}},
      {video::EMT_SPRITE_COLOR_MODULATE, {"R15=0"}},
      {video::EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE, {"R15=0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(unset(c.type), c.states);
  }
}

TEST_F(D3D8MaterialRenderers, AlphaChannelReferenceFollowsTheParameter) {
  const SMaterial solid = base();
  const struct {
    f32 parameter;
    DWORD reference;
  } cases[] = {{0.0f, 127}, {0.25f, 63}, {0.5f, 127}, {0.9f, 229}, {1.0f, 255}, {0.003f, 127}, {0.004f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    SMaterial material = after(video::EMT_TRANSPARENT_ALPHA_CHANNEL, solid);
    material.materialTypeParam = c.parameter;
    apply(material, solid);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHAREF), std::vector<DWORD>{c.reference});
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{TRUE});
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHATESTENABLE), std::vector<DWORD>{TRUE});
  }
  // Only the parameter differs from the material before: the whole set again.
  SMaterial before = after(video::EMT_TRANSPARENT_ALPHA_CHANNEL, solid);
  SMaterial material = before;
  material.materialTypeParam = 0.9f;
  EXPECT_EQ(apply(material, before).size(), 13u);
  EXPECT_TRUE(apply(material, material).empty());
}

f32 packedBlend(u32 source, u32 destination, u32 modulate) {
  return static_cast<f32>((modulate << 16) | (source << 8) | destination);
}

TEST_F(D3D8MaterialRenderers, OneTextureBlendUnpacksItsParameter) {
  const SMaterial solid = flatMaterial(video::EMT_SOLID);
  const struct {
    u32 source, destination, modulate;
    std::vector<std::string> states;
  } cases[] = {
      // Source colour over nothing: the plain texture, no blending.
      {4, 0, 1, {"R27=0", "S0.1=4", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=1"}},
      {6, 7, 1, {"R27=1", "R19=5", "R20=6", "S0.1=4", "S0.2=2", "S0.3=0", "S0.4=2", "S0.5=2", "S1.1=1"}},
      {2, 1, 2, {"R27=1", "R19=9", "R20=2", "S0.1=5", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=1"}},
      // The alpha factors are 6 to 10: 5 is a colour factor, 10 the last alpha one.
      {1, 5, 4, {"R27=1", "R19=2", "R20=4", "S0.1=6", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=1"}},
      {10, 0, 0, {"R27=1", "R19=11", "R20=1", "S0.1=4", "S0.2=2", "S0.3=0", "S0.4=2", "S0.5=2", "S1.1=1"}},
      // An unknown factor is sent as 0; source 4 alone does not switch blending off.
      {4, 11, 3, {"R27=1", "R19=3", "R20=0", "S0.1=4", "S0.2=2", "S0.3=0", "S0.4=1", "S1.1=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " " << c.destination << " " << c.modulate);
    SMaterial material = after(video::EMT_ONETEXTURE_BLEND, solid);
    material.materialTypeParam = packedBlend(c.source, c.destination, c.modulate);
    EXPECT_EQ(apply(material, solid), c.states);
    EXPECT_TRUE(apply(material, material).empty());
    SMaterial other = material;
    other.materialTypeParam = packedBlend(c.source, c.destination, c.modulate + 1);
    EXPECT_EQ(apply(material, other), c.states);
  }
}

TEST_F(D3D8MaterialRenderers, TranslucentTypesClearTheMaterialsDepthWrite) {
  const struct {
    s32 type;
    bool depthWrite;
  } cases[] = {{video::EMT_SOLID, true},
               {video::EMT_TRANSPARENT_ADD_COLOR, false},
               {video::EMT_TRANSPARENT_ALPHA_CHANNEL, false},
               {video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, false},
               {video::EMT_TRANSPARENT_VERTEX_ALPHA, false},
               {video::EMT_TRANSPARENT_REFLECTION_2_LAYER, true},
               {video::EMT_SPRITE_COLOR_MODULATE, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Through the driver: its stored material keeps what the renderer did to it.
    driver->setMaterial(flatMaterial(c.type));
    driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 4, 4), nullptr);
    EXPECT_EQ(driver->getLastMaterial().depthWrite, c.depthWrite);
  }
}

TEST_F(D3D8MaterialRenderers, SpritesFollowTheAdditiveByteAndTheirType) {
  SMaterial modulate = flatMaterial(video::EMT_SPRITE_COLOR_MODULATE);
  SMaterial additive = modulate;
  additive.additiveBlending = true;
  EXPECT_EQ(apply(additive, modulate).size(), 11u);
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_DESTBLEND), std::vector<DWORD>{D3DBLEND_ONE});
  // The add sprite after a modulate sprite with the same byte: the type differs.
  SMaterial add = after(video::EMT_SPRITE_COLOR_ADD, modulate);
  EXPECT_EQ(apply(add, modulate).size(), 11u);
  EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_COLOROP), std::vector<DWORD>{D3DTOP_ADD});
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_DESTBLEND), std::vector<DWORD>{D3DBLEND_INVSRCALPHA});
}

}  // namespace
}  // namespace quarl::test
