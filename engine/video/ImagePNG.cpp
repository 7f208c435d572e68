// PNG loader and writer over libpng. libpng reports fatal errors by longjmp; every call that
// can raise one sits in a small function below that holds the setjmp and only plain locals,
// so no jump ever leaves a frame with a destructor to run.
#include "engine/video/ImagePNG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/Image.h"
#include "engine/video/ImageCodecs_internal.h"

namespace quarl::video {

namespace {

constexpr u32 kSignatureSize = 8;

// Builds strings, so it must return before the error handler jumps.
void logPngFatalError(const char* message) {
  CLogger::getInstance()->log(stringc("PNG FATAL ERROR: ") + message, ELL_ERROR);
}

void pngFatalError(png_structp png, png_const_charp message) {
  logPngFatalError(message);
  png_longjmp(png, 1);
}

// libpng's default would print to the standard error stream; its warnings are of no use to
// the player.
void pngIgnoreWarning(png_structp, png_const_charp) {}

void pngReadFromFile(png_structp png, png_bytep data, size_t length) {
  io::IReadFile* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
  if (length > 0x7FFFFFFF || file->read(data, static_cast<s32>(length)) != static_cast<s32>(length))
    png_error(png, "Read Error");
}

void pngWriteToFile(png_structp png, png_bytep data, size_t length) {
  io::IWriteFile* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
  if (length > 0x7FFFFFFF || file->write(data, static_cast<s32>(length)) != static_cast<s32>(length))
    png_error(png, "Write Error");
}

// Without a flush function libpng would fflush the I/O pointer as if it were a FILE.
void pngFlushNothing(png_structp) {}

// What the transformed rows look like: 8-bit RGB, or 8-bit BGRA for images with any alpha.
struct PngLayout {
  u32 width;
  u32 height;
  bool hasAlpha;
  size_t rowBytes;
  // Above 1 for an interlaced file: every row is written once per pass.
  int passes;
};

// Reads the header and sets up the transformations. False after a libpng error (logged).
bool pngReadHeader(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, kSignatureSize);
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  const bool grey = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (bitDepth < 8) {
    if (grey)
      png_set_expand_gray_1_2_4_to_8(png);
    else
      png_set_packing(png);
  }
  if (transparency) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (grey) png_set_gray_to_rgb(png);
  // Known before the update, so the byte order is set with the other transformations.
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  if (hasAlpha) png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  const int expectedType = hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  if (bitDepth != 8 || colorType != expectedType) png_error(png, "Unexpected row layout after transformations");
  layout->width = width;
  layout->height = height;
  layout->hasAlpha = hasAlpha;
  layout->rowBytes = png_get_rowbytes(png, info);
  layout->passes = passes;
  return true;
}

// Every pass over the rows (each row pointer covers the whole image).
bool pngReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The next count rows of a file that is not interlaced.
bool pngReadSomeRows(png_structp png, png_bytepp rows, png_uint_32 count) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_rows(png, rows, nullptr, count);
  return true;
}

// What follows the image data, checked as the whole-file decode checks it.
bool pngReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

bool pngWriteRows(png_structp png, png_infop info, u32 width, u32 height, bool hasAlpha, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  // Our 32-bit pixels are bytes B, G, R, A in memory.
  png_write_png(png, info, hasAlpha ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// The image's pixels as PNG rows: A8R8G8B8 memory for the formats with alpha, R8G8B8 for the
// others. Null when memory runs out.
u8* convertForPng(const CImage* image, bool hasAlpha) {
  const dimension2d<u32> size = image->getSize();
  const u32 outBytes = hasAlpha ? 4 : 3;
  const u64 total = static_cast<u64>(size.width) * size.height * outBytes;
  u8* buffer = new (std::nothrow) u8[total ? total : 1];
  if (!buffer) return nullptr;
  const u8* source = image->getData();
  const u32 sourcePitch = image->getPitch();
  const u32 outPitch = size.width * outBytes;
  for (u32 y = 0; y < size.height; ++y) {
    const u8* in = source + static_cast<size_t>(y) * sourcePitch;
    u8* out = buffer + static_cast<size_t>(y) * outPitch;
    switch (image->getColorFormat()) {
      case ECF_A1R5G5B5:
        CColorConverter::convertA1R5G5B5ToA8R8G8B8(in, size.width, out);
        break;
      case ECF_A4R4G4B4:
        for (u32 x = 0; x < size.width; ++x) storeU32(out + 4 * x, a4r4g4b4ToArgb(loadU16(in + 2 * x)));
        break;
      case ECF_R5G6B5:
        CColorConverter::convertR5G6B5ToR8G8B8(in, size.width, out);
        break;
      case ECF_R8G8B8:
      case ECF_A8R8G8B8:
        std::memcpy(out, in, outPitch);
        break;
    }
  }
  return buffer;
}

// The rows of one PNG file through libpng, with the transformations set up from its header.
class CPNGRowReader final : public IImageRowReader {
public:
  CPNGRowReader(png_structp png, png_infop info, const PngLayout& layout) : png(png), info(info), layout(layout) {}
  ~CPNGRowReader() override { png_destroy_read_struct(&png, &info, nullptr); }

  CPNGRowReader(const CPNGRowReader&) = delete;
  CPNGRowReader& operator=(const CPNGRowReader&) = delete;

  dimension2d<u32> getSize() const override { return dimension2d<u32>(layout.width, layout.height); }
  ColorFormat getColorFormat() const override { return layout.hasAlpha ? ECF_A8R8G8B8 : ECF_R8G8B8; }
  u32 getRowBytes() const override { return static_cast<u32>(layout.rowBytes); }
  bool readsInBands() const override { return layout.passes <= 1; }

  bool readRows(u8* target, u32 rowCount, u32 pitch) override {
    if (failed || !target || rowCount == 0 || rowCount > layout.height - rowsRead || pitch < layout.rowBytes ||
        (!readsInBands() && rowCount != layout.height))
      return fail();
    // Grown to the largest band once; the bands after it reuse it.
    if (rowPointers.size() < rowCount) rowPointers.resize(rowCount);
    for (u32 i = 0; i < rowCount; ++i) rowPointers[i] = target + static_cast<size_t>(i) * pitch;
    const bool read = readsInBands() ? pngReadSomeRows(png, rowPointers.data(), rowCount)
                                     : pngReadImage(png, rowPointers.data());
    if (!read) return fail();
    rowsRead += rowCount;
    if (rowsRead == layout.height && !pngReadEnd(png)) return fail();
    return true;
  }

private:
  // libpng's own errors were logged by its handler.
  bool fail() {
    failed = true;
    return false;
  }

  png_structp png;
  png_infop info;
  PngLayout layout;
  std::vector<png_bytep> rowPointers;
  u32 rowsRead = 0;
  bool failed = false;
};

}  // namespace

std::unique_ptr<IImageRowReader> openPNGRows(io::IReadFile* file) {
  if (!file) return nullptr;
  const stringw& fileName = file->getFileName();

  png_byte signature[kSignatureSize];
  if (file->read(signature, kSignatureSize) != static_cast<s32>(kSignatureSize)) {
    logCodecError("Can't read png file: ", fileName);
    return nullptr;
  }
  if (png_sig_cmp(signature, 0, kSignatureSize) != 0) {
    logCodecError("Not really a png: ", fileName);
    return nullptr;
  }

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFatalError, pngIgnoreWarning);
  if (!png) {
    logCodecError("Internal PNG create read struct failure: ", fileName);
    return nullptr;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    logCodecError("Internal PNG create info struct failure: ", fileName);
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, file, pngReadFromFile);

  PngLayout layout{};
  if (!pngReadHeader(png, info, &layout) ||
      !checkDecodedImageSize(layout.hasAlpha ? ECF_A8R8G8B8 : ECF_R8G8B8, layout.width, layout.height, fileName)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  return std::make_unique<CPNGRowReader>(png, info, layout);
}

CImage* decodePNGImage(io::IReadFile* file, const ContentKey& key) {
  std::unique_ptr<IImageRowReader> rows = openPNGRows(file);
  if (!rows) return nullptr;
  // libpng writes every row, or the image is dropped.
  CImage* image = new CImage(key, rows->getColorFormat(), rows->getSize(), CImage::UnsetPixels{});
  if (!image->getData() || rows->getRowBytes() != image->getPitch()) {
    logCodecError("Internal PNG create image struct failure: ", file->getFileName());
    image->drop();
    return nullptr;
  }
  if (!rows->readRows(image->getData(), image->getSize().height, image->getPitch())) {
    image->drop();
    return nullptr;
  }
  return image;
}

bool encodePNGImage(io::IWriteFile* file, const CImage* image) {
  if (!file || !image) return false;
  const stringw& fileName = file->getFileName();
  const dimension2d<u32> size = image->getSize();
  const ColorFormat format = image->getColorFormat();
  if (!isKnownColorFormat(format) || !image->getData() || size.width == 0 || size.height == 0) {
    logCodecError("Can't write an empty image as png: ", fileName);
    return false;
  }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFatalError, pngIgnoreWarning);
  if (!png) {
    logCodecError("Internal PNG create write struct failure: ", fileName);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    logCodecError("Internal PNG create info struct failure: ", fileName);
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_set_write_fn(png, file, pngWriteToFile, pngFlushNothing);

  // A4R4G4B4 has alpha too: it is written as RGBA, each channel widened as getPixel does.
  const bool hasAlpha = format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4 || format == ECF_A8R8G8B8;
  bool ok = false;
  u8* pixels = convertForPng(image, hasAlpha);
  png_bytepp rows = nullptr;
  if (!pixels) {
    logCodecError("Internal PNG create image failure: ", fileName);
  } else {
    rows = new (std::nothrow) png_bytep[size.height];
    if (!rows) {
      logCodecError("Internal PNG create row pointers failure: ", fileName);
    } else {
      const size_t pitch = static_cast<size_t>(size.width) * (hasAlpha ? 4 : 3);
      for (u32 i = 0; i < size.height; ++i) rows[i] = pixels + i * pitch;
      ok = pngWriteRows(png, info, size.width, size.height, hasAlpha, rows);
    }
  }
  delete[] rows;
  delete[] pixels;
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool CImageLoaderPNG::acceptsExtension(const stringw& extension) const { return extension == stringw(u"png"); }

bool CImageLoaderPNG::acceptsContent(io::IReadFile* file) const {
  if (!file) return false;
  png_byte signature[kSignatureSize];
  if (file->read(signature, kSignatureSize) != static_cast<s32>(kSignatureSize)) return false;
  return png_sig_cmp(signature, 0, kSignatureSize) == 0;
}

CImage* CImageLoaderPNG::loadImage(io::IReadFile* file, const ContentKey& key) const {
  return decodePNGImage(file, key);
}

bool CImageWriterPNG::acceptsExtension(const stringw& fileName) const {
  return hasImageFileExtension(fileName, "png");
}

bool CImageWriterPNG::writeImage(io::IWriteFile* file, CImage* image, u32) const {
  return encodePNGImage(file, image);
}

}  // namespace quarl::video
