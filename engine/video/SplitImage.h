// The engine's two split image formats, which keep colour and alpha as two separately
// compressed pictures in one file so the colour may be a small JPEG:
// - QIMG: a colour part and an optional alpha part (each raw, PNG or JPEG), then a 24-byte
//   trailer naming their types, the colour part's size and the target colour format;
// - JPGA: a 12-byte header ("AGPJ", version 256, alpha offset), then two JPEG files.
// The loaders decode each part through a view of its byte range and put the alpha picture's
// first byte per pixel into the alpha byte of the A8R8G8B8 colour picture.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/ImageIORegistry.h"

namespace quarl::video {

class CImage;

namespace qimg {
constexpr u32 kMagic = 0x51494D47;  // "GMIQ" in file order
constexpr u16 kVersion = 0x0102;
constexpr u32 kTrailerSize = 24;

// Part types in the trailer.
enum PartType : u8 {
  PART_NONE = 0,  // alpha only
  PART_RAW = 1,   // width, height (u32 each), then the pixels in the target format
  PART_PNG = 2,
  PART_JPEG = 3,
};
}  // namespace qimg

namespace jpga {
constexpr u32 kMagic = 0x4A504741;  // "AGPJ" in file order
constexpr u32 kVersion = 256;
constexpr u32 kHeaderSize = 12;
}  // namespace jpga

class CImageLoaderQIMG : public IImageLoader {
public:
  bool acceptsExtension(const stringw& extension) const override;
  // The last four bytes are the magic.
  bool acceptsContent(io::IReadFile* file) const override;
  CImage* loadImage(io::IReadFile* file, const ContentKey& key) const override;
};

class CImageLoaderJPGA : public IImageLoader {
public:
  bool acceptsExtension(const stringw& extension) const override;
  // The first four bytes are the magic.
  bool acceptsContent(io::IReadFile* file) const override;
  CImage* loadImage(io::IReadFile* file, const ContentKey& key) const override;
};

// --- writing, for the content tools and tests.

struct QImgWriteOptions {
  qimg::PartType colorPart = qimg::PART_JPEG;
  qimg::PartType alphaPart = qimg::PART_PNG;
  ColorFormat targetFormat = ECF_A8R8G8B8;
  // JPEG parts; 0 means 75.
  u32 quality = 90;
};

// The colour part holds the image's red, green and blue (raw parts: the image converted to
// the target format); the alpha part holds the image's alpha as grey (raw parts: grey pixels in
// the target format). False with an error logged when a part cannot be encoded or the file
// takes fewer bytes than given.
bool writeQImgImage(io::IWriteFile* file, const CImage* image, const QImgWriteOptions& options);
// Colour and alpha as two JPEGs at quality (0 means 75).
bool writeJpgaImage(io::IWriteFile* file, const CImage* image, u32 quality);

}  // namespace quarl::video
