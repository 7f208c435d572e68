/*
 * Checks CVideoModeList: modes added in any order come back sorted by width, then height, then
 * depth, with repeats dropped, and the desktop and screen settings are stored apart from the mode
 * list and from each other.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/platform/VideoModeList.h"

namespace quarl {
namespace {

using Mode = std::tuple<u32, u32, u32>;

// Flattens the list into tuples so the whole ordered result compares against one expected vector.
std::vector<Mode> modesOf(const CVideoModeList& list) {
  std::vector<Mode> modes;
  for (u32 i = 0; i < list.getModeCount(); ++i) {
    const CVideoModeList::SMode& mode = list.getMode(i);
    modes.emplace_back(mode.width, mode.height, mode.bits);
  }
  return modes;
}

TEST(VideoModeList, ModesStaySortedByWidthHeightAndBitsWithoutDuplicates) {
  CVideoModeList list;
  // Eight modes go in, two of them repeats (800x600x16 and 1024x768x32 each twice), so six come
  // out, with 1024x600 before both 1024x768 modes because height is compared before depth.
  const Mode added[] = {{1024, 768, 32}, {800, 600, 16}, {1024, 768, 16}, {1024, 600, 32},
                        {800, 600, 16},  {1366, 768, 32}, {1024, 768, 32}, {640, 480, 32}};
  for (const Mode& mode : added) list.addMode(std::get<0>(mode), std::get<1>(mode), std::get<2>(mode));
  EXPECT_EQ(modesOf(list), (std::vector<Mode>{{640, 480, 32},
                                               {800, 600, 16},
                                               {1024, 600, 32},
                                               {1024, 768, 16},
                                               {1024, 768, 32},
                                               {1366, 768, 32}}));
}

TEST(VideoModeList, DesktopAndScreenAreKeptApart) {
  CVideoModeList list;
  // Before setDesktop the desktop resolution reads 0 by 0.
  EXPECT_EQ(list.getDesktopResolution(), (dimension2d<u32>(0, 0)));
  list.setDesktop(1920, 1080, 32);
  list.setScreen(1366, 768, 24);
  EXPECT_EQ(list.getDesktopResolution(), (dimension2d<u32>(1920, 1080)));
  EXPECT_EQ(list.getDesktopDepth(), 32u);
  EXPECT_EQ(list.getScreenResolution(), (dimension2d<u32>(1366, 768)));
  EXPECT_EQ(list.getScreenDepth(), 24u);
  // Setting the desktop and screen adds nothing to the mode list.
  EXPECT_EQ(list.getModeCount(), 0u);
}

}  // namespace
}  // namespace quarl
