// atlaspack: frames come back pixel for pixel at the rectangles the collection gives, trimmed
// margins add up to the frame size, frames never touch, pages end at their frames' padding, page
// groups keep their frames on pages of their own, and a failed run leaves no collection behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;

// A frame with a transparent border: opaque pixels in [x0, x1) x [y0, y1), each with its own colour.
struct FrameShape {
  std::string file;
  u32 width, height, x0, y0, x1, y1;
};

SColor framePixel(const FrameShape& f, u32 x, u32 y) {
  if (x < f.x0 || x >= f.x1 || y < f.y0 || y >= f.y1) return SColor(0);
  return SColor(255, (x * 7 + f.width) & 0xFF, (y * 13) & 0xFF, (f.x0 * 31 + f.y1) & 0xFF);
}

struct PackedFrame {
  std::string name;
  long page;
  std::vector<long> r, b, a;
};

std::vector<PackedFrame> framesOf(const std::vector<XmlElement>& elements, std::vector<std::string>* pages) {
  std::vector<PackedFrame> frames;
  for (const XmlElement& e : elements) {
    if (e.name == "a" && pages) pages->push_back(e.attr("f"));
    if (e.name == "t")
      frames.push_back({e.attr("n"), std::atol(e.attr("i").c_str()), numbers(e.attr("r")), numbers(e.attr("b")),
                        numbers(e.attr("a"))});
  }
  return frames;
}

TEST(AtlasPack, FramesReadBackAtTheirRectanglesWithTheirMargins) {
  TempDir dir;
  fs::create_directories(dir.file("in/anim"));
  const std::vector<FrameShape> shapes = {
      {"in/button.png", 96, 40, 4, 4, 92, 36},  {"in/full.png", 33, 17, 0, 0, 33, 17},
      {"in/anim/walk0000.png", 64, 64, 8, 24, 24, 40}, {"in/anim/walk0001.png", 64, 64, 16, 24, 32, 40},
      {"in/corner.png", 20, 30, 19, 29, 20, 30}, {"in/empty.png", 12, 9, 0, 0, 0, 0},
  };
  for (const FrameShape& f : shapes)
    ASSERT_TRUE(savePng(dir.file(f.file), f.width, f.height, [&](u32 x, u32 y) { return framePixel(f, x, y); }));

  const std::string out = dir.file("out/Frames.xml");
  fs::create_directories(dir.file("out"));
  const ToolRun run = runTool(QUARL_ATLASPACK, {"-o", out, "--prefix", "scenes/images/", "--padding", "2", dir.file("in")});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> pages;
  const std::vector<XmlElement> elements = readXmlElements(out);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "AtlasTextureCollection");
  const std::vector<PackedFrame> frames = framesOf(elements, &pages);
  ASSERT_EQ(pages, std::vector<std::string>{"Frames_0.png"});
  ASSERT_EQ(frames.size(), shapes.size());

  video::CImage* page = loadPng(dir.file("out/" + pages[0]));
  ASSERT_NE(page, nullptr);
  const u32 pw = page->getSize().width, ph = page->getSize().height;
  // The page ends at the padding after its right-most and lowest frames: no empty band.
  long right = 0, bottom = 0;
  for (const PackedFrame& f : frames)
    if (f.r.size() == 4) right = std::max(right, f.r[2]), bottom = std::max(bottom, f.r[3]);
  EXPECT_EQ(right + 2, static_cast<long>(pw));
  EXPECT_EQ(bottom + 2, static_cast<long>(ph));

  std::set<std::string> names;
  for (const PackedFrame& f : frames) names.insert(f.name);
  EXPECT_EQ(names, (std::set<std::string>{"scenes/images/button.png", "scenes/images/full.png",
                                          "scenes/images/anim/walk0000.png", "scenes/images/anim/walk0001.png",
                                          "scenes/images/corner.png", "scenes/images/empty.png"}));

  for (const FrameShape& shape : shapes) {
    const std::string name = "scenes/images/" + shape.file.substr(3);
    const auto it = std::find_if(frames.begin(), frames.end(), [&](const PackedFrame& f) { return f.name == name; });
    ASSERT_NE(it, frames.end()) << name;
    ASSERT_EQ(it->r.size(), 4u);
    ASSERT_EQ(it->b.size(), 2u);
    ASSERT_EQ(it->a.size(), 2u);
    const long w = it->r[2] - it->r[0], h = it->r[3] - it->r[1];
    SCOPED_TRACE(name);
    // Margins and packed size give back the frame's full size.
    EXPECT_EQ(it->b[0] + w + it->a[0], static_cast<long>(shape.width));
    EXPECT_EQ(it->b[1] + h + it->a[1], static_cast<long>(shape.height));
    if (shape.x1 > shape.x0) {
      EXPECT_EQ(it->b[0], static_cast<long>(shape.x0));
      EXPECT_EQ(it->b[1], static_cast<long>(shape.y0));
      EXPECT_EQ(w, static_cast<long>(shape.x1 - shape.x0));
      EXPECT_EQ(h, static_cast<long>(shape.y1 - shape.y0));
    } else {
      EXPECT_EQ(w * h, 1);  // a transparent frame keeps one pixel
    }
    // Every pixel of the frame's rectangle on the page is the frame's own.
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x)
        ASSERT_EQ(page->getPixel(static_cast<u32>(it->r[0] + x), static_cast<u32>(it->r[1] + y)).value,
                  framePixel(shape, static_cast<u32>(it->b[0] + x), static_cast<u32>(it->b[1] + y)).value)
            << x << "," << y;
    EXPECT_GE(it->r[0], 2);
    EXPECT_GE(it->r[1], 2);
    EXPECT_LE(it->r[2] + 2, static_cast<long>(pw));
    EXPECT_LE(it->r[3] + 2, static_cast<long>(ph));
  }
  // Padding: rectangles grown by the padding on one side never overlap another rectangle.
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (std::size_t j = 0; j < frames.size(); ++j) {
      if (i == j) continue;
      const auto& p = frames[i].r;
      const auto& q = frames[j].r;
      const bool apart = p[2] + 2 <= q[0] || q[2] + 2 <= p[0] || p[3] + 2 <= q[1] || q[3] + 2 <= p[1];
      EXPECT_TRUE(apart) << frames[i].name << " and " << frames[j].name;
    }
  page->drop();
}

TEST(AtlasPack, FramesBeyondOnePageGoOnMorePagesNoLargerThanTheLimit) {
  TempDir dir;
  std::vector<std::string> args = {"-o", dir.file("Big.xml"), "--max-size", "64", "--padding", "1"};
  for (int i = 0; i < 6; ++i) {
    const std::string file = dir.file("f" + std::to_string(i) + ".png");
    ASSERT_TRUE(savePng(file, 30, 30, [](u32, u32) { return SColor(0xFF123456u); }));
    args.push_back(file);
  }
  const ToolRun run = runTool(QUARL_ATLASPACK, args);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> pages;
  const std::vector<PackedFrame> frames = framesOf(readXmlElements(dir.file("Big.xml")), &pages);
  ASSERT_EQ(frames.size(), 6u);
  // Four 30-pixel frames with one pixel of padding fill a 64 x 64 page.
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& p : pages) {
    video::CImage* image = loadPng(dir.file(p));
    ASSERT_NE(image, nullptr) << p;
    EXPECT_LE(image->getSize().width, 64u);
    EXPECT_LE(image->getSize().height, 64u);
    image->drop();
  }
  for (const PackedFrame& f : frames) EXPECT_LT(f.page, 2);
}

// Every frame's rectangle on its page holds the frame's own opaque pixels (frames drawn by
// framePixel over their whole size).
void expectPixelsOnPages(const std::string& folder, const std::vector<std::string>& pages,
                         const std::vector<PackedFrame>& frames, const std::map<std::string, FrameShape>& shapes) {
  std::vector<video::CImage*> images;
  for (const std::string& p : pages) {
    images.push_back(loadPng(folder + "/" + p));
    ASSERT_NE(images.back(), nullptr) << p;
  }
  for (const PackedFrame& f : frames) {
    SCOPED_TRACE(f.name);
    ASSERT_GE(f.page, 0);
    ASSERT_LT(f.page, static_cast<long>(images.size()));
    ASSERT_EQ(f.r.size(), 4u);
    const FrameShape& shape = shapes.at(f.name);
    const video::CImage* page = images[static_cast<std::size_t>(f.page)];
    ASSERT_LE(f.r[2], static_cast<long>(page->getSize().width));
    ASSERT_LE(f.r[3], static_cast<long>(page->getSize().height));
    for (long y = f.r[1]; y < f.r[3]; ++y)
      for (long x = f.r[0]; x < f.r[2]; ++x)
        ASSERT_EQ(page->getPixel(static_cast<u32>(x), static_cast<u32>(y)).value,
                  framePixel(shape, static_cast<u32>(x - f.r[0] + shape.x0), static_cast<u32>(y - f.r[1] + shape.y0)).value)
            << x << "," << y;
  }
  for (video::CImage* image : images) image->drop();
}

// Each --page-group gets pages of its own after the shared ones, in option order: a frame goes to
// the first group one of whose patterns matches its file name (not its folders), a group that
// matches nothing makes no page, and a group too large for one page takes several.
TEST(AtlasPack, PageGroupsGetPagesOfTheirOwnInOptionOrder) {
  TempDir dir;
  // The 30-pixel frames fill a 64-pixel page four at a time, so the first group takes two pages.
  const std::set<long> shared = {0}, wheat = {1, 2}, hovers = {3}, sun = {4};
  const struct {
    const char* file;
    const char* name;
    const std::set<long>& pages;
  } placed[] = {
      {"in/coin.png", "coin.png", shared},  // no group matches these three
      {"in/lock.png", "lock.png", shared},
      {"in/hover.png", "hover.png", shared},
      {"folder/crops/f_wheat1.png", "crops/f_wheat1.png", wheat},  // by its file name, not its folders
      {"in/f_wheat2.png", "f_wheat2.png", wheat},
      {"in/f_wheat3.png", "f_wheat3.png", wheat},
      {"in/f_wheat4.png", "f_wheat4.png", wheat},
      {"in/f_wheat5.png", "f_wheat5.png", wheat},
      {"in/f_wheat_hover.png", "f_wheat_hover.png", wheat},  // later groups match it too: the first wins
      {"in/farm_hover_large.png", "farm_hover_large.png", hovers},  // the second group, by either pattern
      {"in/site_cow_hover.png", "site_cow_hover.png", hovers},
      {"in/st_sun1.png", "st_sun1.png", sun},  // the fourth group; the third matches nothing
  };
  std::map<std::string, FrameShape> shapes;
  std::vector<std::string> args = {"-o", dir.file("out/Grouped.xml"), "--prefix", "scenes/images/",
                                   "--max-size", "64", "--padding", "1",
                                   "--page-group", "f_wheat*.png,*_wheat_hover.png",
                                   "--page-group", "*_hover_large*,site_*_hover*",
                                   "--page-group", "medal_big_*",
                                   "--page-group", "st_sun?.png,*_hover*",
                                   "--expect-pages", "5", dir.file("folder")};
  for (const auto& p : placed) {
    const u32 n = static_cast<u32>(shapes.size());
    // Transparent margins of their own, so a frame read from the wrong place shows.
    const FrameShape shape{p.file, 34, 33, 2 + n % 3, 1 + n % 2, 32 + n % 3, 31 + n % 2};
    shapes[std::string("scenes/images/") + p.name] = shape;
    fs::create_directories(fs::path(dir.file(p.file)).parent_path());
    ASSERT_TRUE(savePng(dir.file(p.file), shape.width, shape.height, [&](u32 x, u32 y) { return framePixel(shape, x, y); }));
    if (std::string(p.file).rfind("in/", 0) == 0) args.push_back(dir.file(p.file));
  }
  fs::create_directories(dir.file("out"));
  const ToolRun run = runTool(QUARL_ATLASPACK, args);
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> pages;
  const std::vector<PackedFrame> frames = framesOf(readXmlElements(dir.file("out/Grouped.xml")), &pages);
  EXPECT_EQ(pages, (std::vector<std::string>{"Grouped_0.png", "Grouped_1.png", "Grouped_2.png", "Grouped_3.png",
                                             "Grouped_4.png"}));
  ASSERT_EQ(frames.size(), std::size(placed));
  std::set<long> used;
  for (const auto& p : placed) {
    const std::string name = std::string("scenes/images/") + p.name;
    const auto it = std::find_if(frames.begin(), frames.end(), [&](const PackedFrame& f) { return f.name == name; });
    ASSERT_NE(it, frames.end()) << name;
    EXPECT_TRUE(p.pages.count(it->page)) << name << " on page " << it->page;
    used.insert(it->page);
  }
  EXPECT_EQ(used, (std::set<long>{0, 1, 2, 3, 4}));
  // Only the listed pages were written, and each holds its frames' pixels.
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir.file("out"))) written.insert(entry.path().filename().string());
  std::set<std::string> listed(pages.begin(), pages.end());
  listed.insert("Grouped.xml");
  EXPECT_EQ(written, listed);
  expectPixelsOnPages(dir.file("out"), pages, frames, shapes);
}

// Every frame in a group: no shared page, the groups start at page 0; without groups the same
// frames share one page.
TEST(AtlasPack, GroupsWithoutSharedFramesStartAtTheFirstPage) {
  TempDir dir;
  std::map<std::string, FrameShape> shapes;
  std::vector<std::string> files;
  for (const char* file : {"a1.png", "a2.png", "b1.png"}) {
    const FrameShape shape{file, 10, 12, 1, 2, 9, 12};
    shapes[file] = shape;
    files.push_back(dir.file(file));
    ASSERT_TRUE(savePng(files.back(), shape.width, shape.height, [&](u32 x, u32 y) { return framePixel(shape, x, y); }));
  }
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, long> pages;
  } cases[] = {
      {{"--page-group", "b*", "--page-group", "a*"}, {{"b1.png", 0}, {"a1.png", 1}, {"a2.png", 1}}},
      {{"--page-group", "a1.png", "--page-group", "*"}, {{"a1.png", 0}, {"a2.png", 1}, {"b1.png", 1}}},
      {{}, {{"a1.png", 0}, {"a2.png", 0}, {"b1.png", 0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-o", dir.file("out/Set.xml")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), files.begin(), files.end());
    fs::remove_all(dir.file("out"));
    fs::create_directories(dir.file("out"));
    const ToolRun run = runTool(QUARL_ATLASPACK, args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> pages;
    const std::vector<PackedFrame> frames = framesOf(readXmlElements(dir.file("out/Set.xml")), &pages);
    std::map<std::string, long> got;
    long last = 0;
    for (const PackedFrame& f : frames) got[f.name] = f.page, last = std::max(last, f.page);
    EXPECT_EQ(got, c.pages) << run.err;
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(last + 1));
    expectPixelsOnPages(dir.file("out"), pages, frames, shapes);
  }
}

// Each frame's edge pixels are repeated into the half of the padding next to it (the other half
// is its neighbour's), so that filtering at the edge of an opaque frame never reaches a
// transparent pixel; a transparent edge pixel stays transparent around, a partly transparent one
// keeps its alpha, and every other page pixel is transparent. Frame rectangles are not moved.
TEST(AtlasPack, EdgePixelsAreRepeatedIntoTheFramesHalfOfThePadding) {
  TempDir dir;
  const auto opaque = [](u32 x, u32 y) { return SColor(255, 10 + x * 20, 5 + y * 30, 77); };
  // A diamond of radius 3 in an 11 x 11 frame: its trimmed square has transparent corners and
  // half-transparent tips.
  const auto diamond = [](u32 x, u32 y) {
    const u32 dx = x > 5 ? x - 5 : 5 - x, dy = y > 5 ? y - 5 : 5 - y;
    if (dx + dy > 3) return SColor(0);
    return SColor(dx + dy == 3 && (dx == 0 || dy == 0) ? 128 : 255, 200 - x * 9, 40 + y * 9, 120 + x);
  };
  const std::map<std::string, std::function<SColor(u32, u32)>> sources = {{"opaque.png", opaque},
                                                                          {"diamond.png", diamond}};
  ASSERT_TRUE(savePng(dir.file("opaque.png"), 9, 6, opaque));
  ASSERT_TRUE(savePng(dir.file("diamond.png"), 11, 11, diamond));
  const struct {
    u32 padding, ring;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("padding " + std::to_string(c.padding));
    fs::remove_all(dir.file("out"));
    fs::create_directories(dir.file("out"));
    const ToolRun run = runTool(QUARL_ATLASPACK, {"-o", dir.file("out/Ring.xml"), "--padding", std::to_string(c.padding),
                                                  dir.file("opaque.png"), dir.file("diamond.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> pages;
    const std::vector<PackedFrame> frames = framesOf(readXmlElements(dir.file("out/Ring.xml")), &pages);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(frames.size(), 2u);
    video::CImage* page = loadPng(dir.file("out/" + pages[0]));
    ASSERT_NE(page, nullptr);
    const long ring = static_cast<long>(c.ring);
    u32 opaqueRing = 0, overlaps = 0, wrong = 0;
    std::string first;
    for (u32 y = 0; y < page->getSize().height; ++y)
      for (u32 x = 0; x < page->getSize().width; ++x) {
        SColor want(0);
        u32 owners = 0;
        bool inRing = false;
        for (const PackedFrame& f : frames) {
          const long px = static_cast<long>(x), py = static_cast<long>(y);
          if (px < f.r[0] - ring || px >= f.r[2] + ring || py < f.r[1] - ring || py >= f.r[3] + ring) continue;
          ++owners;
          const long fx = std::clamp(px, f.r[0], f.r[2] - 1) - f.r[0], fy = std::clamp(py, f.r[1], f.r[3] - 1) - f.r[1];
          want = sources.at(f.name)(static_cast<u32>(f.b[0] + fx), static_cast<u32>(f.b[1] + fy));
          if (want.getAlpha() == 0) want = SColor(0);
          inRing = px < f.r[0] || px >= f.r[2] || py < f.r[1] || py >= f.r[3];
          if (inRing && f.name == "opaque.png") ++opaqueRing;
        }
        if (owners > 1) ++overlaps;
        const u32 got = page->getPixel(x, y).value;
        if (got != want.value && wrong++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + (inRing ? " (ring): " : ": ") + std::to_string(got) +
                  " instead of " + std::to_string(want.value);
      }
    EXPECT_EQ(overlaps, 0u) << "pixels in two frames' rings";
    EXPECT_EQ(wrong, 0u) << "wrong pixels, the first at " << first;
    // The whole ring around the opaque frame, 9 x 6 pixels, is there.
    EXPECT_EQ(opaqueRing, (9 + 2 * c.ring) * (6 + 2 * c.ring) - 9 * 6);
    page->drop();
  }
}

TEST(AtlasPack, HelpGoesToStandardOutput) {
  const ToolRun run = runTool(QUARL_ATLASPACK, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("usage: atlaspack"), std::string::npos);
  EXPECT_TRUE(run.err.empty());
}

// A failed run reports why, exits non-zero and leaves the old collection as it was.
TEST(AtlasPack, BadInputFailsAndLeavesNoPartialOutput) {
  TempDir dir;
  ASSERT_TRUE(savePng(dir.file("ok.png"), 8, 8, [](u32, u32) { return SColor(0xFFFFFFFFu); }));
  ASSERT_TRUE(savePng(dir.file("huge.png"), 100, 10, [](u32, u32) { return SColor(0xFFFFFFFFu); }));
  ASSERT_TRUE(writeFileBytes(dir.file("notes.png"), "not a picture"));
  ASSERT_TRUE(writeFileBytes(dir.file("Old.xml"), "old"));
  fs::create_directories(dir.file("Out"));

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "usage"},
      {{dir.file("ok.png")}, 2, "usage"},
      {{"-o", dir.file("Old.xml"), "--max-size", "100", dir.file("ok.png")}, 2, "power of two"},
      {{"-o", dir.file("Old.xml"), dir.file("missing.png")}, 1, "no such file"},
      {{"-o", dir.file("Old.xml"), dir.file("ok.png"), dir.file("notes.png")}, 1, "not an image"},
      {{"-o", dir.file("Old.xml"), "--max-size", "64", dir.file("huge.png")}, 1, "does not fit"},
      {{"-o", dir.file("Old.xml"), dir.file("ok.png"), dir.file("ok.png")}, 1, "two frames are named"},
      {{dir.file("ok.png"), "-o"}, 2, "-o needs a value"},
      {{"-o", dir.file("Old.xml"), dir.file("ok.png"), "--prefix"}, 2, "--prefix needs a value"},
      {{"-o", dir.file("Out"), dir.file("ok.png")}, 1, "is a folder"},
      {{"-o", dir.file("Old.xml"), "--page-group", "", dir.file("ok.png")}, 2, "--page-group needs patterns"},
      {{"-o", dir.file("Old.xml"), "--page-group", "a*,,b*", dir.file("ok.png")}, 2, "--page-group needs patterns"},
      {{"-o", dir.file("Old.xml"), "--page-group", "ok*,", dir.file("ok.png")}, 2, "--page-group needs patterns"},
      {{"-o", dir.file("Old.xml"), dir.file("ok.png"), "--page-group"}, 2, "--page-group needs a value"},
      {{"-o", dir.file("Old.xml"), "--expect-pages", "0", dir.file("ok.png")}, 2, "--expect-pages must be"},
      // One frame in a group and one shared make two pages, not the one expected (and the other way round).
      {{"-o", dir.file("Old.xml"), "--page-group", "o*", "--expect-pages", "1", dir.file("ok.png"), dir.file("huge.png")},
       1, "made 2 pages, expected 1"},
      {{"-o", dir.file("Old.xml"), "--expect-pages", "2", dir.file("ok.png"), dir.file("huge.png")},
       1, "made 1 pages, expected 2"},
  };
  for (const Case& c : cases) {
    const ToolRun run = runTool(QUARL_ATLASPACK, c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(dir.file("Old.xml")), "old");
  }
  // Nothing else was left in the folder: no page, no temporary file.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"ok.png", "huge.png", "notes.png", "Old.xml", "Out"}));
  EXPECT_TRUE(fs::is_empty(dir.file("Out")));
}

// The disk fills up while the collection is written, after its page: the old collection and
// its page stay as they were, with nothing new beside them.
TEST(AtlasPack, FailedWriteLeavesTheOldOutputsUntouched) {
  TempDir dir;
  fs::create_directories(dir.file("out"));
  ASSERT_TRUE(savePng(dir.file("old.png"), 4, 4, [](u32, u32) { return SColor(0xFF102030u); }));
  const ToolRun first = runTool(QUARL_ATLASPACK, {"-o", dir.file("out/Frames.xml"), dir.file("old.png")});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::map<std::string, std::string> before = folderFiles(dir.file("out"));

  // Long names make the collection larger than the limit; its page stays far below it.
  std::vector<std::string> args = {"-o", dir.file("out/Frames.xml"), "--prefix", std::string(1000, 'p') + "/"};
  for (int i = 0; i < 12; ++i) {
    args.push_back(dir.file("f" + std::to_string(i) + ".png"));
    ASSERT_TRUE(savePng(args.back(), 2, 2, [i](u32, u32) { return SColor(0xFF000000u | static_cast<u32>(i * 20)); }));
  }
  const ToolRun full = runTool(QUARL_ATLASPACK, args, kFileSizeLimit8K);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
  EXPECT_EQ(folderFiles(dir.file("out")), before);

  // Without the limit the same run succeeds, and only the collection is above it.
  const ToolRun run = runTool(QUARL_ATLASPACK, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(dir.file("out/Frames.xml")), 8192u);
  EXPECT_LT(fs::file_size(dir.file("out/Frames_0.png")), 8192u);
}

// The test pack's own collection: every animation frame is there under its numbered name.
TEST(AtlasPack, TestPackCollectionHoldsTheNumberedAnimationFrames) {
  const std::vector<PackedFrame> frames = framesOf(readXmlElements(std::string(QUARL_TEST_DATA_DIR) + "/atlases/Common.xml"), nullptr);
  std::set<std::string> names;
  for (const PackedFrame& f : frames) names.insert(f.name);
  for (const char* n : {"scenes/images/walk0000.png", "scenes/images/walk0001.png", "scenes/images/walk0002.png",
                        "scenes/images/walk0003.png", "scenes/images/button.png"})
    EXPECT_TRUE(names.count(n)) << n;
}

}  // namespace
}  // namespace quarl::test
