// How the Direct3D 8 driver turns materials, modes, transforms, lights and clipping into device
// states: the calls are seen through the wrapper, and the states read back from Wine's device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

using video::SMaterial;

// Checks how the Direct3D 8 driver turns materials, depth and colour-material modes, texture
// layers, transforms, scissor clip planes and lights into device states. Each test either reads
// the recorder, which gathers the wrapped device calls until it is cleared, or asks the device for
// the state afterwards. The D3D8ChangedCaps tests build the driver over altered caps through
// makeWith, and the D3D8RenderStates fixture builds it over unchanged caps in SetUp. SpyRenderer,
// registered at types 30 and 31, counts how often the driver applies and releases a material, so
// the tests can see when it sends states again. bitsOf copies a float's raw bits, the form in
// which a float stage state such as the mip-map bias is sent.
DWORD bitsOf(f32 value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Counts what the driver asks of it.
class SpyRenderer : public video::CMaterialRenderer {
public:
  // Counts each apply, then forwards to the driver's base states so that a draw in a spy type
  // still sends the basic material states.
  void applyMaterial(const SMaterial& material, const SMaterial& last, bool reset,
                     video::IMaterialRendererServices* services) override {
    ++applied;
    services->applyBaseStates(material, last, reset);
  }
  // Release only counts: the tests use it to see which draws and mode changes leave a material.
  void releaseMaterial() override { ++released; }
  int applied = 0;
  int released = 0;
};

// With only two user clip planes, the scissor's rectangle gets just planes 0 and 1: the enable
// mask is 0x3, bits 0 and 1, not the 0xF of the four-plane case.
TEST_F(D3D8ChangedCaps, ScissorSetsOnlyTheClipPlanesTheDeviceHas) {
  ASSERT_TRUE(makeWith([](D3DCAPS8& c) { c.MaxUserClipPlanes = 2; }));
  driver->setScissorRect(recti(10, 5, 40, 30));
  driver->enableScissor(true);
  DWORD enabled = 0;
  driver->getDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  EXPECT_EQ(enabled, 0x3u);
  EXPECT_EQ(recorder.callsOf("SetClipPlane").size(), 2u);
}

// Clearing the mip-map cap makes the creation flag refuse to turn on, while an unrelated flag
// still sets, so the refusal applies to that one flag only.
TEST_F(D3D8ChangedCaps, MipMapsCannotBeAskedForWithoutTheirSupport) {
  ASSERT_TRUE(makeWith([](D3DCAPS8& c) { c.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_MIPMAP); }));
  EXPECT_FALSE(driver->hasFeature(4));
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  EXPECT_FALSE(driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
  driver->setTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL, true);
  EXPECT_TRUE(driver->getTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL));
}

class D3D8RenderStates : public D3D8Fixture {
protected:
  void SetUp() override { ASSERT_TRUE(make()); }

  // Two spies registered after the built-in types, at 30 and 31.
  void addSpies() {
    ASSERT_EQ(driver->addMaterialRenderer(30, &spyA, "spyA"), 30);
    ASSERT_EQ(driver->addMaterialRenderer(31, &spyB, "spyB"), 31);
  }
  // A 2D draw in the current material.
  void drawRectangle() { driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(0, 0, 4, 4), nullptr); }
  // Unlike drawRectangle, this draws through drawVertexPrimitiveList, the 3D path that the release
  // test needs in order to release the previous type.
  void drawTriangle3D() {
    const video::S2DVertex triangle[3] = {video::S2DVertex(0, 0, 0, SColor(0xFFFFFFFFu), 0, 0),
                                          video::S2DVertex(1, 0, 0, SColor(0xFFFFFFFFu), 0, 0),
                                          video::S2DVertex(0, 1, 0, SColor(0xFFFFFFFFu), 0, 0)};
    driver->drawVertexPrimitiveList(triangle, 3, nullptr, 1, video::EVT_STANDARD, video::EIT_16BIT,
                                    video::EPT_TRIANGLES);
  }

  // The driver is given the addresses of these spies, so they are fixture members that live as
  // long as the test.
  SpyRenderer spyA;
  SpyRenderer spyB;
};

// A reset sends every base state whatever last holds. Mode 0 switches the test off without sending
// a function, and mode 8, outside the table, sends neither state.
TEST_F(D3D8RenderStates, DepthModeSetsTheTestAndItsFunction) {
  const struct {
    u8 mode;
    std::vector<DWORD> enable;
    std::vector<DWORD> function;
  } cases[] = {
      {0, {FALSE}, {}},
      {1, {TRUE}, {D3DCMP_LESSEQUAL}},
      {2, {TRUE}, {D3DCMP_EQUAL}},
      {3, {TRUE}, {D3DCMP_LESS}},
      {4, {TRUE}, {D3DCMP_NOTEQUAL}},
      {5, {TRUE}, {D3DCMP_GREATEREQUAL}},
      {6, {TRUE}, {D3DCMP_GREATER}},
      {7, {TRUE}, {D3DCMP_ALWAYS}},
      // Not a mode: nothing is sent.
      {8, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SMaterial material;
    material.depthTest = c.mode;
    // The recorder gathers calls across applies, so each case clears it to see only its own calls.
    recorder.clear();
    driver->applyBaseStates(material, material, true);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ZENABLE), c.enable);
    EXPECT_EQ(recorder.renderStatesSent(D3DRS_ZFUNC), c.function);
  }
}

// Only a change in colour material sends these five states: the reset with equal materials above
// sends none.
TEST_F(D3D8RenderStates, ColourMaterialIsSentOnAChangeNotOnAReset) {
  SMaterial material;
  recorder.clear();
  driver->applyBaseStates(material, material, true);
  EXPECT_TRUE(recorder.renderStatesSent(D3DRS_COLORVERTEX).empty());

  // Colour vertex, then the diffuse, ambient, emissive and specular sources.
  const struct {
    u8 colorMaterial;
    DWORD values[5];
  } cases[] = {
      {video::ECM_NONE, {FALSE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL}},
      {video::ECM_DIFFUSE, {TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL}},
      {video::ECM_AMBIENT, {TRUE, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL}},
      {video::ECM_EMISSIVE, {TRUE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL}},
      {video::ECM_SPECULAR, {TRUE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR1}},
      {video::ECM_DIFFUSE_AND_AMBIENT, {TRUE, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.colorMaterial));
    SMaterial last;
    // last is chosen to differ in every case: ECM_NONE when the new mode is ECM_DIFFUSE, and
    // ECM_DIFFUSE otherwise.
    last.colorMaterial = c.colorMaterial == video::ECM_DIFFUSE ? video::ECM_NONE : video::ECM_DIFFUSE;
    material.colorMaterial = c.colorMaterial;
    recorder.clear();
    driver->applyBaseStates(material, last, false);
    // The filter keeps the five states in the order they were sent, so the comparison checks their
    // order as well as their values.
    const D3DRENDERSTATETYPE order[5] = {D3DRS_COLORVERTEX, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                         D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE};
    std::vector<DWORD> sent;
    for (const D3D8Call& call : recorder.callsOf("SetRenderState")) {
      for (D3DRENDERSTATETYPE state : order)
        if (call.args[0] == static_cast<std::uint64_t>(state)) sent.push_back(static_cast<DWORD>(call.args[1]));
    }
    EXPECT_EQ(sent, std::vector<DWORD>(c.values, c.values + 5));
    // Nothing else differed, so nothing else was sent.
    EXPECT_EQ(recorder.callsOf("SetRenderState").size(), 5u);
  }
}

// Clamp and clamp-to-edge both become D3DTADDRESS_CLAMP, and the unknown mode 5 falls back to
// wrap. Layer 2 is sent by the default material, which a layer count of 2 stops further down.
TEST_F(D3D8RenderStates, LayerWrapModesBiasAndFilters) {
  const struct {
    u8 wrap;
    DWORD address;
  } wraps[] = {{video::ETW_REPEAT, D3DTADDRESS_WRAP},         {video::ETW_CLAMP, D3DTADDRESS_CLAMP},
               {video::ETW_CLAMP_TO_EDGE, D3DTADDRESS_CLAMP}, {video::ETW_CLAMP_TO_BORDER, D3DTADDRESS_BORDER},
               {video::ETW_MIRROR, D3DTADDRESS_MIRROR},       {5, D3DTADDRESS_WRAP}};
  for (const auto& w : wraps) {
    SMaterial material;
    material.textureLayers[2].wrapMode = w.wrap;
    recorder.clear();
    driver->applyBaseStates(material, material, true);
    EXPECT_EQ(recorder.stageStatesSent(2, D3DTSS_ADDRESSU), std::vector<DWORD>{w.address}) << int(w.wrap);
    EXPECT_EQ(recorder.stageStatesSent(2, D3DTSS_ADDRESSV), std::vector<DWORD>{w.address}) << int(w.wrap);
  }

  // The bias is in eighths of a level: 8 becomes 1.0f, -4 becomes -0.5f and 127 becomes 15.875f,
  // compared as raw bits.
  for (s8 bias : {s8(8), s8(-4), s8(0), s8(127)}) {
    SMaterial material;
    material.textureLayers[0].lodBias = bias;
    recorder.clear();
    driver->applyBaseStates(material, material, true);
    EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_MIPMAPLODBIAS), std::vector<DWORD>{bitsOf(bias * 0.125f)});
  }

  // Only the layers in use; one that differs in nothing sends nothing.
  SMaterial twoLayers;
  twoLayers.textureLayerCount = 2;
  recorder.clear();
  driver->applyBaseStates(twoLayers, twoLayers, true);
  EXPECT_FALSE(recorder.stageStatesSent(1, D3DTSS_ADDRESSU).empty());
  EXPECT_TRUE(recorder.stageStatesSent(2, D3DTSS_ADDRESSU).empty());
  recorder.clear();
  // Without a reset, a material equal to the last one sends no call at all.
  driver->applyBaseStates(twoLayers, twoLayers, false);
  EXPECT_TRUE(recorder.calls.empty());

  // Neither filter gives point sampling with no mip filter. Bilinear gives linear with a point mip
  // filter, and trilinear alone also makes the mip filter linear.
  const struct {
    bool bilinear, trilinear;
    DWORD mag, min, mip;
  } filters[] = {{false, false, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE},
                 {true, false, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT},
                 {false, true, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR}};
  for (const auto& f : filters) {
    SMaterial material;
    material.textureLayers[0].bilinearFilter = f.bilinear;
    material.textureLayers[0].trilinearFilter = f.trilinear;
    recorder.clear();
    driver->applyBaseStates(material, material, true);
    EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_MAGFILTER), std::vector<DWORD>{f.mag});
    EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_MINFILTER), std::vector<DWORD>{f.min});
    EXPECT_EQ(recorder.stageStatesSent(0, D3DTSS_MIPFILTER), std::vector<DWORD>{f.mip});
  }
}

// Trace: the first draw applies (1), the equal second does not, and a changed diffuse colour
// applies again (2). After enter2DMode the next draw applies (3) and the one after does not. The
// reset applies at once (4), and the following 2D draw applies again (5) because it switches
// modes.
TEST_F(D3D8RenderStates, EqualMaterialsAreAppliedOnce) {
  addSpies();
  driver->setMaterial(flatMaterial(30));
  drawRectangle();
  drawRectangle();
  EXPECT_EQ(spyA.applied, 1);
  SMaterial changed = flatMaterial(30);
  changed.diffuseColor = SColor(0xFF123456u);
  driver->setMaterial(changed);
  drawRectangle();
  EXPECT_EQ(spyA.applied, 2);
  // The positioned image's fixed states overwrite the material's: the next draw sends them again.
  driver->enter2DMode(true, true, true);
  drawRectangle();
  EXPECT_EQ(spyA.applied, 3);
  drawRectangle();
  EXPECT_EQ(spyA.applied, 3);
  // A device reset sends every state again: it ends in the 3D mode, and the next 2D draw
  // switches modes.
  ASSERT_TRUE(driver->resetDevice());
  EXPECT_EQ(spyA.applied, 4);
  drawRectangle();
  EXPECT_EQ(spyA.applied, 5);
  drawRectangle();
  EXPECT_EQ(spyA.applied, 5);
}

// The second draw switches from spy A to spy B in 2D, so spy B is applied while spy A is never
// released.
TEST_F(D3D8RenderStates, OnlyTheThreeDModeReleasesTheMaterialItLeaves) {
  addSpies();
  // In 2D, a change of type sets the new material without releasing the old.
  driver->setMaterial(flatMaterial(30));
  drawRectangle();
  driver->setMaterial(flatMaterial(31));
  drawRectangle();
  EXPECT_EQ(spyA.released, 0);
  EXPECT_EQ(spyB.applied, 1);

  // In 3D it releases it; entering 3D itself releases nothing.
  ASSERT_TRUE(driver->set3DRenderStates());
  EXPECT_EQ(spyB.released, 0);
  driver->setMaterial(flatMaterial(30));
  drawTriangle3D();
  EXPECT_EQ(spyB.released, 1);
  EXPECT_EQ(spyA.applied, 2);

  // The positioned image's fixed states leave 3D: the material in use is released.
  driver->enter2DMode(false, false, false);
  EXPECT_EQ(spyA.released, 1);
}

// For 64 by 48 pixels, x scales by 2/64 = 0.03125 and y by -2/48. The offsets -1 - 1/64 and 1 +
// 1/48 shift by half a pixel, because one pixel spans 2/w of clip space. Depth scales by 1/20000.
TEST_F(D3D8RenderStates, TwoDProjectionPutsPixelPositionsOnPixelCentres) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  ASSERT_TRUE(driver->set2DRenderStates());
  D3DMATRIX projection{};
  driver->getDevice()->GetTransform(D3DTS_PROJECTION, &projection);
  const f32 w = 64.0f, h = 48.0f;
  const f32 expected[16] = {2.0f / w,        0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1.0f / 20000.0f, 0, -1.0f - 1.0f / w,
                            1.0f + 1.0f / h, 0, 1};
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(projection.m[i / 4][i % 4], expected[i]) << i;
  D3DMATRIX view{};
  driver->getDevice()->GetTransform(D3DTS_VIEW, &view);
  EXPECT_EQ(view.m[0][0], 1.0f);
  EXPECT_EQ(view.m[3][0], 0.0f);

  // After the positioned image's identity transforms, the next material draw loads it again.
  driver->enter2DMode(false, false, false);
  ASSERT_TRUE(driver->set2DRenderStates());
  driver->getDevice()->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(projection.m[3][0], expected[12]);
}

// For the rectangle (10,5)-(40,30), the planes keep y >= 5, x <= 40, y <= 30 and x >= 10. For
// example, (-1,0,0,40) gives 40 - x, which is not negative for x up to 40.
TEST_F(D3D8RenderStates, ScissorBecomesFourClipPlanes) {
  ASSERT_GE(driver->getCaps().MaxUserClipPlanes, 4u);
  driver->setScissorRect(recti(10, 5, 40, 30));
  driver->enableScissor(true);
  const float expected[4][4] = {{0, 1, 0, -5}, {-1, 0, 0, 40}, {0, -1, 0, 30}, {1, 0, 0, -10}};
  for (DWORD i = 0; i < 4; ++i) {
    float plane[4] = {};
    driver->getDevice()->GetClipPlane(i, plane);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(plane[k], expected[i][k]) << i << ' ' << k;
  }
  DWORD enabled = 0;
  driver->getDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  EXPECT_EQ(enabled, 0xFu);
  driver->enableScissor(false);
  driver->getDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
  EXPECT_EQ(enabled, 0u);

  // The first plane past the device's count is refused and touches nothing.
  const u32 count = driver->getCaps().MaxUserClipPlanes;
  // count is one past the last valid index: setting it fails and enabling it sends nothing, while
  // count - 1 is accepted.
  recorder.clear();
  EXPECT_FALSE(driver->setClipPlane(count, video::SPlane{vector3df(1, 0, 0), 0}, true));
  driver->enableClipPlane(count, true);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(driver->setClipPlane(count - 1, video::SPlane{vector3df(1, 0, 0), 0}, true));
}

// Lights get the indices 0 and 1 in the order they are added, and removeAllLights switches off the
// ones the device had on.
TEST_F(D3D8RenderStates, LightRangeIsCappedAndIndicesCount) {
  video::SLight distant;
  distant.radius = 3.0e38f;
  video::SLight spot;
  spot.radius = 25.0f;
  spot.type = video::ELT_SPOT;
  spot.innerCone = 10.0f;
  EXPECT_EQ(driver->addLight(distant), 0);
  EXPECT_EQ(driver->addLight(spot), 1);
  D3DLIGHT8 light{};
  driver->getDevice()->GetLight(0, &light);
  // The largest range: the square root of the largest float, 2^64.
  EXPECT_EQ(light.Range, 18446744073709551616.0f);
  driver->getDevice()->GetLight(1, &light);
  EXPECT_EQ(light.Range, 25.0f);
  EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
  // The inner cone is doubled and turned into radians: 10 degrees becomes a full angle of 20
  // degrees, about 0.349.
  EXPECT_EQ(light.Theta, 10.0f * 2.0f * 0.017453292f);
  BOOL on = FALSE;
  driver->getDevice()->GetLightEnable(1, &on);
  EXPECT_TRUE(on);
  driver->removeAllLights();
  driver->getDevice()->GetLightEnable(1, &on);
  EXPECT_FALSE(on);
  EXPECT_EQ(driver->getLightCount(), 0u);
}

TEST_F(D3D8RenderStates, RenderersSendTheirFullSetOnlyOnAChange) {
  // "solid" again without reset: stage 1 and the blending switch only, then the basics.
  SMaterial solid = flatMaterial(video::EMT_SOLID);
  driver->setMaterial(solid);
  drawRectangle();
  recorder.clear();
  // The driver is its own renderer services, so this applies solid over itself exactly as a draw
  // would, without changing the driver's stored material.
  driver->getMaterialRenderer(video::EMT_SOLID)->applyMaterial(solid, solid, false, driver);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.stageStatesSent(1, D3DTSS_COLOROP), std::vector<DWORD>{D3DTOP_DISABLE});
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{FALSE});

  // Sprites follow the additive-blending byte.
  SMaterial sprite = flatMaterial(video::EMT_SPRITE_COLOR_MODULATE);
  SMaterial additive = sprite;
  additive.additiveBlending = true;
  recorder.clear();
  driver->getMaterialRenderer(video::EMT_SPRITE_COLOR_MODULATE)->applyMaterial(additive, sprite, false, driver);
  EXPECT_EQ(recorder.renderStatesSent(D3DRS_DESTBLEND), std::vector<DWORD>{D3DBLEND_ONE});
  recorder.clear();
  driver->getMaterialRenderer(video::EMT_SPRITE_COLOR_MODULATE)->applyMaterial(sprite, sprite, false, driver);
  EXPECT_TRUE(recorder.renderStatesSent(D3DRS_DESTBLEND).empty());

  // A vertex-alpha material is drawn without depth writes: the driver's copy keeps that.
  driver->setMaterial(flatMaterial(video::EMT_TRANSPARENT_VERTEX_ALPHA));
  drawRectangle();
  EXPECT_FALSE(driver->getLastMaterial().depthWrite);
  // Types without a renderer draw in the states they find.
  driver->setMaterial(flatMaterial(video::EMT_LIGHTMAP));
  recorder.clear();
  drawRectangle();
  // Even without a renderer and without states being sent, the draw call still reaches the device
  // once.
  EXPECT_EQ(recorder.callsOf("DrawIndexedPrimitiveUP").size(), 1u);
}

// A texture another driver made.
class ForeignTexture : public video::ITexture {
public:
  void* lock(bool) override { return nullptr; }
  void unlock() override {}
  dimension2d<u32> getImageSize() const override { return {1, 1}; }
  dimension2d<u32> getSize() const override { return {1, 1}; }
  // Reports a driver type other than Direct3D 8, which is what the driver checks before it refuses
  // the texture. The other overrides return fixed values that the refusal never needs.
  u32 getDriverType() const override { return video::EDT_OPENGL; }
  video::ColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
  u32 getPitch() const override { return 4; }
  void rebuildMipMaps() override {}
  video::CImage* getImage() const override { return nullptr; }
  void dropImage() override {}
};

TEST_F(D3D8RenderStates, ForeignTexturesAreRefused) {
  LogCapture log;
  // Made with new and released through drop() at the end rather than by delete.
  ForeignTexture& foreign = *new ForeignTexture();
  EXPECT_FALSE(driver->setActiveTexture(0, &foreign));
  EXPECT_EQ(log.count(ELL_ERROR), 1u);
  EXPECT_TRUE(log.contains("Fatal Error: Tried to set a texture not owned by this driver."));
  // Using it as a render target is refused the same way, adding one more error to the log.
  EXPECT_FALSE(driver->setRenderTarget(&foreign, false, false, SColor(0)));
  EXPECT_EQ(log.count(ELL_ERROR), 2u);
  foreign.drop();
}

}  // namespace
}  // namespace quarl::test
