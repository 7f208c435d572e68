// Helpers the image tests share: owning pointers for images and files, a recorder of every
// logged line, raw 16-bit pixel access, and reading images from bytes through the registry.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {

// Drops rather than deletes: images and files are reference counted.
struct DropDeleter {
  void operator()(IReferenceCounted* object) const { object->drop(); }
};
// The test owns the creation reference.
using ImagePtr = std::unique_ptr<video::CImage, DropDeleter>;
using ReadFilePtr = std::unique_ptr<io::IReadFile, DropDeleter>;

inline ImagePtr makeImage(video::ColorFormat format, u32 width, u32 height) {
  return ImagePtr(new video::CImage(ContentKey(), format, dimension2d<u32>(width, height)));
}

// Every logged level while it lives, including those below the logger's usual threshold.
class LogRecorder {
public:
  LogRecorder() : previousLevel(CLogger::getInstance()->getMinimumLevel()) {
    CLogger::getInstance()->setMinimumLevel(-1);
    CLogger::setObserver(&record, this);
  }
  ~LogRecorder() {
    CLogger::setObserver(nullptr, nullptr);
    CLogger::getInstance()->setMinimumLevel(previousLevel);
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<s32> levels;

private:
  static void record(void* context, s32 level, const stringw&) {
    static_cast<LogRecorder*>(context)->levels.push_back(level);
  }
  s32 previousLevel;
};

// The 16-bit pixel at (x, y) as stored.
inline u16 word16(const video::CImage& image, u32 x, u32 y) {
  u16 v;
  std::memcpy(&v, image.getData() + y * image.getPitch() + x * 2, 2);
  return v;
}

inline void setWord16(video::CImage& image, u32 x, u32 y, u16 v) {
  std::memcpy(image.getData() + y * image.getPitch() + x * 2, &v, 2);
}

// Every pixel as ARGB, row by row.
inline std::vector<u32> pixelsOf(const video::CImage* image) {
  std::vector<u32> out;
  for (u32 y = 0; y < image->getSize().height; ++y)
    for (u32 x = 0; x < image->getSize().width; ++x) out.push_back(image->getPixel(x, y).value);
  return out;
}

// A read file over a private copy of exactly these bytes, so reads past them are caught.
inline ReadFilePtr memoryFile(const std::string& bytes, const std::string& name) {
  u8* copy = new u8[bytes.size() + 1];
  std::copy(bytes.begin(), bytes.end(), copy);
  return ReadFilePtr(io::createMemoryReadFile(copy, static_cast<s32>(bytes.size()), wide(name), true));
}

// The whole of what was written to the file.
inline std::string contents(io::CVirtualFile* file) {
  std::string out(static_cast<size_t>(file->getSize()), '\0');
  file->seek(0);
  file->read(out.data(), file->getSize());
  return out;
}

// The image the registry reads from the bytes; null when no loader takes them. The caller
// owns the creation reference.
inline video::CImage* load(const std::string& bytes, const std::string& name, const ContentKey& key = ContentKey()) {
  video::CImageIORegistry registry;
  ReadFilePtr file = memoryFile(bytes, name);
  return registry.createImageFromFile(file.get(), nullptr, key);
}

}  // namespace quarl::test
