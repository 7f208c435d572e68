// Fuzz target for contentcheck's rules, the game's own (--game) included: each input replaces
// one file of a small data folder made from a few of the game's own files, and the whole
// folder is checked as `contentcheck --game` checks it. The input's first byte chooses the file
// (its value modulo the count of files below); the rest is the file's bytes. Every check must
// end in a list of problems: no exception, no crash, no endless walk. Built as a libFuzzer
// binary with clang, and run over the seed corpus by the normal test suite.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/contentcheck/GameContentRules.h"

namespace {

// The files an input may stand for, each first copied from the game's data folder; the part
// file is the folder's own, named by a sub-scene element of the level scene's seeds.
const char* const kFiles[] = {"scenes/GameInterfaceScene.qscn", "scenes/Scene1.qscn",  "scenes/LevelConfiguration1.xml",
                              "atlasCollection/interface.xml",   "scenes/GameConfiguration.xml", "scenes/Part.qscn"};
constexpr size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

const char kPart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SceneNode Type=\"SceneNode\">\n"
    "\t<Properties>\n\t\t<string Name=\"Name\" Value=\"part\" />\n\t</Properties>\n"
    "\t<SceneNode Type=\"SpriteNode\">\n"
    "\t\t<Properties>\n\t\t\t<string Name=\"Name\" Value=\"inner\" />\n"
    "\t\t\t<vector3d Name=\"Bounds\" Value=\"4;4;0\" />\n\t\t</Properties>\n"
    "\t</SceneNode>\n"
    "</SceneNode>\n";

bool readAll(const std::string& path, std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return true;
}

bool writeAll(const std::string& path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void removeTree(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
      for (const std::string& name : names) removeTree(path + "/" + name);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// The data folder, removed when the process ends, and each file's bytes to put back after an
// input replaced it.
struct SmallFolder {
  std::string root;
  std::string originals[kFileCount];

  SmallFolder() {
    char pattern[] = "/tmp/quarl-contentcheck-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    mkdir((root + "/scenes").c_str(), 0700);
    mkdir((root + "/atlasCollection").c_str(), 0700);
    const std::string data = RAINHOLM_DATA_DIR;
    for (size_t i = 0; i < kFileCount; ++i) {
      const std::string relative = kFiles[i];
      if (relative == "scenes/Part.qscn") originals[i] = kPart;
      else if (!readAll(data + "/" + relative, originals[i])) std::abort();
      if (!writeAll(root + "/" + relative, originals[i].data(), originals[i].size())) std::abort();
    }
    // The atlas's page: a real PNG, whose header gives the page's size.
    std::string page;
    if (!readAll(data + "/atlasCollection/interface_0.png", page) ||
        !writeAll(root + "/atlasCollection/interface_0.png", page.data(), page.size()))
      std::abort();
  }
  ~SmallFolder() { removeTree(root); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static SmallFolder folder;
  const size_t chosen = data[0] % kFileCount;
  const std::string path = folder.root + "/" + kFiles[chosen];
  if (!writeAll(path, data + 1, size - 1)) std::abort();

  // Every problem names a file and says something.
  for (const quarl::tools::ContentProblem& p : quarl::tools::checkFolder(folder.root, true))
    if (p.message.empty() || p.line < 0) std::abort();

  const std::string& original = folder.originals[chosen];
  if (!writeAll(path, original.data(), original.size())) std::abort();
  return 0;
}
