#include <gtest/gtest.h>

#include "tests/support/FileTestSupport.h"
#include "tests/video/direct3d/D3D8TestSupport.h"

namespace quarl::test {
namespace {

TEST(D3D8DriverCreation, MakesADeviceOnItsWindow) {
  TestWindow window(64, 48);
  video::IVideoDriver* driver = video::createDirect3D8Driver(direct3D8Parameters(window.handle(), 64, 48), nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->getDriverType(), 1u);
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
