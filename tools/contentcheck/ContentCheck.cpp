#include "tools/contentcheck/ContentCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "engine/content/NumberList_internal.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/scene/SceneFile.h"
#include "game/app/ConfigurationLimits.h"
#include "game/objectives/ObjectiveKeys.h"
#include "game/objectives/ObjectiveLimits.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace fs = std::filesystem;

namespace quarl::tools {

namespace {

// ---------------------------------------------------------------------------------------------
// Documents: the engine's own reader gives the nodes exactly as the engine sees them; a scan of
// the raw text adds the line of every tag, which the reader does not keep.

struct Node {
  io::XMLNodeType type = io::EXN_NONE;
  std::string name;  // element name, or the text of a text node
  std::vector<std::pair<std::string, std::string>> attributes;
  bool empty = false;
  int line = 0;

  const std::string* attribute(const char* key) const {
    for (const auto& a : attributes)
      if (a.first == key) return &a.second;
    return nullptr;
  }
  std::string value(const char* key) const {
    const std::string* v = attribute(key);
    return v ? *v : std::string();
  }
};

struct Document {
  std::string path;  // relative, '/'-separated
  std::vector<Node> nodes;
  std::string root;  // name of the first element
};

std::string toUtf8(const stringw& text) { return utf16ToUtf8(text.c_str(), text.size()); }

// The document's text as the reader decodes it, unit by unit, enough to count lines.
std::u16string decodeForLines(const std::string& bytes) {
  std::u16string text;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool big = b[0] == 0xFE;
    for (std::size_t i = 2; i + 1 < n; i += 2)
      text += static_cast<char16_t>(big ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i]);
    return text;
  }
  // UTF-8 and 8-bit text: lines and ASCII markup are the same bytes in both.
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char16_t>(b[i]);
  return text;
}

struct TagMark {
  bool end;
  std::u16string name;
  int line;
};

// Every tag's line, skipping comments, CDATA sections and processing instructions.
std::vector<TagMark> scanTags(const std::u16string& text) {
  std::vector<TagMark> tags;
  int line = 1;
  auto startsWith = [&](std::size_t at, const char* s) {
    for (std::size_t k = 0; s[k]; ++k)
      if (at + k >= text.size() || text[at + k] != static_cast<char16_t>(s[k])) return false;
    return true;
  };
  auto skipTo = [&](std::size_t& i, const char* closing) {
    while (i < text.size() && !startsWith(i, closing)) {
      if (text[i] == u'\n') ++line;
      ++i;
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      ++line;
      continue;
    }
    if (c != u'<') continue;
    if (startsWith(i, "<!--")) {
      skipTo(i, "-->");
    } else if (startsWith(i, "<![CDATA[")) {
      skipTo(i, "]]>");
    } else if (startsWith(i, "<?") || startsWith(i, "<!")) {
      skipTo(i, ">");
    } else {
      TagMark mark{false, u"", line};
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == u'/') {
        mark.end = true;
        ++j;
      }
      while (j < text.size() && text[j] != u' ' && text[j] != u'\t' && text[j] != u'\r' && text[j] != u'\n' &&
             text[j] != u'>' && text[j] != u'/')
        mark.name += text[j++];
      tags.push_back(mark);
    }
  }
  return tags;
}

// False when the file cannot be read, with the reason when it is too large to check.
bool loadDocument(const std::string& root, const std::string& relative, Document& doc, std::string* tooLarge = nullptr) {
  doc.path = relative;
  const std::string full = root + "/" + relative;
  std::string bytes, reason;
  if (!readDocumentBytes(full, bytes, reason)) {
    std::error_code ec;
    if (tooLarge && fs::file_size(full, ec) > kMaxDocumentBytes && !ec) *tooLarge = reason;
    return false;
  }
  const std::vector<TagMark> tags = scanTags(decodeForLines(bytes));
  std::size_t nextTag = 0;

  // The reader parses the bytes already read for the line numbers: the file is read once.
  io::IReadFile* file = io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), utf8ToUtf16(full.c_str()), false);
  if (!file) return false;
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  if (!reader) return false;
  int lastLine = 1;
  while (reader->read()) {
    Node node;
    node.type = reader->getNodeType();
    node.name = toUtf8(reader->getNodeName());
    node.line = lastLine;
    if (node.type == io::EXN_ELEMENT || node.type == io::EXN_ELEMENT_END) {
      const bool end = node.type == io::EXN_ELEMENT_END;
      const std::u16string name(reader->getNodeName().c_str(), reader->getNodeName().size());
      bool found = false;
      for (std::size_t k = nextTag; k < tags.size() && !found; ++k) {
        if (tags[k].end == end && tags[k].name == name) {
          node.line = lastLine = tags[k].line;
          nextTag = k + 1;
          found = true;
        }
      }
      // The reader hands out its last node once more when only blanks follow it; that node
      // stands for no tag of the text.
      if (!found) continue;
    }
    if (node.type == io::EXN_ELEMENT) {
      node.empty = reader->isEmptyElement();
      for (u32 i = 0; i < reader->getAttributeCount(); ++i)
        node.attributes.emplace_back(toUtf8(reader->getAttributeName(i)), toUtf8(reader->getAttributeValue(i)));
      if (doc.root.empty()) doc.root = node.name;
    }
    doc.nodes.push_back(std::move(node));
  }
  reader->drop();
  return true;
}


// ---------------------------------------------------------------------------------------------
// What the code registers and reads.

// The tool does not link the game, so the names are listed here; a test compares them with
// what the engine's and the game's registries hold.
const std::set<std::string> kNodeTypes = {
    // engine
    "BaseNode", "TemplateCollectionNode", "ControlNode", "SceneNode", "SpriteNode", "TextNode", "ButtonNode",
    "ParticleSystemNode", "SoundNode", "NineGridSpriteNode", "BackButtonNode", "CheckBoxNode", "ListNode",
    "EditNode",
    "SliderNode", "ProgressBarNode", "SpawnerNode",
    "TabSceneNode",
    // game scenes
    "GLogosScene", "GDebugStatsScene", "GLoadingLevelScene", "GOptionsScene", "GSelectPlayerScene",
    "GSelectPlayerInputNameScene", "GMainGameScene", "GQuitScene", "GDeletePlayerScene", "GAuthorsScene",
    "GChoiceLevelScene", "GMapScene", "GLevelResultsScene", "GGameMenuScene", "GStartLevelScene",
    // gameplay objects
    "GWeatherNode", "GTruckNode", "GFarmNode"};

const std::set<std::string> kAnimatorTypes = {"KeyFrame", "SetProps", "SetStates"};
const std::set<std::string> kEmitterTypes = {"PointEmitter", "RectangleEmitter"};

const std::set<std::string> kPropertyTypes = {"bool",   "int",       "float",  "color",        "colorf",
                                              "vector2d", "vector3d", "rect",  "string",       "stringw",
                                              "stringwArray", "font", "atlasTexture", "sound", "properties"};

// Keys whose value the code takes only from an element of one type ("" = any type, by its text).
std::map<std::string, std::string> configurationKeyTypes() {
  std::map<std::string, std::string> keys;
  for (const char* k : {"CloudPrice", "SunPrice", "WindPrice", "SnowPrice", "RainPrice", "LightningPrice",
                        "PeremCloudyPrice", "hummerPrice", "mineEnergyPrice", "Farm1WeatherTiming", "Farm2WeatherTiming",
                        "Farm3WeatherTiming", "Farm4WeatherTiming", "SettingIndex", "task1", "task2", "task3", "task4",
                        "task1Count", "task2Count", "task3Count", "task4Count", "StartEmptyCloudCount",
                        "StartRainCloudCount", "StartLightningCloudCount", "StartSunCount", "StartWindCount", "LevelTime",
                        "Score", "ExpertScore", "DayLength", "InitWorkersCount", "woodStonePanel", "cloudButton",
                        "sunButton", "windButton", "snowButton", "rainButton", "peremCloudyButton"})
    keys[k] = "int";
  for (const char* k : {"StartMoney", "StartEnergy", "InitMoney", "InitRating", "InitMaterialsCount", "IncomeBonus1",
                        "IncomeBonus2", "StationIncomeBonus1", "StationIncomeBonus2", "LevelTiming", "LevelTimingGold",
                        "LevelTimingSilver"})
    keys[k] = "float";
  for (const char* k : {"BuildingsSellTime", "BuildingsBuyRequestTime", "BuildingsBuyRequestTimeWaiting",
                        "BuildingsBuyRequestPriceMultiplier"})
    keys[k] = "vector2d";
  for (const char* k : {"IsRatingOn", "IsClockOn", "IsBuildingLevelOn", "IsBuildingPlaceLuckinessOn", "IsSellOn",
                        "IsNotOwnedDecorationsDirty", "factory"})
    keys[k] = "bool";
  for (const char* k : {"CornFarmWeather", "OrangeFarmWeather", "GrapeFarmWeather", "WheatFarmWeather",
                        "BananaFarmWeather", "MelonFarmWeather", "AnanasFarmWeather", "CoffeFarmWeather"})
    keys[k] = "stringwArray";
  for (const char* building : {"CornFarm", "GrapeFarm", "OrangeFarm", "WheatFarm", "AnanasFarm", "BananaFarm",
                               "MelonFarm", "CoffeFarm", "SunStation", "WindStation", "LightningStation"})
    for (int level = 1; level <= 4; ++level) keys[building + std::to_string(level)] = "vector3d";
  return keys;
}

std::map<std::string, std::string> fontKeyTypes() { return {{"GlobalKerning", "vector2d"}, {"GlobalBaseline", "float"}}; }

std::map<std::string, std::string> emitterKeyTypes() {
  std::map<std::string, std::string> keys;
  for (const char* k : {"PPSRange", "LifeTimeRange", "RadiusRange", "XRange", "YRange", "VelocityXRange",
                        "VelocityYRange", "VelocityRotationAngleRange", "AccelerationXRange", "AccelerationYRange",
                        "AngleRange", "AngVelocityRange", "ScaleRange", "StartScaleTimeRange"})
    keys[k] = "vector2d";
  keys["ColorStart"] = keys["ColorEnd"] = "color";
  keys["ColorVariation"] = keys["ScaleVariation"] = "float";
  return keys;
}

bool endsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string lowerExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// How many numbers a value of each number type holds, read as the engine reads them.
const std::map<std::string, u32>& numberTypes() {
  static const std::map<std::string, u32> types = {{"int", 0},  {"float", 1}, {"vector2d", 2},
                                                   {"vector3d", 3}, {"rect", 4},  {"colorf", 4}};
  return types;
}

// Whether a number field's text spells NaN or an infinity (as this tool's own readers would take
// it), or the engine reads a number past the float range from it.
// count 0 takes the text alone (an int, which the engine reads saturating).
bool notFinite(const std::string& text, u32 count, bool listed = true) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos) return true;
  if (count == 0) return false;
  f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const stringw wide = utf8ToUtf16(text.c_str());
  if (listed) content::parseNumberList(wide, values, count < 4 ? count : 4);
  else parseFloat(wide.c_str(), values[0]);
  return std::any_of(values, values + 4, [](f32 v) { return !std::isfinite(v); });
}

// The pixel size in a PNG file's header, or false when the file is no PNG.
bool pngSize(const std::string& path, u32& width, u32& height) {
  unsigned char header[24] = {};
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSignature, kSignature + 8, header) || std::string(reinterpret_cast<char*>(header + 12), 4) != "IHDR")
    return false;
  const auto big = [&](int at) {
    return (u32(header[at]) << 24) | (u32(header[at + 1]) << 16) | (u32(header[at + 2]) << 8) | u32(header[at + 3]);
  };
  width = big(16);
  height = big(20);
  return true;
}

// ---------------------------------------------------------------------------------------------

// How a scene file nests: its deepest node's depth (the root is 1) and its sub-scenes, each with
// the depth of the node that holds it. The game counts a sub-scene's nodes on from that node's
// depth: the sub-scene's root sits one below it, as a node written in its place would.
struct SubScene {
  std::size_t parentDepth;
  int line;
  std::string file;  // resolved
};
struct SceneNesting {
  std::size_t deepest = 0;
  std::vector<SubScene> parts;
};

class Checker {
public:
  explicit Checker(std::string root) : root_(std::move(root)) {}

  std::vector<ContentProblem> run() {
    listFiles();
    // Names other files refer to come first: atlas frames and dictionary tags. One document is
    // held at a time, so each is read again for its own checks.
    std::vector<std::string> documents;
    for (const std::string& path : files_) {
      const std::string ext = lowerExtension(path);
      if (ext != ".xml" && ext != ".qscn" && ext != ".qfnt") continue;
      runRule(path, problems_, [&] {
        Document doc;
        if (!loadWithinLimit(path, doc)) return;
        checkWellFormed(doc);
        if (doc.root == "AtlasTextureCollection") collectAtlasNames(doc);
        if (doc.root == "Dictionary" || doc.root == "texts") readDictionary(doc, nullptr);
        documents.push_back(path);
      });
    }
    for (const std::string& path : documents) {
      runRule(path, problems_, [&] {
        Document doc;
        if (!loadDocument(root_, path, doc)) {
          report(path, 0, "cannot be read");
          return;
        }
        checkNumbers(doc);
        const std::string& r = doc.root;
        if (r == "AtlasTextureCollection") checkAtlasCollection(doc);
        else if (r == "Font") checkFont(doc);
        else if (r == "Dictionary" || r == "texts") checkDictionary(doc);
        else if (r == "ParticleCollection" || r == "ParticleEmitter") checkParticles(doc);
        else if (r == "SoundPack") checkSoundPack(doc);
        else if (r == "Logos") checkLogos(doc);
        else if (r == "SceneNode") checkScene(doc);
        else if (r == "Level") checkConfiguration(doc);
        else if (endsWith(doc.path, ".qscn")) report(doc.path, 0, "a scene file whose first element is not SceneNode");
      });
    }
    checkSceneNesting();
    std::stable_sort(problems_.begin(), problems_.end(), [](const ContentProblem& a, const ContentProblem& b) {
      if (a.file != b.file) return a.file < b.file;
      return a.line < b.line;
    });
    return problems_;
  }

private:
  struct DictionaryText {
    int line;
    std::string tag;
    std::string text;
  };

  void report(const std::string& file, int line, const std::string& message) { problems_.push_back({file, line, message}); }

  void listFiles() {
    DataFolderListing listing = listDataFolder(root_);
    files_ = std::move(listing.files);
    folders_ = std::move(listing.folders);
    problems_.insert(problems_.end(), listing.problems.begin(), listing.problems.end());
    fileSet_.insert(files_.begin(), files_.end());
  }

  // The whole document is held in memory several times over while it is checked, so a file
  // above the limit is refused before it is read.
  bool loadWithinLimit(const std::string& path, Document& doc) {
    std::string reason;
    if (!loadDocument(root_, path, doc, &reason)) {
      report(path, 0, reason.empty() ? "cannot be read" : reason);
      return false;
    }
    return true;
  }

  // XML the engine's reader takes without complaint can still be broken; a tag that is never
  // closed silently swallows everything after it.
  void checkWellFormed(const Document& doc) {
    std::vector<const Node*> open;
    int elements = 0;
    for (const Node& node : doc.nodes) {
      if (node.type == io::EXN_ELEMENT) {
        if (open.empty() && elements > 0)
          report(doc.path, node.line, "a second top-level element <" + node.name + ">");
        ++elements;
        if (!node.empty) open.push_back(&node);
      } else if (node.type == io::EXN_ELEMENT_END) {
        if (open.empty()) {
          report(doc.path, node.line, "closing tag </" + node.name + "> without an opening tag");
        } else if (open.back()->name != node.name) {
          report(doc.path, node.line,
                 "closing tag </" + node.name + "> does not match <" + open.back()->name + "> of line " +
                     std::to_string(open.back()->line));
          open.pop_back();
        } else {
          open.pop_back();
        }
      }
    }
    for (const Node* node : open)
      report(doc.path, node->line, "<" + node->name + "> is never closed");
    if (elements == 0) report(doc.path, 0, "holds no XML element");
  }

  // The content manager's join: relative to the folder of the file that names the path, each
  // leading "../" one folder up, a leading "./" dropped. An empty result means the path is
  // unusable and has been reported.
  std::string resolve(const Document& doc, int line, const std::string& path, bool relativeToFile = true,
                      bool reportFaults = true) {
    if (path.empty()) return "";
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p[0] == '/' || (p.size() > 1 && p[1] == ':')) {
      if (reportFaults) report(doc.path, line, "\"" + path + "\" is an absolute path; data paths stay inside the data folder");
      return "";
    }
    std::vector<std::string> folders;
    if (relativeToFile) {
      std::size_t start = 0, slash;
      while ((slash = doc.path.find('/', start)) != std::string::npos) {
        folders.push_back(doc.path.substr(start, slash - start));
        start = slash + 1;
      }
    }
    for (;;) {
      if (p.compare(0, 2, "./") == 0) {
        p.erase(0, 2);
      } else if (p.compare(0, 3, "../") == 0) {
        if (folders.empty()) {
          if (reportFaults) report(doc.path, line, "\"" + path + "\" leaves the data folder");
          return "";
        }
        folders.pop_back();
        p.erase(0, 3);
      } else {
        break;
      }
    }
    const std::string wrapped = "/" + p + "/";
    if (wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos ||
        wrapped.find("//") != std::string::npos) {
      if (reportFaults) report(doc.path, line, "\"" + path + "\" has '.', '..' or empty steps inside it; archives do not resolve them");
      return "";
    }
    std::string full;
    for (const std::string& f : folders) full += f + "/";
    return full + p;
  }

  bool fileExists(const std::string& resolved) const { return fileSet_.count(resolved) != 0; }

  // A file that differs only in letter case works on a case-insensitive system and nowhere else.
  std::string caseHint(const std::string& resolved) const {
    std::string lower = resolved;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& f : files_) {
      std::string g = f;
      std::transform(g.begin(), g.end(), g.begin(), [](unsigned char c) { return std::tolower(c); });
      if (g == lower) return " (there is " + f + ", which differs in letter case)";
    }
    return "";
  }

  // Images are also found under the same name with the extension ".qimg".
  bool imageExists(const std::string& resolved) const {
    if (fileExists(resolved)) return true;
    const std::size_t dot = resolved.rfind('.');
    const std::size_t slash = resolved.rfind('/');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? resolved
                                                                                                      : resolved.substr(0, dot);
    return fileExists(stem + ".qimg");
  }

  void requireFile(const Document& doc, int line, const std::string& path, const char* what, bool image) {
    if (path.empty()) {
      report(doc.path, line, std::string("empty ") + what + " path");
      return;
    }
    const std::string resolved = resolve(doc, line, path);
    if (resolved.empty()) return;
    if (!(image ? imageExists(resolved) : fileExists(resolved)))
      report(doc.path, line, std::string(what) + " \"" + path + "\" is missing: no file " + resolved + caseHint(resolved));
  }

  // An atlas texture is a frame some collection registered under exactly this name, or else an
  // image file of that name.
  void requireAtlasTexture(const Document& doc, int line, const std::string& path, bool relativeToFile) {
    if (path.empty()) return;
    std::string joined = path;
    if (relativeToFile) {
      const std::size_t slash = doc.path.rfind('/');
      std::string rest = path;
      std::string folder = slash == std::string::npos ? "" : doc.path.substr(0, slash + 1);
      for (;;) {
        if (rest.compare(0, 2, "./") == 0) {
          rest.erase(0, 2);
        } else if (rest.compare(0, 3, "../") == 0 && !folder.empty()) {
          folder.pop_back();
          const std::size_t up = folder.rfind('/');
          folder = up == std::string::npos ? "" : folder.substr(0, up + 1);
          rest.erase(0, 3);
        } else {
          break;
        }
      }
      joined = folder + rest;
    }
    if (atlasNames_.count(joined)) return;
    const std::string resolved = resolve(doc, line, path, relativeToFile);
    if (resolved.empty()) return;
    if (!imageExists(resolved))
      report(doc.path, line,
             "atlas texture \"" + path + "\" (" + joined + ") is in no atlas collection and no such image exists" +
                 caseHint(resolved));
  }

  // Typed values: an element type the code does not read as that key's type silently gives zero.
  void checkPropertyTypes(const Document& doc, std::size_t& i, const std::map<std::string, std::string>& keys,
                          std::map<std::string, const Node*>* seen) {
    const Node& start = doc.nodes[i];
    if (start.empty) return;
    int depth = 0;
    for (++i; i < doc.nodes.size(); ++i) {
      const Node& n = doc.nodes[i];
      if (n.type == io::EXN_ELEMENT_END) {
        if (depth == 0 && n.name == start.name) return;
        if (depth > 0) --depth;
        continue;
      }
      if (n.type != io::EXN_ELEMENT) continue;
      if (depth == 0) {
        if (!kPropertyTypes.count(n.name)) {
          report(doc.path, n.line, "<" + n.name + "> is no property type; the value reads as nothing");
        } else {
          const std::string key = n.value("Name");
          const auto it = keys.find(key);
          if (it != keys.end() && !it->second.empty() && it->second != n.name)
            report(doc.path, n.line,
                   "\"" + key + "\" is written as " + n.name + " but is read as " + it->second +
                       ", so it reads as zero");
          if (seen && !key.empty()) (*seen)[key] = &n;
        }
      }
      if (!n.empty) ++depth;
    }
  }

  void checkPropertyElementsOnly(const Document& doc, const std::map<std::string, std::string>& keys) {
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
      if (doc.nodes[i].type == io::EXN_ELEMENT && doc.nodes[i].name == "Properties")
        checkPropertyTypes(doc, i, keys, nullptr);
  }

  // A value that is no finite number is no place, size, time or amount: the game refuses it or
  // holds it at a bound, and this tool's own comparisons would pass it.
  void checkNumbers(const Document& doc) {
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT) continue;
      const std::string* value = n.attribute("Value");
      if (!value) continue;
      const auto type = numberTypes().find(n.name);
      const bool objective = n.name == "Objective";
      if (type == numberTypes().end() && !objective) continue;
      // A goal that is no number is refused with the objective (checkObjectives).
      if (objective && game::readsObjectiveGoal(n.value("Type"))) continue;
      const std::string what = objective ? "objective \"" + n.value("Type") + "\"" : n.name + " \"" + n.value("Name") + "\"";
      // The configurations pass over a number that is no finite number, or whose text the
      // engine reads as none (or as an int held at its ends), where other files take what is read.
      const bool passedOver = doc.root == "Level" && !objective;
      if (notFinite(*value, objective ? 1 : type->second, !objective && n.name != "float")) {
        report(doc.path, n.line,
               what + " is \"" + *value + "\", which is no finite number" + (passedOver ? ": the game passes it over" : ""));
        continue;
      }
      if (!passedOver) continue;
      const std::string_view text(*value);
      const bool isInt = n.name == "int";
      const bool readable = isInt ? game::readsAsInt(text)
                            : n.name == "float" ? game::readsAsFloat(text)
                            : n.name == "vector2d" || n.name == "vector3d" ? game::readsAsFloats(text, type->second)
                                                                            : true;
      if (!readable)
        report(doc.path, n.line, what + " is \"" + *value + "\", which is no number " + (isInt ? "an int holds" : "the game reads") +
                                     ": the game passes it over");
    }
  }

  // --- the file kinds ---------------------------------------------------------------------------

  void collectAtlasNames(const Document& doc) {
    for (const Node& n : doc.nodes)
      if (n.type == io::EXN_ELEMENT && n.name == "t" && !n.value("n").empty()) atlasNames_.insert(n.value("n"));
  }

  void checkAtlasCollection(const Document& doc) {
    struct Page {
      std::string file;
      u32 width = 0, height = 0;
      bool sized = false;  // a PNG whose header gave its size
    };
    std::vector<Page> pages;
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT) continue;
      if (n.name == "a") {
        Page page;
        page.file = n.value("f");
        requireFile(doc, n.line, page.file, "atlas page", true);
        const std::string resolved = resolve(doc, n.line, page.file);
        if (!resolved.empty() && fileExists(resolved))
          page.sized = pngSize(root_ + "/" + resolved, page.width, page.height);
        pages.push_back(page);
      } else if (n.name == "t") {
        const std::string name = n.value("n");
        if (name.empty()) report(doc.path, n.line, "frame without a name (\"n\"); it is skipped");
        // The engine's int reader, which holds numbers past the int at its ends.
        const s32 index = parseInt(n.value("i").c_str());
        const bool listed = index >= 0 && static_cast<std::size_t>(index) < pages.size();
        if (!listed)
          report(doc.path, n.line, "frame \"" + name + "\" names page " + n.value("i") + " of " +
                                       std::to_string(pages.size()) + " pages listed before it; it is skipped");
        bool finite = true;
        for (const char* key : {"r", "b", "a"}) {
          if (!notFinite(n.value(key), key[0] == 'r' ? 4 : 2)) continue;
          report(doc.path, n.line, "frame \"" + name + "\": \"" + key + "\" is \"" + n.value(key) + "\", which holds no finite number");
          if (key[0] == 'r') finite = false;
        }
        if (!finite) continue;
        // The engine's reading: each number read as a float and truncated to a pixel. The game
        // leaves out, with a line, a frame that a pixel position (an int) does not hold, that is
        // inverted or that leaves its page.
        // Worked in doubles, which hold every such pixel and page size exactly.
        f32 numbers[4];
        content::parseNumberList(utf8ToUtf16(n.value("r").c_str()), numbers, 4);
        double v[4];
        bool inRange = true;
        for (int k = 0; k < 4; ++k) {
          inRange = inRange && numbers[k] >= -2147483648.0f && numbers[k] < 2147483648.0f;
          v[k] = std::trunc(static_cast<double>(numbers[k]));
        }
        if (!inRange) {
          char read[200];
          std::snprintf(read, sizeof read, "%.0f,%.0f,%.0f,%.0f", v[0], v[1], v[2], v[3]);
          report(doc.path, n.line, "frame \"" + name + "\": \"r\" is \"" + n.value("r") + "\", which the game reads as " + read +
                                       ", past the pixel range (-2147483648 to 2147483647); the game leaves the frame out");
          continue;
        }
        if (v[2] < v[0] || v[3] < v[1]) {
          report(doc.path, n.line, "frame \"" + name + "\" has an inverted rectangle; the game leaves the frame out");
          continue;
        }
        if (!listed || !pages[static_cast<std::size_t>(index)].sized) continue;
        const Page& page = pages[static_cast<std::size_t>(index)];
        if (v[0] >= 0 && v[1] >= 0 && v[2] <= page.width && v[3] <= page.height) continue;
        char text[160];
        std::snprintf(text, sizeof text, "(%.0f,%.0f - %.0f,%.0f) leaves its page %s of %u x %u pixels", v[0], v[1], v[2],
                      v[3], page.file.c_str(), page.width, page.height);
        report(doc.path, n.line, "frame \"" + name + "\" " + text + "; the game leaves the frame out");
      }
    }
  }

  void checkFont(const Document& doc) {
    const Node& font = *std::find_if(doc.nodes.begin(), doc.nodes.end(),
                                     [](const Node& n) { return n.type == io::EXN_ELEMENT; });
    if (font.value("Type") != "Bitmap")
      report(doc.path, font.line, "a font of Type \"" + font.value("Type") + "\"; only \"Bitmap\" fonts load");
    bool space = false;
    int glyphs = 0;
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT) continue;
      if (n.name == "Texture") requireAtlasTexture(doc, n.line, n.value("Filename"), true);
      if (n.name == "c") {
        ++glyphs;
        if (n.value("c").compare(0, 1, " ") == 0) space = true;
      }
    }
    if (!space)
      report(doc.path, font.line, "the font has no space glyph; characters it lacks would draw as its first glyph");
    if (glyphs == 0) report(doc.path, font.line, "the font has no glyphs");
    checkPropertyElementsOnly(doc, fontKeyTypes());
  }

  // Pairs a dictionary's texts with their tags as the engine does, in either layout. Without
  // texts to fill it is the first pass: it registers the tags and reports empty entries.
  void readDictionary(const Document& doc, std::vector<DictionaryText>* texts) {
    std::string pending;
    const Node* pendingNode = nullptr;
    for (const Node& n : doc.nodes) {
      if (n.type == io::EXN_ELEMENT && n.name == "s" && !n.value("n").empty()) {
        pending = n.value("n");
        pendingNode = &n;
        if (n.empty && !texts) {
          // An empty "s" leaves its tag pending for the next text anywhere after it.
          report(doc.path, n.line, "entry \"" + pending + "\" is an empty element; it takes the next text in the file");
        }
      } else if (n.type == io::EXN_TEXT && pendingNode) {
        if (texts) texts->push_back({pendingNode->line, pending, n.name});
        else tags_.insert(pending);
        pendingNode = nullptr;
      } else if (n.type == io::EXN_ELEMENT_END && n.name == "s" && pendingNode) {
        if (!texts) tags_.insert(pending);
        pendingNode = nullptr;
      } else if (n.type == io::EXN_ELEMENT && n.name == "phrase") {
        if (texts) texts->push_back({n.line, n.value("tag"), n.value("text")});
        else tags_.insert(n.value("tag"));
      }
    }
  }

  void checkDictionary(const Document& doc) {
    std::vector<DictionaryText> texts;
    readDictionary(doc, &texts);
    for (const DictionaryText& t : texts) {
      const std::u16string text = [&] {
        const stringw w = utf8ToUtf16(t.text.c_str());
        return std::u16string(w.c_str(), w.size());
      }();
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (i + 1 < text.size() && text[i + 1] == u'%') {
          ++i;
          continue;
        }
        const std::size_t close = text.find(u'%', i + 1);
        if (close == std::u16string::npos) {
          report(doc.path, t.line, "text of \"" + t.tag + "\": a single \"%\" drops the rest of the text; write a literal \"%\" as \"%%\"");
          break;
        }
        const std::string tag = utf16ToUtf8(reinterpret_cast<const wchar*>(text.data() + i + 1),
                                            static_cast<u32>(close - i - 1));
        if (!tags_.count(tag))
          report(doc.path, t.line, "text of \"" + t.tag + "\": \"%" + tag +
                                       "%\" names no dictionary entry; write a literal \"%\" as \"%%\"");
        i = close;
      }
    }
  }

  void checkParticles(const Document& doc) {
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT || n.name != "ParticleEmitter") continue;
      if (!kEmitterTypes.count(n.value("Type")))
        report(doc.path, n.line, "emitter type \"" + n.value("Type") + "\" is not registered; the emitter is skipped");
    }
    static const std::map<std::string, std::string> keys = emitterKeyTypes();
    checkPropertyElementsOnly(doc, keys);
  }

  void checkSoundPack(const Document& doc) {
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT) continue;
      if (n.name == "SoundCue" && n.empty)
        report(doc.path, n.line, "cue \"" + n.value("Name") +
                                     "\" is an empty element; it would take the sounds of the cues after it");
      if (n.name == "Sound") requireFile(doc, n.line, n.value("Filename"), "sound", false);
    }
  }

  // The logo scene asks for the images from the top search path, which is the data folder.
  void checkLogos(const Document& doc) {
    for (const Node& n : doc.nodes) {
      if (n.type != io::EXN_ELEMENT || (n.name != "Logo" && n.name != "PvLogo")) continue;
      requireAtlasTexture(doc, n.line, n.value("Image"), false);
      // The reader gives a logo without Time no time at all.
      if (n.name == "Logo" && !n.attribute("Time"))
        report(doc.path, n.line, "logo \"" + n.value("Image") + "\" has no Time; it shows for 0 ms");
    }
  }

  void checkScene(const Document& doc) {
    std::size_t openNodes = 0;  // SceneNode elements around the current element
    bool tooDeep = false;
    SceneNesting& nesting = nesting_[doc.path];
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
      const Node& n = doc.nodes[i];
      if (n.type == io::EXN_ELEMENT_END) {
        if (n.name == "SceneNode" && openNodes > 0) --openNodes;
        continue;
      }
      if (n.type != io::EXN_ELEMENT) continue;
      if (n.name == "SceneNode") {
        const std::size_t depth = openNodes + 1;
        nesting.deepest = std::max(nesting.deepest, depth);
        if (!n.empty) ++openNodes;
        if (depth > scene::kMaxSceneNodeDepth && !tooDeep) {
          tooDeep = true;
          report(doc.path, n.line, "scene nodes nested " + std::to_string(depth) + " deep: the game refuses a scene whose nodes nest deeper than " +
                                       std::to_string(scene::kMaxSceneNodeDepth));
        }
        const bool isRoot = i == 0 || std::none_of(doc.nodes.begin(), doc.nodes.begin() + static_cast<long>(i),
                                                   [](const Node& m) { return m.type == io::EXN_ELEMENT; });
        const std::string file = n.value("File");
        if (!file.empty() && !isRoot) {
          requireFile(doc, n.line, file, "sub-scene", false);
          // Its path's faults are reported just above.
          const std::string resolved = resolve(doc, n.line, file, true, false);
          if (!resolved.empty()) nesting.parts.push_back({depth - 1, n.line, resolved});
          if (!n.empty)
            report(doc.path, n.line, "a sub-scene element with an end tag; its end tag ends the parent's loading");
          continue;
        }
        const std::string type = n.value("Type"), override_ = n.value("ClassOverride");
        if (!kNodeTypes.count(override_) && !kNodeTypes.count(type))
          report(doc.path, n.line, "node type \"" + type + "\"" +
                                       (override_.empty() ? "" : " (ClassOverride \"" + override_ + "\")") +
                                       " is not registered");
        if (n.empty && !isRoot)
          report(doc.path, n.line, "a node written as an empty element reads on into its parent's content");
      } else if (n.name == "AtlasTextureCollection") {
        requireFile(doc, n.line, n.value("Value"), "atlas collection", false);
      } else if (n.name == "Animator" || n.name == "StartAnimator" || n.name == "EndAnimator") {
        if (!kAnimatorTypes.count(n.value("Type")))
          report(doc.path, n.line, "animator type \"" + n.value("Type") + "\" is not registered");
      } else if (n.name == "atlasTexture") {
        requireAtlasTexture(doc, n.line, n.value("Value"), true);
      } else if (n.name == "font") {
        if (!n.value("Value").empty()) requireFile(doc, n.line, n.value("Value"), "font", false);
      } else if (n.name == "sound") {
        if (!n.value("Value").empty()) requireFile(doc, n.line, n.value("Value"), "sound", false);
      } else if (n.name == "Properties") {
        std::size_t j = i;
        checkPropertyTypes(doc, j, {}, nullptr);
      }
    }
  }

  // Nesting across files, as the game loads a scene: a sub-scene's nodes lie as deep as the node
  // holding it plus their own depth, and the game refuses a sub-scene whose nodes would lie
  // deeper than kMaxSceneNodeDepth, one that is loading already (it includes itself) and one
  // past kMaxSceneFileDepth files loading inside one another; the file around it loads on
  // without it. Every scene file is walked as loaded on its own, without recursing; a file at a
  // depth and chain length it was walked at before is not walked again.
  void checkSceneNesting() {
    struct Loading {
      const std::string* file;
      const SceneNesting* nesting;
      std::size_t base;  // the depth of the node holding it (0 for the file loaded on its own)
      std::size_t next;  // its next sub-scene to walk
    };
    std::set<std::tuple<std::string, std::size_t, std::size_t>> walked;
    std::set<std::pair<std::string, int>> reported;
    const auto refuse = [&](const std::string& file, int line, const std::string& message) {
      if (reported.insert({file, line}).second) report(file, line, message);
    };
    for (const auto& [top, topNesting] : nesting_) {
      // A file nested too deeply on its own is refused whole, and reported by checkScene.
      if (topNesting.deepest > scene::kMaxSceneNodeDepth) continue;
      std::vector<Loading> chain = {{&top, &topNesting, 0, 0}};
      while (!chain.empty()) {
        Loading& here = chain.back();
        const std::vector<SubScene>& parts = here.nesting->parts;
        if (here.next >= parts.size()) {
          chain.pop_back();
          continue;
        }
        const SubScene& part = parts[here.next++];
        const auto target = nesting_.find(part.file);
        // A missing file or one that is no scene is reported by the file rules.
        if (target == nesting_.end() || target->second.deepest > scene::kMaxSceneNodeDepth) continue;
        const std::string from = *here.file == top ? std::string() : " (with " + top + " loaded on its own)";
        if (std::any_of(chain.begin(), chain.end(), [&](const Loading& l) { return *l.file == part.file; })) {
          refuse(*here.file, part.line, "sub-scene \"" + part.file + "\" is loading already" + from +
                                            ": the game refuses a scene file that includes itself and leaves it out");
          continue;
        }
        if (chain.size() >= scene::kMaxSceneFileDepth) {
          refuse(*here.file, part.line, "sub-scene \"" + part.file + "\" loads inside " + std::to_string(chain.size()) +
                                            " scene files loading one inside another" + from + ": the game refuses a sub-scene inside " +
                                            std::to_string(scene::kMaxSceneFileDepth) + " or more and leaves it out");
          continue;
        }
        const std::size_t base = here.base + part.parentDepth;
        if (base + target->second.deepest > scene::kMaxSceneNodeDepth) {
          refuse(*here.file, part.line, "sub-scene \"" + part.file + "\" puts its nodes " + std::to_string(base + target->second.deepest) +
                                            " deep" + from + ": the game refuses a sub-scene whose nodes nest deeper than " +
                                            std::to_string(scene::kMaxSceneNodeDepth) + " and leaves it out");
          continue;
        }
        if (!walked.insert({part.file, base, chain.size()}).second) continue;
        chain.push_back({&target->first, &target->second, base, 0});
      }
    }
  }

  void checkConfiguration(const Document& doc) {
    static const std::map<std::string, std::string> keys = configurationKeyTypes();
    std::map<std::string, const Node*> seen;
    int firstLine = 0;
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
      if (doc.nodes[i].type == io::EXN_ELEMENT && doc.nodes[i].name == "Properties") {
        if (!firstLine) firstLine = doc.nodes[i].line;
        checkPropertyTypes(doc, i, keys, &seen);
      }
    }
    const std::string name = doc.path.substr(doc.path.rfind('/') + 1);
    if (name == "GameConfiguration.xml") {
      checkPricesAndTimings(doc, seen);
      return;
    }

    // The medal the level scene gives: gold at most LevelTimingGold, silver at most
    // LevelTimingSilver, bronze at most LevelTiming; values of another element type read as 0.
    // A mark that is no number or outside 0 to one day is passed over and keeps its default,
    // held below the file's own marks for lower medals, and the order is judged on the marks the
    // game ends with.
    struct Mark {
      const char* key;
      game::TimeMark mark;
      const Node* outside;  // the element whose number lies outside 0 to one day
    } marks[3] = {{"LevelTimingGold", {60000.0f, false}, nullptr},
                  {"LevelTimingSilver", {100000.0f, false}, nullptr},
                  {"LevelTiming", {360000.0f, false}, nullptr}};
    int line = firstLine;
    for (Mark& m : marks) {
      const auto it = seen.find(m.key);
      if (it == seen.end()) continue;
      const Node& n = *it->second;
      line = std::max(line, n.line);
      if (n.name != "float") {
        m.mark = {0.0f, true};
        continue;
      }
      f32 read = 0.0f;
      if (!readTakenFloat(n.value("Value"), read)) continue;  // reported by checkNumbers when it is no finite number
      if (!game::isTimeMark(read)) {
        m.outside = &n;
        continue;
      }
      m.mark = {read, true};
    }
    game::holdKeptMarksBelowLowerOnes(marks[0].mark, marks[1].mark, marks[2].mark);
    for (const Mark& m : marks) {
      if (!m.outside) continue;
      char kept[32];
      std::snprintf(kept, sizeof kept, "%g", static_cast<double>(m.mark.ms));
      report(doc.path, m.outside->line, "\"" + std::string(m.key) + "\" is " + m.outside->value("Value") + ", outside 0 to " +
                                            std::to_string(game::kMaxTimingMs) + " ms: the game passes it over and keeps " + kept);
    }
    const f32 gold = marks[0].mark.ms, silver = marks[1].mark.ms, bronze = marks[2].mark.ms;
    if (!(gold < silver && silver < bronze)) {
      char text[200];
      std::snprintf(text, sizeof text, "medal times must increase: gold %g < silver %g < bronze %g",
                    static_cast<double>(gold), static_cast<double>(silver), static_cast<double>(bronze));
      report(doc.path, line, text);
    }
    checkObjectives(doc);
  }

  // The weather and mine prices and the farms' weather timings: whole amounts the game takes
  // from 0 to its bound; one outside is passed over and the game keeps its own.
  void checkPricesAndTimings(const Document& doc, const std::map<std::string, const Node*>& seen) {
    static const char* const kPrices[] = {"CloudPrice",     "SunPrice",         "WindPrice",
                                          "SnowPrice",      "RainPrice",        "LightningPrice",
                                          "PeremCloudyPrice", "hummerPrice", "mineEnergyPrice"};
    static const char* const kTimings[] = {"Farm1WeatherTiming", "Farm2WeatherTiming", "Farm3WeatherTiming",
                                           "Farm4WeatherTiming"};
    const auto check = [&](const char* key, s32 most) {
      const auto it = seen.find(key);
      if (it == seen.end() || it->second->name != "int") return;
      const std::string text = it->second->value("Value");
      if (!game::readsAsInt(std::string_view(text))) return;  // reported by checkNumbers
      s32 value = 0;
      if (!takesAmount(text, most, value))
        report(doc.path, it->second->line, "\"" + std::string(key) + "\" is " + std::to_string(value) + ", outside 0 to " +
                                               std::to_string(most) + ": the game passes it over");
    };
    for (const char* key : kPrices) check(key, game::kMaxPrice);
    for (const char* key : kTimings) check(key, game::kMaxTimingMs);
  }

  static bool readTakenFloat(const std::string& text, f32& value) { return takesFloat(text, value); }

  // A level ends only when all its objectives are met: one that can never be met leaves the
  // level unwinnable. The objectives are read as the game reads them: the "Objective" elements
  // up to the end of a non-empty "Objectives" element, "Value" by the engine's float parser;
  // each "Objectives" element, an empty one too, replaces the list of the one before. A goal the
  // game cannot use drops its objective.
  void checkObjectives(const Document& doc) {
    std::vector<ContentProblem> found;
    bool inside = false;
    for (const Node& n : doc.nodes) {
      if (n.type == io::EXN_ELEMENT_END && n.name == "Objectives") inside = false;
      if (n.type != io::EXN_ELEMENT) continue;
      if (n.name == "Objectives") {
        inside = !n.empty;
        found.clear();
      }
      if (!inside || n.name != "Objective") continue;
      const std::string key = n.value("Type");
      f32 value = 0.0f;
      if (refusesObjectiveGoal(key, n.value("Value"), value)) {
        found.push_back({doc.path, n.line, "objective \"" + key + "\" Value \"" + n.value("Value") +
                                               "\" is no finite goal of 0 or more: the game drops the objective"});
        continue;
      }
      const stringw wideKey = utf8ToUtf16(key.c_str());
      const char* reason = game::whyObjectiveNeverCompletes(std::u16string_view(wideKey.c_str(), wideKey.size()), value);
      if (!reason && game::readsObjectiveGoal(key)) reason = game::whyGoalIsNeverReached(value);
      std::string why = reason ? reason : "";
      if (!reason && key == "goodMoodCity") why = cityMissing(doc.path);
      if (!why.empty()) found.push_back({doc.path, n.line, "objective \"" + key + "\" can never be completed: " + why});
    }
    problems_.insert(problems_.end(), found.begin(), found.end());
  }

  // Why a level has no city for its mood objective, or "" when its scene has one: the level
  // builds the city from the node named "city" of "scenes/Scene" + N + ".qscn".
  std::string cityMissing(const std::string& levelPath) {
    const std::size_t slash = levelPath.rfind('/') + 1;
    const std::string prefix = "LevelConfiguration";
    const std::string name = levelPath.substr(slash);
    if (name.compare(0, prefix.size(), prefix) != 0 || !endsWith(name, ".xml")) return std::string();
    const std::string scenePath =
        levelPath.substr(0, slash) + "Scene" + name.substr(prefix.size(), name.size() - prefix.size() - 4) + ".qscn";
    Document scene;
    if (!loadDocument(root_, scenePath, scene)) return "its scene " + scenePath + " is missing";
    for (const Node& n : scene.nodes)
      if (n.type == io::EXN_ELEMENT && n.name == "string" && n.value("Name") == "Name" && n.value("Value") == "city")
        return std::string();
    return "its scene " + scenePath + " has no \"city\" node";
  }

  std::string root_;
  std::vector<std::string> files_;
  std::set<std::string> fileSet_;
  std::set<std::string> folders_;
  std::set<std::string> atlasNames_;
  std::set<std::string> tags_;
  std::vector<ContentProblem> problems_;
  std::map<std::string, SceneNesting> nesting_;  // each scene file's, by its path
};

// Whether path lies in folder or below it (both canonical).
bool within(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

bool takesFloat(const std::string& text, f32& value) {
  value = 0.0f;
  parseFloat(utf8ToUtf16(text.c_str()).c_str(), value);
  return game::readsAsFloat(std::string_view(text)) && game::isFiniteNumber(value);
}

bool takesAmount(const std::string& text, s32 most, s32& value) {
  CPropertyDataInt read;
  read.fromString(stringc(text.c_str()));
  value = read.getValue();
  return game::readsAsInt(std::string_view(text)) && game::isAmountUpTo(value, most);
}

bool refusesObjectiveGoal(const std::string& key, const std::string& valueText, f32& goal) {
  goal = 0.0f;
  parseFloat(utf8ToUtf16(valueText.c_str()).c_str(), goal);
  return game::readsObjectiveGoal(key) && !(game::readsAsFloat(std::string_view(valueText)) && game::isUsableGoal(goal));
}

DataFolderListing listDataFolder(const std::string& root) {
  DataFolderListing listing;
  std::error_code rootError;
  const fs::path canonicalRoot = fs::canonical(root, rootError);
  std::vector<fs::path> pending = {fs::path(root)};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string relative = it->path().lexically_relative(root).generic_string();
      std::error_code entryError;
      if (!it->is_symlink(entryError)) {
        if (it->is_directory(entryError)) {
          listing.folders.insert(relative);
          pending.push_back(it->path());
        } else if (it->is_regular_file(entryError)) {
          listing.files.push_back(relative);
        }
        continue;
      }
      // The target, followed to its end; a link that loops names nothing.
      std::error_code targetError;
      const fs::path target = fs::canonical(it->path(), targetError);
      if (targetError == std::errc::too_many_symbolic_link_levels) {
        listing.problems.push_back({relative, 0, "a link that loops; it names nothing"});
        continue;
      }
      if (targetError) {
        // Dangling: nothing to read, unless what it would name is outside.
        fs::path named = fs::read_symlink(it->path(), targetError);
        if (targetError) continue;
        if (named.is_relative()) named = it->path().parent_path() / named;
        named = fs::weakly_canonical(named, targetError);
        if (!targetError && !rootError && !within(named, canonicalRoot))
          listing.problems.push_back({relative, 0, "a link that leaves the data folder; what it names is not checked"});
        continue;
      }
      const bool folderLink = fs::is_directory(target, entryError);
      if (!rootError && !within(target, canonicalRoot)) {
        listing.problems.push_back({relative, 0, std::string(folderLink ? "a linked folder" : "a link") +
                                                     " that leaves the data folder; what it names is not checked"});
      } else if (folderLink) {
        listing.folders.insert(relative);
        std::error_code hereError;
        const fs::path here = fs::canonical(folder, hereError);
        if (!hereError && within(here, target))
          listing.problems.push_back({relative, 0, "a linked folder that holds its own link: a walk through it would never end"});
      } else if (fs::is_regular_file(target, entryError)) {
        listing.files.push_back(relative);
      }
    }
    if (ec) listing.problems.push_back({folder.lexically_relative(root).generic_string(), 0, "cannot list this folder: " + ec.message()});
  }
  std::sort(listing.files.begin(), listing.files.end());
  return listing;
}

std::vector<ContentProblem> checkDataFolder(const std::string& folder) { return Checker(folder).run(); }

const std::set<std::string>& knownNodeTypes() { return kNodeTypes; }
const std::set<std::string>& knownAnimatorTypes() { return kAnimatorTypes; }

}  // namespace quarl::tools
