// JPEG through libjpeg: the loader (every JPEG becomes R8G8B8) and the writer (baseline RGB at
// a quality of 1 to 100). The decode and encode functions are shared with the split image
// formats, whose parts may be JPEG files.
#pragma once

#include "engine/core/ContentKey.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/WriteFile.h"
#include "engine/video/ImageIORegistry.h"

namespace quarl::video {

class CImage;

// Reads a whole JPEG file from the current position into a new R8G8B8 image carrying key, or
// null with an error logged (corrupt, truncated or oversized file).
CImage* decodeJPEGImage(io::IReadFile* file, const ContentKey& key);
// quality 0 means 75; above 100 means 100. A4R4G4B4 images are refused. False with an error
// logged when libjpeg fails or the file takes fewer bytes than given.
bool encodeJPEGImage(io::IWriteFile* file, const CImage* image, u32 quality);

class CImageLoaderJPG : public IImageLoader {
public:
  // Only "jpg": a ".jpeg" file is found through its content.
  bool acceptsExtension(const stringw& extension) const override;
  // Bytes 6 to 9 read "JFIF" (or "FIFJ").
  bool acceptsContent(io::IReadFile* file) const override;
  CImage* loadImage(io::IReadFile* file, const ContentKey& key) const override;
};

class CImageWriterJPG : public IImageWriter {
public:
  // "jpg" or "jpeg", ignoring the case of A to Z.
  bool acceptsExtension(const stringw& fileName) const override;
  bool writeImage(io::IWriteFile* file, CImage* image, u32 quality) const override;
};

}  // namespace quarl::video
