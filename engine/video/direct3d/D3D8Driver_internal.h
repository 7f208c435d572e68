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

// The driver type this API's driver answers with.
constexpr u32 kThisDriverType = EDT_DIRECT3D8;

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

  // Direct3D 8's types of what the shared members hold.
  using D3DObject = IDirect3D8;
  using D3DDevice = IDirect3DDevice8;
  using D3DSurface = IDirect3DSurface8;
  using D3DCaps = D3DCAPS8;

  // A shader material's vertex program, set on the device: the draws keep it (their layouts
  // are recorded, not sent) until another material or a fixed state set takes over.
  void keepVertexProgram(DWORD program) { vertexProgram = program; }

#include "engine/video/direct3d/D3DDriverMembers.inl"

  // The vsync request in windowed mode, honoured by endScene.
  bool windowedVSync = false;
  // The vertex program keepVertexProgram was given, 0 for none.
  DWORD vertexProgram = 0;
};

}  // namespace quarl::video
