// The shader assembler the Direct3D 8 driver uses, with the D3DX8 assembler's shape. No D3DX8
// exists to link against: the system's d3dx9_30.dll is loaded when first needed, and its
// assembler's code is taken by the Direct3D 8 device. Kept apart because the Direct3D 8 and
// D3DX9 headers cannot meet in one source file.
#pragma once

#include <windows.h>

#include "engine/core/Types.h"

struct ID3DXBuffer;

namespace quarl::video {

// The assembler's result code when the library or its entry point is missing (no buffers).
inline constexpr HRESULT kD3D8AssemblerMissing = static_cast<HRESULT>(0x8007007EL);

// Assembles text (length bytes, no terminator needed). The constants output is never filled.
// On failure the errors buffer, when one is given back, holds the assembler's message.
HRESULT assembleD3D8Shader(const void* text, UINT length, DWORD flags, ID3DXBuffer** constants, ID3DXBuffer** code,
                           ID3DXBuffer** errors);

// A buffer the assembler gave: its bytes, its size, and its release.
const void* shaderBufferData(ID3DXBuffer* buffer);
u32 shaderBufferSize(ID3DXBuffer* buffer);
void releaseShaderBuffer(ID3DXBuffer* buffer);

// For the tests: the library loaded from the system folder in place of d3dx9_30.dll (null: the
// usual one). Takes effect before the first assembly only.
void setD3D8ShaderAssemblerLibrary(const char* name);

}  // namespace quarl::video
