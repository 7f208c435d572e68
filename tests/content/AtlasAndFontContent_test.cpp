// Atlas collections, atlas textures of plain images and bitmap fonts through the real content
// manager: page images written as PNG files by the test, frames registered under their names,
// collections read anew on every request, fonts shared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"

using namespace quarl;
using namespace quarl::test;
using content::CAtlasTextureCollection;
using scene::SAtlasTexture;

namespace {

// Two pages come first, then frames in several rectangle spellings and page indices. A third page
// follows the frames, and one frame sits after the root closes. A frame without "i" lands on page
// 0. For "play" on page one (256 x 128), "0, 0, 64, 32" gives 64/256 = 0.25 and 32/128 = 0.25.
const char* const kCollection = R"(<?xml version="1.0"?>
<AtlasTextureCollection>
  <a f="pages/one.png"/>
  <a f="pages/two.png"/>
  <t n="ui/play.png" r="0, 0, 64, 32" b="2 3" a="4;5"/>
  <t n="ui/stop.png" i="1" r="8;4 24x20"/>
  <t n="ui/wrong.png" i="1" r="10,10,5,20"/>
  <t n="ui/third.png" i="2" r="0,0,1,1"/>
  <t n="ui/negative.png" i="-1" r="0,0,1,1"/>
  <t n="" r="0,0,1,1"/>
  <a f="pages/missing.png"/>
  <t n="ui/lost.png" i="2" r="0,0,1,1"/>
  <t n="ui/late.png" i="2" r="0,0,1,1"/>
</AtlasTextureCollection>
<t n="ui/after.png" r="0,0,1,1"/>
)";

// A texture rounded up to powers of two, as drivers without non-power-of-two support make them.
class PaddedTexture : public video::ITexture {
public:
  explicit PaddedTexture(dimension2d<u32> image) : image(image) {}
  void* lock(bool) override { return nullptr; }
  void unlock() override {}
  dimension2d<u32> getImageSize() const override { return image; }
  // Each side is reported rounded up to a power of two, for example 300 x 200 as 512 x 256.
  // getImageSize keeps the size the image really has, so the two sizes differ whenever a side is
  // not already a power of two.
  dimension2d<u32> getSize() const override { return dimension2d<u32>(roundUp(image.width), roundUp(image.height)); }
  u32 getDriverType() const override { return video::EDT_NULL; }
  video::ColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
  u32 getPitch() const override { return 0; }
  void rebuildMipMaps() override {}
  video::CImage* getImage() const override { return nullptr; }
  void dropImage() override {}

private:
  // Doubles from 1 until it reaches n, so 100 becomes 128, 64 stays 64, and 0 or 1 give 1.
  static u32 roundUp(u32 n) {
    u32 p = 1;
    while (p < n) p <<= 1;
    return p;
  }
  dimension2d<u32> image;
};

class PaddingDriver : public CRecordingVideoDriver {
public:
  // Every texture this driver makes pads the image size it is given; a null image makes no
  // texture.
  video::ITexture* createTextureFromImage(video::CImage* image) override {
    return image ? new PaddedTexture(image->getSize()) : nullptr;
  }
};

class AtlasAndFontContentTest : public ::testing::Test {
protected:
  // Runs once for the suite, so the services exist before the first SetUp asks EngineServices for
  // the node factory.
  static void SetUpTestSuite() {
    video::installVideoServices();
    scene::installSceneServices();
    content::installContentServices();
    content::installAtlasAndFontProcessors();
  }

  // A new driver and content bed for each test, so files written and content cached by one test
  // are not seen by the next.
  void SetUp() override {
    driver = new CRecordingVideoDriver();
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
  }
  // The bed is deleted before the driver it was built with is dropped.
  void TearDown() override {
    delete bed;
    driver->drop();
  }

  CAtlasTextureCollection* loadCollection(const char* path) {
    return content::createContent<CAtlasTextureCollection>(bed->manager, stringw(path));
  }

  // Looks a frame up by name through the manager. It can find a frame a collection registered, or
  // fall back to an image file of that name; with neither it is null. Every caller drops a
  // non-null result, so each one carries a reference of its own.
  SAtlasTexture* frame(const char* name) {
    return static_cast<SAtlasTexture*>(bed->manager->getContent(ContentTypes::AtlasTexture, stringw(name), true));
  }

  CRecordingVideoDriver* driver = nullptr;
  ContentBed* bed = nullptr;
};

// Compares both corners in texture coordinates, each within the tolerance EXPECT_FLOAT_EQ allows.
void expectRect(const rectf& rect, f32 left, f32 top, f32 right, f32 bottom) {
  EXPECT_FLOAT_EQ(rect.upperLeft.x, left);
  EXPECT_FLOAT_EQ(rect.upperLeft.y, top);
  EXPECT_FLOAT_EQ(rect.lowerRight.x, right);
  EXPECT_FLOAT_EQ(rect.lowerRight.y, bottom);
}

TEST_F(AtlasAndFontContentTest, TheThreeProcessorsAreRegistered) {
  for (ContentType type : {ContentTypes::AtlasTexture, ContentTypes::AtlasTextureCollection, ContentTypes::Font})
    ASSERT_NE(bed->processors->findProcessor(type), nullptr);
  // The atlas and font processors follow the video driver; the collection's does not.
  EXPECT_NE(bed->processors->findProcessor(ContentTypes::AtlasTexture)->getEventMask(), 0u);
  EXPECT_NE(bed->processors->findProcessor(ContentTypes::Font)->getEventMask(), 0u);
  EXPECT_EQ(bed->processors->findProcessor(ContentTypes::AtlasTextureCollection)->getEventMask(), 0u);
}

TEST_F(AtlasAndFontContentTest, CollectionRegistersItsFramesUnderTheirNames) {
  bed->makePng("atlases/pages/one.png", 256, 128);
  bed->makePng("atlases/pages/two.png", 32, 64);
  bed->write("atlases/Common.xml", kCollection);

  CAtlasTextureCollection* collection = loadCollection("atlases/Common.xml");
  ASSERT_NE(collection, nullptr);
  // The count includes the page whose file is absent.
  EXPECT_EQ(collection->getPageCount(), 3u);
  EXPECT_NE(collection->getPageTexture(0), nullptr);
  // Page 2 is "pages/missing.png", which has no file, so it has no texture.
  EXPECT_EQ(collection->getPageTexture(2), nullptr);
  // play, stop, wrong and the two on the third page, which only exists once its "a" is read
  // and cannot be loaded.
  ASSERT_EQ(collection->getAtlasTextureCount(), 3u);

  SAtlasTexture* play = frame("ui/play.png");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play, collection->getAtlasTexture(0));
  // 64/256 and 32/128 are both 0.25. The "b" margin "2 3" and "a" margin "4;5" are read below with
  // different separators.
  expectRect(play->getTextureRect(), 0.0f, 0.0f, 0.25f, 0.25f);
  EXPECT_EQ(play->getMarginBefore(), vector2df(2.0f, 3.0f));
  EXPECT_EQ(play->getMarginAfter(), vector2df(4.0f, 5.0f));
  EXPECT_EQ(play->getPageTexture(), collection->getPageTexture(0));
  // "play" has no digits before its extension, so it has no frame number.
  EXPECT_EQ(play->getFrameNumber(), -1);

  // Any separator between the numbers.
  SAtlasTexture* stop = frame("ui/stop.png");
  ASSERT_NE(stop, nullptr);
  // Page two is 32 x 64, and "24x20" is read as right and bottom rather than as a size: 8/32,
  // 4/64, 24/32, 20/64.
  expectRect(stop->getTextureRect(), 8.0f / 32.0f, 4.0f / 64.0f, 24.0f / 32.0f, 20.0f / 64.0f);
  // An inverted rectangle is the whole page.
  SAtlasTexture* wrong = frame("ui/wrong.png");
  ASSERT_NE(wrong, nullptr);
  // Right 5 lies left of left 10.
  expectRect(wrong->getTextureRect(), 0.0f, 0.0f, 1.0f, 1.0f);

  // Not registered: a page index equal to the count, a negative one, one on a page that does
  // not load, and anything after the root's end. Those names then open files, which are absent.
  for (const char* name : {"ui/third.png", "ui/negative.png", "ui/lost.png", "ui/after.png"})
    EXPECT_EQ(frame(name), nullptr) << name;
  // Still one search path after the failed lookups of the absent names.
  EXPECT_EQ(bed->manager->getSearchPathCount(), 1u);

  play->drop();
  stop->drop();
  wrong->drop();
  collection->drop();
}

// Rectangles at the edges of what a frame may be: empty ones are frames, numbers no pixel
// position can take make the rectangle as wrong as an inverted one.
TEST_F(AtlasAndFontContentTest, EmptyRectanglesAreFramesAndNumbersOutOfRangeMeanTheWholePage) {
  bed->makePng("pages/one.png", 256, 128);
  bed->write("Edges.xml", R"(<AtlasTextureCollection>
  <a f="pages/one.png"/>
  <t n="zero-width" r="16,8,16,40"/>
  <t n="zero-height" r="16,8,48,8"/>
  <t n="point" r="64,32,64,32"/>
  <t n="huge" r="0,0,3e9,10"/>
  <t n="huge-y" r="0,0,10,2147483648"/>
  <t n="below" r="-3e9,0,10,10"/>
  <t n="infinite" r="0,0,1e39,10"/>
  <t n="largest" r="0,0,2147483520,10"/>
  <t n="smallest" r="-2147483648,0,0,10"/>
</AtlasTextureCollection>
)");
  CAtlasTextureCollection* collection = loadCollection("Edges.xml");
  ASSERT_NE(collection, nullptr);
  // "largest" (2147483520, the largest float below 2^31) and "smallest" (-2^31) still fit a signed
  // 32-bit position. They are divided as they stand even though they lie far off a 256 x 128 page.
  // 3e9, 2^31, -3e9 and 1e39 do not fit, so those rectangles become the whole page. No report is
  // installed here, so nothing is refused.
  const struct {
    const char* name;
    f32 left, top, right, bottom;
  } cases[] = {
      {"zero-width", 16.0f / 256, 8.0f / 128, 16.0f / 256, 40.0f / 128},
      {"zero-height", 16.0f / 256, 8.0f / 128, 48.0f / 256, 8.0f / 128},
      {"point", 0.25f, 0.25f, 0.25f, 0.25f},
      {"huge", 0.0f, 0.0f, 1.0f, 1.0f},
      {"huge-y", 0.0f, 0.0f, 1.0f, 1.0f},
      {"below", 0.0f, 0.0f, 1.0f, 1.0f},
      {"infinite", 0.0f, 0.0f, 1.0f, 1.0f},
      {"largest", 0.0f, 0.0f, 2147483520.0f / 256, 10.0f / 128},
      {"smallest", -2147483648.0f / 256, 0.0f, 0.0f, 10.0f / 128},
  };
  // SCOPED_TRACE names the failing case, and each frame is dropped before the next lookup.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SAtlasTexture* texture = frame(c.name);
    ASSERT_NE(texture, nullptr);
    expectRect(texture->getTextureRect(), c.left, c.top, c.right, c.bottom);
    texture->drop();
  }
  collection->drop();
}

// The reports a program installed heard, one line each.
std::vector<std::string> gWrongFrames;

void recordWrongFrame(const content::SWrongAtlasFrame& wrong) {
  gWrongFrames.push_back(narrow(wrong.file) + " | " + narrow(wrong.frame) + " | " + narrow(wrong.rect) + " | " +
                         std::to_string(wrong.pageSize.width) + "x" + std::to_string(wrong.pageSize.height));
}

// With a report installed, a frame that is no rectangle of its page is left out, as a missing
// one, and reported once; one that ends exactly on the page's edges is a frame.
TEST_F(AtlasAndFontContentTest, AProgramsReportLeavesOutFramesThatAreNoRectangleOfTheirPage) {
  bed->makePng("pages/one.png", 256, 128);
  bed->write("Wrong.xml", R"(<AtlasTextureCollection>
  <a f="pages/one.png"/>
  <t n="whole" r="0,0,256,128"/>
  <t n="corner" r="256,128,256,128"/>
  <t n="s32-largest" r="2,2,2147483647,100"/>
  <t n="two-to-31" r="2,2,2147483648,100"/>
  <t n="two-to-32-and-1" r="2,2,4294967297,100"/>
  <t n="past-right" r="0,0,257,128"/>
  <t n="past-bottom" r="0,0,256,129"/>
  <t n="inverted" r="10,10,5,20"/>
  <t n="left-of-page" r="-1,0,10,10"/>
  <t n="above-page" r="0,-2147483648,10,10"/>
</AtlasTextureCollection>
)");
  // The list is global, so it is emptied before this load adds to it.
  gWrongFrames.clear();
  // The previous report is kept and put back right after the load. Only this collection reports
  // here, and later tests run with whatever was installed before.
  const content::WrongAtlasFrameReport outer = content::setWrongAtlasFrameReport(&recordWrongFrame);
  CAtlasTextureCollection* collection = loadCollection("Wrong.xml");
  content::setWrongAtlasFrameReport(outer);
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->getAtlasTextureCount(), 2u);
  SAtlasTexture* whole = frame("whole");
  ASSERT_NE(whole, nullptr);
  expectRect(whole->getTextureRect(), 0.0f, 0.0f, 1.0f, 1.0f);
  SAtlasTexture* corner = frame("corner");
  ASSERT_NE(corner, nullptr);
  // A point on the bottom-right corner ends exactly on the page's edges, so it is kept as 1, 1, 1,
  // 1.
  expectRect(corner->getTextureRect(), 1.0f, 1.0f, 1.0f, 1.0f);
  // Listed in file order. "s32-largest" fits a signed 32-bit number, yet it is refused because it
  // passes the 256-wide page. Without a report, the same kind of value was divided as it stood.
  const std::vector<std::string> refused = {"s32-largest | 2,2,2147483647,100", "two-to-31 | 2,2,2147483648,100",
                                            "two-to-32-and-1 | 2,2,4294967297,100", "past-right | 0,0,257,128",
                                            "past-bottom | 0,0,256,129", "inverted | 10,10,5,20",
                                            "left-of-page | -1,0,10,10", "above-page | 0,-2147483648,10,10"};
  ASSERT_EQ(gWrongFrames.size(), refused.size());
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(gWrongFrames[i], "Wrong.xml | " + refused[i] + " | 256x128");
    // Asked for, the name is a missing frame.
    const std::string name = refused[i].substr(0, refused[i].find(' '));
    EXPECT_EQ(frame(name.c_str()), nullptr) << name;
  }
  whole->drop();
  corner->drop();
  collection->drop();
}

TEST_F(AtlasAndFontContentTest, CollectionsLoadAnewButTheCacheKeepsTheFirstFrames) {
  bed->makePng("atlases/pages/one.png", 256, 128);
  bed->makePng("atlases/pages/two.png", 32, 64);
  bed->write("atlases/Common.xml", kCollection);
  CAtlasTextureCollection* first = loadCollection("atlases/Common.xml");
  CAtlasTextureCollection* second = loadCollection("atlases/Common.xml");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first->getAtlasTexture(0), second->getAtlasTexture(0));
  EXPECT_EQ(bed->manager->getCache(ContentTypes::AtlasTextureCollection), nullptr);
  SAtlasTexture* play = frame("ui/play.png");
  // The name still gives the first collection's frame; the second load did not replace it.
  EXPECT_EQ(play, first->getAtlasTexture(0));
  play->drop();
  first->drop();
  second->drop();

  // Once nothing holds the frames, garbage collection frees them, and the name opens a file.
  bed->manager->collectGarbage();
  EXPECT_EQ(frame("ui/play.png"), nullptr);
  // With the cached frame gone, the same name now resolves to a plain image file and becomes a
  // whole-page frame.
  bed->makePng("ui/play.png", 10, 10);
  SAtlasTexture* file = frame("ui/play.png");
  ASSERT_NE(file, nullptr);
  expectRect(file->getTextureRect(), 0.0f, 0.0f, 1.0f, 1.0f);
  file->drop();
}

// The real manager with every batch of image textures recorded.
class CBatchRecordingManager : public content::CContentManager {
public:
  using CContentManager::CContentManager;
  // Records each call's paths joined by spaces, in call order, and then hands the call to the real
  // manager unchanged.
  void getImageTextures(const array<stringw>& paths, bool relative, array<IContentObject*>& out) override {
    std::string batch;
    for (u32 i = 0; i < paths.size(); ++i) batch += (i ? " " : "") + narrow(paths[i]);
    batches.push_back(batch);
    CContentManager::getImageTextures(paths, relative, out);
  }
  std::vector<std::string> batches;
};

TEST_F(AtlasAndFontContentTest, PagesListedBeforeAFrameLoadAsOneBatch) {
  bed->makePng("atlases/pages/one.png", 256, 128);
  bed->makePng("atlases/pages/two.png", 32, 64);
  bed->write("atlases/Common.xml", kCollection);
  // A separate manager over the bed's file system and processors, so its batches can be recorded;
  // it is dropped at the end of the test.
  CBatchRecordingManager* manager = new CBatchRecordingManager(driver, bed->fileSystem, bed->processors);
  CAtlasTextureCollection* collection =
      content::createContent<CAtlasTextureCollection>(manager, stringw(u"atlases/Common.xml"));
  ASSERT_NE(collection, nullptr);
  // The page listed after the frames comes in a batch of its own, before the next frame.
  const std::vector<std::string> expected = {"pages/one.png pages/two.png", "pages/missing.png"};
  EXPECT_EQ(manager->batches, expected);
  EXPECT_EQ(collection->getAtlasTextureCount(), 3u);
  collection->drop();
  manager->drop();
}

// Collections loaded together: every page of all of them in one batch, each collection as a
// request of its own gives it, and its pages the textures that batch made.
TEST_F(AtlasAndFontContentTest, CollectionsLoadedTogetherBatchAllTheirPages) {
  bed->makePng("atlases/pages/one.png", 256, 128);
  bed->makePng("atlases/pages/two.png", 32, 64);
  bed->makePng("level/three.png", 16, 16);
  bed->write("atlases/Common.xml", kCollection);
  bed->write("level/Level.xml", R"(<AtlasTextureCollection><a f="three.png"/><t n="lv/a.png" r="0,0,8,8"/>
    </AtlasTextureCollection>)");
  CBatchRecordingManager* manager = new CBatchRecordingManager(driver, bed->fileSystem, bed->processors);
  array<stringw> paths;
  // The absent file sits between two real ones, to show that its slot stays null without shifting
  // the others.
  for (const char16_t* path : {u"atlases/Common.xml", u"absent.xml", u"level/Level.xml"}) paths.push_back(stringw(path));
  array<CAtlasTextureCollection*> loaded;
  content::loadAtlasCollections(manager, paths, true, loaded);
  // One slot per requested path, in request order.
  ASSERT_EQ(loaded.size(), 3u);
  ASSERT_NE(loaded[0], nullptr);
  EXPECT_EQ(loaded[1], nullptr);
  ASSERT_NE(loaded[2], nullptr);
  ASSERT_FALSE(manager->batches.empty());
  // The pages appear joined to each collection's folder, for example "three.png" under "level/" as
  // "level/three.png". They come in collection order, and the missing page is included.
  EXPECT_EQ(manager->batches[0], "atlases/pages/one.png atlases/pages/two.png atlases/pages/missing.png level/three.png");
  EXPECT_EQ(loaded[0]->getAtlasTextureCount(), 3u);
  EXPECT_EQ(loaded[2]->getAtlasTextureCount(), 1u);
  // The textures the first batch made and no second ones.
  EXPECT_EQ(driver->texturesCreated, 3u);
  const content::CContentTypeCache* textures = manager->getCache(ContentTypes::ImageTexture);
  ASSERT_NE(textures, nullptr);
  EXPECT_EQ(textures->size(), 3u);
  for (CAtlasTextureCollection* collection : loaded)
    if (collection) collection->drop();
  manager->drop();
}

TEST_F(AtlasAndFontContentTest, RectanglesAreDividedByTheImageSizeNotThePaddedTextureSize) {
  // The default bed is deleted before its driver is dropped, and both are rebuilt around the
  // padding driver.
  delete bed;
  driver->drop();
  driver = new PaddingDriver();
  bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
  // 100 x 50 is padded to 128 x 64. Dividing play's 64 x 32 by the image gives 0.64; dividing by
  // the texture would give 0.5.
  bed->makePng("atlases/pages/one.png", 100, 50);
  bed->makePng("atlases/pages/two.png", 32, 64);
  bed->makePng("plain.png", 300, 200);
  bed->write("atlases/Common.xml", kCollection);

  CAtlasTextureCollection* collection = loadCollection("atlases/Common.xml");
  ASSERT_NE(collection, nullptr);
  ASSERT_GE(collection->getAtlasTextureCount(), 1u);
  expectRect(collection->getAtlasTexture(0)->getTextureRect(), 0.0f, 0.0f, 0.64f, 0.64f);
  collection->drop();

  // A plain image covers its share of the padded texture: 300 x 200 in 512 x 256.
  SAtlasTexture* plain = frame("plain.png");
  ASSERT_NE(plain, nullptr);
  // 300/512 = 0.5859375 and 200/256 = 0.78125.
  expectRect(plain->getTextureRect(), 0.0f, 0.0f, 0.5859375f, 0.78125f);
  plain->drop();
}

TEST_F(AtlasAndFontContentTest, PlainImagesAreWholePageFrames) {
  bed->makePng("anim/walk0003.png", 30, 20);
  SAtlasTexture* walk = frame("anim/walk0003.png");
  ASSERT_NE(walk, nullptr);
  expectRect(walk->getTextureRect(), 0.0f, 0.0f, 1.0f, 1.0f);
  // The digits before the extension, "0003", give frame 3, and the text before them gives the base
  // name.
  EXPECT_EQ(walk->getFrameNumber(), 3);
  EXPECT_EQ(narrow(walk->getBaseName()), "anim/walk");
  EXPECT_EQ(walk->getMarginBefore(), vector2df());
  SAtlasTexture* again = frame("anim/walk0003.png");
  // A second request for the same image name returns the same shared object, and each of the two
  // references is dropped.
  EXPECT_EQ(again, walk);
  again->drop();
  walk->drop();
}

TEST_F(AtlasAndFontContentTest, SavedCollectionReadsBackWhole) {
  bed->makePng("out/pages/a.png", 64, 64);
  bed->makePng("out/pages/b.png", 128, 32);
  // Built by hand under the key "built", not loaded from a file.
  CAtlasTextureCollection* built = new CAtlasTextureCollection(ContentKey(bed->manager, u"built"));
  content::SAtlasImageRecord record;
  record.name = "z.png";
  // The rectangle runs left, top, right, bottom, so this is 0, 0, 16, 16. The record is reused,
  // and each later image keeps the rectangle and margins set before it.
  record.rect[2] = 16;
  record.rect[3] = 16;
  record.marginBefore = vector2df(1.0f, 2.0f);
  record.marginAfter = vector2df(3.0f, 4.0f);
  built->addImage(u"pages/b.png", record);
  record.name = "y.png";
  built->addImage(u"pages/a.png", record);
  record.name = "x.png";
  record.rect[0] = 8;
  built->addImage(u"pages/b.png", record);
  // Pages are counted once each, in the order they were first added: b, then a.
  EXPECT_EQ(built->getPageCount(), 2u);
  ASSERT_TRUE(bed->manager->saveContent(ContentTypes::AtlasTextureCollection, built, u"out/saved.xml", nullptr));
  built->drop();

  CAtlasTextureCollection* back = loadCollection("out/saved.xml");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getPageCount(), 2u);
  EXPECT_EQ(narrow(back->getPageFile(0)), "pages/b.png");
  ASSERT_EQ(back->getAtlasTextureCount(), 3u);
  // Sorted by page, then name.
  EXPECT_EQ(narrow(back->getAtlasTexture(0)->getContentKey().getName()), "x.png");
  EXPECT_EQ(narrow(back->getAtlasTexture(1)->getContentKey().getName()), "z.png");
  EXPECT_EQ(narrow(back->getAtlasTexture(2)->getContentKey().getName()), "y.png");
  // x is 8, 0, 16, 16 on the 128 x 32 page b: 8/128, 0, 16/128, 16/32.
  expectRect(back->getAtlasTexture(0)->getTextureRect(), 8.0f / 128.0f, 0.0f, 16.0f / 128.0f, 0.5f);
  EXPECT_EQ(back->getAtlasTexture(0)->getMarginAfter(), vector2df(3.0f, 4.0f));
  back->drop();
}

const char* const kFontFile = R"(<?xml version="1.0"?>
<Font Type="Bitmap">
  <Texture Filename="glyphs.png"/>
  <c c="a" r="0,0,8,10"/>
  <c c=" " r="8,0,12,10"/>
</Font>
)";

TEST_F(AtlasAndFontContentTest, FontsLoadOnceAndShare) {
  bed->makePng("fonts/glyphs.png", 16, 16);
  bed->write("fonts/small.qfnt", kFontFile);
  bed->write("fonts/other.qfnt", "<Font Type=\"Vector\"><c c=\"a\" r=\"0,0,8,10\"/></Font>");

  content::CFontBase* font = content::createContent<content::CFontBase>(bed->manager, stringw(u"fonts/small.qfnt"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getGlyphCount(), 2u);
  // The space glyph, second in the file, is the default.
  EXPECT_EQ(font->getDefaultGlyphIndex(), 1);
  ASSERT_EQ(font->getPageCount(), 1u);
  ASSERT_NE(font->getPage(0), nullptr);
  // The page file is resolved relative to the font file's folder.
  EXPECT_EQ(narrow(font->getPage(0)->getContentKey().getName()), "fonts/glyphs.png");
  content::CFontBase* again = content::createContent<content::CFontBase>(bed->manager, stringw(u"fonts/small.qfnt"));
  // The second request returns the shared font rather than reading the file again.
  EXPECT_EQ(again, font);
  again->drop();
  font->drop();

  // A font whose Type is not "Bitmap" does not load.
  EXPECT_EQ(bed->manager->getContent(ContentTypes::Font, u"fonts/other.qfnt", true), nullptr);
  EXPECT_FALSE(bed->manager->saveContent(ContentTypes::Font, font, u"fonts/saved.qfnt", nullptr));
}

}  // namespace
