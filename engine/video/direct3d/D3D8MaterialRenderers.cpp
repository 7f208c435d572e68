// The Direct3D 8 driver's fixed-function material renderers, as tables of the device states
// each sends: a full set when the material type changes (or on a reset), a short set on every
// call, then the material's basic states.
#include "engine/video/direct3d/D3D8Driver_internal.h"

namespace quarl::video {

namespace {

// One device call: a texture-stage state (stage >= 0) or a render state (stage -1).
struct StateStep {
  s32 stage;
  DWORD state;
  DWORD value;
};

constexpr s32 kRender = -1;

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
};

constexpr StateStep kSolidChange[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                      {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                      {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
constexpr StateStep kSolidEvery[] = {{1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {kRender, D3DRS_ALPHABLENDENABLE, FALSE}};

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

constexpr StateStep kAlphaTestOff[] = {{kRender, D3DRS_ALPHATESTENABLE, FALSE}};

template <u32 N>
constexpr u32 countOf(const StateStep (&)[N]) {
  return N;
}

constexpr RendererTable kRenderers[] = {
    {EMT_SOLID, kSolidChange, countOf(kSolidChange), kSolidEvery, countOf(kSolidEvery), nullptr, 0, false, false,
     false},
    {EMT_TRANSPARENT_ADD_COLOR, kAddChange, countOf(kAddChange), nullptr, 0, nullptr, 0, true, true, false},
    {EMT_TRANSPARENT_ALPHA_CHANNEL_REF, kAlphaRefChange, countOf(kAlphaRefChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), false, true, false},
    {EMT_TRANSPARENT_VERTEX_ALPHA, kVertexAlphaChange, countOf(kVertexAlphaChange), nullptr, 0, nullptr, 0, true, true,
     false},
    {EMT_SPRITE_COLOR_MODULATE, kSpriteModulateChange, countOf(kSpriteModulateChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), true, false, true},
    {EMT_SPRITE_COLOR_ADD, kSpriteAddChange, countOf(kSpriteAddChange), nullptr, 0, kAlphaTestOff,
     countOf(kAlphaTestOff), true, false, true},
};

class CD3D8FixedMaterialRenderer : public CMaterialRenderer {
public:
  CD3D8FixedMaterialRenderer(IDirect3DDevice8* device, const RendererTable& table) : device(device), table(table) {}

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    const bool changed = reset || material.materialType != lastMaterial.materialType ||
                         (table.followsAdditiveBlending && material.additiveBlending != lastMaterial.additiveBlending);
    if (changed) {
      for (u32 i = 0; i < table.onChangeCount; ++i) {
        StateStep step = table.onChange[i];
        if (table.followsAdditiveBlending && step.stage == kRender && step.state == D3DRS_DESTBLEND &&
            material.additiveBlending)
          step.value = D3DBLEND_ONE;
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
  void send(const StateStep& step) {
    if (step.stage == kRender)
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(step.state), step.value);
    else
      device->SetTextureStageState(static_cast<DWORD>(step.stage), static_cast<D3DTEXTURESTAGESTATETYPE>(step.state),
                                   step.value);
  }

  IDirect3DDevice8* device;
  const RendererTable& table;
};

}  // namespace

void CD3D8Driver::createMaterialRenderers() {
  for (const RendererTable& table : kRenderers)
    addAndDropMaterialRenderer(table.materialType, new CD3D8FixedMaterialRenderer(device, table));
}

}  // namespace quarl::video
