/*
 * Stages the content tools' output files under temporary names and renames them into place only
 * after every one is written and synced, and provides the image, page and argument helpers those
 * tools share. OutputSet keeps each temporary and target pair in staged_ from the moment addBytes
 * or addPng stages it. Callers add every output first and call commit last. Anything still staged
 * when the set is destroyed is deleted. createPages builds the blank page images and their names,
 * which addPages then hands to an OutputSet.
 */
#include "tools/common/ToolSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/ContentKey.h"
#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImagePNG.h"

namespace quarl::tools {

// After a successful commit staged_ is empty. After a failed rename it holds only the failing pair
// and those after it, so files already renamed are left alone.
OutputSet::~OutputSet() {
  for (const Staged& s : staged_) std::remove(s.temporary.c_str());
}

std::string OutputSet::stage(const std::string& target, std::string& error) {
  // A folder in the way would refuse the rename only after the other outputs were in place.
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    error = "cannot write " + target + ": it is a folder";
    return "";
  }
  // The process id plus a counter shared by all sets keeps temporary names apart; staging "a.png"
  // twice gives "a.png.tmp<pid>-0", then "a.png.tmp<pid>-1".
  static unsigned counter = 0;
  std::string temporary = target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(counter++);
  staged_.push_back({temporary, target});
  return temporary;
}

bool OutputSet::addBytes(const std::string& target, const std::string& bytes, std::string& error) {
  const std::string temporary = stage(target, error);
  if (temporary.empty()) return false;
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  int writeError = 0;
  // errno is taken straight after the failing call, before fclose can change it; a short write or
  // failed flush counts even if fclose then succeeds.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) writeError = errno;
  if (std::fclose(f) != 0 && !writeError) writeError = errno;
  if (writeError) error = "cannot write " + target + ": " + std::strerror(writeError);
  return !writeError;
}

bool OutputSet::addPng(const std::string& target, const video::CImage* image, std::string& error) {
  const std::string temporary = stage(target, error);
  if (temporary.empty()) return false;
  io::IWriteFile* file = io::createWriteFile(utf8ToUtf16(temporary.c_str()), false);
  if (!file) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  // Cleared so that a stale errno is never reported as the encoder's cause; a failure that sets
  // none gives the message without a system reason.
  errno = 0;
  const bool ok = video::encodePNGImage(file, image);
  const int writeError = errno;
  file->drop();
  if (!ok) {
    error = "cannot write the PNG image " + target;
    if (writeError) error += std::string(": ") + std::strerror(writeError);
  }
  return ok;
}

bool OutputSet::commit(std::string& error) {
  for (const Staged& s : staged_) {
    bool ok = false;
    // Every temporary is synced before any rename, so a sync failure leaves all targets untouched.
    const int fd = open(s.temporary.c_str(), O_RDONLY);
    if (fd >= 0) {
      ok = fsync(fd) == 0;
      ok = close(fd) == 0 && ok;
    }
    if (!ok) {
      error = "cannot write " + s.target + ": " + std::strerror(errno);
      return false;
    }
  }
  // A rename beside a file just written in the same folder fails only in rare cases (a folder
  // put in the target's place meanwhile); the outputs before it are then already in place.
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (std::rename(staged_[i].temporary.c_str(), staged_[i].target.c_str()) != 0) {
      error = "cannot write " + staged_[i].target + ": " + std::strerror(errno);
      // Drops the pairs already renamed, so the destructor removes only temporaries that still
      // exist.
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<long>(i));
      return false;
    }
  }
  staged_.clear();
  return true;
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
  // A decode with a zero width or height counts as unreadable, and its image is released before
  // returning.
  if (!image || image->getSize().width == 0 || image->getSize().height == 0) {
    if (image) image->drop();
    error = "not an image the engine reads: " + path;
    return nullptr;
  }
  if (image->getColorFormat() == video::ECF_A8R8G8B8) return image;
  // The converted copy replaces the decoded image, which is dropped; the caller owns whichever
  // image is returned.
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

bool parseNumber(const char* text, long low, long high, std::uint32_t& value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Rejects empty text, trailing characters and out-of-range values: "12x" stops at 'x', and "300"
  // fails when high is 255.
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
    // Numbering continues from names' current size: for output "fonts/big.xml" and an empty list,
    // the names are "big_0.png", "big_1.png".
    names.push_back(stem + "_" + std::to_string(names.size()) + ".png");
  }
}

bool addPages(OutputSet& outputs, const std::string& output, const std::vector<video::CImage*>& images,
              const std::vector<std::string>& names, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  for (std::size_t i = 0; i < images.size(); ++i)
    if (!outputs.addPng((folder / names[i]).string(), images[i], error)) return false;
  return true;
}

bool valueMissing(const char* tool, const std::string& arg, bool hasValue, std::initializer_list<const char*> options) {
  // Also false when arg is not one of options, so unknown arguments are left for the caller to
  // report.
  if (hasValue || std::find(options.begin(), options.end(), arg) == options.end()) return false;
  std::fprintf(stderr, "%s: %s needs a value\n", tool, arg.c_str());
  return true;
}

}  // namespace quarl::tools
