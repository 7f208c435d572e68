// PNG through libpng: the loader (every PNG becomes R8G8B8, or A8R8G8B8 when it has any
// alpha) and the writer (8-bit RGB or RGBA). The decode and encode functions are shared with
// the split image formats, whose parts may be PNG files.
#pragma once

#include <memory>

#include "engine/core/ContentKey.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/WriteFile.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImageRows.h"

namespace quarl::video {

class CImage;

// Reads a whole PNG file from the current position. A new image carrying key, or null with
// an error logged (short, corrupt or oversized file).
CImage* decodePNGImage(io::IReadFile* file, const ContentKey& key);
// The rows of a PNG file from the current position, with the loader's layout, after its header
// was read; null with an error logged as decodePNGImage logs it. The file must outlive the reader.
std::unique_ptr<IImageRowReader> openPNGRows(io::IReadFile* file);
// Writes the image as an 8-bit PNG: RGBA for the formats with alpha, RGB for the others.
// False with an error logged when libpng fails or the file takes fewer bytes than given.
bool encodePNGImage(io::IWriteFile* file, const CImage* image);

class CImageLoaderPNG : public IImageLoader {
public:
  bool acceptsExtension(const stringw& extension) const override;
  // The first eight bytes are the PNG signature.
  bool acceptsContent(io::IReadFile* file) const override;
  CImage* loadImage(io::IReadFile* file, const ContentKey& key) const override;
};

class CImageWriterPNG : public IImageWriter {
public:
  bool acceptsExtension(const stringw& fileName) const override;
  // The quality plays no part.
  bool writeImage(io::IWriteFile* file, CImage* image, u32 quality) const override;
};

}  // namespace quarl::video
