/*
 * Builds the Direct3D 9 half of the test support. The aliases and library names in the first block
 * are what the shared interception code, included midway, is written against; CInterceptedDevice9
 * and CInterceptedDirect3D9 then add the methods whose signatures are specific to version 9,
 * routing every HRESULT-returning call through answered and every other through forwarded, each
 * under its method name as a string. interceptDirect3D9 stores the recorder and installs
 * wrapDirect3D as the driver's hook, so Direct3D objects are wrapped only while a recorder is set.
 * readRenderTarget copies a render target into system memory to read its pixels, and the
 * D3D9Fixture helpers fake an adapter vendor through the recorder's answer hook and count log
 * lines.
 */
#include "tests/video/direct3d9/D3D9TestSupport.h"

#include <cstring>

namespace quarl::test {

namespace {

using D3DObject = IDirect3D9;
using D3DDevice = IDirect3DDevice9;
using D3DCaps = D3DCAPS9;
using D3DSurface = IDirect3DSurface9;
using D3DSwapChain = IDirect3DSwapChain9;
using D3DBaseTexture = IDirect3DBaseTexture9;
using D3DViewport = D3DVIEWPORT9;
using D3DMaterialValues = D3DMATERIAL9;
using D3DLightValues = D3DLIGHT9;
using D3DClipStatus = D3DCLIPSTATUS9;
using D3DAdapterIdentifier = D3DADAPTER_IDENTIFIER9;
// The shared interception code included below refers to these names rather than to the Direct3D 9
// types directly.
constexpr const char* kD3DLibrary = "d3d9.dll";
constexpr const char* kD3DCreate = "Direct3DCreate9";
constexpr UINT kD3DSdkVersion = video::kD3D9SdkVersion;

}  // namespace

}  // namespace quarl::test

#include "tests/video/direct3d/D3DInterception.inl"

namespace quarl::test {

namespace {

// The device methods only Direct3D 9 has, or has with other arguments.
class CInterceptedDevice9 final : public CInterceptedDevice {
public:
  using CInterceptedDevice::CInterceptedDevice;

  // The string is the name the recorder files the call under; tests pass the same text to refuse
  // and callsOf, so it must match the method exactly.
  HRESULT STDMETHODCALLTYPE EvictManagedResources() override {
    return answered("EvictManagedResources", &D3DDevice::EvictManagedResources);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
    return answered("GetDisplayMode", &D3DDevice::GetDisplayMode, iSwapChain, pMode);
  }
  // Returns void, so it goes through forwarded, as does every method in these two classes whose
  // result is not an HRESULT.
  void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {
    return forwarded("SetCursorPosition", &D3DDevice::SetCursorPosition, X, Y, Flags);
  }
  HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override {
    // Arguments are handed on in declaration order; recorded calls keep them by position in args.
    return answered("GetSwapChain", &D3DDevice::GetSwapChain, iSwapChain, pSwapChain);
  }
  UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override {
    return forwarded("GetNumberOfSwapChains", &D3DDevice::GetNumberOfSwapChains);
  }
  // readRenderTarget below calls this with swap chain 0, back buffer 0 to find the frame when no
  // surface is given.
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface9** ppBackBuffer) override {
    return answered("GetBackBuffer", &D3DDevice::GetBackBuffer, iSwapChain, iBackBuffer, Type, ppBackBuffer);
  }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override {
    return answered("GetRasterStatus", &D3DDevice::GetRasterStatus, iSwapChain, pRasterStatus);
  }
  HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override {
    return answered("SetDialogBoxMode", &D3DDevice::SetDialogBoxMode, bEnableDialogs);
  }
  void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP* ramp) override {
    return forwarded("SetGammaRamp", &D3DDevice::SetGammaRamp, swapchain_idx, flags, ramp);
  }
  void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {
    return forwarded("GetGammaRamp", &D3DDevice::GetGammaRamp, iSwapChain, pRamp);
  }
  // The trailing pSharedHandle is the argument the Direct3D 8 version lacks, which is why each
  // Create method here is declared anew.
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override {
    return answered("CreateTexture", &D3DDevice::CreateTexture, Width, Height, Levels, Usage, Format, Pool, ppTexture,
                    pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture9** ppVolumeTexture,
                                                HANDLE* pSharedHandle) override {
    return answered("CreateVolumeTexture", &D3DDevice::CreateVolumeTexture, Width, Height, Depth, Levels, Usage, Format,
                    Pool, ppVolumeTexture, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override {
    return answered("CreateCubeTexture", &D3DDevice::CreateCubeTexture, EdgeLength, Levels, Usage, Format, Pool,
                    ppCubeTexture, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer9** ppVertexBuffer,
                                               HANDLE* pSharedHandle) override {
    return answered("CreateVertexBuffer", &D3DDevice::CreateVertexBuffer, Length, Usage, FVF, Pool, ppVertexBuffer,
                    pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override {
    return answered("CreateIndexBuffer", &D3DDevice::CreateIndexBuffer, Length, Usage, Format, Pool, ppIndexBuffer,
                    pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                               WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                                               HANDLE* pSharedHandle) override {
    return answered("CreateRenderTarget", &D3DDevice::CreateRenderTarget, Width, Height, Format, MultiSample,
                    MultisampleQuality, Lockable, ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                      WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                                      HANDLE* pSharedHandle) override {
    return answered("CreateDepthStencilSurface", &D3DDevice::CreateDepthStencilSurface, Width, Height, Format,
                    MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                          IDirect3DSurface9* dst_surface, const POINT* dst_point) override {
    return answered("UpdateSurface", &D3DDevice::UpdateSurface, src_surface, src_rect, dst_surface, dst_point);
  }
  // readRenderTarget uses this and CreateOffscreenPlainSurface below to copy a frame out of a
  // render target.
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                IDirect3DSurface9* pDestSurface) override {
    return answered("GetRenderTargetData", &D3DDevice::GetRenderTargetData, pRenderTarget, pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override {
    return answered("GetFrontBufferData", &D3DDevice::GetFrontBufferData, iSwapChain, pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                        IDirect3DSurface9* dst_surface, const RECT* dst_rect,
                                        D3DTEXTUREFILTERTYPE filter) override {
    return answered("StretchRect", &D3DDevice::StretchRect, src_surface, src_rect, dst_surface, dst_rect, filter);
  }
  HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override {
    return answered("ColorFill", &D3DDevice::ColorFill, surface, rect, color);
  }
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override {
    return answered("CreateOffscreenPlainSurface", &D3DDevice::CreateOffscreenPlainSurface, Width, Height, Format, Pool,
                    ppSurface, pSharedHandle);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override {
    return answered("SetRenderTarget", &D3DDevice::SetRenderTarget, RenderTargetIndex, pRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override {
    return answered("GetRenderTarget", &D3DDevice::GetRenderTarget, RenderTargetIndex, ppRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override {
    return answered("SetDepthStencilSurface", &D3DDevice::SetDepthStencilSurface, pNewZStencil);
  }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override {
    return answered("CreateStateBlock", &D3DDevice::CreateStateBlock, Type, ppSB);
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override {
    return answered("EndStateBlock", &D3DDevice::EndStateBlock, ppSB);
  }
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override {
    // Sampler states are their own method in version 9, separate from the texture stage states.
    return answered("GetSamplerState", &D3DDevice::GetSamplerState, Sampler, Type, pValue);
  }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override {
    return answered("SetSamplerState", &D3DDevice::SetSamplerState, Sampler, Type, Value);
  }
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override {
    return answered("SetScissorRect", &D3DDevice::SetScissorRect, rect);
  }
  HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override {
    return answered("GetScissorRect", &D3DDevice::GetScissorRect, pRect);
  }
  HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override {
    return answered("SetSoftwareVertexProcessing", &D3DDevice::SetSoftwareVertexProcessing, bSoftware);
  }
  WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override {
    // Returns WINBOOL, not HRESULT, so it is forwarded.
    return forwarded("GetSoftwareVertexProcessing", &D3DDevice::GetSoftwareVertexProcessing);
  }
  HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override {
    return answered("SetNPatchMode", &D3DDevice::SetNPatchMode, nSegments);
  }
  // Returns float, so it is forwarded.
  float STDMETHODCALLTYPE GetNPatchMode() override { return forwarded("GetNPatchMode", &D3DDevice::GetNPatchMode); }
  // BaseVertexIndex is a signed INT and the index buffer comes from SetIndices alone, so this
  // signature is version 9's own.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex,
                                                 UINT NumVertices, UINT startIndex, UINT primCount) override {
    return answered("DrawIndexedPrimitive", &D3DDevice::DrawIndexedPrimitive, Type, BaseVertexIndex, MinVertexIndex,
                    NumVertices, startIndex, primCount);
  }
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer9* pDestBuffer,
                                            IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override {
    return answered("ProcessVertices", &D3DDevice::ProcessVertices, SrcStartIndex, DestIndex, VertexCount, pDestBuffer,
                    pVertexDecl, Flags);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                    IDirect3DVertexDeclaration9** declaration) override {
    return answered("CreateVertexDeclaration", &D3DDevice::CreateVertexDeclaration, elements, declaration);
  }
  HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
    return answered("SetVertexDeclaration", &D3DDevice::SetVertexDeclaration, pDecl);
  }
  HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
    return answered("GetVertexDeclaration", &D3DDevice::GetVertexDeclaration, ppDecl);
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override { return answered("SetFVF", &D3DDevice::SetFVF, FVF); }
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override { return answered("GetFVF", &D3DDevice::GetFVF, pFVF); }
  // Takes byte code and returns the shader object; the assembly and HLSL materials create their
  // programs through this and CreatePixelShader.
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* byte_code, IDirect3DVertexShader9** shader) override {
    return answered("CreateVertexShader", &D3DDevice::CreateVertexShader, byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override {
    return answered("SetVertexShader", &D3DDevice::SetVertexShader, pShader);
  }
  // The shader material test reads the bound shader through this to check what unsetting a
  // material puts back.
  HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override {
    return answered("GetVertexShader", &D3DDevice::GetVertexShader, ppShader);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float* data, UINT count) override {
    return answered("SetVertexShaderConstantF", &D3DDevice::SetVertexShaderConstantF, reg_idx, data, count);
  }
  // The shader material test reads the registers back through this after setting mTransform by
  // name.
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData,
                                                     UINT Vector4fCount) override {
    return answered("GetVertexShaderConstantF", &D3DDevice::GetVertexShaderConstantF, StartRegister, pConstantData,
                    Vector4fCount);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int* data, UINT count) override {
    return answered("SetVertexShaderConstantI", &D3DDevice::SetVertexShaderConstantI, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData,
                                                     UINT Vector4iCount) override {
    return answered("GetVertexShaderConstantI", &D3DDevice::GetVertexShaderConstantI, StartRegister, pConstantData,
                    Vector4iCount);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) override {
    return answered("SetVertexShaderConstantB", &D3DDevice::SetVertexShaderConstantB, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                     UINT BoolCount) override {
    return answered("GetVertexShaderConstantB", &D3DDevice::GetVertexShaderConstantB, StartRegister, pConstantData,
                    BoolCount);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                            UINT Stride) override {
    return answered("SetStreamSource", &D3DDevice::SetStreamSource, StreamNumber, pStreamData, OffsetInBytes, Stride);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                            UINT* OffsetInBytes, UINT* pStride) override {
    return answered("GetStreamSource", &D3DDevice::GetStreamSource, StreamNumber, ppStreamData, OffsetInBytes, pStride);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override {
    return answered("SetStreamSourceFreq", &D3DDevice::SetStreamSourceFreq, StreamNumber, Divider);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override {
    return answered("GetStreamSourceFreq", &D3DDevice::GetStreamSourceFreq, StreamNumber, Divider);
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override {
    return answered("SetIndices", &D3DDevice::SetIndices, pIndexData);
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override {
    return answered("GetIndices", &D3DDevice::GetIndices, ppIndexData);
  }
  // The name the assembly test refuses to make the device reject a pixel program, and that callsOf
  // checks after a vertex failure.
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code, IDirect3DPixelShader9** shader) override {
    return answered("CreatePixelShader", &D3DDevice::CreatePixelShader, byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override {
    return answered("SetPixelShader", &D3DDevice::SetPixelShader, pShader);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override {
    return answered("GetPixelShader", &D3DDevice::GetPixelShader, ppShader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float* data, UINT count) override {
    return answered("SetPixelShaderConstantF", &D3DDevice::SetPixelShaderConstantF, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData,
                                                    UINT Vector4fCount) override {
    return answered("GetPixelShaderConstantF", &D3DDevice::GetPixelShaderConstantF, StartRegister, pConstantData,
                    Vector4fCount);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int* data, UINT count) override {
    return answered("SetPixelShaderConstantI", &D3DDevice::SetPixelShaderConstantI, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData,
                                                    UINT Vector4iCount) override {
    return answered("GetPixelShaderConstantI", &D3DDevice::GetPixelShaderConstantI, StartRegister, pConstantData,
                    Vector4iCount);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL* data, UINT count) override {
    return answered("SetPixelShaderConstantB", &D3DDevice::SetPixelShaderConstantB, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                    UINT BoolCount) override {
    return answered("GetPixelShaderConstantB", &D3DDevice::GetPixelShaderConstantB, StartRegister, pConstantData,
                    BoolCount);
  }
  // The last device method covered; any device method not overridden in this class comes from the
  // shared wrapper.
  HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
    return answered("CreateQuery", &D3DDevice::CreateQuery, Type, ppQuery);
  }
};

// The Direct3D object's methods only Direct3D 9 has, or has with other arguments.
class CInterceptedDirect3D9 final : public CInterceptedObject<CInterceptedDevice9> {
public:
  using CInterceptedObject::CInterceptedObject;

  // Returns a UINT count, so it is forwarded.
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
    return forwarded("GetAdapterModeCount", &D3DObject::GetAdapterModeCount, Adapter, Format);
  }
  // The Format argument is what makes this version 9's own method.
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                             D3DDISPLAYMODE* pMode) override {
    return answered("EnumAdapterModes", &D3DObject::EnumAdapterModes, Adapter, Format, Mode, pMode);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                       WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                                       DWORD* pQualityLevels) override {
    return answered("CheckDeviceMultiSampleType", &D3DObject::CheckDeviceMultiSampleType, Adapter, DeviceType,
                    SurfaceFormat, Windowed, MultiSampleType, pQualityLevels);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                                        D3DFORMAT TargetFormat) override {
    return answered("CheckDeviceFormatConversion", &D3DObject::CheckDeviceFormatConversion, Adapter, DeviceType,
                    SourceFormat, TargetFormat);
  }
};

// wrapDirect3D receives only the real object, so the recorder reaches it through this variable,
// which interceptDirect3D9 sets.
D3DRecorder* activeRecorder = nullptr;

IDirect3D9* wrapDirect3D(IDirect3D9* real) {
  // Without a recorder the real object is returned unchanged.
  return activeRecorder ? new CInterceptedDirect3D9(real, activeRecorder) : real;
}

}  // namespace

void interceptDirect3D9(D3DRecorder* recorder) {
  // Set before the hook is installed, so a hook call can never see a recorder other than the one
  // given here.
  activeRecorder = recorder;
  // A null recorder removes the hook instead of installing a wrapper that has nothing to record
  // to.
  video::setDirect3D9Interceptor(recorder ? &wrapDirect3D : nullptr);
}

SQuarlCreationParameters direct3D9Parameters(HWND window, u32 width, u32 height) {
  // 2 is this program's driver type for Direct3D 9, as 1 is for Direct3D 8 in drawScenes.
  return direct3DParameters(2, window, width, height);
}

// Returns the target's pixels as packed rows, or an empty vector on failure; width and height come
// from the surface description and stay untouched only when the back buffer cannot be got.
std::vector<u32> readRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* surface, u32& width, u32& height) {
  std::vector<u32> pixels;
  IDirect3DSurface9* target = surface;
  // With no surface given, the back buffer of swap chain 0 is used; GetBackBuffer hands back a
  // reference.
  if (!target && FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target))) return pixels;
  // A surface given by the caller gets its own reference, so the single Release at the end
  // balances either case.
  if (surface) surface->AddRef();
  D3DSURFACE_DESC description{};
  target->GetDesc(&description);
  width = description.Width;
  height = description.Height;
  // A render target cannot be locked; its copy in system memory can.
  IDirect3DSurface9* copy = nullptr;
  // The copy takes the target's format so GetRenderTargetData can copy into it directly.
  if (SUCCEEDED(
          device->CreateOffscreenPlainSurface(width, height, description.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
    if (SUCCEEDED(device->GetRenderTargetData(target, copy))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // The lock pitch can exceed the row width, so packedRows is given it to read each row at
        // its real stride.
        pixels = packedRows(locked.pBits, locked.Pitch, width, height);
        copy->UnlockRect();
      }
    }
    // Released whether or not the copy or lock succeeded; pixels then stay empty.
    copy->Release();
  }
  target->Release();
  return pixels;
}

// wineCaps comes from the shared code included above, built on the D3DCaps alias, so here it gives
// a D3DCAPS9.
D3DCAPS9 wineDirect3D9Caps() { return wineCaps(); }

void D3D9Fixture::pretendVendor(u16 vendor) {
  // The answer already installed is captured by copy, so earlier answers keep working for every
  // other call.
  auto previous = recorder.answer;
  recorder.answer = [=](const D3DCall& call, HRESULT& result) {
    if (call.method == "GetAdapterIdentifier") {
      // args[2] is the third argument of GetAdapterIdentifier(Adapter, Flags, pIdentifier), the
      // identifier to fill.
      auto* identifier = reinterpret_cast<D3DADAPTER_IDENTIFIER9*>(call.args[2]);
      *identifier = D3DADAPTER_IDENTIFIER9{};
      // Zeroed first, so every field not set here reads as zero; the strings fit the fixed-size
      // arrays.
      std::strcpy(identifier->Driver, "test");
      std::strcpy(identifier->Description, "Test adapter");
      identifier->VendorId = vendor;
      result = D3D_OK;
      return true;
    }
    // Any other call goes to the earlier answer, or gets false when there is none. Calling
    // pretendVendor twice chains: the later vendor wins, because its check runs first.
    return previous && previous(call, result);
  };
}

// Counts only exact matches of both level and text, and counts repeats, so tests can require a
// message exactly once.
u32 D3D9Fixture::loggedCount(s32 level, const std::string& text) const {
  u32 count = 0;
  for (const auto& line : log.lines)
    if (line.first == level && line.second == text) ++count;
  return count;
}

// The driver must be a Direct3D 9 one; the scene comparison picks this or the Direct3D 8 reader by
// driver type.
std::vector<u32> readDirect3D9Frame(video::IVideoDriver* driver, u32& width, u32& height) {
  return readRenderTarget(static_cast<video::CD3D9Driver*>(driver)->getDevice(), nullptr, width, height);
}

}  // namespace quarl::test
