// The pages of the level's picture collection a level can draw from, found from its scene in the
// game's built data and the templates it names: every upgrade of each (a building takes its next
// template when upgraded) with every state, hidden or not. A page is decoded when something on
// it is first drawn, so a level must not need a page holding a crop it does not grow, a European
// level none holding the islands' buildings, and level 1 needs only a small part of the collection.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/app/GameController.h"
#include "tests/tools/ToolTestSupport.h"

namespace quarl::test {
namespace {

const std::string kGameData = RAINHOLM_DATA_DIR;
const std::string kImagePrefix = "scenes/images/";

struct AtlasPages {
  std::map<std::string, std::size_t> pageOf;  // frame name -> page
  std::vector<std::set<std::string>> framesOn;
  std::vector<std::uint64_t> decodedBytes;  // width x height x 4 of each page
};

// The size a PNG's header gives, without decoding it.
std::uint64_t pngDecodedBytes(const std::string& png) {
  const std::string bytes = readFileBytes(png);
  if (bytes.size() < 24) return 0;
  auto word = [&](std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return word(16) * word(20) * 4;
}

AtlasPages readAtlasPages(const std::string& xml) {
  AtlasPages c;
  for (const XmlElement& e : readXmlElements(kGameData + "/atlasCollection/" + xml)) {
    if (e.name == "a") {
      c.decodedBytes.push_back(pngDecodedBytes(kGameData + "/atlasCollection/" + e.attr("f")));
      c.framesOn.emplace_back();
    } else if (e.name == "t") {
      const std::size_t page = static_cast<std::size_t>(std::atol(e.attr("i").c_str()));
      c.pageOf[e.attr("n")] = page;
      if (page < c.framesOn.size()) c.framesOn[page].insert(e.attr("n"));
    }
  }
  return c;
}

// Every template of a template collection (the collection's children) by name, with the frames
// its nodes name anywhere below it.
std::map<std::string, std::set<std::string>> readTemplates(const std::string& path) {
  std::map<std::string, std::set<std::string>> templates;
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) return templates;
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  const stringw kName(u"Name"), kValue(u"Value");
  int depth = 0;  // of SceneNode elements: the collection is 1, its templates 2
  std::string current;
  bool named = false;
  while (reader->read()) {
    const std::string name = utf16ToUtf8(reader->getNodeName().c_str());
    if (reader->getNodeType() == io::EXN_ELEMENT_END) {
      if (name == "SceneNode") --depth;
      continue;
    }
    if (reader->getNodeType() != io::EXN_ELEMENT) continue;
    if (name == "SceneNode" && !reader->isEmptyElement()) {
      ++depth;
      if (depth == 2) current.clear(), named = false;
      continue;
    }
    if (depth < 2) continue;
    const std::string key = utf16ToUtf8(reader->getAttributeValue(kName).c_str());
    const std::string value = utf16ToUtf8(reader->getAttributeValue(kValue).c_str());
    if (depth == 2 && !named && name == "string" && key == "Name") {
      current = value, named = true;
      templates[current];
    } else if (name == "atlasTexture" && named) {
      templates[current].insert(kImagePrefix + value.substr(value.rfind("images/") == 0 ? 7 : 0));
    }
  }
  reader->drop();
  return templates;
}

// The frames a level can draw from its scene: those it names itself and those of every template
// of the kinds it names (cornfarm1 brings cornfarm0 ... cornfarm4).
std::set<std::string> levelFrames(int level, const std::map<std::string, std::set<std::string>>& templates) {
  std::set<std::string> frames, kinds;
  for (const XmlElement& e : readXmlElements(kGameData + "/scenes/Scene" + std::to_string(level) + ".qscn")) {
    const std::string value = e.attr("Value");
    if (e.name == "atlasTexture" && value.rfind("images/", 0) == 0) frames.insert(kImagePrefix + value.substr(7));
    if (e.name == "string" && e.attr("Name") == "TemplateName") {
      std::string kind = value;
      while (!kind.empty() && std::isdigit(static_cast<unsigned char>(kind.back()))) kind.pop_back();
      kinds.insert(kind);
    }
  }
  for (const auto& [name, names] : templates) {
    std::string kind = name;
    while (!kind.empty() && std::isdigit(static_cast<unsigned char>(kind.back()))) kind.pop_back();
    if (kinds.count(kind)) frames.insert(names.begin(), names.end());
  }
  return frames;
}

int builtLevelCount() {
  int n = 0;
  while (std::filesystem::exists(kGameData + "/scenes/Scene" + std::to_string(n + 1) + ".qscn")) ++n;
  return n;
}

// A crop's growth pictures are f_<crop>1.png ... f_<crop>5.png; the crop, or "" for another frame.
std::string cropOf(const std::string& frame) {
  const std::string file = frame.substr(frame.rfind('/') + 1);
  if (file.rfind("f_", 0) != 0) return "";
  std::size_t end = 2;
  while (end < file.size() && std::isalpha(static_cast<unsigned char>(file[end]))) ++end;
  return file.substr(2, end - 2);
}

TEST(LevelAtlasPages, LevelsNeedNoPageOfAnotherCropOrSetting) {
  const AtlasPages other = readAtlasPages("other.xml");
  ASSERT_FALSE(other.pageOf.empty());
  const auto euro = readTemplates(kGameData + "/scenes/TemplateCollectionEuro.qscn");
  const auto tropic = readTemplates(kGameData + "/scenes/TemplateCollectionTropic.qscn");
  ASSERT_TRUE(euro.count("cornfarm1"));
  ASSERT_TRUE(tropic.count("bananafarm1"));
  const int levels = builtLevelCount();
  ASSERT_GE(levels, 21);

  for (int level = 1; level <= levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const bool isEuro = static_cast<u32>(level - 1) <= game::kLastEuroLevelIndex;
    const std::set<std::string> frames = levelFrames(level, isEuro ? euro : tropic);
    std::set<std::string> crops;
    std::set<std::size_t> pages;
    for (const std::string& f : frames) {
      if (!cropOf(f).empty()) crops.insert(cropOf(f));
      if (other.pageOf.count(f)) pages.insert(other.pageOf.at(f));
    }
    ASSERT_FALSE(crops.empty());
    for (std::size_t page : pages)
      for (const std::string& f : other.framesOn[page]) {
        const std::string crop = cropOf(f);
        EXPECT_TRUE(crop.empty() || crops.count(crop)) << f << " shares page " << page << " with what the level draws";
        if (isEuro) {
          EXPECT_EQ(f.find("_tropic"), std::string::npos) << f << " shares page " << page;
        }
      }
  }
}

// Level 1 grows two crops on an empty field: the pages it can draw from come to a small part of
// the collection (which was one 10 MiB page).
TEST(LevelAtlasPages, LevelOneNeedsAFewSmallPages) {
  const AtlasPages other = readAtlasPages("other.xml");
  const std::set<std::string> frames = levelFrames(1, readTemplates(kGameData + "/scenes/TemplateCollectionEuro.qscn"));
  std::set<std::size_t> pages;
  for (const std::string& f : frames)
    if (other.pageOf.count(f)) pages.insert(other.pageOf.at(f));
  ASSERT_FALSE(pages.empty());
  std::uint64_t needed = 0, all = 0;
  for (std::size_t page : pages) needed += other.decodedBytes[page];
  for (std::uint64_t bytes : other.decodedBytes) all += bytes;
  EXPECT_LT(needed, 2u << 20) << pages.size() << " pages";
  EXPECT_LT(needed * 4, all);
}

}  // namespace
}  // namespace quarl::test
