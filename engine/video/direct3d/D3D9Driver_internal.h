// What the Direct3D 9 driver's sources (and its tests) share: the driver class with its device
// state and the base of its material renderers. Only these files include the Direct3D 9
// headers; the Direct3D 8 headers may not join them in one translation unit.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/NullDriver.h"
#include "engine/video/direct3d/D3D9Driver.h"
#include "engine/video/direct3d/D3DShared.h"

namespace quarl::video {

// The Direct3D 9 vertex layout code of each engine vertex type.
inline constexpr DWORD kD3D9VertexLayouts[5] = {
    D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
    D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE3(2),
};

// The SDK version the driver asks Direct3DCreate9 for.
inline constexpr UINT kD3D9SdkVersion = 32;

// A test seam: when set, every IDirect3D9 the driver makes is handed to it, and the driver
// uses what it answers (which then owns the one it was given). Tests wrap the interface to
// see the calls and to give results Direct3D cannot be made to give.
using D3D9Interceptor = IDirect3D9* (*)(IDirect3D9* direct3D);
void setDirect3D9Interceptor(D3D9Interceptor interceptor);

// Every material renderer of this driver: it can also set a named constant of its programs.
class CD3D9MaterialRenderer : public CMaterialRenderer {
public:
  // A shader constant by name (vertex: of the vertex program, else of the pixel program). The
  // fixed-function renderers have none: logged, false.
  virtual bool setVariable(bool vertex, const char* name, const f32* floats, s32 count);
};

class CD3D9Driver : public CNullVideoDriver, public IMaterialRendererServices {
public:
  CD3D9Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);
  // Releases the renderers, the device and the Direct3D object; d3d9.dll stays loaded.
  ~CD3D9Driver() override;

  CD3D9Driver(const CD3D9Driver&) = delete;
  CD3D9Driver& operator=(const CD3D9Driver&) = delete;

  // Loads Direct3D 9 and makes the device on parameters.windowHandle. False, logged, on failure.
  bool initDriver(const SQuarlCreationParameters& parameters);

  // --- IDeviceVideoDriver
  u32 getDriverType() const override;
  // The common step, then a device reset (the back buffer follows the window).
  void onResize(const dimension2d<u32>& size) override;

  // --- IVideoDriver: frames and presentation (D3D9Driver.cpp)
  // windowId overrides the window Present shows in; sourceRect (kept by pointer until
  // endScene) is the part of the back buffer shown.
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  bool endScene() override;
  bool hasFeature(s32 feature) const override;
  ITexture* createTextureFromImage(CImage* image) override;
  // In the format asked for: 0 to 4 the image formats, 5 to 10 the float formats, 12 the back
  // buffer's.
  ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) override;
  bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
  void setViewPort(const recti& area) override;
  recti getViewPort() const override;
  dimension2d<u32> getCurrentRenderTargetSize() const override;
  const wchar* getName() const override;
  u32 getPrimitiveLimit() const override;
  IShaderMaterialServices* getShaderMaterialServices() override;
  // The back buffer's engine colour format.
  ColorFormat getColorFormat() const override;
  // The graphics vendor's name.
  const char* getAdapterInfo() const override;
  // A shader material from HLSL programs (a null text: no program of that kind); -1 when a
  // program fails or the vertex target is unknown.
  s32 createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                    VertexShaderTarget vertexTarget, const char* pixelProgram,
                                    const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
  // A shader material from Direct3D 9 shader assembly (a null text: no program of that kind),
  // registered after the built-in types; -1 when a program fails.
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback* callback,
                              s32 baseMaterial, s32 userData) override;
  void clearZBuffer() override;
  // The front buffer's part under the window, as an A8R8G8B8 image.
  CImage* takeScreenshot() override;

#include "engine/video/direct3d/D3DDriverMembers.inl"

  // True from construction and from every reset until the next endScene: what a reset lost
  // must be made again.
  virtual bool wasDeviceReset() const { return deviceWasReset; }

  IDirect3DDevice9* getDevice() const { return device; }
  IDirect3D9* getDirect3D() const { return direct3D; }
  const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParameters; }
  const D3DCAPS9& getCaps() const { return caps; }
  // The Direct3D format of the back buffer (X8R8G8B8 recorded as A8R8G8B8).
  D3DFORMAT getBackBufferFormat() const { return backBufferFormat; }
  u8 getAntiAliasLevel() const { return antiAliasLevel; }
  u16 getVendorId() const { return vendorId; }
  bool hasAlphaToCoverage() const { return alphaToCoverage; }
  D3DRenderMode getRenderMode() const { return renderMode; }
  bool isDeviceLost() const { return deviceLost; }
  bool hasStencilBuffer() const { return stencilBuffer; }
  s32 getLastVertexType() const { return lastVertexType; }
  const SMaterial& getMaterial() const { return material; }
  const SMaterial& getLastMaterial() const { return lastMaterial; }
  static const matrix4& getSphereMapMatrix();

private:
  void createMaterialRenderers();
  IMaterialRenderer* rendererOf(s32 materialType) const;
  CD3D9MaterialRenderer* d3d9RendererOf(s32 materialType) const;
  // The anti-aliasing states of a material whose flags differ from the last one's.
  void applyAntiAliasing(u8 flags, u8 lastFlags);
  // The 2D projection of the current render target (pixel positions on pixel centres).
  void load2DTransforms();
  // Unbinds stage 0 when a texture is bound there.
  void unbindStage0();
  // DrawIndexedPrimitiveUP of one quad of four vertices.
  void drawQuad(const void* vertices, UINT stride);

  D3DRenderMode renderMode;
  D3DPRESENT_PARAMETERS presentParameters;
  SMaterial material;
  SMaterial lastMaterial;
  bool resetRenderStates;
  bool stencilBuffer;
  ITexture* currentTextures[kMaxTextureLayers];
  HMODULE library;
  IDirect3D9* direct3D;
  IDirect3DDevice9* device;
  IDirect3DSurface9* previousRenderTarget;
  dimension2d<u32> renderTargetSize;
  HWND presentWindow;
  const recti* presentSourceRect;
  D3DCAPS9 caps;
  s32 lastVertexType;
  u32 textureUnits;
  u32 userClipPlanes;
  f32 maxLightRange;
  s32 lastLightIndex;
  bool deviceLost;
  SColorf ambientLight;
  recti scissorRect;
  HWND window;
  bool fullScreen = false;
  dimension2d<u32> screenArea;
  u8 antiAliasLevel = 0;
  bool deviceWasReset = true;
  stringc vendorText;
  u16 vendorId = 0;
  bool alphaToCoverage = false;
  ColorFormat backBufferColorFormat = ECF_A8R8G8B8;
  D3DFORMAT backBufferFormat = D3DFMT_A8R8G8B8;
  // Whether the device holds enter2DMode's identity transforms, which the 2D material mode
  // must replace with its pixel projection before it draws.
  bool fixed2DTransforms = false;
};

}  // namespace quarl::video
