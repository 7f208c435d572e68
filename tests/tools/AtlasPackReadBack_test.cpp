// atlaspack output read back through the engine's content manager: the collection registers
// every frame under its name, and each frame's texture rectangle, margins and page pixels are
// those of the source frame trimmed of its transparent border.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;

// A frame whose opaque pixels lie in [x0, x1) x [y0, y1), each in its own colour, with a
// transparent hole at (hx, hy) when it lies inside.
struct Frame {
  std::string file;
  // A hole set outside the opaque rectangle, such as (99, 99), leaves the frame without a hole.
  u32 width, height, x0, y0, x1, y1, hx, hy;
};

SColor sourcePixel(const Frame& f, u32 x, u32 y) {
  // The border outside the opaque rectangle is fully transparent, and so is the hole. atlaspack
  // trims that border, so these pixels set the expected margins.
  if (x < f.x0 || x >= f.x1 || y < f.y0 || y >= f.y1 || (x == f.hx && y == f.hy)) return SColor(0);
  // Each colour depends on position and on the frame's own sizes, so a pixel read from the wrong
  // offset or the wrong frame shows up. For example, button.png at (3, 2) gives red (15 + 60) =
  // 75, green (22 + 30) = 52 and blue (87 + 81) = 168.
  return SColor(255, (x * 5 + f.width) & 0xFF, (y * 11 + f.height) & 0xFF, (f.x0 * 29 + f.y1 * 3) & 0xFF);
}

class AtlasPackReadBack : public ::testing::Test {
protected:
  // Runs once per suite, before SetUp builds any ContentBed: it registers the services and the
  // atlas and font processors the content manager loads through.
  static void SetUpTestSuite() {
    video::installVideoServices();
    scene::installSceneServices();
    content::installContentServices();
    content::installAtlasAndFontProcessors();
  }
  void SetUp() override {
    driver = new CRecordingVideoDriver();
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
  }
  void TearDown() override {
    // The bed is deleted before the driver reference is dropped, so it never outlives the driver
    // it was built on.
    delete bed;
    driver->drop();
  }

  // Returns a reference the caller drops, as each test does after use.
  scene::SAtlasTexture* frame(const std::string& name) {
    return static_cast<scene::SAtlasTexture*>(
        bed->manager->getContent(ContentTypes::AtlasTexture, utf8ToUtf16(name.c_str()), true));
  }

  CRecordingVideoDriver* driver = nullptr;
  ContentBed* bed = nullptr;
};

TEST_F(AtlasPackReadBack, EveryFrameLoadsAtItsRectangleWithItsPixels) {
  // A small page size so that the frames need more than one page.
  const std::vector<Frame> frames = {
      {"in/button.png", 60, 30, 3, 2, 57, 27, 10, 10},     {"in/full.png", 33, 17, 0, 0, 33, 17, 0, 0},
      {"in/anim/walk0000.png", 40, 40, 8, 4, 24, 38, 9, 4}, {"in/anim/walk0001.png", 40, 40, 9, 5, 25, 39, 99, 99},
      {"in/corner.png", 20, 30, 19, 29, 20, 30, 99, 99},    {"in/wide.png", 64, 50, 1, 20, 63, 44, 62, 43},
      {"in/tall.png", 30, 62, 5, 0, 25, 62, 5, 61},
  };
  for (const Frame& f : frames) {
    // Nested names such as anim/walk0000.png need their folders created before saving.
    fs::create_directories(fs::path(bed->dir.file(f.file)).parent_path());
    ASSERT_TRUE(savePng(bed->dir.file(f.file), f.width, f.height, [&](u32 x, u32 y) { return sourcePixel(f, x, y); }));
  }
  fs::create_directories(bed->dir.file("atlases"));
  // The prefix replaces the input folder in frame names, so in/anim/walk0000.png becomes
  // art/anim/walk0000.png, as rebuilt below. The 64-pixel limit is why the collection must span at
  // least two pages.
  const ToolRun run = runTool(QUARL_ATLASPACK, {"-o", bed->dir.file("atlases/Frames.xml"), "--prefix", "art/",
                                                "--max-size", "64", "--padding", "1", bed->dir.file("in")});
  ASSERT_EQ(run.status, 0) << run.err;

  // The rectangles as the file gives them, to compare with what the engine made of them.
  std::map<std::string, std::vector<long>> written;
  for (const XmlElement& e : readXmlElements(bed->dir.file("atlases/Frames.xml")))
    if (e.name == "t") written[e.attr("n")] = numbers(e.attr("r"));
  ASSERT_EQ(written.size(), frames.size());

  content::CAtlasTextureCollection* collection =
      content::createContent<content::CAtlasTextureCollection>(bed->manager, stringw(u"atlases/Frames.xml"));
  ASSERT_NE(collection, nullptr);
  ASSERT_GE(collection->getPageCount(), 2u);
  for (u32 p = 0; p < collection->getPageCount(); ++p) ASSERT_NE(collection->getPageTexture(p), nullptr) << p;
  EXPECT_EQ(collection->getAtlasTextureCount(), frames.size());

  for (const Frame& f : frames) {
    const std::string name = "art/" + f.file.substr(3);
    SCOPED_TRACE(name);
    scene::SAtlasTexture* atlas = frame(name);
    ASSERT_NE(atlas, nullptr);
    video::IImageTexture* page = atlas->getPageTexture();
    ASSERT_NE(page, nullptr);
    bool onAPage = false;
    // The frame's page must be one of the collection's own page textures, compared by pointer.
    for (u32 p = 0; p < collection->getPageCount(); ++p) onAPage = onAPage || collection->getPageTexture(p) == page;
    EXPECT_TRUE(onAPage);
    // Page pixels are read back through CMemoryTexture, so a failed cast stops the check here.
    auto* texture = dynamic_cast<CMemoryTexture*>(atlas->getDriverTexture());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->getColorFormat(), video::ECF_A8R8G8B8);

    // Texture rectangle back in page pixels: the written rectangle, the size of the opaque part.
    const dimension2d<u32> size = texture->getImageSize();
    const rectf& r = atlas->getTextureRect();
    // The engine keeps the rectangle as fractions of the page size. Multiplying back and rounding
    // recovers whole pixels: 0.25 on a 64-pixel page is 16.
    const long left = std::lround(r.upperLeft.x * static_cast<f32>(size.width));
    const long top = std::lround(r.upperLeft.y * static_cast<f32>(size.height));
    const long right = std::lround(r.lowerRight.x * static_cast<f32>(size.width));
    const long bottom = std::lround(r.lowerRight.y * static_cast<f32>(size.height));
    EXPECT_EQ((std::vector<long>{left, top, right, bottom}), written.at(name));
    // The packed size is the opaque area: for button.png, 57 - 3 = 54 by 27 - 2 = 25.
    ASSERT_EQ(right - left, static_cast<long>(f.x1 - f.x0));
    ASSERT_EQ(bottom - top, static_cast<long>(f.y1 - f.y0));
    // The margins are the trimmed border: button.png has 3 and 2 before, and 60 - 57 = 3 and 30 -
    // 27 = 3 after.
    EXPECT_EQ(atlas->getMarginBefore(), vector2df(static_cast<f32>(f.x0), static_cast<f32>(f.y0)));
    EXPECT_EQ(atlas->getMarginAfter(), vector2df(static_cast<f32>(f.width - f.x1), static_cast<f32>(f.height - f.y1)));

    for (u32 y = f.y0; y < f.y1; ++y)
      for (u32 x = f.x0; x < f.x1; ++x) {
        const SColor want = sourcePixel(f, x, y);
        // Source (x, y) maps to (left + x - x0, top + y - y0), so the first opaque pixel sits at
        // the rectangle's upper-left corner.
        const SColor got = texture->getPixel(static_cast<u32>(left) + x - f.x0, static_cast<u32>(top) + y - f.y0);
        // At the hole only alpha is compared, which leaves its colour channels free.
        if (want.getAlpha() == 0)
          ASSERT_EQ(got.getAlpha(), 0u) << x << "," << y;
        else
          ASSERT_EQ(got.value, want.value) << x << "," << y;
      }
    atlas->drop();
  }

  // Numbered frames keep their frame numbers.
  scene::SAtlasTexture* walk = frame("art/anim/walk0001.png");
  ASSERT_NE(walk, nullptr);
  // The numbered name walk0001.png splits into frame number 1 and base name art/anim/walk.
  EXPECT_EQ(walk->getFrameNumber(), 1);
  EXPECT_EQ(narrow(walk->getBaseName()), "art/anim/walk");
  walk->drop();
  collection->drop();
}

TEST_F(AtlasPackReadBack, TestPackCollectionLoadsEveryFrameAtItsRectangle) {
  // This test loads the test data's prebuilt collection rather than running atlaspack.
  const std::string path = std::string(QUARL_TEST_DATA_DIR) + "/atlases/Common.xml";
  std::map<std::string, std::vector<long>> written;
  for (const XmlElement& e : readXmlElements(path))
    if (e.name == "t") written[e.attr("n")] = numbers(e.attr("r"));
  ASSERT_FALSE(written.empty());

  content::CAtlasTextureCollection* collection =
      content::createContent<content::CAtlasTextureCollection>(bed->manager, utf8ToUtf16(path.c_str()), false);
  ASSERT_NE(collection, nullptr);
  // written is keyed by name, so a repeated name in the file would shrink it and break this count.
  EXPECT_EQ(collection->getAtlasTextureCount(), written.size());
  for (const auto& [name, rect] : written) {
    SCOPED_TRACE(name);
    scene::SAtlasTexture* atlas = frame(name);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->getDriverTexture(), nullptr);
    const dimension2d<u32> size = atlas->getDriverTexture()->getImageSize();
    const rectf& r = atlas->getTextureRect();
    // The rectangle is rounded back to page pixels the same way as in the test above, then
    // compared with the file's r values.
    EXPECT_EQ((std::vector<long>{std::lround(r.upperLeft.x * static_cast<f32>(size.width)),
                                 std::lround(r.upperLeft.y * static_cast<f32>(size.height)),
                                 std::lround(r.lowerRight.x * static_cast<f32>(size.width)),
                                 std::lround(r.lowerRight.y * static_cast<f32>(size.height))}),
              rect);
    atlas->drop();
  }
  collection->drop();
}

}  // namespace
}  // namespace quarl::test
