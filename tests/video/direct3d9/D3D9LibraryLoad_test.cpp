// Where the driver takes Direct3D 9 and D3DX 9 from. A program of its own: once a process has
// loaded a library, a load by bare name answers that one, so the planted libraries are only
// found by a process that has loaded none yet.
#include <gtest/gtest.h>

#include "tests/video/direct3d9/D3D9TestSupport.h"

namespace quarl::test {
namespace {

TEST(D3D9LibraryLoad, LibrariesComeFromTheSystemFolderNotFromBesideTheProgram) {
  TestWindow window(64, 48);
  // The planted libraries (built beside this program) are what a load by bare name finds...
  for (const char* name : {"d3d9.dll", "d3dx9_30.dll"}) {
    SCOPED_TRACE(name);
    HMODULE planted = LoadLibraryA(name);
    ASSERT_NE(planted, nullptr);
    ASSERT_NE(GetProcAddress(planted, "plantedLibraryMarker"), nullptr);
    FreeLibrary(planted);
  }
  // ...and the driver takes neither: it has a device, and its shaders are translated.
  video::IVideoDriver* driver = video::createDirect3D9Driver(direct3D9Parameters(window.handle(), 64, 48), nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_NE(static_cast<video::CD3D9Driver*>(driver)->getDevice(), nullptr);
  video::IShaderMaterialServices* services = driver->getShaderMaterialServices();
  EXPECT_GE(services->createAsmShaderMaterial(nullptr, "ps.1.1\ndef c0, 0, 1, 0, 1\nmov r0, c0\n", nullptr, 0, 0), 0);
  EXPECT_GE(services->createHighLevelShaderMaterial(nullptr, nullptr, video::EVST_VS_1_1,
                                                    "float4 main() : COLOR0 { return 1; }", "main",
                                                    video::EPST_PS_2_0, nullptr, 0, 0),
            0);
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
