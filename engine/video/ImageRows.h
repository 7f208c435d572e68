// Images read, and textures filled, a band of rows at a time: a large picture then never exists
// whole in memory beside the texture made from it, only the band in flight does.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/ColorFormat.h"

namespace quarl::video {

class ITexture;

// The decoded rows of one image file, top row first, in the format and size it announces.
class IImageRowReader {
public:
  virtual ~IImageRowReader() {}

  virtual dimension2d<u32> getSize() const = 0;
  virtual ColorFormat getColorFormat() const = 0;
  // Bytes of one decoded row.
  virtual u32 getRowBytes() const = 0;
  // False when the rows only come all at once (an interlaced file): the caller then reads them
  // in a single call.
  virtual bool readsInBands() const = 0;
  // The next rowCount rows into target, pitch bytes apart (at least getRowBytes()). False after
  // an error (logged) or past the last row; no rows follow then.
  virtual bool readRows(u8* target, u32 rowCount, u32 pitch) = 0;
};

class ITextureRowWriter;

// Where a texture finds its rows when the driver first needs its pixels (to draw it, lock it or
// write into it), so a picture that is never drawn is never decoded and takes no memory.
class ITextureRowSource : public IReferenceCounted {
public:
  // Every row of the texture through writer->writeTextureRows. False when they could not all be
  // read (logged); the rows not read are then transparent black.
  virtual bool writeRows(ITextureRowWriter* writer, ITexture* texture) = 0;
};

// What a driver offers when it can fill a texture from bands of rows.
class ITextureRowWriter {
public:
  virtual ~ITextureRowWriter() {}

  // A texture of the size in the format whose pixels come through writeTextureRows, with no
  // copy of an image kept; null when the driver could not give it as a texture made from an
  // image of that size and format would be (padded, converted, with mip levels or keeping its
  // image): the caller then makes it from a whole image. Pixels not written are undefined.
  // With a source (grabbed), the texture takes no storage until its pixels are first needed,
  // and then asks the source for every row.
  virtual ITexture* createTextureForRows(const dimension2d<u32>& size, ColorFormat format,
                                         ITextureRowSource* later = nullptr) = 0;
  // rowCount rows from firstRow down, in the texture's format, pitch bytes apart. False for
  // another driver's texture, a render target, a texture that keeps an image, or rows outside it.
  virtual bool writeTextureRows(ITexture* texture, u32 firstRow, u32 rowCount, const u8* rows, u32 pitch) = 0;
};

}  // namespace quarl::video
