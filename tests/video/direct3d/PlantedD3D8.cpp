// A d3d8.dll planted beside the test programs, as an attacker would plant one in a program's
// folder: it creates no Direct3D and marks itself, so a test can tell it was loaded.
#include <windows.h>

struct IDirect3D8;

extern "C" __declspec(dllexport) IDirect3D8* WINAPI Direct3DCreate8(UINT) { return nullptr; }
extern "C" __declspec(dllexport) int plantedLibraryMarker() { return 1; }
