// Places rectangles on pages as large as what they hold, with a transparent gap around each one,
// so that filtering at a frame's edge never picks up its neighbour. Shared by the atlas and
// font tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarl::tools {

struct PackItem {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Filled by packRectangles.
  std::uint32_t page = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

struct PackPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Places every item on pages no larger than maxSide x maxSide (a power of two), padding pixels
// from each other and from the page edges. Tall items go first, each where it ends highest up
// beside those placed; each page is exactly as large as what it carries with its padding (any
// size: the drivers take textures of any size). False with the reason in error when an item
// cannot fit on a page at all.
bool packRectangles(std::vector<PackItem>& items, std::uint32_t maxSide, std::uint32_t padding,
                    std::vector<PackPage>& pages, std::string& error);

}  // namespace quarl::tools
