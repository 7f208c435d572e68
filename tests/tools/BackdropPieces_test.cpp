// The game's backdrops cut into pieces, as the built atlases list them: each piece keeps the
// screen's full size in its margins, so a sprite at the origin puts it in place; the sky column
// starts at the top, and the ground starts no lower than the column ends and reaches the bottom
// across the whole width, so no row of the screen is left without a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

struct Piece {
  long left = 0, top = 0, width = 0, height = 0;  // the trimmed rectangle within the full picture
  long fullWidth = 0, fullHeight = 0;
};

// The pieces of every backdrop collection (bg_*.xml) holding a frame named <backdrop>_sky.png.
std::map<std::string, std::map<std::string, Piece>> backdropPieces(const std::string& folder) {
  std::map<std::string, std::map<std::string, Piece>> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string backdrop = entry.path().stem().string();
    if (entry.path().extension() != ".xml" || backdrop.rfind("bg_", 0) != 0) continue;
    std::map<std::string, Piece> pieces;
    for (const XmlElement& e : readXmlElements(entry.path().string())) {
      if (e.name != "t") continue;
      const std::vector<long> r = numbers(e.attr("r")), b = numbers(e.attr("b")), a = numbers(e.attr("a"));
      if (r.size() != 4 || b.size() != 2 || a.size() != 2) continue;
      Piece p{b[0], b[1], r[2] - r[0], r[3] - r[1], 0, 0};
      p.fullWidth = b[0] + p.width + a[0];
      p.fullHeight = b[1] + p.height + a[1];
      pieces[e.attr("n")] = p;
    }
    if (pieces.count("scenes/images/" + backdrop + "_sky.png")) found[backdrop] = pieces;
  }
  return found;
}

TEST(BackdropPieces, EachBackdropsSkyAndGroundCoverTheScreen) {
  const auto backdrops = backdropPieces(std::string(RAINHOLM_DATA_DIR) + "/atlasCollection");
  // The main menu's and the three level fields'.
  for (const char* name : {"bg_menu", "bg_level1", "bg_coast1", "bg_tropic1"}) EXPECT_EQ(backdrops.count(name), 1u) << name;
  for (const auto& [backdrop, pieces] : backdrops) {
    SCOPED_TRACE(backdrop);
    for (const auto& [frame, p] : pieces) {
      EXPECT_EQ(p.fullHeight, 768) << frame;
      EXPECT_EQ(p.fullWidth, frame.find("_sky.png") == std::string::npos ? 1366 : 12) << frame;
    }
    const auto ground = pieces.find("scenes/images/" + backdrop + "_ground.png");
    ASSERT_NE(ground, pieces.end());
    const Piece& sky = pieces.at("scenes/images/" + backdrop + "_sky.png");
    const Piece& g = ground->second;
    EXPECT_EQ(sky.left, 0);
    EXPECT_EQ(sky.width, 12);
    EXPECT_EQ(sky.top, 0);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.width, 1366);
    EXPECT_EQ(g.top + g.height, 768);
    EXPECT_LE(g.top, sky.height) << "rows " << sky.height << " to " << g.top - 1 << " have no picture";
  }
}

}  // namespace
}  // namespace quarl::test
