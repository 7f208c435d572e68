#include "tests/video/direct3d/D3D8TestSupport.h"

#include <stdexcept>
#include <type_traits>

namespace quarl::test {

namespace {

// The wrappers: every method records its call, lets the recorder answer it, else forwards it.
class CInterceptedDevice8 : public IDirect3DDevice8 {
public:
  CInterceptedDevice8(IDirect3DDevice8* real, D3D8Recorder* recorder) : real(real), recorder(recorder) {}
  virtual ~CInterceptedDevice8() {}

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
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override {
    HRESULT forced;
    if (intercept(record("ResourceManagerDiscardBytes", Bytes), forced)) return forced;
    return real->ResourceManagerDiscardBytes(Bytes);
  }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override {
    HRESULT forced;
    if (intercept(record("GetDirect3D", ppD3D8), forced)) return forced;
    return real->GetDirect3D(ppD3D8);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override {
    HRESULT forced;
    if (intercept(record("GetDeviceCaps", pCaps), forced)) return forced;
    return real->GetDeviceCaps(pCaps);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("GetDisplayMode", pMode), forced)) return forced;
    return real->GetDisplayMode(pMode);
  }
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
    HRESULT forced;
    if (intercept(record("GetCreationParameters", pParameters), forced)) return forced;
    return real->GetCreationParameters(pParameters);
  }
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                IDirect3DSurface8* pCursorBitmap) override {
    HRESULT forced;
    if (intercept(record("SetCursorProperties", XHotSpot, YHotSpot, pCursorBitmap), forced)) return forced;
    return real->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
  }
  void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) override {
    record("SetCursorPosition", XScreenSpace, YScreenSpace, Flags);
    real->SetCursorPosition(XScreenSpace, YScreenSpace, Flags);
  }
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
    record("ShowCursor", bShow);
    return real->ShowCursor(bShow);
  }
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                      IDirect3DSwapChain8** pSwapChain) override {
    HRESULT forced;
    if (intercept(record("CreateAdditionalSwapChain", pPresentationParameters, pSwapChain), forced)) return forced;
    return real->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
  }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
    HRESULT forced;
    if (intercept(record("Reset", pPresentationParameters), forced)) return forced;
    return real->Reset(pPresentationParameters);
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                                    const RGNDATA* dirty_region) override {
    HRESULT forced;
    if (intercept(record("Present", src_rect, dst_rect, dst_window_override, dirty_region), forced)) return forced;
    return real->Present(src_rect, dst_rect, dst_window_override, dirty_region);
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override {
    HRESULT forced;
    if (intercept(record("GetBackBuffer", BackBuffer, Type, ppBackBuffer), forced)) return forced;
    return real->GetBackBuffer(BackBuffer, Type, ppBackBuffer);
  }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override {
    HRESULT forced;
    if (intercept(record("GetRasterStatus", pRasterStatus), forced)) return forced;
    return real->GetRasterStatus(pRasterStatus);
  }
  void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override {
    record("SetGammaRamp", flags, ramp);
    real->SetGammaRamp(flags, ramp);
  }
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override {
    record("GetGammaRamp", pRamp);
    real->GetGammaRamp(pRamp);
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override {
    HRESULT forced;
    if (intercept(record("CreateTexture", Width, Height, Levels, Usage, Format, Pool, ppTexture), forced))
      return forced;
    return real->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8** ppVolumeTexture) override {
    HRESULT forced;
    if (intercept(record("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture),
                  forced))
      return forced;
    return real->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DCubeTexture8** ppCubeTexture) override {
    HRESULT forced;
    if (intercept(record("CreateCubeTexture", EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture), forced))
      return forced;
    return real->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8** ppVertexBuffer) override {
    HRESULT forced;
    if (intercept(record("CreateVertexBuffer", Length, Usage, FVF, Pool, ppVertexBuffer), forced)) return forced;
    return real->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer8** ppIndexBuffer) override {
    HRESULT forced;
    if (intercept(record("CreateIndexBuffer", Length, Usage, Format, Pool, ppIndexBuffer), forced)) return forced;
    return real->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                               IDirect3DSurface8** ppSurface) override {
    HRESULT forced;
    if (intercept(record("CreateRenderTarget", Width, Height, Format, MultiSample, Lockable, ppSurface), forced))
      return forced;
    return real->CreateRenderTarget(Width, Height, Format, MultiSample, Lockable, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample,
                                                      IDirect3DSurface8** ppSurface) override {
    HRESULT forced;
    if (intercept(record("CreateDepthStencilSurface", Width, Height, Format, MultiSample, ppSurface), forced))
      return forced;
    return real->CreateDepthStencilSurface(Width, Height, Format, MultiSample, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8** ppSurface) override {
    HRESULT forced;
    if (intercept(record("CreateImageSurface", Width, Height, Format, ppSurface), forced)) return forced;
    return real->CreateImageSurface(Width, Height, Format, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* src_surface, const RECT* src_rects, UINT rect_count,
                                      IDirect3DSurface8* dst_surface, const POINT* dst_points) override {
    HRESULT forced;
    if (intercept(record("CopyRects", src_surface, src_rects, rect_count, dst_surface, dst_points), forced))
      return forced;
    return real->CopyRects(src_surface, src_rects, rect_count, dst_surface, dst_points);
  }
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                          IDirect3DBaseTexture8* pDestinationTexture) override {
    HRESULT forced;
    if (intercept(record("UpdateTexture", pSourceTexture, pDestinationTexture), forced)) return forced;
    return real->UpdateTexture(pSourceTexture, pDestinationTexture);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override {
    HRESULT forced;
    if (intercept(record("GetFrontBuffer", pDestSurface), forced)) return forced;
    return real->GetFrontBuffer(pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                            IDirect3DSurface8* pNewZStencil) override {
    HRESULT forced;
    if (intercept(record("SetRenderTarget", pRenderTarget, pNewZStencil), forced)) return forced;
    return real->SetRenderTarget(pRenderTarget, pNewZStencil);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override {
    HRESULT forced;
    if (intercept(record("GetRenderTarget", ppRenderTarget), forced)) return forced;
    return real->GetRenderTarget(ppRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override {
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
  HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    HRESULT forced;
    if (intercept(record("Clear", rect_count, rects, flags, color, z, stencil), forced)) return forced;
    return real->Clear(rect_count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    HRESULT forced;
    if (intercept(record("SetTransform", state, matrix), forced)) return forced;
    return real->SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
    HRESULT forced;
    if (intercept(record("GetTransform", State, pMatrix), forced)) return forced;
    return real->GetTransform(State, pMatrix);
  }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    HRESULT forced;
    if (intercept(record("MultiplyTransform", state, matrix), forced)) return forced;
    return real->MultiplyTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override {
    HRESULT forced;
    if (intercept(record("SetViewport", viewport), forced)) return forced;
    return real->SetViewport(viewport);
  }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override {
    HRESULT forced;
    if (intercept(record("GetViewport", pViewport), forced)) return forced;
    return real->GetViewport(pViewport);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override {
    HRESULT forced;
    if (intercept(record("SetMaterial", material), forced)) return forced;
    return real->SetMaterial(material);
  }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) override {
    HRESULT forced;
    if (intercept(record("GetMaterial", pMaterial), forced)) return forced;
    return real->GetMaterial(pMaterial);
  }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override {
    HRESULT forced;
    if (intercept(record("SetLight", index, light), forced)) return forced;
    return real->SetLight(index, light);
  }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) override {
    HRESULT forced;
    if (intercept(record("GetLight", Index, pLight), forced)) return forced;
    return real->GetLight(Index, pLight);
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
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override {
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
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    HRESULT forced;
    if (intercept(record("BeginStateBlock"), forced)) return forced;
    return real->BeginStateBlock();
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override {
    HRESULT forced;
    if (intercept(record("EndStateBlock", pToken), forced)) return forced;
    return real->EndStateBlock(pToken);
  }
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override {
    HRESULT forced;
    if (intercept(record("ApplyStateBlock", Token), forced)) return forced;
    return real->ApplyStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override {
    HRESULT forced;
    if (intercept(record("CaptureStateBlock", Token), forced)) return forced;
    return real->CaptureStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override {
    HRESULT forced;
    if (intercept(record("DeleteStateBlock", Token), forced)) return forced;
    return real->DeleteStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override {
    HRESULT forced;
    if (intercept(record("CreateStateBlock", Type, pToken), forced)) return forced;
    return real->CreateStateBlock(Type, pToken);
  }
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8* clip_status) override {
    HRESULT forced;
    if (intercept(record("SetClipStatus", clip_status), forced)) return forced;
    return real->SetClipStatus(clip_status);
  }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override {
    HRESULT forced;
    if (intercept(record("GetClipStatus", pClipStatus), forced)) return forced;
    return real->GetClipStatus(pClipStatus);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override {
    HRESULT forced;
    if (intercept(record("GetTexture", Stage, ppTexture), forced)) return forced;
    return real->GetTexture(Stage, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override {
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
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override {
    HRESULT forced;
    if (intercept(record("ValidateDevice", pNumPasses), forced)) return forced;
    return real->ValidateDevice(pNumPasses);
  }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override {
    HRESULT forced;
    if (intercept(record("GetInfo", DevInfoID, pDevInfoStruct, DevInfoStructSize), forced)) return forced;
    return real->GetInfo(DevInfoID, pDevInfoStruct, DevInfoStructSize);
  }
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) override {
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
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override {
    HRESULT forced;
    if (intercept(record("GetCurrentTexturePalette", PaletteNumber), forced)) return forced;
    return real->GetCurrentTexturePalette(PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override {
    HRESULT forced;
    if (intercept(record("DrawPrimitive", PrimitiveType, StartVertex, PrimitiveCount), forced)) return forced;
    return real->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                                 UINT startIndex, UINT primCount) override {
    HRESULT forced;
    if (intercept(record("DrawIndexedPrimitive", PrimitiveType, minIndex, NumVertices, startIndex, primCount), forced))
      return forced;
    return real->DrawIndexedPrimitive(PrimitiveType, minIndex, NumVertices, startIndex, primCount);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data,
                                            UINT stride) override {
    HRESULT forced;
    if (intercept(record("DrawPrimitiveUP", primitive_type, primitive_count, data, stride), forced)) return forced;
    return real->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                   UINT vertex_count, UINT primitive_count, const void* index_data,
                                                   D3DFORMAT index_format, const void* data, UINT stride) override {
    HRESULT forced;
    if (intercept(record("DrawIndexedPrimitiveUP", primitive_type, min_vertex_idx, vertex_count, primitive_count,
                         index_data, index_format, data, stride),
                  forced))
      return forced;
    return real->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data,
                                        index_format, data, stride);
  }
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override {
    HRESULT forced;
    if (intercept(record("ProcessVertices", SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags), forced))
      return forced;
    return real->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader,
                                               DWORD usage) override {
    HRESULT forced;
    if (intercept(record("CreateVertexShader", declaration, byte_code, shader, usage), forced)) return forced;
    return real->CreateVertexShader(declaration, byte_code, shader, usage);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override {
    HRESULT forced;
    if (intercept(record("SetVertexShader", Handle), forced)) return forced;
    return real->SetVertexShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override {
    HRESULT forced;
    if (intercept(record("GetVertexShader", pHandle), forced)) return forced;
    return real->GetVertexShader(pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override {
    HRESULT forced;
    if (intercept(record("DeleteVertexShader", Handle), forced)) return forced;
    return real->DeleteVertexShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count) override {
    HRESULT forced;
    if (intercept(record("SetVertexShaderConstant", reg_idx, data, count), forced)) return forced;
    return real->SetVertexShaderConstant(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderConstant", Register, pConstantData, ConstantCount), forced)) return forced;
    return real->GetVertexShaderConstant(Register, pConstantData, ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderDeclaration", Handle, pData, pSizeOfData), forced)) return forced;
    return real->GetVertexShaderDeclaration(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    HRESULT forced;
    if (intercept(record("GetVertexShaderFunction", Handle, pData, pSizeOfData), forced)) return forced;
    return real->GetVertexShaderFunction(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                            UINT Stride) override {
    HRESULT forced;
    if (intercept(record("SetStreamSource", StreamNumber, pStreamData, Stride), forced)) return forced;
    return real->SetStreamSource(StreamNumber, pStreamData, Stride);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                            UINT* pStride) override {
    HRESULT forced;
    if (intercept(record("GetStreamSource", StreamNumber, ppStreamData, pStride), forced)) return forced;
    return real->GetStreamSource(StreamNumber, ppStreamData, pStride);
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override {
    HRESULT forced;
    if (intercept(record("SetIndices", pIndexData, BaseVertexIndex), forced)) return forced;
    return real->SetIndices(pIndexData, BaseVertexIndex);
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override {
    HRESULT forced;
    if (intercept(record("GetIndices", ppIndexData, pBaseVertexIndex), forced)) return forced;
    return real->GetIndices(ppIndexData, pBaseVertexIndex);
  }
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code, DWORD* shader) override {
    HRESULT forced;
    if (intercept(record("CreatePixelShader", byte_code, shader), forced)) return forced;
    return real->CreatePixelShader(byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override {
    HRESULT forced;
    if (intercept(record("SetPixelShader", Handle), forced)) return forced;
    return real->SetPixelShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override {
    HRESULT forced;
    if (intercept(record("GetPixelShader", pHandle), forced)) return forced;
    return real->GetPixelShader(pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override {
    HRESULT forced;
    if (intercept(record("DeletePixelShader", Handle), forced)) return forced;
    return real->DeletePixelShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count) override {
    HRESULT forced;
    if (intercept(record("SetPixelShaderConstant", reg_idx, data, count), forced)) return forced;
    return real->SetPixelShaderConstant(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override {
    HRESULT forced;
    if (intercept(record("GetPixelShaderConstant", Register, pConstantData, ConstantCount), forced)) return forced;
    return real->GetPixelShaderConstant(Register, pConstantData, ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    HRESULT forced;
    if (intercept(record("GetPixelShaderFunction", Handle, pData, pSizeOfData), forced)) return forced;
    return real->GetPixelShaderFunction(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segment_count,
                                          const D3DRECTPATCH_INFO* patch_info) override {
    HRESULT forced;
    if (intercept(record("DrawRectPatch", handle, segment_count, patch_info), forced)) return forced;
    return real->DrawRectPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segment_count,
                                         const D3DTRIPATCH_INFO* patch_info) override {
    HRESULT forced;
    if (intercept(record("DrawTriPatch", handle, segment_count, patch_info), forced)) return forced;
    return real->DrawTriPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
    HRESULT forced;
    if (intercept(record("DeletePatch", Handle), forced)) return forced;
    return real->DeletePatch(Handle);
  }

  IDirect3DDevice8* real;

private:
  template <typename... Args>
  const D3D8Call& record(const char* method, Args... args) {
    recorder->calls.push_back(D3D8Call{method, {callWord(args)...}});
    return recorder->calls.back();
  }
  bool intercept(const D3D8Call& call, HRESULT& result) { return recorder->answer && recorder->answer(call, result); }

  D3D8Recorder* recorder;
};

class CInterceptedDirect3D8 : public IDirect3D8 {
public:
  CInterceptedDirect3D8(IDirect3D8* real, D3D8Recorder* recorder) : real(real), recorder(recorder) {}
  virtual ~CInterceptedDirect3D8() {}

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
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                 D3DADAPTER_IDENTIFIER8* pIdentifier) override {
    HRESULT forced;
    if (intercept(record("GetAdapterIdentifier", Adapter, Flags, pIdentifier), forced)) return forced;
    return real->GetAdapterIdentifier(Adapter, Flags, pIdentifier);
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override {
    record("GetAdapterModeCount", Adapter);
    return real->GetAdapterModeCount(Adapter);
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("EnumAdapterModes", Adapter, Mode, pMode), forced)) return forced;
    return real->EnumAdapterModes(Adapter, Mode, pMode);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    HRESULT forced;
    if (intercept(record("GetAdapterDisplayMode", Adapter, pMode), forced)) return forced;
    return real->GetAdapterDisplayMode(Adapter, pMode);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                            D3DFORMAT BackBufferFormat, WINBOOL Windowed) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceType", Adapter, CheckType, DisplayFormat, BackBufferFormat, Windowed), forced))
      return forced;
    return real->CheckDeviceType(Adapter, CheckType, DisplayFormat, BackBufferFormat, Windowed);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceFormat", Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat), forced))
      return forced;
    return real->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                       WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override {
    HRESULT forced;
    if (intercept(record("CheckDeviceMultiSampleType", Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType),
                  forced))
      return forced;
    return real->CheckDeviceMultiSampleType(Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType);
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat,
                                                   D3DFORMAT DepthStencilFormat) override {
    HRESULT forced;
    if (intercept(record("CheckDepthStencilMatch", Adapter, DeviceType, AdapterFormat, RenderTargetFormat,
                         DepthStencilFormat),
                  forced))
      return forced;
    return real->CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override {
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
                                         IDirect3DDevice8** ppReturnedDeviceInterface) override {
    HRESULT forced;
    if (intercept(record("CreateDevice", Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                         ppReturnedDeviceInterface),
                  forced))
      return forced;
    IDirect3DDevice8* device = nullptr;
    const HRESULT result =
        real->CreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters, &device);
    *ppReturnedDeviceInterface = SUCCEEDED(result) && device ? new CInterceptedDevice8(device, recorder) : nullptr;
    return result;
  }

  IDirect3D8* real;

private:
  template <typename... Args>
  const D3D8Call& record(const char* method, Args... args) {
    recorder->calls.push_back(D3D8Call{method, {callWord(args)...}});
    return recorder->calls.back();
  }
  bool intercept(const D3D8Call& call, HRESULT& result) { return recorder->answer && recorder->answer(call, result); }

  D3D8Recorder* recorder;
};

D3D8Recorder* activeRecorder = nullptr;

IDirect3D8* wrapDirect3D(IDirect3D8* real) {
  return activeRecorder ? new CInterceptedDirect3D8(real, activeRecorder) : real;
}

}  // namespace

void interceptDirect3D8(D3D8Recorder* recorder) {
  activeRecorder = recorder;
  video::setDirect3D8Interceptor(recorder ? &wrapDirect3D : nullptr);
}

D3D8Fixture::D3D8Fixture()
    : window(kWidth, kHeight), parameters(direct3D8Parameters(window.handle(), kWidth, kHeight)) {
  interceptDirect3D8(&recorder);
}

D3D8Fixture::~D3D8Fixture() {
  if (driver) driver->drop();
  interceptDirect3D8(nullptr);
}

bool D3D8Fixture::make() {
  driver = new video::CD3D8Driver(parameters, nullptr);
  return driver->initDriver(parameters);
}

SQuarlCreationParameters direct3D8Parameters(HWND window, u32 width, u32 height) {
  SQuarlCreationParameters parameters;
  parameters.driverType = 1;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = 32;
  parameters.windowHandle = window;
  return parameters;
}

std::vector<u32> readBackBuffer(IDirect3DDevice8* device, u32& width, u32& height) {
  std::vector<u32> pixels;
  IDirect3DSurface8* backBuffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return pixels;
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  width = description.Width;
  height = description.Height;
  // The back buffer cannot be locked; a copy into an image surface can.
  IDirect3DSurface8* copy = nullptr;
  if (SUCCEEDED(device->CreateImageSurface(width, height, description.Format, &copy))) {
    if (SUCCEEDED(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr))) {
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
  backBuffer->Release();
  return pixels;
}

namespace {

// What Wine's adapter reports, asked of a Direct3D object of the test's own.
D3DCAPS8 wineCaps() {
  D3DCAPS8 caps{};
  HMODULE library = LoadLibraryExA("d3d8.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using Create = IDirect3D8*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate8")));
  if (IDirect3D8* direct3D = create ? create(video::kD3D8SdkVersion) : nullptr) {
    direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    direct3D->Release();
  }
  return caps;
}

}  // namespace

bool D3D8ChangedCaps::makeWith(void (*change)(D3DCAPS8&)) {
  caps = wineCaps();
  change(caps);
  recorder.answer = [this](const D3D8Call& call, HRESULT& result) {
    if (call.method != "GetDeviceCaps" || call.args.size() != 1) return false;
    *reinterpret_cast<D3DCAPS8*>(call.args[0]) = caps;
    result = D3D_OK;
    return true;
  };
  return make();
}

std::vector<u32> readDirect3D8Frame(video::IVideoDriver* driver, u32& width, u32& height) {
  return readBackBuffer(static_cast<video::CD3D8Driver*>(driver)->getDevice(), width, height);
}

}  // namespace quarl::test
