// The recording wrappers of Direct3D's two interfaces, one body for both APIs: every method
// records its call, lets the recorder answer it, else forwards it. Included by
// D3D8TestSupport.cpp and D3D9TestSupport.cpp after their API's headers, with the aliases
// D3DObject, D3DDevice, D3DCaps, D3DSurface, D3DSwapChain, D3DBaseTexture, D3DViewport,
// D3DMaterialValues, D3DLightValues, D3DClipStatus and D3DAdapterIdentifier and the constants
// kD3DLibrary, kD3DCreate and kD3DSdkVersion set. Each API's wrappers derive from these and add
// the methods only that API has, or has with other arguments.
#include "tests/video/direct3d/D3DTestSupport.h"

namespace quarl::test {

namespace {

// What every wrapper does alike: reference counts passed through (the wrapper goes with the
// real object), and a call recorded before it is answered or forwarded.
template <typename Interface>
class CIntercepted : public Interface {
public:
  CIntercepted(Interface* real, D3DRecorder* recorder) : real(real), recorder(recorder) {}
  virtual ~CIntercepted() {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return real->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return real->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = real->Release();
    if (left == 0) delete this;
    return left;
  }

  Interface* real;

protected:
  // A method that answers an HRESULT: the recorder may answer it in Direct3D's place.
  template <typename Method, typename... Args>
  HRESULT answered(const char* name, Method method, Args... args) {
    HRESULT forced;
    if (recorder->intercept(recorder->record(name, args...), forced)) return forced;
    return (real->*method)(args...);
  }
  // Any other method: recorded and forwarded.
  template <typename Method, typename... Args>
  auto forwarded(const char* name, Method method, Args... args) {
    recorder->record(name, args...);
    return (real->*method)(args...);
  }

  D3DRecorder* recorder;
};

// The device methods both APIs have with the same arguments.
class CInterceptedDevice : public CIntercepted<D3DDevice> {
public:
  using CIntercepted::CIntercepted;

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
    return answered("TestCooperativeLevel", &D3DDevice::TestCooperativeLevel);
  }
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
    return forwarded("GetAvailableTextureMem", &D3DDevice::GetAvailableTextureMem);
  }
  HRESULT STDMETHODCALLTYPE GetDirect3D(D3DObject** ppD3D8) override {
    return answered("GetDirect3D", &D3DDevice::GetDirect3D, ppD3D8);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCaps* pCaps) override {
    return answered("GetDeviceCaps", &D3DDevice::GetDeviceCaps, pCaps);
  }
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
    return answered("GetCreationParameters", &D3DDevice::GetCreationParameters, pParameters);
  }
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, D3DSurface* pCursorBitmap) override {
    return answered("SetCursorProperties", &D3DDevice::SetCursorProperties, XHotSpot, YHotSpot, pCursorBitmap);
  }
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
    return forwarded("ShowCursor", &D3DDevice::ShowCursor, bShow);
  }
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                      D3DSwapChain** pSwapChain) override {
    return answered("CreateAdditionalSwapChain", &D3DDevice::CreateAdditionalSwapChain, pPresentationParameters,
                    pSwapChain);
  }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
    return answered("Reset", &D3DDevice::Reset, pPresentationParameters);
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                                    const RGNDATA* dirty_region) override {
    return answered("Present", &D3DDevice::Present, src_rect, dst_rect, dst_window_override, dirty_region);
  }
  HRESULT STDMETHODCALLTYPE UpdateTexture(D3DBaseTexture* pSourceTexture,
                                          D3DBaseTexture* pDestinationTexture) override {
    return answered("UpdateTexture", &D3DDevice::UpdateTexture, pSourceTexture, pDestinationTexture);
  }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(D3DSurface** ppZStencilSurface) override {
    return answered("GetDepthStencilSurface", &D3DDevice::GetDepthStencilSurface, ppZStencilSurface);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override { return answered("BeginScene", &D3DDevice::BeginScene); }
  HRESULT STDMETHODCALLTYPE EndScene() override { return answered("EndScene", &D3DDevice::EndScene); }
  HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    return answered("Clear", &D3DDevice::Clear, rect_count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return answered("SetTransform", &D3DDevice::SetTransform, state, matrix);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
    return answered("GetTransform", &D3DDevice::GetTransform, State, pMatrix);
  }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return answered("MultiplyTransform", &D3DDevice::MultiplyTransform, state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DViewport* viewport) override {
    return answered("SetViewport", &D3DDevice::SetViewport, viewport);
  }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DViewport* pViewport) override {
    return answered("GetViewport", &D3DDevice::GetViewport, pViewport);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMaterialValues* material) override {
    return answered("SetMaterial", &D3DDevice::SetMaterial, material);
  }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMaterialValues* pMaterial) override {
    return answered("GetMaterial", &D3DDevice::GetMaterial, pMaterial);
  }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLightValues* light) override {
    return answered("SetLight", &D3DDevice::SetLight, index, light);
  }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLightValues* pLight) override {
    return answered("GetLight", &D3DDevice::GetLight, Index, pLight);
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
    return answered("LightEnable", &D3DDevice::LightEnable, Index, Enable);
  }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override {
    return answered("GetLightEnable", &D3DDevice::GetLightEnable, Index, pEnable);
  }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override {
    return answered("SetClipPlane", &D3DDevice::SetClipPlane, index, plane);
  }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override {
    return answered("GetClipPlane", &D3DDevice::GetClipPlane, Index, pPlane);
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
    return answered("SetRenderState", &D3DDevice::SetRenderState, State, Value);
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
    return answered("GetRenderState", &D3DDevice::GetRenderState, State, pValue);
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    return answered("BeginStateBlock", &D3DDevice::BeginStateBlock);
  }
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DClipStatus* clip_status) override {
    return answered("SetClipStatus", &D3DDevice::SetClipStatus, clip_status);
  }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DClipStatus* pClipStatus) override {
    return answered("GetClipStatus", &D3DDevice::GetClipStatus, pClipStatus);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, D3DBaseTexture** ppTexture) override {
    return answered("GetTexture", &D3DDevice::GetTexture, Stage, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, D3DBaseTexture* pTexture) override {
    return answered("SetTexture", &D3DDevice::SetTexture, Stage, pTexture);
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override {
    return answered("GetTextureStageState", &D3DDevice::GetTextureStageState, Stage, Type, pValue);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
    return answered("SetTextureStageState", &D3DDevice::SetTextureStageState, Stage, Type, Value);
  }
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override {
    return answered("ValidateDevice", &D3DDevice::ValidateDevice, pNumPasses);
  }
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) override {
    return answered("SetPaletteEntries", &D3DDevice::SetPaletteEntries, palette_idx, entries);
  }
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override {
    return answered("GetPaletteEntries", &D3DDevice::GetPaletteEntries, PaletteNumber, pEntries);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
    return answered("SetCurrentTexturePalette", &D3DDevice::SetCurrentTexturePalette, PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override {
    return answered("GetCurrentTexturePalette", &D3DDevice::GetCurrentTexturePalette, PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override {
    return answered("DrawPrimitive", &D3DDevice::DrawPrimitive, PrimitiveType, StartVertex, PrimitiveCount);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data,
                                            UINT stride) override {
    return answered("DrawPrimitiveUP", &D3DDevice::DrawPrimitiveUP, primitive_type, primitive_count, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                   UINT vertex_count, UINT primitive_count, const void* index_data,
                                                   D3DFORMAT index_format, const void* data, UINT stride) override {
    return answered("DrawIndexedPrimitiveUP", &D3DDevice::DrawIndexedPrimitiveUP, primitive_type, min_vertex_idx,
                    vertex_count, primitive_count, index_data, index_format, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segment_count,
                                          const D3DRECTPATCH_INFO* patch_info) override {
    return answered("DrawRectPatch", &D3DDevice::DrawRectPatch, handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segment_count,
                                         const D3DTRIPATCH_INFO* patch_info) override {
    return answered("DrawTriPatch", &D3DDevice::DrawTriPatch, handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
    return answered("DeletePatch", &D3DDevice::DeletePatch, Handle);
  }
};

// The Direct3D object's methods both APIs have with the same arguments; the devices it makes
// are handed out wrapped in DeviceWrapper.
template <typename DeviceWrapper>
class CInterceptedObject : public CIntercepted<D3DObject> {
public:
  using CIntercepted::CIntercepted;

  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override {
    return answered("RegisterSoftwareDevice", &D3DObject::RegisterSoftwareDevice, pInitializeFunction);
  }
  UINT STDMETHODCALLTYPE GetAdapterCount() override {
    return forwarded("GetAdapterCount", &D3DObject::GetAdapterCount);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                 D3DAdapterIdentifier* pIdentifier) override {
    return answered("GetAdapterIdentifier", &D3DObject::GetAdapterIdentifier, Adapter, Flags, pIdentifier);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    return answered("GetAdapterDisplayMode", &D3DObject::GetAdapterDisplayMode, Adapter, pMode);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                            D3DFORMAT BackBufferFormat, WINBOOL Windowed) override {
    return answered("CheckDeviceType", &D3DObject::CheckDeviceType, Adapter, CheckType, DisplayFormat, BackBufferFormat,
                    Windowed);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
    return answered("CheckDeviceFormat", &D3DObject::CheckDeviceFormat, Adapter, DeviceType, AdapterFormat, Usage,
                    RType, CheckFormat);
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat,
                                                   D3DFORMAT DepthStencilFormat) override {
    return answered("CheckDepthStencilMatch", &D3DObject::CheckDepthStencilMatch, Adapter, DeviceType, AdapterFormat,
                    RenderTargetFormat, DepthStencilFormat);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCaps* pCaps) override {
    return answered("GetDeviceCaps", &D3DObject::GetDeviceCaps, Adapter, DeviceType, pCaps);
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override {
    return forwarded("GetAdapterMonitor", &D3DObject::GetAdapterMonitor, Adapter);
  }
  // Makes the real device and hands out its wrapper.
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         D3DDevice** ppReturnedDeviceInterface) override {
    HRESULT forced;
    if (recorder->intercept(recorder->record("CreateDevice", Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                                             pPresentationParameters, ppReturnedDeviceInterface),
                            forced))
      return forced;
    D3DDevice* device = nullptr;
    const HRESULT result =
        real->CreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters, &device);
    *ppReturnedDeviceInterface = SUCCEEDED(result) && device ? new DeviceWrapper(device, recorder) : nullptr;
    return result;
  }
};

// What Wine's adapter reports, asked of a Direct3D object of the test's own.
D3DCaps wineCaps() {
  D3DCaps caps{};
  HMODULE library = LoadLibraryExA(kD3DLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  using Create = D3DObject*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(library, kD3DCreate)));
  if (D3DObject* direct3D = create ? create(kD3DSdkVersion) : nullptr) {
    direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    direct3D->Release();
  }
  return caps;
}

}  // namespace

}  // namespace quarl::test
