// The fixed-function material renderers of the Direct3D drivers, one body for both APIs, as
// tables of the device states each sends: a full set when the material type changes (or on a
// reset), a short set on every call, then the material's basic states. Included by
// D3D8MaterialRenderers.cpp and D3D9MaterialRenderers.cpp after their API's driver header,
// with QUARL_D3D_VERSION and the aliases CD3DDriver, D3DDevice and FixedRendererBase set.
#include <cmath>

#include "engine/video/direct3d/D3DConversions_internal.h"

namespace quarl::video {

namespace {

// One device call: a texture-stage state (stage >= 0), a render state (stage kRender) or a
// texture-coordinate transform (stage kTransform, value kIdentity or kSphere).
struct StateStep {
  s32 stage;
  DWORD state;
  DWORD value;
};

constexpr s32 kRender = -1;
constexpr s32 kTransform = -2;
constexpr DWORD kIdentity = 0;
constexpr DWORD kSphere = 1;

// How a renderer's full set depends on the material beyond its type.
enum class Variant {
  Plain,
  // Resent when the first parameter changes; the alpha reference comes from it.
  AlphaChannel,
  // Resent when the first parameter changes; the whole set is unpacked from it.
  OneTextureBlend,
};

struct RendererTable {
  s32 materialType;
  const StateStep* onChange;
  u32 onChangeCount;
  const StateStep* everyCall;
  u32 everyCallCount;
  const StateStep* onUnset;
  u32 onUnsetCount;
  bool transparent;
  // Transparent materials are drawn without writing depth.
  bool clearsDepthWrite;
  // The sprite renderers also send their full set when the additive-blending byte changes;
  // their destination blend follows it.
  bool followsAdditiveBlending;
  Variant variant = Variant::Plain;
};

constexpr StateStep kSolidChange[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                      {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                      {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
constexpr StateStep kSolidEvery[] = {{1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {kRender, D3DRS_ALPHABLENDENABLE, FALSE}};

constexpr StateStep kSolid2LayerChange[] = {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                            {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                            {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                                            {1, D3DTSS_TEXCOORDINDEX, 0},
                                            {1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA},
                                            {kRender, D3DRS_ALPHABLENDENABLE, FALSE}};

constexpr StateStep kDetailMapChange[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},   {1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED}, {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {1, D3DTSS_COLORARG2, D3DTA_CURRENT},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},   {1, D3DTSS_TEXCOORDINDEX, 1},
    {kRender, D3DRS_ALPHABLENDENABLE, FALSE}};

constexpr StateStep kSphereMapChange[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                          {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                          {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                          {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                                          {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                                          {kRender, D3DRS_ALPHABLENDENABLE, FALSE},
                                          {kTransform, D3DTS_TEXTURE0, kSphere},
                                          {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
                                          {0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL}};
constexpr StateStep kSphereMapUnset[] = {{0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
                                         {0, D3DTSS_TEXCOORDINDEX, 0},
                                         {kTransform, D3DTS_TEXTURE0, kIdentity}};

#define QUARL_REFLECTION_2LAYER_STEPS                                                                                 \
  {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},   \
      {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}, {1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, \
      {1, D3DTSS_COLORARG2, D3DTA_CURRENT}, {kTransform, D3DTS_TEXTURE1, kSphere},                                    \
      {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},                                                              \
      {1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR}, {kRender, D3DRS_ALPHABLENDENABLE, FALSE}

constexpr StateStep kReflectionChange[] = {QUARL_REFLECTION_2LAYER_STEPS};
// The reflection's set ends with blending off; the translucent form switches it on after.
constexpr StateStep kTransReflectionChange[] = {QUARL_REFLECTION_2LAYER_STEPS,
                                                {kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                                                {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
#undef QUARL_REFLECTION_2LAYER_STEPS
constexpr StateStep kReflectionUnset[] = {{1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
                                          {1, D3DTSS_TEXCOORDINDEX, 1},
                                          {kTransform, D3DTS_TEXTURE1, kIdentity}};

// The alpha reference (eleventh step) is replaced by the one the material's parameter gives.
constexpr StateStep kAlphaChannelChange[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_CURRENT},        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},         {kRender, D3DRS_ALPHABLENDENABLE, TRUE},
    {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {kRender, D3DRS_ALPHAREF, 127},              {kRender, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {kRender, D3DRS_ALPHATESTENABLE, TRUE}};

constexpr StateStep kAddChange[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},    {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},     {kRender, D3DRS_ALPHABLENDENABLE, TRUE},
    {kRender, D3DRS_SRCBLEND, D3DBLEND_ONE}, {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR}};

constexpr StateStep kAlphaRefChange[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_CURRENT},  {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},  {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},   {kRender, D3DRS_ALPHABLENDENABLE, FALSE},
    {kRender, D3DRS_ALPHAREF, 127},        {kRender, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {kRender, D3DRS_ALPHATESTENABLE, TRUE}};

constexpr StateStep kVertexAlphaChange[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                            {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                            {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                            {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                            {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
                                            {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
#if QUARL_D3D_VERSION == 9
                                            {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
#endif
                                            {kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                                            {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                            {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};

// The destination blend (third step) is replaced by ONE for additive sprites.
constexpr StateStep kSpriteModulateChange[] = {{kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                                               {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                               {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                               {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                               {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                               {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                               {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                               {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                               {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                               {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                                               {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
constexpr StateStep kSpriteAddChange[] = {{kRender, D3DRS_ALPHABLENDENABLE, TRUE},
                                          {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                          {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                          {0, D3DTSS_COLOROP, D3DTOP_ADD},
                                          {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                          {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                          {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                          {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                                          {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                                          {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                                          {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};

// The destination blend (third step) is replaced by ONE for additive sprites.
constexpr StateStep kSprite2TChange[] = {
    {kRender, D3DRS_ALPHABLENDENABLE, TRUE}, {kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {1, D3DTSS_TEXCOORDINDEX, 1},            {1, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},    {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},    {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},    {2, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};

constexpr StateStep kAlphaTestOff[] = {{kRender, D3DRS_ALPHATESTENABLE, FALSE}};

template <typename T, u32 N>
constexpr u32 countOf(const T (&)[N]) {
  return N;
}

// In the order the renderers are registered.
constexpr RendererTable kRenderers[] = {
    {EMT_SOLID, kSolidChange, countOf(kSolidChange), kSolidEvery, countOf(kSolidEvery), nullptr, 0, false, false,
     false},
    {EMT_SOLID_2_LAYER, kSolid2LayerChange, countOf(kSolid2LayerChange), nullptr, 0, nullptr, 0, false, false, false},
    {EMT_DETAIL_MAP, kDetailMapChange, countOf(kDetailMapChange), nullptr, 0, nullptr, 0, false, false, false},
    {EMT_SPHERE_MAP, kSphereMapChange, countOf(kSphereMapChange), nullptr, 0, kSphereMapUnset,
     countOf(kSphereMapUnset), false, false, false},
    {EMT_REFLECTION_2_LAYER, kReflectionChange, countOf(kReflectionChange), nullptr, 0, kReflectionUnset,
     countOf(kReflectionUnset), false, false, false},
    {EMT_TRANSPARENT_ADD_COLOR, kAddChange, countOf(kAddChange), nullptr, 0, nullptr, 0, true, true, false},
    {EMT_TRANSPARENT_ALPHA_CHANNEL, kAlphaChannelChange, countOf(kAlphaChannelChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), true, true, false, Variant::AlphaChannel},
    {EMT_TRANSPARENT_ALPHA_CHANNEL_REF, kAlphaRefChange, countOf(kAlphaRefChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), false, true, false},
    {EMT_TRANSPARENT_VERTEX_ALPHA, kVertexAlphaChange, countOf(kVertexAlphaChange), nullptr, 0, nullptr, 0, true, true,
     false},
    {EMT_TRANSPARENT_REFLECTION_2_LAYER, kTransReflectionChange, countOf(kTransReflectionChange), nullptr, 0,
     kReflectionUnset, countOf(kReflectionUnset), true, false, false},
    {EMT_ONETEXTURE_BLEND, nullptr, 0, nullptr, 0, nullptr, 0, false, false, false, Variant::OneTextureBlend},
    {EMT_SPRITE_COLOR_MODULATE, kSpriteModulateChange, countOf(kSpriteModulateChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), true, false, true},
    {EMT_SPRITE_COLOR_ADD, kSpriteAddChange, countOf(kSpriteAddChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), true, false, true},
    {EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE, kSprite2TChange, countOf(kSprite2TChange), nullptr, 0,
     kAlphaTestOff, countOf(kAlphaTestOff), true, false, true},
};

// The engine's blend-factor codes (zero, one, destination colour, its inverse, source colour,
// its inverse, source alpha, its inverse, destination alpha, its inverse, saturated source
// alpha) as Direct3D blend values; an unknown code is sent as 0.
DWORD blendFactorToD3D(u32 factor) {
  constexpr DWORD kBlends[] = {D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR,
                               D3DBLEND_SRCCOLOR,  D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,
                               D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
  return factor < countOf(kBlends) ? kBlends[factor] : 0;
}

// The alpha test's reference for a material parameter: the product rounded to single precision,
// then down to a whole number; 0 stands for the middle.
DWORD alphaReference(f32 parameter) {
  const f32 product = parameter * 255.0f;
  const DWORD reference = static_cast<DWORD>(static_cast<s64>(std::floor(product)));
  return reference == 0 ? 127 : reference;
}

// The parameter of a one-texture blend packs the destination factor (bits 0-7), the source
// factor (8-15) and the colour modulation (16-23).
u32 unpackBlend(f32 parameter, u32& source, u32& destination) {
  const u32 packed = static_cast<u32>(static_cast<s64>(parameter));
  destination = packed & 0xFF;
  source = (packed >> 8) & 0xFF;
  return (packed >> 16) & 0xFF;
}

bool usesAlpha(u32 factor) { return factor >= 6 && factor <= 10; }

const D3DMATRIX& sphereMatrix() {
  static const D3DMATRIX matrix = toD3D(CD3DDriver::getSphereMapMatrix());
  return matrix;
}

const D3DMATRIX& identityMatrix() {
  static const D3DMATRIX matrix = toD3D(getIdentityMatrix());
  return matrix;
}

class CFixedMaterialRenderer : public FixedRendererBase {
public:
  CFixedMaterialRenderer(D3DDevice* device, const RendererTable& table) : device(device), table(table) {}

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    bool changed = reset || material.materialType != lastMaterial.materialType;
    if (table.followsAdditiveBlending) changed = changed || material.additiveBlending != lastMaterial.additiveBlending;
    if (table.variant != Variant::Plain) changed = changed || material.materialTypeParam != lastMaterial.materialTypeParam;
    if (changed) {
      if (table.variant == Variant::OneTextureBlend) sendOneTextureBlend(material.materialTypeParam);
      for (u32 i = 0; i < table.onChangeCount; ++i) {
        StateStep step = table.onChange[i];
        if (step.stage == kRender && step.state == D3DRS_DESTBLEND && table.followsAdditiveBlending &&
            material.additiveBlending)
          step.value = D3DBLEND_ONE;
        if (step.stage == kRender && step.state == D3DRS_ALPHAREF && table.variant == Variant::AlphaChannel)
          step.value = alphaReference(material.materialTypeParam);
        send(step);
      }
    }
    for (u32 i = 0; i < table.everyCallCount; ++i) send(table.everyCall[i]);
    // The driver hands its own current material: clearing depth writes there keeps them off
    // for every draw of this material.
    if (table.clearsDepthWrite) const_cast<SMaterial&>(material).depthWrite = false;
    services->applyBaseStates(material, lastMaterial, reset);
  }

  void releaseMaterial() override {
    for (u32 i = 0; i < table.onUnsetCount; ++i) send(table.onUnset[i]);
  }

  bool isTransparent() const override { return table.transparent; }

private:
  void sendOneTextureBlend(f32 parameter) {
    u32 source = 0;
    u32 destination = 0;
    const u32 modulate = unpackBlend(parameter, source, destination);
    // Source colour over nothing is the plain texture: no blending needed.
    if (source == 4 && destination == 0) {
      send({kRender, D3DRS_ALPHABLENDENABLE, FALSE});
    } else {
      send({kRender, D3DRS_ALPHABLENDENABLE, TRUE});
      send({kRender, D3DRS_SRCBLEND, blendFactorToD3D(source)});
      send({kRender, D3DRS_DESTBLEND, blendFactorToD3D(destination)});
    }
    const DWORD colorOp = modulate == 2 ? D3DTOP_MODULATE2X : modulate == 4 ? D3DTOP_MODULATE4X : D3DTOP_MODULATE;
    send({0, D3DTSS_COLOROP, colorOp});
    send({0, D3DTSS_COLORARG1, D3DTA_TEXTURE});
    send({0, D3DTSS_COLORARG2, D3DTA_DIFFUSE});
    if (usesAlpha(source) || usesAlpha(destination)) {
      send({0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1});
      send({0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE});
    } else {
      send({0, D3DTSS_ALPHAOP, D3DTOP_DISABLE});
    }
    send({1, D3DTSS_COLOROP, D3DTOP_DISABLE});
  }

  void send(const StateStep& step) {
    if (step.stage == kTransform) {
      device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(step.state),
                           step.value == kSphere ? &sphereMatrix() : &identityMatrix());
    } else if (step.stage == kRender) {
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(step.state), step.value);
    } else {
      device->SetTextureStageState(static_cast<DWORD>(step.stage), static_cast<D3DTEXTURESTAGESTATETYPE>(step.state),
                                   step.value);
    }
  }

  D3DDevice* device;
  const RendererTable& table;
};

}  // namespace

void CD3DDriver::createMaterialRenderers() {
  for (const RendererTable& table : kRenderers)
    addAndDropMaterialRenderer(table.materialType, new CFixedMaterialRenderer(device, table));
}

}  // namespace quarl::video
