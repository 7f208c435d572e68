#include "tools/common/ToolSupport.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/ContentKey.h"
#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImagePNG.h"

namespace quarl::tools {

std::string temporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(counter++);
}

bool commitTemporary(const std::string& temporary, const std::string& target, std::string& error) {
  bool ok = false;
  const int fd = open(temporary.c_str(), O_RDONLY);
  if (fd >= 0) {
    ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
  }
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    error = "cannot write " + target + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
  }
  return ok;
}

bool writeFileAtomically(const std::string& target, const std::string& bytes, std::string& error) {
  const std::string temporary = temporaryNameFor(target);
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    error = "cannot write " + target + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return commitTemporary(temporary, target, error);
}

bool writePngAtomically(const std::string& target, const video::CImage* image, std::string& error) {
  const std::string temporary = temporaryNameFor(target);
  io::IWriteFile* file = io::createWriteFile(utf8ToUtf16(temporary.c_str()), false);
  if (!file) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = video::encodePNGImage(file, image);
  file->drop();
  if (!ok) {
    error = "cannot write the PNG image " + target;
    std::remove(temporary.c_str());
    return false;
  }
  return commitTemporary(temporary, target, error);
}

video::CImage* readImageArgb(const std::string& path, std::string& error) {
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) {
    error = "cannot open " + path;
    return nullptr;
  }
  video::CImageIORegistry registry;
  video::CImage* image = registry.createImageFromFile(file, nullptr, ContentKey());
  file->drop();
  if (!image || image->getSize().width == 0 || image->getSize().height == 0) {
    if (image) image->drop();
    error = "not an image the engine reads: " + path;
    return nullptr;
  }
  if (image->getColorFormat() == video::ECF_A8R8G8B8) return image;
  video::CImage* converted = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, image);
  image->drop();
  return converted;
}

std::string xmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool parseNumber(const char* text, long low, long high, std::uint32_t& value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < low || n > high) return false;
  value = static_cast<std::uint32_t>(n);
  return true;
}

void createPages(const std::vector<PackPage>& pages, SColor fill, const std::string& output,
                 std::vector<video::CImage*>& images, std::vector<std::string>& names) {
  const std::string stem = std::filesystem::path(output).stem().string();
  for (const PackPage& page : pages) {
    video::CImage* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, {page.width, page.height});
    image->fill(fill);
    images.push_back(image);
    names.push_back(stem + "_" + std::to_string(names.size()) + ".png");
  }
}

bool writePages(const std::string& output, const std::vector<video::CImage*>& images,
                const std::vector<std::string>& names, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  for (std::size_t i = 0; i < images.size(); ++i)
    if (!writePngAtomically((folder / names[i]).string(), images[i], error)) return false;
  return true;
}

}  // namespace quarl::tools
