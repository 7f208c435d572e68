// QIMG and JPGA: loaders that decode the colour and alpha parts through byte-range views of
// the file and merge them, and the writers the content tools use.
#include "engine/video/SplitImage.h"

#include "engine/core/Logger.h"
#include "engine/platform/SubRangeReadFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageCodecs_internal.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"

namespace quarl::video {

namespace {

// Fields come from fixed byte offsets in the file's trailing block; colorSize is the length of the
// colour part, which starts at file offset 0, and the alpha part fills the bytes between it and
// the trailer.
struct QImgTrailer {
  u32 colorSize;
  u8 alphaType;
  u8 colorType;
  u8 flag;
  u16 targetFormat;
  u16 version;
  u32 magic;
};

// Only these targets get an alpha part merged; for any other target the loader skips the alpha
// part.
bool hasAlphaChannel(ColorFormat format) {
  return format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4 || format == ECF_A8R8G8B8;
}

u64 pixelCount(const CImage* image) {
  // Widening to u64 before multiplying keeps large sizes exact: 70000 by 70000 gives 4.9 billion,
  // beyond u32.
  return static_cast<u64>(image->getSize().width) * image->getSize().height;
}

// Byte 3 of each 32-bit colour pixel takes byte 0 of the alpha pixel at the same index.
// Both images hold the same number of pixels.
void mergeAlpha(CImage* color, const CImage* alpha) {
  // The colour image must already be 4 bytes per pixel; both loaders convert it to A8R8G8B8 before
  // calling.
  const u64 count = pixelCount(color);
  u8* out = color->getData();
  const u8* in = alpha->getData();
  // Stepping by the alpha picture's own pixel size handles 3- and 4-byte pixels: with R8G8B8
  // alpha, pixel 2 is read from byte 6. The writers store the alpha in every channel, so byte 0
  // carries it.
  const u32 step = alpha->getBytesPerPixel();
  for (u64 i = 0; i < count; ++i) out[i * 4 + 3] = in[i * step];
}

CImage* decodeRawPart(ColorFormat format, io::IReadFile* part, const ContentKey& key) {
  u8 header[8];
  // A raw part starts with width and height as little-endian 32-bit values, the layout
  // writeRawPart produces.
  if (part->read(header, 8) != 8) {
    logCodecError("Can't read raw image size: ", part->getFileName());
    return nullptr;
  }
  const u32 width = readLE32(header);
  const u32 height = readLE32(header + 4);
  if (!checkDecodedImageSize(format, width, height, part->getFileName())) return nullptr;
  // The part's size is known: a short one is refused before its memory is taken, so a few
  // bytes cannot claim a quarter of a gigabyte.
  const u64 expected = static_cast<u64>(width) * height * getBytesPerPixel(format);
  // Only the bytes from the current position to the part's end count, since the eight header bytes
  // are already consumed.
  if (static_cast<u64>(part->getSize() - part->getPos()) < expected) {
    logCodecError(part->getFileName(), " RAW data size mismatch!");
    return nullptr;
  }
  CImage* image = new CImage(key, format, dimension2d<u32>(width, height));
  const s32 count = static_cast<s32>(expected);
  // A null data pointer or a short read drops the image, so no half-filled picture is returned.
  if (!image->getData() || part->read(image->getData(), count) != count) {
    logCodecError(part->getFileName(), " RAW data size mismatch!");
    image->drop();
    return nullptr;
  }
  return image;
}

CImage* decodePart(u8 type, ColorFormat format, io::IReadFile* part, const ContentKey& key) {
  if (!part) return nullptr;
  // Any other type, PART_NONE included, falls through to the unknown-type error.
  switch (type) {
    case qimg::PART_RAW:
      return decodeRawPart(format, part, key);
    case qimg::PART_PNG:
      return decodePNGImage(part, key);
    case qimg::PART_JPEG:
      return decodeJPEGImage(part, key);
  }
  logCodecError("Unknown qimg part type: ", part->getFileName());
  return nullptr;
}

// The trailer's fields start from the format's defaults, then are read byte by byte.
bool readQImgTrailer(io::IReadFile* file, QImgTrailer* trailer) {
  *trailer = {0, qimg::PART_RAW, qimg::PART_RAW, 0, ECF_A8R8G8B8, qimg::kVersion, qimg::kMagic};
  const s32 size = file->getSize();
  u8 bytes[qimg::kTrailerSize];
  // A file shorter than the trailer, a failed seek or a short read refuses the file; the caller
  // then ignores the defaults already written.
  if (size < static_cast<s32>(qimg::kTrailerSize) || !file->seek(size - static_cast<s32>(qimg::kTrailerSize)) ||
      file->read(bytes, qimg::kTrailerSize) != static_cast<s32>(qimg::kTrailerSize))
    return false;
  // Bytes 0 to 7 and byte 15 are not read, and the flag read from byte 14 is not used by the
  // loader.
  trailer->colorSize = readLE32(bytes + 8);
  trailer->alphaType = bytes[12];
  trailer->colorType = bytes[13];
  trailer->flag = bytes[14];
  trailer->targetFormat = readLE16(bytes + 16);
  trailer->version = readLE16(bytes + 18);
  trailer->magic = readLE32(bytes + 20);
  return true;
}

// The image with the same number of pixels, or logs why the alpha picture does not fit.
bool alphaFits(const CImage* color, const CImage* alpha, const stringw& fileName) {
  // Only pixel counts are compared, which is what mergeAlpha's index-for-index copy needs.
  if (pixelCount(alpha) == pixelCount(color)) return true;
  logCodecError("Alpha picture size differs from the colour picture: ", fileName);
  return false;
}

bool writeAll(io::IWriteFile* file, const void* bytes, u32 count) {
  return file->write(bytes, static_cast<s32>(count)) == static_cast<s32>(count);
}

// The image's alpha as grey R8G8B8 (red, green and blue all equal to the alpha).
CImage* makeAlphaPicture(const CImage* image, ColorFormat format) {
  const dimension2d<u32> size = image->getSize();
  CImage* alpha = new CImage(ContentKey(), format, size);
  for (u32 y = 0; y < size.height; ++y) {
    for (u32 x = 0; x < size.width; ++x) {
      const u32 a = image->getPixel(x, y).getAlpha();
      // All four channels get the alpha, so whichever channels a format keeps, and byte 0 read by
      // mergeAlpha, carry it.
      alpha->setPixel(x, y, SColor(a, a, a, a));
    }
  }
  return alpha;
}

bool writeRawPart(io::IWriteFile* file, const CImage* image) {
  u8 header[8];
  writeLE32(header, image->getSize().width);
  writeLE32(header + 4, image->getSize().height);
  // Width and height first, then the pixel bytes in the picture's own format, which for a raw part
  // is the target format.
  return writeAll(file, header, 8) && writeAll(file, image->getData(), image->getImageDataSizeInBytes());
}

bool writeQImgPart(io::IWriteFile* file, const CImage* picture, qimg::PartType type, u32 quality) {
  switch (type) {
    case qimg::PART_RAW:
      return writeRawPart(file, picture);
    case qimg::PART_PNG:
      return encodePNGImage(file, picture);
    case qimg::PART_JPEG:
      return encodeJPEGImage(file, picture, quality);
    // No part writes no bytes and still succeeds, so a file without alpha ends its parts at the
    // colour part.
    case qimg::PART_NONE:
      break;
  }
  return true;
}

}  // namespace

// --- QIMG

bool CImageLoaderQIMG::acceptsExtension(const stringw& extension) const { return extension == stringw(u"qimg"); }

bool CImageLoaderQIMG::acceptsContent(io::IReadFile* file) const {
  if (!file) return false;
  const s32 size = file->getSize();
  u8 bytes[4];
  // Only the magic in the last four bytes is checked, and the file position is left at the file's
  // end.
  if (size < 4 || !file->seek(size - 4) || file->read(bytes, 4) != 4) return false;
  return readLE32(bytes) == qimg::kMagic;
}

CImage* CImageLoaderQIMG::loadImage(io::IReadFile* file, const ContentKey& key) const {
  if (!file) return nullptr;
  const stringw& fileName = file->getFileName();
  QImgTrailer trailer;
  if (!readQImgTrailer(file, &trailer)) {
    logCodecError("Can't read qimg trailer: ", fileName);
    return nullptr;
  }
  if (trailer.version > qimg::kVersion) {
    logCodecError("Unsupported qimg version: ", fileName);
    return nullptr;
  }
  const ColorFormat target = static_cast<ColorFormat>(trailer.targetFormat);
  const s32 partsEnd = file->getSize() - static_cast<s32>(qimg::kTrailerSize);
  // A colorSize above partsEnd would make the colour view reach into the trailer or past the file.
  if (!isKnownColorFormat(target) || trailer.colorSize > static_cast<u32>(partsEnd)) {
    logCodecError("Corrupt qimg trailer: ", fileName);
    return nullptr;
  }
  const s32 colorSize = static_cast<s32>(trailer.colorSize);

  io::IReadFile* colorFile = io::createSubRangeReadFile(stringw(u"rgb.qimg"), file, 0, colorSize);
  CImage* color = decodePart(trailer.colorType, target, colorFile, key);
  colorFile->drop();
  if (!color) return nullptr;

  // The alpha part is decoded only when the target format can hold alpha; otherwise it is skipped
  // unread.
  if (trailer.alphaType != qimg::PART_NONE && hasAlphaChannel(target)) {
    io::IReadFile* alphaFile =
        io::createSubRangeReadFile(stringw(u"alpha.qimg"), file, colorSize, partsEnd - colorSize);
    CImage* alpha = decodePart(trailer.alphaType, target, alphaFile, key);
    // An alpha part that does not decode or does not fit leaves the colour picture alone.
    if (alpha && alphaFits(color, alpha, alphaFile->getFileName())) {
      // mergeAlpha writes every fourth byte, so the colour picture is first brought to A8R8G8B8.
      if (color->getColorFormat() != ECF_A8R8G8B8) {
        CImage* converted = convertImage(color, ECF_A8R8G8B8, key);
        color->drop();
        color = converted;
      }
      // Any other alpha format leaves the colour picture without merged alpha, and a warning is
      // logged.
      if (alpha->getColorFormat() == ECF_A8R8G8B8 || alpha->getColorFormat() == ECF_R8G8B8)
        mergeAlpha(color, alpha);
      else
        CLogger::getInstance()->logTrace("Conversion from non (A8)R8G8B8 alphaImage is not supported", ELL_WARNING);
    }
    if (alpha) alpha->drop();
    alphaFile->drop();
  }

  if (color->getColorFormat() == target) return color;
  CImage* result = convertImage(color, target, key);
  color->drop();
  return result;
}

// --- JPGA

bool CImageLoaderJPGA::acceptsExtension(const stringw& extension) const { return extension == stringw(u"jpga"); }

bool CImageLoaderJPGA::acceptsContent(io::IReadFile* file) const {
  if (!file) return false;
  u8 bytes[4];
  // The magic is compared with the four bytes at the file's current position.
  return file->read(bytes, 4) == 4 && readLE32(bytes) == jpga::kMagic;
}

CImage* CImageLoaderJPGA::loadImage(io::IReadFile* file, const ContentKey& key) const {
  if (!file) return nullptr;
  const stringw& fileName = file->getFileName();
  u8 header[jpga::kHeaderSize];
  // The header holds the magic, the version at byte 4 and the alpha offset at byte 8, as
  // writeJpgaImage lays them out.
  if (file->read(header, jpga::kHeaderSize) != static_cast<s32>(jpga::kHeaderSize)) {
    logCodecError("Can't read jpga header: ", fileName);
    return nullptr;
  }
  if (readLE32(header + 4) != jpga::kVersion) {
    logCodecError("Unsupported jpga version: ", fileName);
    return nullptr;
  }
  const u32 alphaOffset = readLE32(header + 8);
  const s32 size = file->getSize();
  // The offset must fall between the header's end and the file's end, so both views stay inside
  // the file.
  if (alphaOffset < jpga::kHeaderSize || alphaOffset > static_cast<u32>(size)) {
    logCodecError("Corrupt jpga header: ", fileName);
    return nullptr;
  }
  const s32 offset = static_cast<s32>(alphaOffset);

  // The colour JPEG lies between the header and the alpha offset, and the alpha JPEG runs from
  // there to the end of the file.
  io::IReadFile* colorFile = io::createSubRangeReadFile(stringw(u"rgb.jpga"), file, jpga::kHeaderSize,
                                                        offset - static_cast<s32>(jpga::kHeaderSize));
  io::IReadFile* alphaFile = io::createSubRangeReadFile(stringw(u"alpha.jpga"), file, offset, size - offset);
  CImage* color = decodeJPEGImage(colorFile, ContentKey());
  // The alpha part is not decoded at all when the colour part fails.
  CImage* alpha = color ? decodeJPEGImage(alphaFile, ContentKey()) : nullptr;

  // Both pictures are needed: without its alpha the image would show what should be hidden.
  CImage* result = nullptr;
  if (color && alpha && alphaFits(color, alpha, alphaFile->getFileName())) {
    // The JPEG colour picture is converted so each pixel has an alpha byte for mergeAlpha to fill;
    // only this result carries the caller's key.
    result = convertImage(color, ECF_A8R8G8B8, key);
    mergeAlpha(result, alpha);
  }
  if (color) color->drop();
  if (alpha) alpha->drop();
  colorFile->drop();
  alphaFile->drop();
  return result;
}

// --- writers

bool writeQImgImage(io::IWriteFile* file, const CImage* image, const QImgWriteOptions& options) {
  if (!file || !image) return false;
  const stringw& fileName = file->getFileName();
  const bool colorTypeOk = options.colorPart == qimg::PART_RAW || options.colorPart == qimg::PART_PNG ||
                           options.colorPart == qimg::PART_JPEG;
  // The colour part must be raw, PNG or JPEG, while the alpha part may also be PART_NONE; an image
  // without pixel data or with an unknown format is refused.
  if (!colorTypeOk || options.alphaPart > qimg::PART_JPEG || !isKnownColorFormat(options.targetFormat) ||
      !isKnownColorFormat(image->getColorFormat()) || !image->getData()) {
    logCodecError("Can't write qimg with these settings: ", fileName);
    return false;
  }

  // Positions are taken relative to where writing starts, so colorSize is the number of bytes the
  // colour part added.
  const s32 start = file->getPos();
  // Raw parts hold target-format pixels; PNG and JPEG parts plain colour.
  const ColorFormat colorFormat = options.colorPart == qimg::PART_RAW ? options.targetFormat : ECF_R8G8B8;
  CImage* color = convertImage(image, colorFormat, ContentKey());
  bool ok = writeQImgPart(file, color, options.colorPart, options.quality);
  color->drop();
  const s32 colorSize = file->getPos() - start;

  if (ok && options.alphaPart != qimg::PART_NONE) {
    // The alpha part follows the same rule as the colour part: raw in the target format, otherwise
    // R8G8B8.
    const ColorFormat alphaFormat = options.alphaPart == qimg::PART_RAW ? options.targetFormat : ECF_R8G8B8;
    CImage* alpha = makeAlphaPicture(image, alphaFormat);
    ok = writeQImgPart(file, alpha, options.alphaPart, options.quality);
    alpha->drop();
  }

  if (ok) {
    // Zero initialisation leaves the unwritten bytes, the flag at byte 14 included, as 0.
    u8 trailer[qimg::kTrailerSize] = {};
    writeLE32(trailer + 8, static_cast<u32>(colorSize));
    trailer[12] = options.alphaPart;
    trailer[13] = options.colorPart;
    writeLE16(trailer + 16, static_cast<u16>(options.targetFormat));
    writeLE16(trailer + 18, qimg::kVersion);
    writeLE32(trailer + 20, qimg::kMagic);
    // The trailer is written last, right after the parts, so the loader finds it by counting back
    // from the file's end.
    ok = writeAll(file, trailer, qimg::kTrailerSize);
  }
  if (!ok) logCodecError("Can't write qimg file: ", fileName);
  return ok;
}

bool writeJpgaImage(io::IWriteFile* file, const CImage* image, u32 quality) {
  if (!file || !image || !image->getData() || !isKnownColorFormat(image->getColorFormat())) return false;
  const stringw& fileName = file->getFileName();
  const s32 start = file->getPos();

  // The alpha offset is known once the colour picture is written; it is filled in afterwards.
  u8 header[jpga::kHeaderSize];
  writeLE32(header, jpga::kMagic);
  writeLE32(header + 4, jpga::kVersion);
  // A zero placeholder keeps the header at its full size until the real offset is known.
  writeLE32(header + 8, 0);
  bool ok = writeAll(file, header, jpga::kHeaderSize);

  CImage* color = convertImage(image, ECF_R8G8B8, ContentKey());
  // Once a step fails, the later encodes are skipped by the short-circuit, though the pictures are
  // still made and dropped.
  ok = ok && encodeJPEGImage(file, color, quality);
  color->drop();
  // Measured from start, so it counts the header plus the colour JPEG.
  const s32 alphaOffset = file->getPos() - start;

  CImage* alpha = makeAlphaPicture(image, ECF_R8G8B8);
  ok = ok && encodeJPEGImage(file, alpha, quality);
  alpha->drop();
  const s32 end = file->getPos();

  if (ok) {
    writeLE32(header + 8, static_cast<u32>(alphaOffset));
    // Seeks back to byte 8 of the header to patch the offset, then returns to the end so the file
    // position sits after the whole image.
    ok = file->seek(start + 8) && writeAll(file, header + 8, 4) && file->seek(end);
  }
  if (!ok) logCodecError("Can't write jpga file: ", fileName);
  return ok;
}

}  // namespace quarl::video
