// Helpers for the content-tool tests: running a tool with its output captured, reading the XML
// it wrote through the engine's reader, writing PNG frames through the engine's encoder, writing
// a folder of small files, contentcheck's problems as text, and the texts of the source tree's code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/ContentKey.h"
#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/video/Image.h"
#include "engine/video/ImagePNG.h"
#include "tests/support/TestSupport.h"
#include "tools/contentcheck/ContentCheck.h"

namespace quarl::test {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs program with the arguments (each quoted for the shell) in a private folder for its output;
// shellSetUp runs before it in the same shell (limits, traps).
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& shellSetUp = std::string()) {
  TempDir capture;
  std::string line = shellSetUp + "'" + program + "'";
  for (const std::string& a : args) line += " '" + a + "'";
  line += " >'" + capture.file("out") + "' 2>'" + capture.file("err") + "'";
  ToolRun run;
  run.status = runCommand(line);
  run.out = readFileBytes(capture.file("out"));
  run.err = readFileBytes(capture.file("err"));
  return run;
}

// A real write failure that root meets too: files may grow to 8 KiB (16 blocks of 512 bytes in
// sh), and a write past that fails with EFBIG instead of ending the program.
inline const char* kFileSizeLimit8K = "trap '' XFSZ; ulimit -f 16; ";

// Every file of the folder (not below it) by name, with its bytes.
inline std::map<std::string, std::string> folderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = entry.is_regular_file() ? readFileBytes(entry.path().string()) : "(folder)";
  return files;
}

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string attr(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
};

// The elements of an XML file in document order, as the engine's reader gives them.
inline std::vector<XmlElement> readXmlElements(const std::string& path) {
  std::vector<XmlElement> elements;
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) return elements;
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  while (reader->read()) {
    if (reader->getNodeType() != io::EXN_ELEMENT) continue;
    XmlElement e;
    e.name = utf16ToUtf8(reader->getNodeName().c_str());
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
      e.attributes[utf16ToUtf8(reader->getAttributeName(i).c_str())] = utf16ToUtf8(reader->getAttributeValue(i).c_str());
    elements.push_back(e);
  }
  reader->drop();
  return elements;
}

// Numbers separated by anything else, as the engine's atlas and font readers take them.
inline std::vector<long> numbers(const std::string& text) {
  std::vector<long> out;
  const char* s = text.c_str();
  while (*s) {
    if (*s == '-' || (*s >= '0' && *s <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtol(s, &end, 10));
      s = end;
    } else {
      ++s;
    }
  }
  return out;
}

inline video::CImage* loadPng(const std::string& path) {
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) return nullptr;
  video::CImage* image = video::decodePNGImage(file, ContentKey());
  file->drop();
  return image;
}

inline bool savePng(const std::string& path, u32 width, u32 height, const std::function<SColor(u32, u32)>& pixel) {
  video::CImage image(ContentKey(), video::ECF_A8R8G8B8, {width, height});
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) image.setPixel(x, y, pixel(x, y));
  io::IWriteFile* file = io::createWriteFile(utf8ToUtf16(path.c_str()), false);
  if (!file) return false;
  const bool ok = video::encodePNGImage(file, &image);
  file->drop();
  return ok;
}

inline const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Writes each file (name relative to the folder, text) under the folder, making the folders on the way.
inline void writeFolder(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files) {
    const std::string path = folder + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(writeFileBytes(path, text)) << name;
  }
}

// The problems one a line, as the tool prints them after the folder.
inline std::string describe(const std::vector<tools::ContentProblem>& problems) {
  std::string text;
  for (const tools::ContentProblem& p : problems) text += p.file + ":" + std::to_string(p.line) + ": " + p.message + "\n";
  return text;
}

// The source tree the build came from, as ctest hands it over; empty when not given.
inline std::string sourceDir() {
  const char* dir = std::getenv("QUARL_SOURCE_DIR");
  return dir ? dir : "";
}

// The text of every C++ source (.cpp, .h, .cc) directly in each folder of the source tree.
inline std::vector<std::string> sourceTexts(const std::vector<const char*>& folders) {
  std::vector<std::string> texts;
  for (const char* folder : folders)
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".h" || ext == ".cc") texts.push_back(readFileBytes(entry.path().string()));
    }
  return texts;
}

}  // namespace quarl::test
