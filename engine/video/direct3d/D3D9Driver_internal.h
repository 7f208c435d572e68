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

// The driver type this API's driver answers with.
constexpr u32 kThisDriverType = EDT_DIRECT3D9;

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

  // Direct3D 9's types of what the shared members hold.
  using D3DObject = IDirect3D9;
  using D3DDevice = IDirect3DDevice9;
  using D3DSurface = IDirect3DSurface9;
  using D3DCaps = D3DCAPS9;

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
  // True from construction and from every reset until the next endScene: what a reset lost
  // must be made again.
  virtual bool wasDeviceReset() const { return deviceWasReset; }
  // The Direct3D format of the back buffer (X8R8G8B8 recorded as A8R8G8B8).
  D3DFORMAT getBackBufferFormat() const { return backBufferFormat; }
  u8 getAntiAliasLevel() const { return antiAliasLevel; }
  u16 getVendorId() const { return vendorId; }
  bool hasAlphaToCoverage() const { return alphaToCoverage; }

#include "engine/video/direct3d/D3DDriverMembers.inl"

  CD3D9MaterialRenderer* d3d9RendererOf(s32 materialType) const;
  // The anti-aliasing states of a material whose flags differ from the last one's.
  void applyAntiAliasing(u8 flags, u8 lastFlags);

  bool fullScreen = false;
  dimension2d<u32> screenArea;
  u8 antiAliasLevel = 0;
  bool deviceWasReset = true;
  stringc vendorText;
  u16 vendorId = 0;
  bool alphaToCoverage = false;
  ColorFormat backBufferColorFormat = ECF_A8R8G8B8;
  D3DFORMAT backBufferFormat = D3DFMT_A8R8G8B8;
};

}  // namespace quarl::video
