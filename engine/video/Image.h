// The engine's software image: pixels in one of the five colour formats, held in memory, with
// pixel access, converting copies, scaling, fills and simple drawing. A content object ('imag')
// so the content manager can cache it; copies and fills go through the blitter.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/ColorFormat.h"

namespace quarl::video {

class CImage : public IContentObject {
public:
  // Images larger than this are refused: the constructor logs an error and the image stays
  // empty (size 0 x 0, no data). Check with isSizeAllowed before constructing to tell a
  // refusal from a genuinely empty image.
  static constexpr u32 kMaxSide = 16384;
  static constexpr u64 kMaxBytes = 256ull * 1024 * 1024;
  static bool isSizeAllowed(ColorFormat format, const dimension2d<u32>& size);

  // Owns width x bytes per pixel x height bytes, zeroed.
  CImage(const ContentKey& key, ColorFormat format, const dimension2d<u32>& size);
  // The same bytes left as the allocator gives them, for a writer that sets every one (the
  // decoders): zeroing a large image first is a second pass over memory about to be written.
  struct UnsetPixels {};
  CImage(const ContentKey& key, ColorFormat format, const dimension2d<u32>& size, UnsetPixels);
  // With useCallerMemory the image points at data and frees it (delete[] of a u8 array) only
  // when deleteMemory is set; otherwise it copies pitch x height bytes from data.
  CImage(const ContentKey& key, ColorFormat format, const dimension2d<u32>& size, void* data, bool useCallerMemory,
         bool deleteMemory);
  // Same size, converted into format by a blitter copy; empty without an image. Pixels the
  // blitter cannot convert stay zero.
  CImage(const ContentKey& key, ColorFormat format, const CImage* image);
  // The source's rectangle at position with size, in the source's format; empty without a source.
  CImage(const ContentKey& key, const CImage* image, const vector2d<s32>& position, const dimension2d<u32>& size);
  ~CImage() override;

  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // A deep copy with the same key.
  IContentObject* cloneContent() override;
  ContentType getContentType() const override;

  // 0 outside the image.
  SColor getPixel(u32 x, u32 y) const;
  // Nothing outside the image or for a format without bits.
  void setPixel(u32 x, u32 y, const SColor& color);
  // The whole image; R8G8B8 and formats without bits are left alone.
  void fill(const SColor& color);

  // Nothing when target is null, empty, smaller than the image either way, or its pitch is
  // shorter than a row. pitch 0 means width x bytes per pixel of format.
  void copyToBuffer(void* target, u32 width, u32 height, ColorFormat format, u32 pitch = 0) const;
  // Nearest sampling into a raw buffer (plain copy when format and size match).
  void copyScaledTo(void* target, u32 width, u32 height, ColorFormat format, u32 pitch = 0) const;
  void copyScaledTo(CImage* target) const;

  // Blitter copies; the clip rectangle (in target coordinates) may be null for the whole target.
  void copyTo(CImage* target, const vector2d<s32>& position) const;
  void copyTo(CImage* target, const vector2d<s32>& position, const recti& sourceRect,
              const recti* clipRect = nullptr) const;
  // Alpha-blended copy, modulated by color unless it is opaque white.
  void blendTo(CImage* target, const vector2d<s32>& position, const recti& sourceRect, const SColor& color,
               const recti* clipRect = nullptr) const;
  // Opaque colours are written, translucent ones blended.
  void fillRect(const recti& rect, const SColor& color);

  // Averages boxes of source pixels into target's size; bias is added to every channel.
  void copyBoxFilteredTo(CImage* target, s32 bias = 0) const;
  // Complements red, green and blue, and alpha when withAlpha is set.
  void invert(bool withAlpha);

  // Drawing: A8R8G8B8 and A1R5G5B5 only for lines; the end point is not drawn.
  void drawLine(const vector2d<s32>& start, const vector2d<s32>& end, const SColor& color);
  void drawEllipse(const vector2d<s32>& centre, const vector2d<s32>& radii, const SColor& color);
  void fillEllipse(const vector2d<s32>& centre, const vector2d<s32>& radii, const SColor& color);

  const dimension2d<u32>& getSize() const { return size; }
  ColorFormat getColorFormat() const { return format; }
  u32 getBitsPerPixel() const { return bitsPerPixel; }
  u32 getBytesPerPixel() const { return bytesPerPixel; }
  u32 getPitch() const { return pitch; }
  u32 getRedMask() const { return masks.red; }
  u32 getGreenMask() const { return masks.green; }
  u32 getBlueMask() const { return masks.blue; }
  u32 getAlphaMask() const { return masks.alpha; }
  // pitch x height.
  u32 getImageDataSizeInBytes() const { return pitch * size.height; }
  u8* getData() { return data; }
  const u8* getData() const { return data; }

private:
  // Sets format, size and the derived fields; false (image left empty, error logged) when the
  // size is refused.
  bool initialise(ColorFormat format, const dimension2d<u32>& size);
  void allocate(bool zeroed = true);
  void blendPixel(u8* pixel, u32 argb);

  u8* data;
  dimension2d<u32> size;
  u32 bitsPerPixel;
  u32 bytesPerPixel;
  u32 pitch;
  ColorFormat format;
  ColorMasks masks;
  bool deleteData;
};

}  // namespace quarl::video
