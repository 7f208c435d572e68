#include "tests/video/direct3d9/D3D9TestSupport.h"

#include <cstring>

namespace quarl::test {

namespace {

// The wrappers: every method records its call, lets the recorder answer it, else forwards it.
class CInterceptedDevice9 : public IDirect3DDevice9 {
public:
  CInterceptedDevice9(IDirect3DDevice9* real, D3DRecorder* recorder) : real(real), recorder(recorder) {}
  virtual ~CInterceptedDevice9() {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return real->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return real->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = real->Release();
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
    HRESULT forced;
    if (intercept(record("TestCooperativeLevel"), forced)) return forced;
    return real->TestCooperativeLevel();
  }
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
    record("GetAvailableTextureMem");
    return real->GetAvailableTextureMem();
  }
  HRESULT STDMETHODCALLTYPE EvictManagedResources() override {
    HRESULT forced;
    if (intercept(record("EvictManagedResources"), forced)) return forced;
    return real->EvictManagedResources();
  }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override {
    HRESULT forced;
    if (intercept(record("GetDirect3D", ppD3D9), forced)) return forced;
    return real->GetDirect3D(ppD3D9);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override {
    HRESULT forced;
    if (intercept(record("GetDeviceCaps", pCaps), forced)) return forced;
    return real->GetDeviceCaps(pCaps);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("GetDisplayMode", iSwapChain, pMode), forced)) return forced;
    return real->GetDisplayMode(iSwapChain, pMode);
  }
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * pParameters) override {
    HRESULT forced;
    if (intercept(record("GetCreationParameters", pParameters), forced)) return forced;
    return real->GetCreationParameters(pParameters);
  }
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override {
    HRESULT forced;
    if (intercept(record("SetCursorProperties", XHotSpot, YHotSpot, pCursorBitmap), forced)) return forced;
    return real->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
  }
  void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {
    record("SetCursorPosition", X, Y, Flags);
    real->SetCursorPosition(X, Y, Flags);
  }
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
    record("ShowCursor", bShow);
    return real->ShowCursor(bShow);
  }
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override {
    HRESULT forced;
    if (intercept(record("CreateAdditionalSwapChain", pPresentationParameters, pSwapChain), forced)) return forced;
    return real->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
  }
  HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override {
    HRESULT forced;
    if (intercept(record("GetSwapChain", iSwapChain, pSwapChain), forced)) return forced;
    return real->GetSwapChain(iSwapChain, pSwapChain);
  }
  UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override {
    record("GetNumberOfSwapChains");
    return real->GetNumberOfSwapChains();
  }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
    HRESULT forced;
    if (intercept(record("Reset", pPresentationParameters), forced)) return forced;
    return real->Reset(pPresentationParameters);
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT * src_rect, const RECT * dst_rect, HWND dst_window_override, const RGNDATA * dirty_region) override {
    HRESULT forced;
    if (intercept(record("Present", src_rect, dst_rect, dst_window_override, dirty_region), forced)) return forced;
    return real->Present(src_rect, dst_rect, dst_window_override, dirty_region);
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override {
    HRESULT forced;
    if (intercept(record("GetBackBuffer", iSwapChain, iBackBuffer, Type, ppBackBuffer), forced)) return forced;
    return real->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
  }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override {
    HRESULT forced;
    if (intercept(record("GetRasterStatus", iSwapChain, pRasterStatus), forced)) return forced;
    return real->GetRasterStatus(iSwapChain, pRasterStatus);
  }
  HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override {
    HRESULT forced;
    if (intercept(record("SetDialogBoxMode", bEnableDialogs), forced)) return forced;
    return real->SetDialogBoxMode(bEnableDialogs);
  }
  void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP * ramp) override {
    record("SetGammaRamp", swapchain_idx, flags, ramp);
    real->SetGammaRamp(swapchain_idx, flags, ramp);
  }
  void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {
    record("GetGammaRamp", iSwapChain, pRamp);
    real->GetGammaRamp(iSwapChain, pRamp);
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateTexture", Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle), forced)) return forced;
    return real->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture, pSharedHandle), forced)) return forced;
    return real->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateCubeTexture", EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle), forced)) return forced;
    return real->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateVertexBuffer", Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle), forced)) return forced;
    return real->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateIndexBuffer", Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle), forced)) return forced;
    return real->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateRenderTarget", Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle), forced)) return forced;
    return real->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateDepthStencilSurface", Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle), forced)) return forced;
    return real->CreateDepthStencilSurface(Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const POINT * dst_point) override {
    HRESULT forced;
    if (intercept(record("UpdateSurface", src_surface, src_rect, dst_surface, dst_point), forced)) return forced;
    return real->UpdateSurface(src_surface, src_rect, dst_surface, dst_point);
  }
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override {
    HRESULT forced;
    if (intercept(record("UpdateTexture", pSourceTexture, pDestinationTexture), forced)) return forced;
    return real->UpdateTexture(pSourceTexture, pDestinationTexture);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override {
    HRESULT forced;
    if (intercept(record("GetRenderTargetData", pRenderTarget, pDestSurface), forced)) return forced;
    return real->GetRenderTargetData(pRenderTarget, pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
    HRESULT forced;
    if (intercept(record("GetFrontBufferData", iSwapChain, pDestSurface), forced)) return forced;
    return real->GetFrontBufferData(iSwapChain, pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const RECT * dst_rect, D3DTEXTUREFILTERTYPE filter) override {
    HRESULT forced;
    if (intercept(record("StretchRect", src_surface, src_rect, dst_surface, dst_rect, filter), forced)) return forced;
    return real->StretchRect(src_surface, src_rect, dst_surface, dst_rect, filter);
  }
  HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 * surface, const RECT * rect, D3DCOLOR color) override {
    HRESULT forced;
    if (intercept(record("ColorFill", surface, rect, color), forced)) return forced;
    return real->ColorFill(surface, rect, color);
  }
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
    HRESULT forced;
    if (intercept(record("CreateOffscreenPlainSurface", Width, Height, Format, Pool, ppSurface, pSharedHandle), forced)) return forced;
    return real->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override {
    HRESULT forced;
    if (intercept(record("SetRenderTarget", RenderTargetIndex, pRenderTarget), forced)) return forced;
    return real->SetRenderTarget(RenderTargetIndex, pRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override {
    HRESULT forced;
    if (intercept(record("GetRenderTarget", RenderTargetIndex, ppRenderTarget), forced)) return forced;
    return real->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override {
    HRESULT forced;
    if (intercept(record("SetDepthStencilSurface", pNewZStencil), forced)) return forced;
    return real->SetDepthStencilSurface(pNewZStencil);
  }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override {
    HRESULT forced;
    if (intercept(record("GetDepthStencilSurface", ppZStencilSurface), forced)) return forced;
    return real->GetDepthStencilSurface(ppZStencilSurface);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    HRESULT forced;
    if (intercept(record("BeginScene"), forced)) return forced;
    return real->BeginScene();
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    HRESULT forced;
    if (intercept(record("EndScene"), forced)) return forced;
    return real->EndScene();
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT * rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
    HRESULT forced;
    if (intercept(record("Clear", rect_count, rects, flags, color, z, stencil), forced)) return forced;
    return real->Clear(rect_count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix) override {
    HRESULT forced;
    if (intercept(record("SetTransform", state, matrix), forced)) return forced;
    return real->SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
    HRESULT forced;
    if (intercept(record("GetTransform", State, pMatrix), forced)) return forced;
    return real->GetTransform(State, pMatrix);
  }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix) override {
    HRESULT forced;
    if (intercept(record("MultiplyTransform", state, matrix), forced)) return forced;
    return real->MultiplyTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9 * viewport) override {
    HRESULT forced;
    if (intercept(record("SetViewport", viewport), forced)) return forced;
    return real->SetViewport(viewport);
  }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override {
    HRESULT forced;
    if (intercept(record("GetViewport", pViewport), forced)) return forced;
    return real->GetViewport(pViewport);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 * material) override {
    HRESULT forced;
    if (intercept(record("SetMaterial", material), forced)) return forced;
    return real->SetMaterial(material);
  }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override {
    HRESULT forced;
    if (intercept(record("GetMaterial", pMaterial), forced)) return forced;
    return real->GetMaterial(pMaterial);
  }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9 * light) override {
    HRESULT forced;
    if (intercept(record("SetLight", index, light), forced)) return forced;
    return real->SetLight(index, light);
  }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* arg1) override {
    HRESULT forced;
    if (intercept(record("GetLight", Index, arg1), forced)) return forced;
    return real->GetLight(Index, arg1);
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
    HRESULT forced;
    if (intercept(record("LightEnable", Index, Enable), forced)) return forced;
    return real->LightEnable(Index, Enable);
  }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override {
    HRESULT forced;
    if (intercept(record("GetLightEnable", Index, pEnable), forced)) return forced;
    return real->GetLightEnable(Index, pEnable);
  }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float * plane) override {
    HRESULT forced;
    if (intercept(record("SetClipPlane", index, plane), forced)) return forced;
    return real->SetClipPlane(index, plane);
  }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override {
    HRESULT forced;
    if (intercept(record("GetClipPlane", Index, pPlane), forced)) return forced;
    return real->GetClipPlane(Index, pPlane);
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
    HRESULT forced;
    if (intercept(record("SetRenderState", State, Value), forced)) return forced;
    return real->SetRenderState(State, Value);
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
    HRESULT forced;
    if (intercept(record("GetRenderState", State, pValue), forced)) return forced;
    return real->GetRenderState(State, pValue);
  }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override {
    HRESULT forced;
    if (intercept(record("CreateStateBlock", Type, ppSB), forced)) return forced;
    return real->CreateStateBlock(Type, ppSB);
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    HRESULT forced;
    if (intercept(record("BeginStateBlock"), forced)) return forced;
    return real->BeginStateBlock();
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override {
    HRESULT forced;
    if (intercept(record("EndStateBlock", ppSB), forced)) return forced;
    return real->EndStateBlock(ppSB);
  }
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 * clip_status) override {
    HRESULT forced;
    if (intercept(record("SetClipStatus", clip_status), forced)) return forced;
    return real->SetClipStatus(clip_status);
  }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override {
    HRESULT forced;
    if (intercept(record("GetClipStatus", pClipStatus), forced)) return forced;
    return real->GetClipStatus(pClipStatus);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
    HRESULT forced;
    if (intercept(record("GetTexture", Stage, ppTexture), forced)) return forced;
    return real->GetTexture(Stage, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
    HRESULT forced;
    if (intercept(record("SetTexture", Stage, pTexture), forced)) return forced;
    return real->SetTexture(Stage, pTexture);
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
    HRESULT forced;
    if (intercept(record("GetTextureStageState", Stage, Type, pValue), forced)) return forced;
    return real->GetTextureStageState(Stage, Type, pValue);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
    HRESULT forced;
    if (intercept(record("SetTextureStageState", Stage, Type, Value), forced)) return forced;
    return real->SetTextureStageState(Stage, Type, Value);
  }
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override {
    HRESULT forced;
    if (intercept(record("GetSamplerState", Sampler, Type, pValue), forced)) return forced;
    return real->GetSamplerState(Sampler, Type, pValue);
  }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override {
    HRESULT forced;
    if (intercept(record("SetSamplerState", Sampler, Type, Value), forced)) return forced;
    return real->SetSamplerState(Sampler, Type, Value);
  }
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override {
    HRESULT forced;
    if (intercept(record("ValidateDevice", pNumPasses), forced)) return forced;
    return real->ValidateDevice(pNumPasses);
  }
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY * entries) override {
    HRESULT forced;
    if (intercept(record("SetPaletteEntries", palette_idx, entries), forced)) return forced;
    return real->SetPaletteEntries(palette_idx, entries);
  }
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override {
    HRESULT forced;
    if (intercept(record("GetPaletteEntries", PaletteNumber, pEntries), forced)) return forced;
    return real->GetPaletteEntries(PaletteNumber, pEntries);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
    HRESULT forced;
    if (intercept(record("SetCurrentTexturePalette", PaletteNumber), forced)) return forced;
    return real->SetCurrentTexturePalette(PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT * PaletteNumber) override {
    HRESULT forced;
    if (intercept(record("GetCurrentTexturePalette", PaletteNumber), forced)) return forced;
    return real->GetCurrentTexturePalette(PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT * rect) override {
    HRESULT forced;
    if (intercept(record("SetScissorRect", rect), forced)) return forced;
    return real->SetScissorRect(rect);
  }
  HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override {
    HRESULT forced;
    if (intercept(record("GetScissorRect", pRect), forced)) return forced;
    return real->GetScissorRect(pRect);
  }
  HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override {
    HRESULT forced;
    if (intercept(record("SetSoftwareVertexProcessing", bSoftware), forced)) return forced;
    return real->SetSoftwareVertexProcessing(bSoftware);
  }
  WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override {
    record("GetSoftwareVertexProcessing");
    return real->GetSoftwareVertexProcessing();
  }
  HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override {
    HRESULT forced;
    if (intercept(record("SetNPatchMode", nSegments), forced)) return forced;
    return real->SetNPatchMode(nSegments);
  }
  float STDMETHODCALLTYPE GetNPatchMode() override {
    record("GetNPatchMode");
    return real->GetNPatchMode();
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override {
    HRESULT forced;
    if (intercept(record("DrawPrimitive", PrimitiveType, StartVertex, PrimitiveCount), forced)) return forced;
    return real->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override {
    HRESULT forced;
    if (intercept(record("DrawIndexedPrimitive", Type, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount), forced)) return forced;
    return real->DrawIndexedPrimitive(Type, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void * data, UINT stride) override {
    HRESULT forced;
    if (intercept(record("DrawPrimitiveUP", primitive_type, primitive_count, data, stride), forced)) return forced;
    return real->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void * index_data, D3DFORMAT index_format, const void * data, UINT stride) override {
    HRESULT forced;
    if (intercept(record("DrawIndexedPrimitiveUP", primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data, index_format, data, stride), forced)) return forced;
    return real->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data, index_format, data, stride);
  }
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override {
    HRESULT forced;
    if (intercept(record("ProcessVertices", SrcStartIndex, DestIndex, VertexCount, pDestBuffer, pVertexDecl, Flags), forced)) return forced;
    return real->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, pVertexDecl, Flags);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 * elements, IDirect3DVertexDeclaration9 ** declaration) override {
    HRESULT forced;
    if (intercept(record("CreateVertexDeclaration", elements, declaration), forced)) return forced;
    return real->CreateVertexDeclaration(elements, declaration);
  }
  HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
    HRESULT forced;
    if (intercept(record("SetVertexDeclaration", pDecl), forced)) return forced;
    return real->SetVertexDeclaration(pDecl);
  }
  HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
    HRESULT forced;
    if (intercept(record("GetVertexDeclaration", ppDecl), forced)) return forced;
    return real->GetVertexDeclaration(ppDecl);
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override {
    HRESULT forced;
    if (intercept(record("SetFVF", FVF), forced)) return forced;
    return real->SetFVF(FVF);
  }
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override {
    HRESULT forced;
    if (intercept(record("GetFVF", pFVF), forced)) return forced;
    return real->GetFVF(pFVF);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD * byte_code, IDirect3DVertexShader9 ** shader) override {
    HRESULT forced;
    if (intercept(record("CreateVertexShader", byte_code, shader), forced)) return forced;
    return real->CreateVertexShader(byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override {
    HRESULT forced;
    if (intercept(record("SetVertexShader", pShader), forced)) return forced;
    return real->SetVertexShader(pShader);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override {
    HRESULT forced;
    if (intercept(record("GetVertexShader", ppShader), forced)) return forced;
    return real->GetVertexShader(ppShader);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetVertexShaderConstantF", reg_idx, data, count), forced)) return forced;
    return real->SetVertexShaderConstantF(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderConstantF", StartRegister, pConstantData, Vector4fCount), forced)) return forced;
    return real->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetVertexShaderConstantI", reg_idx, data, count), forced)) return forced;
    return real->SetVertexShaderConstantI(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderConstantI", StartRegister, pConstantData, Vector4iCount), forced)) return forced;
    return real->GetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetVertexShaderConstantB", reg_idx, data, count), forced)) return forced;
    return real->SetVertexShaderConstantB(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderConstantB", StartRegister, pConstantData, BoolCount), forced)) return forced;
    return real->GetVertexShaderConstantB(StartRegister, pConstantData, BoolCount);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override {
    HRESULT forced;
    if (intercept(record("SetStreamSource", StreamNumber, pStreamData, OffsetInBytes, Stride), forced)) return forced;
    return real->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride) override {
    HRESULT forced;
    if (intercept(record("GetStreamSource", StreamNumber, ppStreamData, OffsetInBytes, pStride), forced)) return forced;
    return real->GetStreamSource(StreamNumber, ppStreamData, OffsetInBytes, pStride);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override {
    HRESULT forced;
    if (intercept(record("SetStreamSourceFreq", StreamNumber, Divider), forced)) return forced;
    return real->SetStreamSourceFreq(StreamNumber, Divider);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override {
    HRESULT forced;
    if (intercept(record("GetStreamSourceFreq", StreamNumber, Divider), forced)) return forced;
    return real->GetStreamSourceFreq(StreamNumber, Divider);
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override {
    HRESULT forced;
    if (intercept(record("SetIndices", pIndexData), forced)) return forced;
    return real->SetIndices(pIndexData);
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override {
    HRESULT forced;
    if (intercept(record("GetIndices", ppIndexData), forced)) return forced;
    return real->GetIndices(ppIndexData);
  }
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD * byte_code, IDirect3DPixelShader9 ** shader) override {
    HRESULT forced;
    if (intercept(record("CreatePixelShader", byte_code, shader), forced)) return forced;
    return real->CreatePixelShader(byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override {
    HRESULT forced;
    if (intercept(record("SetPixelShader", pShader), forced)) return forced;
    return real->SetPixelShader(pShader);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override {
    HRESULT forced;
    if (intercept(record("GetPixelShader", ppShader), forced)) return forced;
    return real->GetPixelShader(ppShader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetPixelShaderConstantF", reg_idx, data, count), forced)) return forced;
    return real->SetPixelShaderConstantF(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override {
    HRESULT forced;
    if (intercept(record("GetPixelShaderConstantF", StartRegister, pConstantData, Vector4fCount), forced)) return forced;
    return real->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetPixelShaderConstantI", reg_idx, data, count), forced)) return forced;
    return real->SetPixelShaderConstantI(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override {
    HRESULT forced;
    if (intercept(record("GetPixelShaderConstantI", StartRegister, pConstantData, Vector4iCount), forced)) return forced;
    return real->GetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count) override {
    HRESULT forced;
    if (intercept(record("SetPixelShaderConstantB", reg_idx, data, count), forced)) return forced;
    return real->SetPixelShaderConstantB(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override {
    HRESULT forced;
    if (intercept(record("GetPixelShaderConstantB", StartRegister, pConstantData, BoolCount), forced)) return forced;
    return real->GetPixelShaderConstantB(StartRegister, pConstantData, BoolCount);
  }
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float * segment_count, const D3DRECTPATCH_INFO * patch_info) override {
    HRESULT forced;
    if (intercept(record("DrawRectPatch", handle, segment_count, patch_info), forced)) return forced;
    return real->DrawRectPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float * segment_count, const D3DTRIPATCH_INFO * patch_info) override {
    HRESULT forced;
    if (intercept(record("DrawTriPatch", handle, segment_count, patch_info), forced)) return forced;
    return real->DrawTriPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
    HRESULT forced;
    if (intercept(record("DeletePatch", Handle), forced)) return forced;
    return real->DeletePatch(Handle);
  }
  HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
    HRESULT forced;
    if (intercept(record("CreateQuery", Type, ppQuery), forced)) return forced;
    return real->CreateQuery(Type, ppQuery);
  }

  IDirect3DDevice9* real;

private:
  template <typename... Args>
  const D3DCall& record(const char* method, Args... args) {
    return recorder->record(method, args...);
  }
  bool intercept(const D3DCall& call, HRESULT& result) { return recorder->intercept(call, result); }

  D3DRecorder* recorder;
};

class CInterceptedDirect3D9 : public IDirect3D9 {
public:
  CInterceptedDirect3D9(IDirect3D9* real, D3DRecorder* recorder) : real(real), recorder(recorder) {}
  virtual ~CInterceptedDirect3D9() {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return real->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return real->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = real->Release();
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override {
    HRESULT forced;
    if (intercept(record("RegisterSoftwareDevice", pInitializeFunction), forced)) return forced;
    return real->RegisterSoftwareDevice(pInitializeFunction);
  }
  UINT STDMETHODCALLTYPE GetAdapterCount() override {
    record("GetAdapterCount");
    return real->GetAdapterCount();
  }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override {
    HRESULT forced;
    if (intercept(record("GetAdapterIdentifier", Adapter, Flags, pIdentifier), forced)) return forced;
    return real->GetAdapterIdentifier(Adapter, Flags, pIdentifier);
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
    record("GetAdapterModeCount", Adapter, Format);
    return real->GetAdapterModeCount(Adapter, Format);
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("EnumAdapterModes", Adapter, Format, Mode, pMode), forced)) return forced;
    return real->EnumAdapterModes(Adapter, Format, Mode, pMode);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("GetAdapterDisplayMode", Adapter, pMode), forced)) return forced;
    return real->GetAdapterDisplayMode(Adapter, pMode);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT iAdapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat, WINBOOL bWindowed) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceType", iAdapter, DevType, DisplayFormat, BackBufferFormat, bWindowed), forced)) return forced;
    return real->CheckDeviceType(iAdapter, DevType, DisplayFormat, BackBufferFormat, bWindowed);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceFormat", Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat), forced)) return forced;
    return real->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceMultiSampleType", Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType, pQualityLevels), forced)) return forced;
    return real->CheckDeviceMultiSampleType(Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType, pQualityLevels);
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override {
    HRESULT forced;
    if (intercept(record("CheckDepthStencilMatch", Adapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat), forced)) return forced;
    return real->CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat, D3DFORMAT TargetFormat) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceFormatConversion", Adapter, DeviceType, SourceFormat, TargetFormat), forced)) return forced;
    return real->CheckDeviceFormatConversion(Adapter, DeviceType, SourceFormat, TargetFormat);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override {
    HRESULT forced;
    if (intercept(record("GetDeviceCaps", Adapter, DeviceType, pCaps), forced)) return forced;
    return real->GetDeviceCaps(Adapter, DeviceType, pCaps);
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override {
    record("GetAdapterMonitor", Adapter);
    return real->GetAdapterMonitor(Adapter);
  }
  // Makes the real device and hands out its wrapper.
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice9** ppReturnedDeviceInterface) override {
    HRESULT forced;
    if (intercept(record("CreateDevice", Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                         ppReturnedDeviceInterface),
                  forced))
      return forced;
    IDirect3DDevice9* device = nullptr;
    const HRESULT result =
        real->CreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters, &device);
    *ppReturnedDeviceInterface = SUCCEEDED(result) && device ? new CInterceptedDevice9(device, recorder) : nullptr;
    return result;
  }

  IDirect3D9* real;

private:
  template <typename... Args>
  const D3DCall& record(const char* method, Args... args) {
    return recorder->record(method, args...);
  }
  bool intercept(const D3DCall& call, HRESULT& result) { return recorder->intercept(call, result); }

  D3DRecorder* recorder;
};

D3DRecorder* activeRecorder = nullptr;

IDirect3D9* wrapDirect3D(IDirect3D9* real) {
  return activeRecorder ? new CInterceptedDirect3D9(real, activeRecorder) : real;
}

// What Wine's adapter reports, asked of a Direct3D object of the test's own.
D3DCAPS9 wineCaps() {
  D3DCAPS9 caps{};
  HMODULE library = LoadLibraryExA("d3d9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using Create = IDirect3D9*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate9")));
  if (IDirect3D9* direct3D = create ? create(video::kD3D9SdkVersion) : nullptr) {
    direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    direct3D->Release();
  }
  return caps;
}

}  // namespace

void interceptDirect3D9(D3DRecorder* recorder) {
  activeRecorder = recorder;
  video::setDirect3D9Interceptor(recorder ? &wrapDirect3D : nullptr);
}

SQuarlCreationParameters direct3D9Parameters(HWND window, u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = 2;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

std::vector<u32> readRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* surface, u32& width, u32& height) {
  std::vector<u32> pixels;
  IDirect3DSurface9* target = surface;
  if (!target && FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target))) return pixels;
  if (surface) surface->AddRef();
  D3DSURFACE_DESC description{};
  target->GetDesc(&description);
  width = description.Width;
  height = description.Height;
  // A render target cannot be locked; its copy in system memory can.
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(width, height, description.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr))) {
    if (SUCCEEDED(device->GetRenderTargetData(target, copy))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(width) * height);
        for (u32 y = 0; y < height; ++y)
          std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<const u8*>(locked.pBits) + y * locked.Pitch,
                      width * 4);
        copy->UnlockRect();
      }
    }
    copy->Release();
  }
  target->Release();
  return pixels;
}

D3D9Fixture::D3D9Fixture()
    : window(kWidth, kHeight), parameters(direct3D9Parameters(window.handle(), kWidth, kHeight)) {
  interceptDirect3D9(&recorder);
}

D3D9Fixture::~D3D9Fixture() {
  if (driver) driver->drop();
  interceptDirect3D9(nullptr);
}

bool D3D9Fixture::make() {
  driver = new video::CD3D9Driver(parameters, nullptr);
  return driver->initDriver(parameters);
}

bool D3D9Fixture::makeWith(void (*change)(D3DCAPS9&)) {
  caps = wineCaps();
  change(caps);
  auto previous = recorder.answer;
  recorder.answer = [this, previous](const D3DCall& call, HRESULT& result) {
    if (call.method == "GetDeviceCaps" && call.args.size() == 1) {
      *reinterpret_cast<D3DCAPS9*>(call.args[0]) = caps;
      result = D3D_OK;
      return true;
    }
    return previous && previous(call, result);
  };
  return make();
}

void D3D9Fixture::refuse(const std::string& method, HRESULT result, int index, std::uint64_t value) {
  auto previous = recorder.answer;
  recorder.answer = [=](const D3DCall& call, HRESULT& answer) {
    if (call.method == method && (index < 0 || call.args[index] == value)) {
      answer = result;
      return true;
    }
    return previous && previous(call, answer);
  };
}

void D3D9Fixture::pretendVendor(u16 vendor) {
  auto previous = recorder.answer;
  recorder.answer = [=](const D3DCall& call, HRESULT& result) {
    if (call.method == "GetAdapterIdentifier") {
      auto* identifier = reinterpret_cast<D3DADAPTER_IDENTIFIER9*>(call.args[2]);
      *identifier = D3DADAPTER_IDENTIFIER9{};
      std::strcpy(identifier->Driver, "test");
      std::strcpy(identifier->Description, "Test adapter");
      identifier->VendorId = vendor;
      result = D3D_OK;
      return true;
    }
    return previous && previous(call, result);
  };
}

u32 D3D9Fixture::loggedCount(s32 level, const std::string& text) const {
  u32 count = 0;
  for (const auto& line : log.lines)
    if (line.first == level && line.second == text) ++count;
  return count;
}

std::vector<u32> readDirect3D9Frame(video::IVideoDriver* driver, u32& width, u32& height) {
  return readRenderTarget(static_cast<video::CD3D9Driver*>(driver)->getDevice(), nullptr, width, height);
}

}  // namespace quarl::test
