// The rectangle packer: items never overlap and keep their padding, and pages are as large as
// what they hold.
#include "tools/common/RectPacker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarl::tools {
namespace {

std::vector<PackItem> squares(std::uint32_t count, std::uint32_t side) {
  std::vector<PackItem> items(count);
  for (PackItem& item : items) item.width = item.height = side;
  return items;
}

// Items on a page lie inside it with the padding kept from its edges and from each other.
void expectPadded(const std::vector<PackItem>& items, const std::vector<PackPage>& pages, std::uint32_t padding) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PackItem& a = items[i];
    ASSERT_LT(a.page, pages.size());
    EXPECT_GE(a.x, padding);
    EXPECT_GE(a.y, padding);
    EXPECT_LE(a.x + a.width + padding, pages[a.page].width) << i;
    EXPECT_LE(a.y + a.height + padding, pages[a.page].height) << i;
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const PackItem& b = items[j];
      if (a.page != b.page) continue;
      const bool apart = a.x + a.width + padding <= b.x || b.x + b.width + padding <= a.x ||
                         a.y + a.height + padding <= b.y || b.y + b.height + padding <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
}

std::string sizes(const std::vector<PackPage>& pages) {
  std::string text;
  for (const PackPage& page : pages) text += std::to_string(page.width) + "x" + std::to_string(page.height) + " ";
  return text;
}

TEST(RectPacker, PagesAreAsLargeAsWhatTheyHold) {
  std::vector<PackItem> backdropAndFrame(2);
  backdropAndFrame[0].width = 1366;
  backdropAndFrame[0].height = 768;
  backdropAndFrame[1].width = 100;
  backdropAndFrame[1].height = 50;
  std::vector<PackItem> tallAndTwoShort = squares(3, 32);
  tallAndTwoShort[0].height = 64;
  const struct {
    const char* name;
    std::vector<PackItem> items;
    std::uint32_t padding;
    const char* pages;
  } cases[] = {
      // Four 32-pixel squares fill 64 x 64 exactly: the squarest of the pages they fill.
      {"exactly full", squares(4, 32), 0, "64x64 "},
      // Three make a page of three, not one of four.
      {"three", squares(3, 32), 0, "32x96 "},
      // Two short items stack beside a tall one instead of starting a row of their own.
      {"tall and two short", tallAndTwoShort, 0, "64x64 "},
      {"eight", squares(8, 32), 0, "64x128 "},
      {"one", squares(1, 32), 0, "32x32 "},
      {"one, padded", squares(1, 30), 1, "32x32 "},
      // A full-screen backdrop takes a page of its own size with its padding...
      {"backdrop", {backdropAndFrame[0]}, 2, "1370x772 "},
      // ...and a frame beside it widens the page by the frame and its padding only.
      {"backdrop and frame", backdropAndFrame, 2, "1472x772 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PackItem> items = c.items;
    std::vector<PackPage> pages;
    std::string error;
    ASSERT_TRUE(packRectangles(items, 2048, c.padding, pages, error)) << error;
    EXPECT_EQ(sizes(pages), c.pages);
    expectPadded(items, pages, c.padding);
  }
}

TEST(RectPacker, AnItemLargerThanAPageFails) {
  std::vector<PackItem> items = squares(1, 127);
  std::vector<PackPage> pages;
  std::string error;
  EXPECT_FALSE(packRectangles(items, 128, 1, pages, error));
  EXPECT_NE(error.find("127 x 127"), std::string::npos) << error;
  items = squares(1, 126);
  EXPECT_TRUE(packRectangles(items, 128, 1, pages, error)) << error;
  EXPECT_EQ(sizes(pages), "128x128 ");
}

}  // namespace
}  // namespace quarl::tools
