// Fuzz target for the image loaders: any bytes through the content test and the decoder of
// each registered loader (JPEG, JPGA, PNG, QIMG), and every pixel of a decoded image read
// back. Built as a libFuzzer binary with clang, and run over the seed corpus by the normal
// test suite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/MemoryFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"

using namespace quarl;
using namespace quarl::video;

namespace {

// A decoded image must describe its own memory: the sanitizers see any byte of it that is
// missing, and an inconsistent layout stops the run.
u32 touch(const CImage* image) {
  const dimension2d<u32> size = image->getSize();
  const bool consistent = isKnownColorFormat(image->getColorFormat()) && size.width > 0 && size.height > 0 &&
                          image->getPitch() == size.width * image->getBytesPerPixel() &&
                          CImage::isSizeAllowed(image->getColorFormat(), size) && image->getData() != nullptr;
  if (!consistent) std::abort();
  u32 sum = 0;
  const u8* data = image->getData();
  for (u32 i = 0; i < image->getImageDataSizeInBytes(); ++i) sum += data[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  // Decoding errors are the expected outcome here; writing each one out would only slow the run.
  CLogger::getInstance()->setMinimumLevel(ELL_USER);
  CImageIORegistry registry;
  volatile u32 sink = 0;
  for (u32 i = 0; i < registry.getLoaderCount(); ++i) {
    IImageLoader* loader = registry.getLoader(i);
    u8* copy = new u8[size + 1];
    if (size) std::memcpy(copy, data, size);
    io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"fuzz"), true);
    sink = sink + loader->acceptsContent(file);
    file->seek(0);
    if (CImage* image = loader->loadImage(file, ContentKey())) {
      sink = sink + touch(image);
      image->drop();
    }
    file->drop();
  }
  return 0;
}
