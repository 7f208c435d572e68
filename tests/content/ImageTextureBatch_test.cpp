// Batches of image textures through the real manager: the same textures, pixels, reference
// counts and cache entries as one request per file, whatever the number of decoding threads;
// files that fail lose nothing of the others; decodes run beside each other only through an
// image processor that allows it and with caching on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/ContentProcessors.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::test {
namespace {

using content::CContentManager;
using content::CImageTexture;

// The engine's image processor with the threads it ran on recorded; it may refuse concurrent
// loads, and may hold every load until `meet` loads have started.
struct WatchedLoads {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::thread::id> threads;
  bool concurrent = true;
  u32 meet = 0;
  // How long a load waits for the others to meet it: a guard against a hang, not a measure.
  std::chrono::seconds guard{30};
  u32 started = 0;
  bool met = true;
};
WatchedLoads* gWatched = nullptr;
content::ContentProcessorCreator gEngineImages = nullptr;

class CWatchedImageProcessor : public content::IContentProcessor {
public:
  explicit CWatchedImageProcessor(content::IContentProcessor* engine) : engine(engine) {}
  ~CWatchedImageProcessor() override { engine->drop(); }
  ContentType getContentType() const override { return ContentTypes::Image; }
  bool loadsConcurrently() const override { return gWatched->concurrent; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override {
    {
      std::unique_lock<std::mutex> lock(gWatched->mutex);
      gWatched->threads.insert(std::this_thread::get_id());
      ++gWatched->started;
      gWatched->changed.notify_all();
      // Loads one after another never all start.
      if (gWatched->meet > 0 && !gWatched->changed.wait_for(lock, gWatched->guard,
                                                            [] { return gWatched->started >= gWatched->meet; }))
        gWatched->met = false;
    }
    return engine->load(manager, file, key);
  }
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override {
    return engine->save(manager, object, file, parameter);
  }

private:
  content::IContentProcessor* engine;
};

content::IContentProcessor* createWatched(const content::SContentProcessorServices& services) {
  return new CWatchedImageProcessor(gEngineImages(services));
}

class ImageTextureBatchTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    video::installVideoServices();
    scene::installSceneServices();
    content::installContentServices();
  }

  void SetUp() override { driver = new CRecordingVideoDriver(); }
  void TearDown() override {
    delete bed;
    driver->drop();
    if (gEngineImages) content::CContentProcessorsManager::installProcessor(ContentTypes::Image, gEngineImages);
    gEngineImages = nullptr;
    gWatched = nullptr;
  }

  // The bed, with the image processor watched when asked.
  void makeBed(WatchedLoads* watched = nullptr) {
    if (watched) {
      gWatched = watched;
      gEngineImages = content::CContentProcessorsManager::getInstalledProcessor(ContentTypes::Image);
      content::CContentProcessorsManager::installProcessor(ContentTypes::Image, &createWatched);
    }
    bed = new ContentBed(driver, EngineServices::get()->getNodeFactory());
  }

  // A PNG whose every pixel depends on the seed, through the engine's writer.
  void writePng(const std::string& path, u32 width, u32 height, u32 seed) {
    bed->write(path, "");
    video::CImage* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(width, height));
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x)
        image->setPixel(x, y, SColor(255 - (x + seed) % 7 * 30, (x * 13 + seed) % 256, (y * 7 + seed) % 256, seed % 256));
    EXPECT_TRUE(content::saveImage(bed->manager, image, wide(path)));
    image->drop();
  }

  array<stringw> pathList(const std::vector<const char*>& paths) {
    array<stringw> list;
    for (const char* path : paths) list.push_back(stringw(path));
    return list;
  }

  CRecordingVideoDriver* driver = nullptr;
  ContentBed* bed = nullptr;
};

// Names and reference counts of a type's cache entries.
std::vector<std::string> cacheEntries(const CContentManager* manager, ContentType type) {
  std::vector<std::string> entries;
  const content::CContentTypeCache* cache = manager->getCache(type);
  for (u32 i = 0; cache && i < cache->size(); ++i)
    entries.push_back(narrow((*cache)[i].object->getContentKey().getName()) + " x" +
                      std::to_string((*cache)[i].object->getReferenceCount()));
  return entries;
}

std::vector<u32> pixels(const IContentObject* object) {
  std::vector<u32> values;
  const video::ITexture* texture = object ? static_cast<const CImageTexture*>(object)->getTexture() : nullptr;
  const video::CImage* image = texture ? texture->getImage() : nullptr;
  for (u32 y = 0; image && y < image->getSize().height; ++y)
    for (u32 x = 0; x < image->getSize().width; ++x) values.push_back(image->getPixel(x, y).value);
  return values;
}

TEST_F(ImageTextureBatchTest, BatchGivesWhatOneRequestPerFileGives) {
  WatchedLoads watched;
  makeBed(&watched);
  writePng("level/pages/a.png", 61, 33, 1);
  writePng("level/pages/b.png", 8, 120, 2);
  writePng("level/cached.png", 17, 5, 3);
  writePng("level/d.png", 200, 3, 4);
  bed->write("level/broken.png", "no picture here");
  const array<stringw> paths = pathList({"pages/a.png", "pages/b.png", "missing.png", "broken.png", "pages/b.png",
                                         "cached.png", "", "d.png"});

  for (u32 threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    CContentManager* single = new CContentManager(driver, bed->fileSystem, bed->processors);
    CContentManager* batched = new CContentManager(driver, bed->fileSystem, bed->processors);
    batched->setLoadThreads(threads);
    // An image cached before: its texture is made without decoding it again.
    IContentObject* heldImages[2] = {};
    CContentManager* managers[2] = {single, batched};
    for (u32 m = 0; m < 2; ++m) {
      heldImages[m] = managers[m]->getContent(ContentTypes::Image, stringw(u"level/cached.png"), false);
      ASSERT_NE(heldImages[m], nullptr);
      managers[m]->pushSearchPath(stringw(u"level/list.xml"));
    }

    std::vector<IContentObject*> one;
    u32 singleErrors = 0;
    const u32 decodesBefore = watched.started;
    {
      LogCapture log;
      for (u32 i = 0; i < paths.size(); ++i) one.push_back(single->getContent(ContentTypes::ImageTexture, paths[i], true));
      singleErrors = log.count(2);
    }
    const u32 singleDecodes = watched.started - decodesBefore;
    EXPECT_EQ(singleDecodes, 4u);
    const u32 texturesBefore = driver->texturesCreated;
    array<IContentObject*> many;
    {
      LogCapture log;
      batched->getImageTextures(paths, true, many);
      EXPECT_EQ(log.count(2), singleErrors);
      EXPECT_TRUE(log.contains("Can't load image: level/broken.png"));
    }
    // Each file decoded once, twins and the cached image not at all.
    EXPECT_EQ(watched.started - decodesBefore - singleDecodes, singleDecodes);
    EXPECT_EQ(driver->texturesCreated - texturesBefore, 4u);

    ASSERT_EQ(many.size(), paths.size());
    for (u32 i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(narrow(paths[i]));
      EXPECT_EQ(many[i] != nullptr, one[i] != nullptr);
      if (!many[i] || !one[i]) continue;
      EXPECT_EQ(many[i]->getContentType(), ContentTypes::ImageTexture);
      EXPECT_EQ(narrow(many[i]->getContentKey().getName()), narrow(one[i]->getContentKey().getName()));
      EXPECT_EQ(many[i]->getReferenceCount(), one[i]->getReferenceCount());
      EXPECT_FALSE(pixels(many[i]).empty());
      EXPECT_EQ(pixels(many[i]), pixels(one[i]));
    }
    // Twins are one texture.
    EXPECT_EQ(many[1], many[4]);
    EXPECT_EQ(cacheEntries(batched, ContentTypes::Image), cacheEntries(single, ContentTypes::Image));
    EXPECT_EQ(cacheEntries(batched, ContentTypes::ImageTexture), cacheEntries(single, ContentTypes::ImageTexture));
    EXPECT_EQ(cacheEntries(batched, ContentTypes::ImageTexture).size(), 4u);

    for (u32 i = 0; i < paths.size(); ++i) {
      if (one[i]) one[i]->drop();
      if (many[i]) many[i]->drop();
    }
    for (IContentObject* image : heldImages) image->drop();
    single->drop();
    batched->drop();
  }
}

TEST_F(ImageTextureBatchTest, DecodesRunBesideEachOtherWhenTheProcessorAllowsIt) {
  WatchedLoads watched;
  watched.meet = 3;
  makeBed(&watched);
  for (u32 i = 0; i < 3; ++i) writePng("p" + std::to_string(i) + ".png", 20, 10, i);
  bed->manager->setLoadThreads(3);
  array<IContentObject*> loaded;
  bed->manager->getImageTextures(pathList({"p0.png", "p1.png", "p2.png"}), true, loaded);
  EXPECT_TRUE(watched.met);
  EXPECT_EQ(watched.threads.size(), 3u);
  ASSERT_EQ(loaded.size(), 3u);
  for (IContentObject* texture : loaded) {
    EXPECT_NE(texture, nullptr);
    if (texture) texture->drop();
  }
}

// A processor that does not allow it, or caching off (the texture processor would decode
// again what the batch did not cache), keeps every decode on the caller's thread, one after
// another: the first load waits in vain for a second beside it, and each file decodes once.
TEST_F(ImageTextureBatchTest, DecodesStayOnTheCallersThreadOtherwise) {
  const struct {
    const char* name;
    bool concurrent;
    bool caching;
  } cases[] = {{"processor refuses", false, true}, {"caching off", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedLoads watched;
    watched.concurrent = c.concurrent;
    watched.meet = 2;
    watched.guard = std::chrono::seconds(2);
    makeBed(&watched);
    for (u32 i = 0; i < 4; ++i) writePng("p" + std::to_string(i) + ".png", 4, 4, i);
    bed->manager->setLoadThreads(4);
    bed->manager->setCachingEnabled(c.caching);
    array<IContentObject*> loaded;
    bed->manager->getImageTextures(pathList({"p0.png", "p1.png", "p2.png", "p3.png"}), true, loaded);
    EXPECT_FALSE(watched.met);
    EXPECT_EQ(watched.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(watched.started, 4u);
    ASSERT_EQ(loaded.size(), 4u);
    for (IContentObject* texture : loaded) {
      EXPECT_NE(texture, nullptr);
      if (texture) texture->drop();
    }
    TearDown();
    bed = nullptr;
    driver = new CRecordingVideoDriver();
  }
}

}  // namespace
}  // namespace quarl::test
