// The image, image-texture and scene processors through the real manager, with PNG files made
// by a standard tool, scene files written by the test and a driver that makes memory textures.
#include "engine/content/ContentProcessors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/content/ImageTexture.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/RealTypeDriver.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::test {
namespace {

using content::CImageTexture;

// Each test gets a fresh recording driver and content bed, while the video, scene and content
// services are installed only once for the whole suite.
class ContentProcessorsTest : public ::testing::Test {
protected:
  // This runs before any SetUp in the suite, so EngineServices can already hand SetUp the node
  // factory that the scene processor builds trees with.
  static void SetUpTestSuite() {
    video::installVideoServices();
    scene::installSceneServices();
    content::installContentServices();
  }

  void SetUp() override {
    driver = new CRecordingVideoDriver();
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
  }
  // The bed goes first, so the manager and processors manager built with this driver are gone
  // before the fixture drops its own reference to the driver.
  void TearDown() override {
    delete bed;
    driver->drop();
  }

  // The manager has no cache for a type until something of that type is asked for, so a null cache
  // counts as zero entries rather than failing the test.
  u32 cachedOf(ContentType type) const {
    const content::CContentTypeCache* cache = bed->manager->getCache(type);
    return cache ? cache->size() : 0;
  }

  CRecordingVideoDriver* driver = nullptr;
  ContentBed* bed = nullptr;
};

// Each processor's index in the processors manager must match its row, so the rows are in
// registration order; "itex" is the only priority above zero.
TEST_F(ContentProcessorsTest, TheProcessorsOfThisLibraryAreRegisteredInOrder) {
  // Code, priority, listens to device events.
  const struct {
    const char* code;
    s32 priority;
    bool listens;
  } expected[] = {{"itex", 1, true},  {"atex", 0, true},  {"atxc", 0, false}, {"imag", 0, false},
                  {"snod", 0, false}, {"font", 0, true},  {"prtc", 0, false}, {"pemt", 0, false}};
  // This is an ASSERT so the loop below never asks for an index past the registered processors.
  ASSERT_EQ(bed->processors->getProcessorCount(), std::size(expected));
  for (u32 i = 0; i < std::size(expected); ++i) {
    const content::IContentProcessor* processor = bed->processors->getProcessor(i);
    EXPECT_EQ(processor->getContentType(), typeCode(expected[i].code)) << i;
    EXPECT_EQ(processor->getPriority(), expected[i].priority) << expected[i].code;
    EXPECT_EQ(processor->getEventMask() != 0u, expected[i].listens) << expected[i].code;
  }
}

// The texture loads its image through the manager, and the texture is cached under the request.
// The image stays in the cache under the file's name only while someone else holds it: a texture
// that let its image go holds the pixels itself, so a decoded copy nobody holds would only take
// memory until the next collection.
TEST_F(ContentProcessorsTest, TextureCachesItselfUnderTheRequestAndItsImageOnlyWhileHeld) {
  // releaseImage sets the driver's ETCF_RELEASE_IMAGE flag, imageHeld makes the test take its own
  // Image reference first, and imagesCached is the expected Image cache size while the texture
  // lives.
  const struct {
    const char* name;
    bool releaseImage;
    bool imageHeld;
    u32 imagesCached;
  } cases[] = {
      {"released, held by nobody", true, false, 0},
      {"kept by the texture", false, false, 1},
      {"released, held by the caller", true, true, 1},
  };
  // One PNG serves every case; each case ends with an empty cache (checked below), so the next
  // case loads everything afresh.
  bed->makePng("scenes/images/Cursor.png", 300, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver->setTextureCreationFlag(video::ETCF_RELEASE_IMAGE, c.releaseImage);
    // The caller's Image reference is taken before the texture is requested and dropped only after
    // the first collection. In the third case that is what keeps the image cached.
    IContentObject* held =
        c.imageHeld ? bed->manager->getContent(ContentTypes::Image, stringw(u"scenes/images/Cursor.png"), true) : nullptr;
    // texturesCreated counts across all cases on the same driver, so each case compares against
    // its own starting value.
    const u32 texturesBefore = driver->texturesCreated;

    IContentObject* loaded =
        bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"scenes/images/Cursor.png"), true);
    ASSERT_NE(loaded, nullptr);
    CImageTexture* texture = static_cast<CImageTexture*>(loaded);
    ASSERT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture->getTexture()->getImageSize(), dimension2d<u32>(300, 200));
    EXPECT_EQ(narrow(texture->getSourceFile()), "scenes/images/Cursor.png");
    EXPECT_EQ(texture->getKeepsImage(), !c.releaseImage);
    // Two references: the one the caller got from getContent and the one the ImageTexture cache
    // keeps.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    // Traced: released and unheld gives 0, kept by the texture gives 1, released but held by the
    // caller gives 1.
    EXPECT_EQ(cachedOf(ContentTypes::Image), c.imagesCached);
    EXPECT_EQ(cachedOf(ContentTypes::ImageTexture), 1u);

    IContentObject* again =
        bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"scenes/images/Cursor.png"), true);
    EXPECT_EQ(again, loaded);
    // Exactly one more texture across both requests, which shows the second request came from the
    // cache and did not go to the driver.
    EXPECT_EQ(driver->texturesCreated, texturesBefore + 1);
    again->drop();

    // Collection leaves the texture with its holder and whatever image is still held.
    bed->manager->collectGarbage();
    EXPECT_EQ(cachedOf(ContentTypes::Image), c.imagesCached);
    EXPECT_EQ(cachedOf(ContentTypes::ImageTexture), 1u);
    texture->drop();
    if (held) held->drop();
    // Twice: images come before textures in a collection, so a texture's kept image goes next time.
    bed->manager->collectGarbage();
    bed->manager->collectGarbage();
    // getCachedCount spans every type, so this proves both the image and the texture have left.
    EXPECT_EQ(bed->manager->getCachedCount(), 0u);
  }
}

// The file has a .png name but text content, so the image codec fails. One warning naming the path
// is logged, and neither the image nor a texture is cached.
TEST_F(ContentProcessorsTest, UnreadableImageWarnsAndCachesNothing) {
  bed->write("images/broken.png", "not a picture at all");
  LogCapture log;
  EXPECT_EQ(bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"images/broken.png"), true), nullptr);
  EXPECT_EQ(log.count(2), 1u);
  EXPECT_TRUE(log.contains("Can't load image: images/broken.png"));
  EXPECT_EQ(bed->manager->getCachedCount(), 0u);
}

TEST_F(ContentProcessorsTest, ImagesSaveAndLoadBackThroughTheCodecs) {
  bed->makePng("in.png", 4, 3);
  video::CImage* image = content::createContent<video::CImage>(bed->manager, stringw(u"in.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getReferenceCount(), 2);  // shared: the caller's and the cache's
  EXPECT_TRUE(content::saveImage(bed->manager, image, stringw(u"out.png")));
  EXPECT_TRUE(content::saveImage(bed->manager, image, stringw(u"out.jpg"), 90));
  EXPECT_FALSE(content::saveImage(bed->manager, image, stringw(u"out.bmp")));
  // The PNG copy is the one read back, so its pixels can be compared for exact equality.
  video::CImage* back = content::createContent<video::CImage>(bed->manager, stringw(u"out.png"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getSize(), dimension2d<u32>(4, 3));
  // (3, 2) is the last pixel of a 4x3 image; the source is one colour, so it stands for every
  // pixel.
  EXPECT_EQ(back->getPixel(3, 2).value, image->getPixel(3, 2).value);
  back->drop();
  image->drop();
}

// Events 10 then 11, as the device sends them: the processors manager first, then the manager.
TEST_F(ContentProcessorsTest, DriverChangeRemakesEveryCachedTextureFromItsFile) {
  bed->makePng("a.png", 8, 8);
  bed->makePng("b.png", 16, 4);
  CImageTexture* a =
      static_cast<CImageTexture*>(bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"a.png"), true));
  CImageTexture* b =
      static_cast<CImageTexture*>(bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"b.png"), true));
  ASSERT_TRUE(a && b);
  // Only a and b keep their textures alive, so the unheld decoded images are collected. Any remade
  // texture must therefore be read again from a.png and b.png.
  bed->manager->collectGarbage();  // the images go; they must come back from the files

  // The processors manager gets each event before the manager, the device order given in the
  // comment above.
  auto deliver = [&](IEvent* event) {
    bed->processors->sendEvent(SendMode::SelfThenChildren, event);
    bed->manager->sendEvent(SendMode::SelfThenChildren, event);
  };
  // After removal the textures are emptied and both managers report no driver.
  CEventDeviceParametersApplied removed;
  deliver(&removed);
  EXPECT_EQ(a->getTexture(), nullptr);
  EXPECT_EQ(b->getTexture(), nullptr);
  EXPECT_EQ(bed->manager->getVideoDriver(), nullptr);
  EXPECT_EQ(bed->processors->getVideoDriver(), nullptr);

  // A null driver makes no textures: they stay empty.
  CRecordingVideoDriver nullTyped;
  CEventVideoDriverCreated toNull(&nullTyped);
  deliver(&toNull);
  EXPECT_EQ(a->getTexture(), nullptr);
  EXPECT_EQ(nullTyped.texturesCreated, 0u);
  // Removing again clears the managers' pointer to nullTyped before that stack object goes out of
  // scope.
  deliver(&removed);

  // The driver is made on the heap because the managers take it over on creation. The test drops
  // its reference only after the final removal.
  CRealTypeDriver* real = new CRealTypeDriver();
  CEventVideoDriverCreated created(real);
  deliver(&created);
  ASSERT_NE(a->getTexture(), nullptr);
  ASSERT_NE(b->getTexture(), nullptr);
  // Two textures, one each for a and b; b's 16x4 size shows each texture was rebuilt from its own
  // file.
  EXPECT_EQ(real->texturesCreated, 2u);
  EXPECT_EQ(b->getTexture()->getImageSize(), dimension2d<u32>(16, 4));
  EXPECT_EQ(bed->manager->getVideoDriver(), real);

  // New requests are made by the new driver.
  bed->makePng("c.png", 2, 2);
  IContentObject* c = bed->manager->getContent(ContentTypes::ImageTexture, stringw(u"c.png"), true);
  ASSERT_NE(c, nullptr);
  // The third texture, for c, comes from the new driver, not the recording one.
  EXPECT_EQ(real->texturesCreated, 3u);
  c->drop();
  a->drop();
  b->drop();
  // The manager and processors still hold the driver: give it back first.
  deliver(&removed);
  real->drop();
}

// The file is deleted after the first load, yet the second request still succeeds. So the tree
// comes from the one cached entry, and each request gets a distinct copy that only the caller
// references.
TEST_F(ContentProcessorsTest, SceneFileIsReadOnceAndEveryRequestGetsItsOwnTree) {
  bed->write("scenes/OptionsScene.qscn",
             "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\">"
             "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"A\"/></Properties></SceneNode>"
             "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"B\"/></Properties></SceneNode>"
             "</SceneNode>");
  scene::CBaseNode* first =
      content::createContent<scene::CBaseNode>(bed->manager, stringw(u"scenes/OptionsScene.qscn"));
  ASSERT_NE(first, nullptr);
  std::filesystem::remove(bed->dir.file("scenes/OptionsScene.qscn"));
  scene::CBaseNode* second =
      content::createContent<scene::CBaseNode>(bed->manager, stringw(u"scenes/OptionsScene.qscn"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getChildCount(), 2u);
  EXPECT_EQ(second->getChildCount(), 2u);
  EXPECT_EQ(narrow(second->getTypeName()), "SceneNode");
  EXPECT_EQ(first->getReferenceCount(), 1);
  EXPECT_EQ(second->getReferenceCount(), 1);
  EXPECT_EQ(cachedOf(ContentTypes::SceneNode), 1u);
  first->drop();
  second->drop();
}

// The root's class is ClassOverride when that name is a registered node type, otherwise it is
// Type. An unknown Type with no usable override yields no root.
TEST_F(ContentProcessorsTest, SceneRootClassComesFromClassOverrideWhenRegistered) {
  struct Case {
    const char* classOverride;
    const char* type;
    const char* made;  // null: nothing
  };
  const Case cases[] = {
      {"ControlNode", "BaseNode", "ControlNode"},
      {"GMapScene", "SceneNode", "SceneNode"},
      {"", "ControlNode", "ControlNode"},
      {"GMapScene", "NoSuchNode", nullptr},
  };
  u32 index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case gets its own file name, so a cached entry from an earlier case is never reused.
    const std::string path = "scenes/s" + std::to_string(index++) + ".qscn";
    bed->write(path, std::string("<SceneNode Type=\"") + c.type + "\" ClassOverride=\"" + c.classOverride + "\"/>");
    scene::CBaseNode* root = content::createContent<scene::CBaseNode>(bed->manager, wide(path));
    EXPECT_EQ(root != nullptr, c.made != nullptr);
    if (!root) continue;
    EXPECT_EQ(narrow(root->getTypeName()), c.made);
    root->drop();
  }
}

// The saved copy keeps the root's type and its one child, which shows saveContent writes what the
// loader reads.
TEST_F(ContentProcessorsTest, SceneSavesAndLoadsBack) {
  bed->write("in.qscn", "<SceneNode Type=\"ControlNode\"><SceneNode Type=\"BaseNode\"/></SceneNode>");
  scene::CBaseNode* root = content::createContent<scene::CBaseNode>(bed->manager, stringw(u"in.qscn"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(bed->manager->saveContent(ContentTypes::SceneNode, root, stringw(u"copy.qscn"), nullptr));
  scene::CBaseNode* copy = content::createContent<scene::CBaseNode>(bed->manager, stringw(u"copy.qscn"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(narrow(copy->getTypeName()), "ControlNode");
  EXPECT_EQ(copy->getChildCount(), 1u);
  copy->drop();
  root->drop();
}

}  // namespace
}  // namespace quarl::test
