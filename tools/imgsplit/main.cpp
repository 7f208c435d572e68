// imgsplit: turns a PNG (any image the engine reads) into one of the engine's split formats,
// QIMG or JPGA, so pictures with transparency can ship with a small JPEG colour part.
//
//   imgsplit qimg [--color raw|png|jpeg] [--alpha none|raw|png|jpeg] [--format 0-4]
//                 [--quality 1-100] INPUT OUTPUT
//   imgsplit jpga [--quality 1-100] INPUT OUTPUT
//
// Defaults: JPEG colour, PNG alpha, A8R8G8B8 (4), quality 90. The output is written to a
// temporary file of its own beside it, synced and renamed over it, so a failed run never leaves
// half a file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/ContentKey.h"
#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/SplitImage.h"

using namespace quarl;
using namespace quarl::video;

namespace {

// To stdout with status 0 when asked for, to stderr with status 2 after a mistake.
int usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: imgsplit qimg [--color raw|png|jpeg] [--alpha none|raw|png|jpeg] [--format 0-4]\n"
               "                     [--quality 1-100] INPUT OUTPUT\n"
               "       imgsplit jpga [--quality 1-100] INPUT OUTPUT\n");
  return out == stdout ? 0 : 2;
}

bool isHelp(const char* arg) { return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0; }

// A temporary file of its own beside the output: a user's file of any name is never touched,
// and two runs never share one. Empty when none can be made.
std::string makeTemporary(const std::string& output) {
  std::string name = output + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::string();
  close(fd);
  return name;
}

// Flushes the file's data to the disk before the rename makes it the output.
bool syncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

bool parsePartType(const char* text, bool allowNone, qimg::PartType* type) {
  if (allowNone && std::strcmp(text, "none") == 0) *type = qimg::PART_NONE;
  else if (std::strcmp(text, "raw") == 0) *type = qimg::PART_RAW;
  else if (std::strcmp(text, "png") == 0) *type = qimg::PART_PNG;
  else if (std::strcmp(text, "jpeg") == 0 || std::strcmp(text, "jpg") == 0) *type = qimg::PART_JPEG;
  else return false;
  return true;
}

bool parseNumber(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < low || n > high) return false;
  *value = n;
  return true;
}

CImage* readImage(const std::string& path) {
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) return nullptr;
  CImageIORegistry registry;
  CImage* image = registry.createImageFromFile(file, nullptr, ContentKey());
  file->drop();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (int i = 1; i < argc; ++i)
    if (isHelp(argv[i])) return usage(stdout);
  const std::string mode = argv[1];
  if (mode != "qimg" && mode != "jpga") return usage();

  QImgWriteOptions options;
  std::string paths[2];
  int pathCount = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long number = 0;
    if (arg == "--quality" && hasValue && parseNumber(argv[i + 1], 1, 100, &number)) {
      options.quality = static_cast<u32>(number);
      ++i;
    } else if (mode == "qimg" && arg == "--color" && hasValue && parsePartType(argv[i + 1], false, &options.colorPart)) {
      ++i;
    } else if (mode == "qimg" && arg == "--alpha" && hasValue && parsePartType(argv[i + 1], true, &options.alphaPart)) {
      ++i;
    } else if (mode == "qimg" && arg == "--format" && hasValue && parseNumber(argv[i + 1], 0, 4, &number)) {
      options.targetFormat = static_cast<ColorFormat>(number);
      ++i;
    } else if (arg.rfind("--", 0) != 0 && pathCount < 2) {
      paths[pathCount++] = arg;
    } else {
      return usage();
    }
  }
  if (pathCount != 2) return usage();

  CImage* image = readImage(paths[0]);
  if (!image) {
    std::fprintf(stderr, "imgsplit: can't read image %s\n", paths[0].c_str());
    return 1;
  }

  const std::string temporary = makeTemporary(paths[1]);
  io::IWriteFile* file = temporary.empty() ? nullptr : io::createWriteFile(utf8ToUtf16(temporary.c_str()), false);
  bool ok = false;
  if (file) {
    ok = mode == "qimg" ? writeQImgImage(file, image, options) : writeJpgaImage(file, image, options.quality);
    file->drop();
  }
  image->drop();
  if (ok) ok = syncFile(temporary) && std::rename(temporary.c_str(), paths[1].c_str()) == 0;
  if (!ok) {
    if (!temporary.empty()) std::remove(temporary.c_str());
    std::fprintf(stderr, "imgsplit: can't write %s\n", paths[1].c_str());
    return 1;
  }
  return 0;
}
