// Where the driver takes Direct3D 8 from. A program of its own: once a process has loaded a
// d3d8.dll, a load by bare name answers that one, so the planted library is only found by a
// process that has loaded none yet.
#include <gtest/gtest.h>

#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

TEST(D3D8LibraryLoad, DirectThreeDComesFromTheSystemFolderNotFromBesideTheProgram) {
  TestWindow window(64, 48);
  // The planted library (built beside this program) is what a load by bare name finds...
  HMODULE planted = LoadLibraryA("d3d8.dll");
  ASSERT_NE(planted, nullptr);
  ASSERT_NE(GetProcAddress(planted, "plantedLibraryMarker"), nullptr);
  FreeLibrary(planted);
  // ...and the driver does not take it.
  video::IVideoDriver* driver = video::createDirect3D8Driver(direct3D8Parameters(window.handle(), 64, 48), nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_NE(static_cast<video::CD3D8Driver*>(driver)->getDevice(), nullptr);
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
