// The Direct3D 9 driver's shader materials: programs in shader assembly or in HLSL, translated
// by the D3DX 9 library (d3dx9_30.dll from the system folder, loaded when first needed).
#pragma once

#include "engine/core/Types.h"
#include "engine/video/ShaderMaterialServices.h"

namespace quarl::video {

class CD3D9Driver;
class IMaterialRenderer;

// A shader material from assembly programs (null: no program of that kind) drawn over the base
// renderer's states; its material type, or -1 (logged) when a program fails.
s32 addD3D9AsmShaderMaterial(CD3D9Driver* driver, const char* vertexProgram, const char* pixelProgram,
                             IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);

// The same from HLSL programs with their entry points and targets. A target without a profile
// name (vertex 4 and above, pixel 8 and above) is refused before the compiler is called.
s32 addD3D9HLSLShaderMaterial(CD3D9Driver* driver, const char* vertexProgram, const char* vertexEntryName,
                              s32 vertexTarget, const char* pixelProgram, const char* pixelEntryName,
                              s32 pixelTarget, IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer,
                              s32 userData);

// For the tests: the library loaded from the system folder in place of d3dx9_30.dll (null: the
// usual one). Takes effect before the first translation only.
void setD3D9ShaderLibrary(const char* name);

}  // namespace quarl::video
