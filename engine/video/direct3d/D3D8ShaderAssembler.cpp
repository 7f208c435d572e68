// The assembler adapter: D3DX9's assembler, loaded at run time from the system folder (never by
// bare name, so a planted library in the working folder is not taken).
#include "engine/video/direct3d/D3D8ShaderAssembler.h"

#include <d3dx9shader.h>

#include <mutex>

#include "engine/core/Logger.h"
#include "engine/core/String.h"

namespace quarl::video {

namespace {

using AssembleFunction = HRESULT(WINAPI*)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXBuffer**,
                                          ID3DXBuffer**);

const char* assemblerLibraryName = "d3dx9_30.dll";
std::once_flag loaded;
AssembleFunction assemble = nullptr;

void load() {
  HMODULE library = LoadLibraryExA(assemblerLibraryName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library) {
    assemble = reinterpret_cast<AssembleFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "D3DXAssembleShader")));
  }
  // Said once: every shader material after it fails the same way.
  if (!assemble) {
    stringc text("Could not load the shader assembler D3DXAssembleShader from ");
    text += assemblerLibraryName;
    CLogger::getInstance()->log(text, ELL_ERROR);
  }
}

}  // namespace

HRESULT assembleD3D8Shader(const void* text, UINT length, DWORD flags, ID3DXBuffer** constants, ID3DXBuffer** code,
                           ID3DXBuffer** errors) {
  if (constants) *constants = nullptr;
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  std::call_once(loaded, load);
  if (!assemble) return kD3D8AssemblerMissing;
  return assemble(static_cast<const char*>(text), length, nullptr, nullptr, flags, code, errors);
}

const void* shaderBufferData(ID3DXBuffer* buffer) { return buffer->GetBufferPointer(); }

u32 shaderBufferSize(ID3DXBuffer* buffer) { return static_cast<u32>(buffer->GetBufferSize()); }

void releaseShaderBuffer(ID3DXBuffer* buffer) {
  if (buffer) buffer->Release();
}

void setD3D8ShaderAssemblerLibrary(const char* name) { assemblerLibraryName = name ? name : "d3dx9_30.dll"; }

}  // namespace quarl::video
