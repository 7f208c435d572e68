// Loading an atlas texture collection of 2,000 frames over 8 pages through the real content
// manager: the file read, every page texture requested (cached after the first request), and a
// frame per entry offered to the cache. Each iteration empties the cache first, so every
// frame is new; the pages are made from images once and stay, as they would in a running game
// holding another collection of the same pages. Reported beside a plain pass of the XML reader
// over the same file, the part no loader can avoid.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/XMLReader.h"
#include "engine/ui/UIServices.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/NullDriver.h"
#include "engine/video/Texture.h"

#include "bench/SinglePageContent.h"

namespace quarl {
namespace {

constexpr u32 kPages = 8;
constexpr u32 kFrames = 2000;
constexpr u32 kPageSize = 256;

// The null driver, but with textures, so pages load.
class TexturingNullDriver : public video::CNullVideoDriver {
public:
  TexturingNullDriver() : CNullVideoDriver(SQuarlCreationParameters(), nullptr) {}
  video::ITexture* createTextureFromImage(video::CImage* image) override {
    return image ? new bench::SizeOnlyTexture(image->getSize()) : nullptr;
  }
};

struct Folder {
  Folder() {
    char pattern[] = "/tmp/quarl-atlas-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "/tmp";
  }
  ~Folder() {
    const std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) {
    }
  }
  std::string path;
};

stringw wideOf(const std::string& text) { return stringw(text.c_str()); }

void writeText(const std::string& path, const std::string& text) {
  io::IWriteFile* file = io::createWriteFile(wideOf(path), false);
  file->write(text.data(), static_cast<s32>(text.size()));
  file->drop();
}

void writePage(const std::string& path) {
  video::CImage* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(kPageSize, kPageSize));
  image->fill(SColor(0xFF808080u));
  io::IWriteFile* file = io::createWriteFile(wideOf(path), false);
  EngineServices::get()->getImageIORegistry()->writeImageToFile(image, file);
  file->drop();
  image->drop();
}

// 250 frames of up to 16 x 16 per page, named like the game's frames.
std::string collectionXml() {
  std::string xml = "<?xml version=\"1.0\"?>\n<AtlasTextureCollection>\n";
  for (u32 p = 0; p < kPages; ++p) xml += "  <a f=\"pages/page" + std::to_string(p) + ".png\"/>\n";
  for (u32 i = 0; i < kFrames; ++i) {
    const u32 page = i % kPages;
    const u32 slot = i / kPages;
    const u32 x = (slot % 16) * 16, y = (slot / 16) * 16;
    xml += "  <t n=\"images/frame" + std::to_string(i) + ".png\" i=\"" + std::to_string(page) + "\" r=\"" +
           std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 12 + i % 4) + "," +
           std::to_string(y + 14) + "\" b=\"1,2\" a=\"3,1\"/>\n";
  }
  return xml + "</AtlasTextureCollection>\n";
}

struct Bed {
  Bed() {
    video::installVideoServices();
    scene::installUIServices();
    content::installContentServices();
    writeText(folder.path + "/atlas.xml", collectionXml());
    for (u32 p = 0; p < kPages; ++p) {
      const std::string pages = folder.path + "/pages";
      mkdir(pages.c_str(), 0700);
      writePage(pages + "/page" + std::to_string(p) + ".png");
    }
    fileSystem = io::createFileSystem(nullptr);
    processors = new content::CContentProcessorsManager(&driver, nullptr, fileSystem, nullptr);
    manager = new content::CContentManager(&driver, fileSystem, processors);
  }
  ~Bed() {
    manager->drop();
    processors->drop();
    fileSystem->drop();
  }

  Folder folder;
  TexturingNullDriver driver;
  io::IFileSystem* fileSystem;
  content::CContentProcessorsManager* processors;
  content::CContentManager* manager;
};

void BM_AtlasCollectionLoad2000Frames8Pages(benchmark::State& state) {
  Bed bed;
  const stringw path = wideOf(bed.folder.path + "/atlas.xml");
  content::CAtlasTextureCollection* keeper = content::createContent<content::CAtlasTextureCollection>(bed.manager, path);
  // Holding the pages keeps them cached, as another user of the same atlas would.
  video::IImageTexture* pages[kPages] = {};
  for (u32 p = 0; p < kPages; ++p) {
    pages[p] = keeper->getPageTexture(p);
    if (pages[p]) pages[p]->grab();
  }
  u32 frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keeper->drop();
    bed.manager->collectGarbage();
    keeper = nullptr;
    state.ResumeTiming();
    keeper = content::createContent<content::CAtlasTextureCollection>(bed.manager, path);
    frames = keeper->getAtlasTextureCount();
  }
  state.counters["frames"] = frames;
  state.counters["pages"] = keeper->getPageCount();
  keeper->drop();
  for (video::IImageTexture* page : pages)
    if (page) page->drop();
}
BENCHMARK(BM_AtlasCollectionLoad2000Frames8Pages)->Unit(benchmark::kMicrosecond);

void BM_AtlasCollectionXmlPassReference(benchmark::State& state) {
  Folder folder;
  writeText(folder.path + "/atlas.xml", collectionXml());
  const stringw path = wideOf(folder.path + "/atlas.xml");
  for (auto _ : state) {
    io::IReadFile* file = io::createReadFile(path);
    io::IXMLReader* reader = io::createXMLReader(file);
    u32 elements = 0;
    while (reader->read())
      if (reader->getNodeType() == io::EXN_ELEMENT) ++elements;
    benchmark::DoNotOptimize(elements);
    reader->drop();
    file->drop();
  }
}
BENCHMARK(BM_AtlasCollectionXmlPassReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarl
