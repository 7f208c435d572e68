// A d3d9.dll and a d3dx9_30.dll planted beside the test programs, as an attacker would plant
// them in a program's folder: they create nothing, translate nothing and mark themselves, so a
// test can tell they were loaded.
#include <windows.h>

struct IDirect3D9;

extern "C" __declspec(dllexport) IDirect3D9* WINAPI Direct3DCreate9(UINT) { return nullptr; }
extern "C" __declspec(dllexport) HRESULT WINAPI D3DXAssembleShader(const char*, UINT, const void*, void*, DWORD,
                                                                   void** code, void** errors) {
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  return E_FAIL;
}
extern "C" __declspec(dllexport) HRESULT WINAPI D3DXCompileShader(const char*, UINT, const void*, void*, const char*,
                                                                  const char*, DWORD, void** code, void** errors,
                                                                  void** table) {
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  if (table) *table = nullptr;
  return E_FAIL;
}
extern "C" __declspec(dllexport) int plantedLibraryMarker() { return 1; }
