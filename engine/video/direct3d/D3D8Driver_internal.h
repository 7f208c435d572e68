// What the Direct3D 8 driver's sources (and its tests) share: the driver class with its device
// state. Only these files include the Direct3D 8 headers; no other Direct3D API may join them
// in one translation unit.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/NullDriver.h"
#include "engine/video/direct3d/D3D8Driver.h"
#include "engine/video/direct3d/D3DShared.h"

namespace quarl::video {

// The Direct3D 8 vertex layout code of each engine vertex type.
inline constexpr DWORD kD3D8VertexLayouts[5] = {
    D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
    D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE3(2),
};

// The SDK version the driver asks Direct3DCreate8 for.
inline constexpr UINT kD3D8SdkVersion = 120;

// A test seam: when set, every IDirect3D8 the driver makes is handed to it, and the driver
// uses what it answers (which then owns the one it was given). Tests wrap the interface to
// see the calls and to give results Direct3D cannot be made to give.
using D3D8Interceptor = IDirect3D8* (*)(IDirect3D8* direct3D);
void setDirect3D8Interceptor(D3D8Interceptor interceptor);

class CD3D8Driver : public CNullVideoDriver, public IMaterialRendererServices {
public:
  CD3D8Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);
  // Releases the renderers, the device and the Direct3D object; d3d8.dll stays loaded.
  ~CD3D8Driver() override;

  CD3D8Driver(const CD3D8Driver&) = delete;
  CD3D8Driver& operator=(const CD3D8Driver&) = delete;

  // Loads Direct3D 8 and makes the device on parameters.windowHandle. False, logged, on failure.
  bool initDriver(const SQuarlCreationParameters& parameters);

  // --- IDeviceVideoDriver
  u32 getDriverType() const override;
  // The common step, then a device reset (the back buffer follows the window).
  void onResize(const dimension2d<u32>& size) override;

  // --- IVideoDriver: frames and presentation (D3D8Driver.cpp)
  // windowId overrides the window Present shows in; sourceRect (kept by pointer until
  // endScene) is the part of the back buffer shown.
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  bool endScene() override;
  bool hasFeature(s32 feature) const override;
  ITexture* createTextureFromImage(CImage* image) override;
  // The back buffer's format; the format asked for is not used.
  ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) override;
  bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
  void setViewPort(const recti& area) override;
  recti getViewPort() const override;
  dimension2d<u32> getCurrentRenderTargetSize() const override;
  const wchar* getName() const override;
  u32 getPrimitiveLimit() const override;
  IShaderMaterialServices* getShaderMaterialServices() override;
  // A shader material from Direct3D 8 shader assembly (a null text: no program of that kind),
  // registered after the built-in types; -1 when a program fails.
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback* callback,
                              s32 baseMaterial, s32 userData) override;
  void clearZBuffer() override;
  // The front buffer's part under the window, as an A8R8G8B8 image.
  CImage* takeScreenshot() override;

#include "engine/video/direct3d/D3DDriverMembers.inl"

  IDirect3DDevice8* getDevice() const { return device; }
  IDirect3D8* getDirect3D() const { return direct3D; }
  const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParameters; }
  const D3DCAPS8& getCaps() const { return caps; }
  D3DRenderMode getRenderMode() const { return renderMode; }
  bool isDeviceLost() const { return deviceLost; }
  bool hasStencilBuffer() const { return stencilBuffer; }
  s32 getLastVertexType() const { return lastVertexType; }
  const SMaterial& getMaterial() const { return material; }
  const SMaterial& getLastMaterial() const { return lastMaterial; }
  static const matrix4& getSphereMapMatrix();
  // A shader material's vertex program, set on the device: the draws keep it (their layouts
  // are recorded, not sent) until another material or a fixed state set takes over.
  void keepVertexProgram(DWORD program) { vertexProgram = program; }

private:
  void createMaterialRenderers();
  IMaterialRenderer* rendererOf(s32 materialType) const;
  // The 2D projection of the current render target (pixel positions on pixel centres).
  void load2DTransforms();
  // Unbinds stage 0 when a texture is bound there.
  void unbindStage0();
  // DrawIndexedPrimitiveUP of one quad of four vertices.
  void drawQuad(const void* vertices, UINT stride);

  D3DRenderMode renderMode;
  D3DPRESENT_PARAMETERS presentParameters;
  bool windowedVSync;
  SMaterial material;
  SMaterial lastMaterial;
  bool resetRenderStates;
  bool stencilBuffer;
  ITexture* currentTextures[kMaxTextureLayers];
  HMODULE library;
  IDirect3D8* direct3D;
  IDirect3DDevice8* device;
  IDirect3DSurface8* previousRenderTarget;
  dimension2d<u32> renderTargetSize;
  HWND presentWindow;
  const recti* presentSourceRect;
  D3DCAPS8 caps;
  s32 lastVertexType;
  u32 textureUnits;
  u32 userClipPlanes;
  f32 maxLightRange;
  s32 lastLightIndex;
  bool deviceLost;
  SColorf ambientLight;
  recti scissorRect;
  HWND window;
  // Whether the device holds enter2DMode's identity transforms, which the 2D material mode
  // must replace with its pixel projection before it draws.
  bool fixed2DTransforms = false;
  // The vertex program keepVertexProgram was given, 0 for none.
  DWORD vertexProgram = 0;
};

}  // namespace quarl::video
