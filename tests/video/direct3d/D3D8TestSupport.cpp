/*
 * Adapts the shared Direct3D interception code to Direct3D 8 and adds the test helpers that read
 * its pictures back. The type aliases and constants above the include are what the included
 * interception code works with, so they have to come before it. The two final classes add the
 * device and object methods whose Direct3D 8 form differs, each recording its name and passing the
 * call to the real interface. interceptDirect3D8 stores a recorder and installs wrapDirect3D, so
 * Direct3D objects the driver makes from then on are wrapped. readBackBuffer copies the back
 * buffer into a lockable surface and returns its pixels row after row.
 */
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {

namespace {

using D3DObject = IDirect3D8;
using D3DDevice = IDirect3DDevice8;
using D3DCaps = D3DCAPS8;
using D3DSurface = IDirect3DSurface8;
using D3DSwapChain = IDirect3DSwapChain8;
using D3DBaseTexture = IDirect3DBaseTexture8;
using D3DViewport = D3DVIEWPORT8;
using D3DMaterialValues = D3DMATERIAL8;
using D3DLightValues = D3DLIGHT8;
using D3DClipStatus = D3DCLIPSTATUS8;
using D3DAdapterIdentifier = D3DADAPTER_IDENTIFIER8;
// Library, entry point and SDK version for Direct3D 8, given to the included interception code
// along with the aliases.
constexpr const char* kD3DLibrary = "d3d8.dll";
constexpr const char* kD3DCreate = "Direct3DCreate8";
constexpr UINT kD3DSdkVersion = video::kD3D8SdkVersion;

}  // namespace

}  // namespace quarl::test

#include "tests/video/direct3d/D3DInterception.inl"

namespace quarl::test {

namespace {

// The device methods only Direct3D 8 has, or has with other arguments.
class CInterceptedDevice8 final : public CInterceptedDevice {
public:
  using CInterceptedDevice::CInterceptedDevice;

  // Methods returning HRESULT go through answered, the void and UINT ones through forwarded. The
  // string is the name the recorder files the call under, the one tests later look up, as in
  // callsOf("CreateVertexShader").
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override {
    return answered("ResourceManagerDiscardBytes", &D3DDevice::ResourceManagerDiscardBytes, Bytes);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override {
    return answered("GetDisplayMode", &D3DDevice::GetDisplayMode, pMode);
  }
  // Returns void in Direct3D 8, so it is passed on with forwarded and no result is checked.
  void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) override {
    return forwarded("SetCursorPosition", &D3DDevice::SetCursorPosition, XScreenSpace, YScreenSpace, Flags);
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override {
    return answered("GetBackBuffer", &D3DDevice::GetBackBuffer, BackBuffer, Type, ppBackBuffer);
  }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override {
    return answered("GetRasterStatus", &D3DDevice::GetRasterStatus, pRasterStatus);
  }
  void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override {
    return forwarded("SetGammaRamp", &D3DDevice::SetGammaRamp, flags, ramp);
  }
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override {
    return forwarded("GetGammaRamp", &D3DDevice::GetGammaRamp, pRamp);
  }
  // Direct3D 8 resource creation has no shared-handle argument, which is why these creators are
  // declared here rather than in the shared device.
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override {
    return answered("CreateTexture", &D3DDevice::CreateTexture, Width, Height, Levels, Usage, Format, Pool, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8** ppVolumeTexture) override {
    return answered("CreateVolumeTexture", &D3DDevice::CreateVolumeTexture, Width, Height, Depth, Levels, Usage, Format,
                    Pool, ppVolumeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DCubeTexture8** ppCubeTexture) override {
    return answered("CreateCubeTexture", &D3DDevice::CreateCubeTexture, EdgeLength, Levels, Usage, Format, Pool,
                    ppCubeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8** ppVertexBuffer) override {
    return answered("CreateVertexBuffer", &D3DDevice::CreateVertexBuffer, Length, Usage, FVF, Pool, ppVertexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer8** ppIndexBuffer) override {
    return answered("CreateIndexBuffer", &D3DDevice::CreateIndexBuffer, Length, Usage, Format, Pool, ppIndexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                               IDirect3DSurface8** ppSurface) override {
    return answered("CreateRenderTarget", &D3DDevice::CreateRenderTarget, Width, Height, Format, MultiSample, Lockable,
                    ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample,
                                                      IDirect3DSurface8** ppSurface) override {
    return answered("CreateDepthStencilSurface", &D3DDevice::CreateDepthStencilSurface, Width, Height, Format,
                    MultiSample, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8** ppSurface) override {
    return answered("CreateImageSurface", &D3DDevice::CreateImageSurface, Width, Height, Format, ppSurface);
  }
  // readBackBuffer calls CopyRects, CreateImageSurface and GetBackBuffer itself, so when it is
  // given a wrapped device these calls show up in the recording alongside the driver's own.
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* src_surface, const RECT* src_rects, UINT rect_count,
                                      IDirect3DSurface8* dst_surface, const POINT* dst_points) override {
    return answered("CopyRects", &D3DDevice::CopyRects, src_surface, src_rects, rect_count, dst_surface, dst_points);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override {
    return answered("GetFrontBuffer", &D3DDevice::GetFrontBuffer, pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                            IDirect3DSurface8* pNewZStencil) override {
    return answered("SetRenderTarget", &D3DDevice::SetRenderTarget, pRenderTarget, pNewZStencil);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override {
    return answered("GetRenderTarget", &D3DDevice::GetRenderTarget, ppRenderTarget);
  }
  // Direct3D 8 state blocks are DWORD tokens rather than objects, so all five token methods live
  // here.
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override {
    return answered("EndStateBlock", &D3DDevice::EndStateBlock, pToken);
  }
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override {
    return answered("ApplyStateBlock", &D3DDevice::ApplyStateBlock, Token);
  }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override {
    return answered("CaptureStateBlock", &D3DDevice::CaptureStateBlock, Token);
  }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override {
    return answered("DeleteStateBlock", &D3DDevice::DeleteStateBlock, Token);
  }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override {
    return answered("CreateStateBlock", &D3DDevice::CreateStateBlock, Type, pToken);
  }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override {
    return answered("GetInfo", &D3DDevice::GetInfo, DevInfoID, pDevInfoStruct, DevInfoStructSize);
  }
  // There is no base vertex argument here; in Direct3D 8 it travels with SetIndices instead.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                                 UINT startIndex, UINT primCount) override {
    return answered("DrawIndexedPrimitive", &D3DDevice::DrawIndexedPrimitive, PrimitiveType, minIndex, NumVertices,
                    startIndex, primCount);
  }
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override {
    return answered("ProcessVertices", &D3DDevice::ProcessVertices, SrcStartIndex, DestIndex, VertexCount, pDestBuffer,
                    Flags);
  }
  // Tests read the recorded arguments by position: args[0] is the declaration array they compare
  // with the two-coordinate vertex layout, and args[3] is the usage they expect to be 0.
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader,
                                               DWORD usage) override {
    return answered("CreateVertexShader", &D3DDevice::CreateVertexShader, declaration, byte_code, shader, usage);
  }
  // In Direct3D 8 this handle is either an FVF code or a handle made by CreateVertexShader, so
  // fixed-function draws are recorded here too.
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override {
    return answered("SetVertexShader", &D3DDevice::SetVertexShader, Handle);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override {
    return answered("GetVertexShader", &D3DDevice::GetVertexShader, pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override {
    return answered("DeleteVertexShader", &D3DDevice::DeleteVertexShader, Handle);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count) override {
    return answered("SetVertexShaderConstant", &D3DDevice::SetVertexShaderConstant, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override {
    return answered("GetVertexShaderConstant", &D3DDevice::GetVertexShaderConstant, Register, pConstantData,
                    ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    return answered("GetVertexShaderDeclaration", &D3DDevice::GetVertexShaderDeclaration, Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    return answered("GetVertexShaderFunction", &D3DDevice::GetVertexShaderFunction, Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                            UINT Stride) override {
    return answered("SetStreamSource", &D3DDevice::SetStreamSource, StreamNumber, pStreamData, Stride);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                            UINT* pStride) override {
    return answered("GetStreamSource", &D3DDevice::GetStreamSource, StreamNumber, ppStreamData, pStride);
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override {
    return answered("SetIndices", &D3DDevice::SetIndices, pIndexData, BaseVertexIndex);
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override {
    return answered("GetIndices", &D3DDevice::GetIndices, ppIndexData, pBaseVertexIndex);
  }
  // Pixel shaders are DWORD handles as well; the shader material tests count these calls and check
  // the handle set is nonzero.
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code, DWORD* shader) override {
    return answered("CreatePixelShader", &D3DDevice::CreatePixelShader, byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override {
    return answered("SetPixelShader", &D3DDevice::SetPixelShader, Handle);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override {
    return answered("GetPixelShader", &D3DDevice::GetPixelShader, pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override {
    return answered("DeletePixelShader", &D3DDevice::DeletePixelShader, Handle);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count) override {
    return answered("SetPixelShaderConstant", &D3DDevice::SetPixelShaderConstant, reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override {
    return answered("GetPixelShaderConstant", &D3DDevice::GetPixelShaderConstant, Register, pConstantData,
                    ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
    return answered("GetPixelShaderFunction", &D3DDevice::GetPixelShaderFunction, Handle, pData, pSizeOfData);
  }
};

// The Direct3D object's methods only Direct3D 8 has, or has with other arguments.
class CInterceptedDirect3D8 final : public CInterceptedObject<CInterceptedDevice8> {
public:
  using CInterceptedObject::CInterceptedObject;

  // Direct3D 8 counts and enumerates adapter modes without a format argument, so these differ from
  // the shared object's methods.
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override {
    return forwarded("GetAdapterModeCount", &D3DObject::GetAdapterModeCount, Adapter);
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override {
    return answered("EnumAdapterModes", &D3DObject::EnumAdapterModes, Adapter, Mode, pMode);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                       WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override {
    return answered("CheckDeviceMultiSampleType", &D3DObject::CheckDeviceMultiSampleType, Adapter, DeviceType,
                    SurfaceFormat, Windowed, MultiSampleType);
  }
};

// Shared by interceptDirect3D8 and wrapDirect3D; null means Direct3D objects are handed back
// unwrapped.
D3D8Recorder* activeRecorder = nullptr;

// Checked at each creation, so wrapping applies only to objects made while a recorder is set;
// every wrapper keeps the recorder that was active when it was made.
IDirect3D8* wrapDirect3D(IDirect3D8* real) {
  return activeRecorder ? new CInterceptedDirect3D8(real, activeRecorder) : real;
}

}  // namespace

// The recorder and the installed hook change together: a null recorder clears both, so
// wrapDirect3D is never installed while activeRecorder is null.
void interceptDirect3D8(D3D8Recorder* recorder) {
  activeRecorder = recorder;
  video::setDirect3D8Interceptor(recorder ? &wrapDirect3D : nullptr);
}

// Creation parameters for the Direct3D 8 driver on the given window at the given size, as the
// scene comparison test uses them.
SQuarlCreationParameters direct3D8Parameters(HWND window, u32 width, u32 height) {
  return direct3DParameters(1, window, width, height);
}

// Width and height are written once the back buffer is found, even if a later step fails and the
// returned vector stays empty; if GetBackBuffer fails they are left as the caller set them.
std::vector<u32> readBackBuffer(IDirect3DDevice8* device, u32& width, u32& height) {
  std::vector<u32> pixels;
  IDirect3DSurface8* backBuffer = nullptr;
  // Back buffer 0 of the mono chain, the one the scene was just drawn into.
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return pixels;
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  width = description.Width;
  height = description.Height;
  // The back buffer cannot be locked; a copy into an image surface can.
  IDirect3DSurface8* copy = nullptr;
  // The copy takes the back buffer's own format, because CopyRects in Direct3D 8 does not convert
  // between formats.
  if (SUCCEEDED(device->CreateImageSurface(width, height, description.Format, &copy))) {
    // No source rectangles and no destination points copy the whole surface to the same place in
    // the copy.
    if (SUCCEEDED(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // Pitch is passed because a locked row may be padded past width * 4 bytes; after packing,
        // the tests read pixel (x, y) as pixels[y * width + x], so pixel (16, 16) of a 64-wide
        // picture is element 1040.
        pixels = packedRows(locked.pBits, locked.Pitch, width, height);
        copy->UnlockRect();
      }
    }
    // Each surface reference taken above is released once, whether or not the lock and copy
    // worked.
    copy->Release();
  }
  backBuffer->Release();
  return pixels;
}

// The Direct3D 8 name for the shared capability helper.
D3DCAPS8 wineDirect3D8Caps() { return wineCaps(); }

// The driver has to be the Direct3D 8 driver, since it is cast to CD3D8Driver without a check.
std::vector<u32> readDirect3D8Frame(video::IVideoDriver* driver, u32& width, u32& height) {
  return readBackBuffer(static_cast<video::CD3D8Driver*>(driver)->getDevice(), width, height);
}

}  // namespace quarl::test
