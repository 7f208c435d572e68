// Image textures on a real OpenGL driver: a texture loaded through the content manager draws
// its file's pixels; between the two events of a driver change the quad still draws (without a
// texture), and after them the texture is remade from its file and draws again. A batch that
// hands the driver its PNG files in bands of rows makes the textures a whole decode makes.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ImageTexture.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLTexture.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/video/opengl/GLTestSupport.h"

namespace quarl::test {
namespace {

class ContentOpenGLTest : public GLWindowTest {
protected:
  ContentOpenGLTest() : GLWindowTest(128, 96, u"Content on OpenGL") {}

  // The services with the image processor counted (put back after the test), and the texture
  // flags the game sets: no mip levels, no image kept.
  void countDecodesOfTexturesAsTheGameMakesThem();
  void TearDown() override;

  void driverChange(bool whenDrawn);
};

// The engine's image processor, counting the files it decodes whole and those it reads in bands,
// and naming the files whose rows were read (a header alone reads none).
std::atomic<u32> gWholeLoads{0};
std::atomic<u32> gBandedFiles{0};
std::mutex gRowsReadMutex;
std::multiset<std::string> gRowsRead;
content::ContentProcessorCreator gCountedEngineImages = nullptr;

class CNamedRows : public video::IImageRowReader {
public:
  CNamedRows(std::unique_ptr<video::IImageRowReader> rows, std::string name)
      : rows(std::move(rows)), name(std::move(name)) {}
  dimension2d<u32> getSize() const override { return rows->getSize(); }
  video::ColorFormat getColorFormat() const override { return rows->getColorFormat(); }
  u32 getRowBytes() const override { return rows->getRowBytes(); }
  bool readsInBands() const override { return rows->readsInBands(); }
  bool readRows(u8* target, u32 rowCount, u32 pitch) override {
    if (!name.empty()) {
      const std::lock_guard<std::mutex> lock(gRowsReadMutex);
      gRowsRead.insert(name);
      name.clear();
    }
    return rows->readRows(target, rowCount, pitch);
  }

private:
  std::unique_ptr<video::IImageRowReader> rows;
  std::string name;
};

size_t rowsReadOf(const std::string& file) {
  const std::lock_guard<std::mutex> lock(gRowsReadMutex);
  return gRowsRead.count(file);
}

void forgetRowsRead() {
  const std::lock_guard<std::mutex> lock(gRowsReadMutex);
  gRowsRead.clear();
}

class CCountingImageProcessor : public content::IContentProcessor {
public:
  explicit CCountingImageProcessor(content::IContentProcessor* engine) : engine(engine) {}
  ~CCountingImageProcessor() override { engine->drop(); }
  ContentType getContentType() const override { return ContentTypes::Image; }
  bool loadsConcurrently() const override { return engine->loadsConcurrently(); }
  IContentObject* load(content::CContentManager* manager, io::IReadFile* file, const ContentKey& key) override {
    ++gWholeLoads;
    return engine->load(manager, file, key);
  }
  bool openImageRows(io::IReadFile* file, std::unique_ptr<video::IImageRowReader>& rows) override {
    const bool taken = engine->openImageRows(file, rows);
    if (taken && rows && rows->readsInBands()) ++gBandedFiles;
    if (taken && rows) rows = std::make_unique<CNamedRows>(std::move(rows), stringc(file->getFileName()).c_str());
    return taken;
  }
  bool save(content::CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override {
    return engine->save(manager, object, file, parameter);
  }

private:
  content::IContentProcessor* engine;
};

content::IContentProcessor* createCounting(const content::SContentProcessorServices& services) {
  return new CCountingImageProcessor(gCountedEngineImages(services));
}

void ContentOpenGLTest::countDecodesOfTexturesAsTheGameMakesThem() {
  video::installVideoServices();
  content::installContentServices();
  gCountedEngineImages = content::CContentProcessorsManager::getInstalledProcessor(ContentTypes::Image);
  content::CContentProcessorsManager::installProcessor(ContentTypes::Image, &createCounting);
  driver->setTextureCreationFlag(video::ETCF_RELEASE_IMAGE, true);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
}

void ContentOpenGLTest::TearDown() {
  if (gCountedEngineImages) content::CContentProcessorsManager::installProcessor(ContentTypes::Image, gCountedEngineImages);
  gCountedEngineImages = nullptr;
  GLWindowTest::TearDown();
}

// The texture's pixels as GL holds them, through a read-only lock; empty without a texture.
std::vector<u8> texturePixels(IContentObject* object) {
  video::ITexture* texture = object ? static_cast<content::CImageTexture*>(object)->getTexture() : nullptr;
  const u8* pixels = texture ? static_cast<const u8*>(texture->lock(true)) : nullptr;
  if (!pixels) return {};
  std::vector<u8> copy(pixels, pixels + static_cast<size_t>(texture->getPitch()) * texture->getSize().height);
  texture->unlock();
  return copy;
}

// Files made by ImageMagick, read by a batch in bands of a few rows: each texture holds what the
// same file gives decoded whole, whether its last band is short or its height a whole number of
// bands, with or without alpha; an interlaced PNG and a JPEG are decoded whole in the same
// batch, and a PNG cut short in its pixel data gives no texture and no cache entry.
TEST_F(ContentOpenGLTest, ABatchInBandsOfRowsMakesTheTexturesAWholeDecodeMakes) {
  countDecodesOfTexturesAsTheGameMakesThem();
  {
    ContentBed bed(driver);
    // A band is 3840 bytes: 32 rows of the 40-pixel RGB file, 24 of the RGBA ones.
    const struct {
      const char* file;
      const char* made;
      bool banded;
    } files[] = {
        {"rgb_70.png", "-size 40x70 -seed 3 plasma: -type TrueColor", true},       // 32 + 32 + 6
        {"rgba_48.png", "-size 40x48 -seed 4 plasma: -alpha set -channel A -fx 'i/w' +channel", true},  // 24 + 24
        {"rgba_61.png", "-size 40x61 -seed 5 plasma: -alpha set -channel A -fx 'j/h' +channel", true},  // 24 + 24 + 13
        {"interlaced.png", "-size 40x30 -seed 6 plasma: -interlace PNG", false},
        {"photo.jpg", "-size 40x20 -seed 7 plasma:", false},
    };
    for (const auto& f : files) {
      bed.write("pages/" + std::string(f.file), "");
      ASSERT_EQ(runCommand(std::string("convert ") + f.made + " " + bed.dir.file("pages/" + std::string(f.file))), 0)
          << f.file;
    }
    // Cut inside its pixel data: the header reads, the rows do not.
    {
      bed.write("pages/cut.png", "");
      ASSERT_EQ(runCommand("convert -size 64x64 -seed 8 plasma: " + bed.dir.file("pages/whole.png")), 0);
      std::ifstream in(bed.dir.file("pages/whole.png"), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      bed.write("pages/cut.png", bytes.substr(0, bytes.size() / 2));
    }

    array<stringw> paths;
    for (const auto& f : files) paths.push_back(stringw((std::string("pages/") + f.file).c_str()));
    paths.push_back(stringw(u"pages/cut.png"));

    // One request per file, whole decodes only.
    content::CContentManager* single = new content::CContentManager(driver, bed.fileSystem, bed.processors);
    single->setRowBandBytes(0);
    std::vector<IContentObject*> one;
    for (u32 i = 0; i < paths.size(); ++i) one.push_back(single->getContent(ContentTypes::ImageTexture, paths[i], true));

    for (u32 threads : {1u, 3u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      content::CContentManager* batched = new content::CContentManager(driver, bed.fileSystem, bed.processors);
      batched->setLoadThreads(threads);
      batched->setRowBandBytes(3840);
      gWholeLoads = 0;
      gBandedFiles = 0;
      array<IContentObject*> many;
      {
        LogCapture log;
        batched->getImageTextures(paths, true, many);
        EXPECT_TRUE(log.contains("Can't load image: pages/cut.png"));
      }
      EXPECT_EQ(gBandedFiles.load(), 4u) << "the three plain PNG files and the one cut short";
      EXPECT_EQ(gWholeLoads.load(), 2u) << "the interlaced PNG and the JPEG";
      ASSERT_EQ(many.size(), paths.size());
      for (u32 i = 0; i + 1 < paths.size(); ++i) {
        SCOPED_TRACE(files[i].file);
        ASSERT_NE(one[i], nullptr);
        ASSERT_NE(many[i], nullptr);
        video::ITexture* texture = static_cast<content::CImageTexture*>(many[i])->getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getImageSize(), static_cast<content::CImageTexture*>(one[i])->getTexture()->getImageSize());
        EXPECT_EQ(texture->getColorFormat(), static_cast<content::CImageTexture*>(one[i])->getTexture()->getColorFormat());
        EXPECT_EQ(texture->getImage(), nullptr);
        const std::vector<u8> whole = texturePixels(one[i]);
        EXPECT_FALSE(whole.empty());
        EXPECT_TRUE(texturePixels(many[i]) == whole) << "the bands do not make the whole image";
        EXPECT_EQ(many[i]->getReferenceCount(), one[i]->getReferenceCount());
        EXPECT_EQ(batched->findCached(ContentTypes::ImageTexture, many[i]->getContentKey()), many[i]);
        // No decoded copy stays behind.
        EXPECT_EQ(batched->findCached(ContentTypes::Image, ContentKey(batched, many[i]->getContentKey().getName())),
                  nullptr);
      }
      EXPECT_EQ(many[paths.size() - 1], nullptr);
      EXPECT_EQ(one[paths.size() - 1], nullptr);
      EXPECT_EQ(batched->getCache(ContentTypes::ImageTexture)->size(), paths.size() - 1);
      for (IContentObject* object : many)
        if (object) object->drop();
      batched->drop();
    }
    for (IContentObject* object : one)
      if (object) object->drop();
    single->drop();
  }
}

// With decodeWhenDrawn a batch reads only each banded file's header: its texture has no storage
// and its rows are read the first time it is drawn or locked, once, giving the pixels a whole
// decode gives. A file decoded whole (interlaced) is still decoded at once; a file cut inside its
// pixel data gets a texture whose rows past the cut are transparent black, and says so when drawn.
TEST_F(ContentOpenGLTest, PagesDecodedWhenDrawnAreReadOnlyWhenFirstDrawn) {
  countDecodesOfTexturesAsTheGameMakesThem();
  {
    ContentBed bed(driver);
    const struct {
      const char* file;
      const char* made;
    } files[] = {
        {"rgb_70.png", "-size 40x70 -seed 3 plasma: -type TrueColor"},
        {"rgba_61.png", "-size 40x61 -seed 5 plasma: -alpha set -channel A -fx 'j/h' +channel"},
        {"interlaced.png", "-size 40x30 -seed 6 plasma: -interlace PNG"},
        {"whole.png", "-size 64x64 -seed 8 plasma: -alpha set -channel A -fx 0.75 +channel"},
    };
    for (const auto& f : files) {
      bed.write("pages/" + std::string(f.file), "");
      ASSERT_EQ(runCommand(std::string("convert ") + f.made + " " + bed.dir.file("pages/" + std::string(f.file))), 0)
          << f.file;
    }
    {
      std::ifstream in(bed.dir.file("pages/whole.png"), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      bed.write("pages/cut.png", bytes.substr(0, bytes.size() / 2));
    }
    array<stringw> paths;
    for (const char* file : {"pages/rgb_70.png", "pages/rgba_61.png", "pages/interlaced.png", "pages/cut.png"})
      paths.push_back(stringw(file));

    content::CContentManager* single = new content::CContentManager(driver, bed.fileSystem, bed.processors);
    single->setRowBandBytes(0);
    content::CContentManager* later = new content::CContentManager(driver, bed.fileSystem, bed.processors);
    later->setRowBandBytes(3840);
    later->setDecodeWhenDrawn(true);
    forgetRowsRead();
    gWholeLoads = 0;
    array<IContentObject*> many;
    {
      LogCapture log;
      later->getImageTextures(paths, true, many);
      EXPECT_FALSE(log.contains("Can't load image")) << "its rows are not read yet";
    }
    ASSERT_EQ(many.size(), paths.size());
    EXPECT_EQ(gWholeLoads.load(), 1u) << "the interlaced PNG";
    for (const char* file : {"pages/rgb_70.png", "pages/rgba_61.png", "pages/cut.png"}) {
      SCOPED_TRACE(file);
      EXPECT_EQ(rowsReadOf(file), 0u);
    }
    auto glTextureOf = [](IContentObject* object) {
      return static_cast<video::COpenGLTexture*>(static_cast<content::CImageTexture*>(object)->getTexture());
    };
    for (u32 i = 0; i < paths.size(); ++i) {
      ASSERT_NE(many[i], nullptr) << i;
      EXPECT_EQ(glTextureOf(many[i])->hasRowsPending(), i != 2) << i;
    }
    EXPECT_EQ(glTextureOf(many[0])->getImageSize(), dimension2d<u32>(40, 70));

    // Drawn: read then, once, and drawn as the whole decode draws it.
    IContentObject* reference = single->getContent(ContentTypes::ImageTexture, paths[0], true);
    ASSERT_NE(reference, nullptr);
    auto drawAndRead = [&](IContentObject* object) {
      beginFrame(SColor(kBlack));
      addQuad(material2D(video::EMT_SOLID, static_cast<content::CImageTexture*>(object)), 0, 0, 40, 70,
              SColor(kWhite));
      flush();
      std::vector<RGB> pixels;
      for (u32 y : {0u, 35u, 69u})
        for (u32 x : {0u, 20u, 39u}) pixels.push_back(screenPixel(x, y));
      return pixels;
    };
    const std::vector<RGB> expected = drawAndRead(reference);
    EXPECT_EQ(drawAndRead(many[0]), expected);
    EXPECT_EQ(rowsReadOf("pages/rgb_70.png"), 1u);
    EXPECT_FALSE(glTextureOf(many[0])->hasRowsPending());
    EXPECT_EQ(drawAndRead(many[0]), expected);
    EXPECT_EQ(rowsReadOf("pages/rgb_70.png"), 1u) << "read once";
    EXPECT_EQ(rowsReadOf("pages/rgba_61.png"), 0u) << "not drawn yet";

    // Locked: the same pixels as the whole decode's.
    IContentObject* wholeAlpha = single->getContent(ContentTypes::ImageTexture, paths[1], true);
    ASSERT_NE(wholeAlpha, nullptr);
    EXPECT_TRUE(texturePixels(many[1]) == texturePixels(wholeAlpha));
    EXPECT_EQ(rowsReadOf("pages/rgba_61.png"), 1u);

    // Cut short: the rows read, then transparent black to the bottom.
    {
      LogCapture log;
      const std::vector<u8> cut = texturePixels(many[3]);
      EXPECT_TRUE(log.contains("Can't load image: pages/cut.png"));
      ASSERT_EQ(cut.size(), 64u * 64u * 4u);
      EXPECT_EQ(cut[3], 0xBF) << "the first row is read";
      EXPECT_EQ(std::vector<u8>(cut.end() - 64 * 4, cut.end()), std::vector<u8>(64 * 4, 0)) << "the last row";
    }

    wholeAlpha->drop();
    reference->drop();
    for (IContentObject* object : many)
      if (object) object->drop();
    later->drop();
    single->drop();
  }
}

// A driver change leaves every texture remade from its file, drawn again; decoded when drawn,
// its rows are read only then.
void ContentOpenGLTest::driverChange(bool whenDrawn) {
  countDecodesOfTexturesAsTheGameMakesThem();
  {
    ContentBed bed(driver);
    bed.manager->setDecodeWhenDrawn(whenDrawn);
    bed.write("images/red.png", "");
    ASSERT_EQ(runCommand("convert -size 4x4 xc:'#FF0000' " + bed.dir.file("images/red.png")), 0);

    auto* texture = static_cast<content::CImageTexture*>(
        bed.manager->getContent(ContentTypes::ImageTexture, stringw(u"images/red.png"), true));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getTexture(), nullptr);
    const video::SMaterial material = material2D(video::EMT_SOLID, texture);

    auto drawAndRead = [&] {
      beginFrame(SColor(kBlack));
      addQuad(material, 0, 0, 64, 64, SColor(kWhite));
      flush();
      return screenPixel(32, 32);
    };
    EXPECT_EQ(drawAndRead(), rgbOf(kRed));

    auto deliver = [&](IEvent* event) {
      bed.processors->sendEvent(SendMode::SelfThenChildren, event);
      bed.manager->sendEvent(SendMode::SelfThenChildren, event);
    };
    CEventDeviceParametersApplied removed;
    deliver(&removed);
    EXPECT_EQ(texture->getTexture(), nullptr);
    // No texture: the quad shows its vertex colour.
    EXPECT_EQ(drawAndRead(), rgbOf(kWhite));

    bed.manager->collectGarbage();  // the image goes too: it comes back from the file
    forgetRowsRead();
    gWholeLoads = 0;
    CEventVideoDriverCreated created(driver);
    deliver(&created);
    ASSERT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture->getTexture()->getDriverType(), static_cast<u32>(video::EDT_OPENGL));
    EXPECT_EQ(gWholeLoads.load(), whenDrawn ? 0u : 1u);
    EXPECT_EQ(rowsReadOf("images/red.png"), 0u);
    EXPECT_EQ(drawAndRead(), rgbOf(kRed));
    EXPECT_EQ(rowsReadOf("images/red.png"), whenDrawn ? 1u : 0u);
    texture->drop();
  }
}

TEST_F(ContentOpenGLTest, TextureSurvivesADriverChangeAndDrawsInBetween) { driverChange(false); }

TEST_F(ContentOpenGLTest, TextureDecodedWhenDrawnSurvivesADriverChange) { driverChange(true); }

}  // namespace
}  // namespace quarl::test
