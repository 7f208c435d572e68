// CImage: construction with its size limit, pixel access, raw-buffer copies, scaling and the
// simple drawing operations. Copies between images and rectangle fills go to the blitter.
#include "engine/video/Image.h"

#include <cmath>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/Blitter.h"
#include "engine/video/ColorConverter.h"

namespace quarl::video {

namespace {

// The midpoint decisions hold fourth powers of the radii: this keeps them inside 64 bits.
constexpr s64 kMaxEllipseRadius = CImage::kMaxSide;

// Width or height of a caller's rectangle, without s32 overflow; negative means empty.
s32 extent(s32 from, s32 to) {
  // Subtracting in 64 bits keeps any pair of s32 ends exact: from -2147483648 to 2147483647 gives
  // 4294967295, clamped to 0x7FFFFFFF; a to below from gives 0.
  const s64 d = static_cast<s64>(to) - from;
  return d < 0 ? 0 : static_cast<s32>(min<s64>(d, 0x7FFFFFFF));
}

}  // namespace

bool CImage::isSizeAllowed(ColorFormat format, const dimension2d<u32>& size) {
  if (size.width > kMaxSide || size.height > kMaxSide) return false;
  // The side limit alone does not bound memory (16384 x 16384 x 4 bytes is 1 GiB), so the 64-bit
  // byte count is checked too; 8192 x 8192 in A8R8G8B8 is exactly kMaxBytes and passes.
  const u64 bytes = static_cast<u64>(size.width) * size.height * video::getBytesPerPixel(format);
  return bytes <= kMaxBytes;
}

bool CImage::initialise(ColorFormat newFormat, const dimension2d<u32>& newSize) {
  // These fields, a null data and a false deleteData are set before the size check, so a refused
  // image still reports its format and its destructor frees nothing.
  format = newFormat;
  bitsPerPixel = video::getBitsPerPixel(newFormat);
  bytesPerPixel = bitsPerPixel / 8;
  masks = getColorMasks(newFormat);
  data = nullptr;
  deleteData = false;
  if (!isSizeAllowed(newFormat, newSize)) {
    stringc text("Image too large: ");
    text += newSize.width;
    text += " x ";
    text += newSize.height;
    CLogger::getInstance()->log(text, ELL_ERROR);
    size = dimension2d<u32>(0, 0);
    pitch = 0;
    return false;
  }
  size = newSize;
  // Rows carry no padding, and since accepted sizes stay within kMaxBytes, pitch x height fits a
  // u32.
  pitch = size.width * bytesPerPixel;
  return true;
}

// Zeroed unless the caller writes every byte itself: pixels a blit could not convert read back as 0.
void CImage::allocate(bool zeroed) {
  const u32 bytes = getImageDataSizeInBytes();
  // A zero byte count (0 x 0, or a format without bits) leaves data null; the trailing parentheses
  // zero the array.
  data = bytes ? (zeroed ? new u8[bytes]() : new u8[bytes]) : nullptr;
  deleteData = true;
}

CImage::CImage(const ContentKey& key, ColorFormat newFormat, const dimension2d<u32>& newSize)
    : IContentObject(key, ContentFlags::Shared) {
  if (initialise(newFormat, newSize)) allocate();
}

CImage::CImage(const ContentKey& key, ColorFormat newFormat, const dimension2d<u32>& newSize, UnsetPixels)
    : IContentObject(key, ContentFlags::Shared) {
  if (initialise(newFormat, newSize)) allocate(false);
}

CImage::CImage(const ContentKey& key, ColorFormat newFormat, const dimension2d<u32>& newSize, void* pixels,
               bool useCallerMemory, bool deleteMemory)
    : IContentObject(key, ContentFlags::Shared) {
  const bool allowed = initialise(newFormat, newSize);
  // Caller memory is adopted only for an accepted size and used with the pitch computed by
  // initialise, so it must hold pitch x height bytes.
  if (useCallerMemory) {
    if (allowed) {
      data = static_cast<u8*>(pixels);
      deleteData = deleteMemory;
    } else if (deleteMemory) {
      // The caller handed the memory over; a refused image still takes care of it.
      delete[] static_cast<u8*>(pixels);
    }
    return;
  }
  // The copy starts from a zeroed buffer, so a null pixels pointer gives an all-zero image.
  if (!allowed) return;
  allocate();
  if (pixels && data) std::memcpy(data, pixels, getImageDataSizeInBytes());
}

CImage::CImage(const ContentKey& key, ColorFormat newFormat, const CImage* image)
    : IContentObject(key, ContentFlags::Shared) {
  if (!image) {
    initialise(newFormat, dimension2d<u32>(0, 0));
    return;
  }
  if (!initialise(newFormat, image->getSize())) return;
  allocate();
  // The blitter converts into this image's format; its result is not checked, so whatever it
  // leaves undone stays zero from allocate.
  blit(BLIT_COPY, this, nullptr, nullptr, image, nullptr, 0);
}

CImage::CImage(const ContentKey& key, const CImage* image, const vector2d<s32>& position,
               const dimension2d<u32>& newSize)
    : IContentObject(key, ContentFlags::Shared) {
  if (!image) {
    initialise(ECF_A8R8G8B8, dimension2d<u32>(0, 0));
    return;
  }
  if (!initialise(image->getColorFormat(), newSize)) return;
  allocate();
  const recti sourceRect(position, newSize);
  blit(BLIT_COPY, this, nullptr, nullptr, image, &sourceRect, 0);
}

CImage::~CImage() {
  if (deleteData) delete[] data;
}

// The converting constructor with the image's own format makes the clone own a fresh buffer, never
// this one.
IContentObject* CImage::cloneContent() { return new CImage(getContentKey(), format, this); }

ContentType CImage::getContentType() const { return fourcc('i', 'm', 'a', 'g'); }

// --- pixels

SColor CImage::getPixel(u32 x, u32 y) const {
  if (x >= size.width || y >= size.height || !data) return SColor(0);
  // In A8R8G8B8 with width 100, pixel (3, 2) sits at 2 x 400 + 3 x 4 = 812 bytes; offsets are
  // taken in size_t.
  return readPixel(data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel, format);
}

void CImage::setPixel(u32 x, u32 y, const SColor& color) {
  if (x >= size.width || y >= size.height || !data) return;
  writePixel(data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel, format, color);
}

void CImage::fill(const SColor& color) {
  if (!data) return;
  u32 word;
  switch (format) {
    case ECF_A1R5G5B5:
      // Multiplying by 0x00010001 puts the 16-bit value in both halves, e.g. 0x7C00 becomes
      // 0x7C007C00.
      word = argbToA1R5G5B5(color.value) * 0x00010001u;
      break;
    case ECF_A4R4G4B4:
      word = argbToA4R4G4B4(color.value) * 0x00010001u;
      break;
    case ECF_R5G6B5:
      word = argbToR5G6B5(color.value) * 0x00010001u;
      break;
    case ECF_A8R8G8B8:
      word = color.value;
      break;
    default:
      return;
  }
  // 16-bit colours fill both halves of the word. Whole words first; a 16-bit image with an odd
  // pixel count ends on a half word.
  const u32 bytes = getImageDataSizeInBytes();
  // A 16-bit image of 3 x 1 pixels is 6 bytes: one word, then the word's low half, which is the
  // colour itself.
  const u32 words = bytes / 4;
  for (u32 i = 0; i < words; ++i) storeU32(data + i * 4, word);
  if (bytes & 2) storeU16(data + words * 4, static_cast<u16>(word));
}

// --- raw buffers

void CImage::copyToBuffer(void* target, u32 width, u32 height, ColorFormat targetFormat, u32 targetPitch) const {
  if (!target || !data || width == 0 || height == 0) return;
  // Only the image's own width x height pixels are written; the rest of a larger target is left as
  // it was.
  if (width < size.width || height < size.height) return;
  const u64 targetRowBytes = static_cast<u64>(width) * video::getBytesPerPixel(targetFormat);
  if (targetPitch == 0) targetPitch = static_cast<u32>(targetRowBytes);
  if (targetPitch < targetRowBytes) return;

  const u8* src = data;
  u8* dst = static_cast<u8*>(target);
  if (targetFormat == format) {
    // Same format: one block copy when the row layouts agree, otherwise each image row goes to the
    // start of a target row.
    if (targetPitch == pitch) {
      std::memcpy(dst, src, getImageDataSizeInBytes());
      return;
    }
    for (u32 y = 0; y < size.height; ++y, src += pitch, dst += targetPitch) std::memcpy(dst, src, pitch);
    return;
  }
  for (u32 y = 0; y < size.height; ++y, src += pitch, dst += targetPitch)
    CColorConverter::convertPixels(src, format, size.width, dst, targetFormat);
}

void CImage::copyScaledTo(void* target, u32 width, u32 height, ColorFormat targetFormat, u32 targetPitch) const {
  if (!target || !data || width == 0 || height == 0) return;
  const u32 targetBytesPerPixel = video::getBytesPerPixel(targetFormat);
  const u64 targetRowBytes = static_cast<u64>(width) * targetBytesPerPixel;
  if (targetPitch == 0) targetPitch = static_cast<u32>(targetRowBytes);
  if (targetPitch < targetRowBytes) return;

  u8* dst = static_cast<u8*>(target);
  // Matching format and size copy straight across, and target bytes past each row are zeroed.
  if (targetFormat == format && width == size.width && height == size.height) {
    if (targetPitch == pitch) {
      std::memcpy(dst, data, getImageDataSizeInBytes());
      return;
    }
    const u8* src = data;
    for (u32 y = 0; y < height; ++y, src += pitch, dst += targetPitch) {
      std::memcpy(dst, src, pitch);
      std::memset(dst + pitch, 0, targetPitch - pitch);
    }
    return;
  }

  // Nearest sampling in floating point: 4 source columns into 8 give a step of 0.5, so target
  // columns 0 to 7 read source columns 0, 0, 1, 1, 2, 2, 3, 3.
  const f32 stepX = static_cast<f32>(size.width) / static_cast<f32>(width);
  const f32 stepY = static_cast<f32>(size.height) / static_cast<f32>(height);
  f32 sourceY = 0.0f;
  for (u32 y = 0; y < height; ++y, dst += targetPitch, sourceY += stepY) {
    // Accumulated sums can creep past the last pixel on large upscales: stay on it.
    const u32 sy = min(static_cast<u32>(sourceY), size.height - 1);
    const u8* srcRow = data + static_cast<size_t>(sy) * pitch;
    f32 sourceX = 0.0f;
    u8* out = dst;
    for (u32 x = 0; x < width; ++x, out += targetBytesPerPixel, sourceX += stepX) {
      const u32 sx = min(static_cast<u32>(sourceX), size.width - 1);
      CColorConverter::convertPixels(srcRow + static_cast<size_t>(sx) * bytesPerPixel, format, 1, out, targetFormat);
    }
  }
}

void CImage::copyScaledTo(CImage* target) const {
  if (!target) return;
  // Equal sizes go through the blitter, which also converts formats; other sizes scale into the
  // target's buffer at its pitch, and a target without data is left alone.
  if (target->getSize() == size) {
    blit(BLIT_COPY, target, nullptr, nullptr, this, nullptr, 0);
    return;
  }
  copyScaledTo(target->getData(), target->getSize().width, target->getSize().height, target->getColorFormat(),
               target->getPitch());
}

// --- blitter operations

void CImage::copyTo(CImage* target, const vector2d<s32>& position) const {
  blit(BLIT_COPY, target, nullptr, &position, this, nullptr, 0);
}

void CImage::copyTo(CImage* target, const vector2d<s32>& position, const recti& sourceRect,
                    const recti* clipRect) const {
  blit(BLIT_COPY, target, clipRect, &position, this, &sourceRect, 0);
}

void CImage::blendTo(CImage* target, const vector2d<s32>& position, const recti& sourceRect, const SColor& color,
                     const recti* clipRect) const {
  // Modulating by opaque white changes no channel, so that case takes the plain alpha copy.
  const BlitOperation operation = color.value == 0xFFFFFFFFu ? BLIT_COPY_ALPHA : BLIT_COPY_ALPHA_COLOR;
  blit(operation, target, clipRect, &position, this, &sourceRect, color.value);
}

// The fill's area travels as position plus a source-sized rectangle; the fill reads no source.
void CImage::fillRect(const recti& rect, const SColor& color) {
  const BlitOperation operation = color.getAlpha() == 0xFF ? BLIT_FILL : BLIT_FILL_BLEND;
  // Rect (2, 3) to (7, 5) becomes a 5 x 2 area placed at (2, 3); a lower right above or left of
  // the upper left gives a zero extent.
  const recti area(0, 0, extent(rect.upperLeft.x, rect.lowerRight.x), extent(rect.upperLeft.y, rect.lowerRight.y));
  blit(operation, this, nullptr, &rect.upperLeft, nullptr, &area, color.value);
}

// --- filters

void CImage::copyBoxFilteredTo(CImage* target, s32 bias) const {
  if (!target || size.width == 0 || size.height == 0) return;
  const dimension2d<u32> targetSize = target->getSize();
  if (targetSize.width == 0 || targetSize.height == 0) return;

  const f32 stepX = static_cast<f32>(size.width) / static_cast<f32>(targetSize.width);
  const f32 stepY = static_cast<f32>(size.height) / static_cast<f32>(targetSize.height);
  // Shrinking 10 columns to 4 gives a step of 2.5, so each target pixel sums boxes 3 source pixels
  // wide.
  const u32 boxWidth = static_cast<u32>(std::ceil(stepX));
  const u32 boxHeight = static_cast<u32>(std::ceil(stepY));
  const u64 area = static_cast<u64>(boxWidth) * boxHeight;
  // Divide by the largest power of two not above the box's area.
  u32 shift = 0;
  while ((area >> (shift + 1)) != 0) ++shift;

  // A 3 x 3 box has area 9, giving shift 3 and a divisor of 8: nine values of 255 sum to 2295,
  // 2295 >> 3 = 286, and finish clamps that to 255; a 2 x 2 box divides by exactly 4.
  auto finish = [&](u64 sum) {
    // bias is added after the division, before clamping to 0..255, and applies to alpha as well.
    s64 value = static_cast<s64>(sum >> shift) + bias;
    if (value < 0) value = 0;
    if (value > 255) value = 255;
    return static_cast<u32>(value);
  };

  for (u32 y = 0; y < targetSize.height; ++y) {
    // Boxes start at floor(index x step); pixels of a box beyond the source edge read 0 through
    // getPixel and still count in the sum.
    const u32 startY = static_cast<u32>(std::floor(static_cast<f32>(y) * stepY));
    for (u32 x = 0; x < targetSize.width; ++x) {
      const u32 startX = static_cast<u32>(std::floor(static_cast<f32>(x) * stepX));
      u64 a = 0, r = 0, g = 0, b = 0;
      for (u32 dy = 0; dy < boxHeight; ++dy) {
        for (u32 dx = 0; dx < boxWidth; ++dx) {
          const SColor c = getPixel(startX + dx, startY + dy);
          a += c.getAlpha();
          r += c.getRed();
          g += c.getGreen();
          b += c.getBlue();
        }
      }
      target->setPixel(x, y, SColor(finish(a), finish(r), finish(g), finish(b)));
    }
  }
}

void CImage::invert(bool withAlpha) {
  if (!data) return;
  const u32 pixels = size.width * size.height;
  switch (format) {
    case ECF_A1R5G5B5:
    case ECF_A4R4G4B4:
    case ECF_R5G6B5: {
      // XOR with the channel masks flips only channel bits: R5G6B5 flips all 16 bits, A1R5G5B5
      // without alpha 0x7FFF, A4R4G4B4 without alpha 0x0FFF.
      const u16 flip = static_cast<u16>(masks.red | masks.green | masks.blue | (withAlpha ? masks.alpha : 0));
      for (u32 i = 0; i < pixels; ++i) storeU16(data + i * 2, static_cast<u16>(loadU16(data + i * 2) ^ flip));
      break;
    }
    case ECF_R8G8B8:
      // R8G8B8 has no alpha byte, so withAlpha changes nothing and every byte is complemented.
      for (u32 i = 0; i < pixels * 3; ++i) data[i] = static_cast<u8>(~data[i]);
      break;
    case ECF_A8R8G8B8: {
      const u32 flip = withAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
      for (u32 i = 0; i < pixels; ++i) storeU32(data + i * 4, loadU32(data + i * 4) ^ flip);
      break;
    }
    default:
      break;
  }
}

// --- drawing

// One pixel of a line: opaque colours are written; others blend like the blitter's fills,
// writing the colour's alpha (A8R8G8B8) or a set alpha bit (A1R5G5B5).
void CImage::blendPixel(u8* pixel, u32 argb) {
  const u32 alpha = argb >> 24;
  // factor maps alpha 0..255 onto 0..256 so that 255 gives full weight 256: 127 stays 127, 128
  // becomes 129; A1R5G5B5 uses factor >> 3, a 0..32 range.
  const u32 factor = alpha + (alpha >> 7);
  if (format == ECF_A8R8G8B8) {
    if (alpha == 0xFF)
      storeU32(pixel, argb);
    else
      storeU32(pixel, (argb & 0xFF000000u) | blendA8R8G8B8(argb, loadU32(pixel), factor));
  } else if (format == ECF_A1R5G5B5) {
    const u16 c = argbToA1R5G5B5(argb);
    if (alpha == 0xFF)
      storeU16(pixel, c);
    else
      storeU16(pixel, static_cast<u16>(0x8000 | blendA1R5G5B5(c, loadU16(pixel), factor >> 3)));
  }
}

void CImage::drawLine(const vector2d<s32>& start, const vector2d<s32>& end, const SColor& color) {
  // blendPixel writes only these two formats.
  if (!data || (format != ECF_A8R8G8B8 && format != ECF_A1R5G5B5)) return;
  if (size.width == 0 || size.height == 0) return;

  // Cohen-Sutherland against the image's pixel bounds.
  enum : u32 { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  // Ends are widened to 64 bits because the difference of two s32 coordinates can leave the s32
  // range.
  const s64 maxX = static_cast<s64>(size.width) - 1;
  const s64 maxY = static_cast<s64>(size.height) - 1;
  auto outcode = [&](s64 x, s64 y) {
    u32 code = 0;
    if (x < 0) code |= kLeft;
    if (x > maxX) code |= kRight;
    if (y < 0) code |= kTop;
    if (y > maxY) code |= kBottom;
    return code;
  };

  s64 x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
  u32 code0 = outcode(x0, y0);
  u32 code1 = outcode(x1, y1);
  // Every pass puts one end on a boundary; a handful always settles it.
  for (u32 pass = 0; (code0 | code1) != 0; ++pass) {
    // A bit shared by both codes puts the whole line beyond one edge, so nothing is drawn.
    if ((code0 & code1) != 0 || pass >= 8) return;
    const u32 code = code0 ? code0 : code1;
    s64 x, y;
    if (code & kTop) {
      // y1 - y0 is non-zero: had the other end also been above the top, the codes would share kTop
      // and the line was rejected. (0, -4) to (8, 4) is cut at x = 0 + 8 x 4 / 8 = 4, y = 0.
      x = x0 + (x1 - x0) * (0 - y0) / (y1 - y0);
      y = 0;
    } else if (code & kBottom) {
      x = x0 + (x1 - x0) * (maxY - y0) / (y1 - y0);
      y = maxY;
    } else if (code & kRight) {
      y = y0 + (y1 - y0) * (maxX - x0) / (x1 - x0);
      x = maxX;
    } else {
      y = y0 + (y1 - y0) * (0 - x0) / (x1 - x0);
      x = 0;
    }
    if (code == code0) {
      x0 = x;
      y0 = y;
      code0 = outcode(x0, y0);
    } else {
      x1 = x;
      y1 = y;
      code1 = outcode(x1, y1);
    }
  }

  // Bresenham from the start; the end point is left for the next segment.
  const s64 dx = x1 - x0, dy = y1 - y0;
  const s64 stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  const s64 runX = dx < 0 ? -dx : dx, runY = dy < 0 ? -dy : dy;
  const bool alongX = runX >= runY;
  const s64 major = alongX ? runX : runY, minor = alongX ? runY : runX;
  // For (0, 0) to (4, 2) the runs are 4 and 2, decision reads 0, 4, 0, 4, and the pixels are (0,
  // 0), (1, 0), (2, 1), (3, 1); a zero-length line draws nothing.
  s64 decision = 2 * minor - major;
  s64 x = x0, y = y0;
  for (s64 i = 0; i < major; ++i) {
    blendPixel(data + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel, color.value);
    if (decision > 0) {
      if (alongX)
        y += stepY;
      else
        x += stepX;
      decision -= 2 * major;
    }
    decision += 2 * minor;
    if (alongX)
      x += stepX;
    else
      y += stepY;
  }
}

namespace {

// Midpoint ellipse walk over the first quadrant, from (0, ry) to (rx, 0), in integer
// arithmetic with every decision value scaled by four. visit(x, y) sees y never increase.
template <typename Visit>
void walkEllipse(s64 rx, s64 ry, Visit visit) {
  // With rx 0, py is 0, so the first loop is skipped and the second walks y from ry down to 0 at x
  // 0, a vertical column.
  const s64 rx2 = rx * rx, ry2 = ry * ry;
  s64 x = 0, y = ry;
  s64 px = 0, py = 2 * rx2 * y;
  // With both radii 1, p starts at 1, so the first step also lowers y: the walk visits (0, 1),
  // then (1, 0), and the second loop does not run.
  visit(x, y);
  s64 p = 4 * ry2 - 4 * rx2 * ry + rx2;
  // px is 2 x ry2 x x and py is 2 x rx2 x y; the first loop steps x while px < py, where the slope
  // is shallower than -1, and the second steps y down to 0.
  while (px < py) {
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += 4 * (ry2 + px);
    } else {
      --y;
      py -= 2 * rx2;
      p += 4 * (ry2 + px - py);
    }
    visit(x, y);
  }
  // The decision at the midpoint (x + 1/2, y - 1), times four: ry2 (2x + 1)^2 + 4 rx2 (y - 1)^2 -
  // 4 rx2 ry2.
  p = ry2 * (4 * x * x + 4 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
  while (y > 0) {
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += 4 * (rx2 - py);
    } else {
      ++x;
      px += 2 * ry2;
      p += 4 * (rx2 - py + px);
    }
    visit(x, y);
  }
}

bool radiiUsable(const vector2d<s32>& radii) {
  // Radii up to kMaxSide (2^14) keep 4 x rx2 x ry2 at most 2^58, inside s64.
  return radii.x >= 0 && radii.y >= 0 && radii.x <= kMaxEllipseRadius && radii.y <= kMaxEllipseRadius;
}

}  // namespace

void CImage::drawEllipse(const vector2d<s32>& centre, const vector2d<s32>& radii, const SColor& color) {
  if (!data || !radiiUsable(radii)) return;
  // setPixel writes without blending in any format with bits, and points on an axis that mirror
  // onto themselves are simply written twice.
  auto plot = [&](s64 x, s64 y) {
    if (x >= 0 && y >= 0 && x < size.width && y < size.height)
      setPixel(static_cast<u32>(x), static_cast<u32>(y), color);
  };
  const s64 cx = centre.x, cy = centre.y;
  walkEllipse(radii.x, radii.y, [&](s64 x, s64 y) {
    plot(cx + x, cy + y);
    plot(cx - x, cy + y);
    plot(cx + x, cy - y);
    plot(cx - x, cy - y);
  });
}

void CImage::fillEllipse(const vector2d<s32>& centre, const vector2d<s32>& radii, const SColor& color) {
  if (!data || (format != ECF_A8R8G8B8 && format != ECF_A1R5G5B5) || !radiiUsable(radii)) return;
  const s64 cx = centre.x, cy = centre.y;
  // One span per row, inclusive of both ends, clipped here so that the image's last column
  // is drawn too; translucent colours blend each pixel once.
  auto span = [&](s64 halfWidth, s64 row) {
    if (row < 0 || row >= size.height) return;
    // A span wholly left or right of the image leaves left above right and draws nothing.
    const s64 left = max<s64>(cx - halfWidth, 0);
    const s64 right = min<s64>(cx + halfWidth, static_cast<s64>(size.width) - 1);
    u8* pixel = data + static_cast<size_t>(row) * pitch;
    for (s64 x = left; x <= right; ++x) blendPixel(pixel + static_cast<size_t>(x) * bytesPerPixel, color.value);
  };
  auto rows = [&](s64 halfWidth, s64 y) {
    span(halfWidth, cy + y);
    // The centre row is drawn once; drawing it again would blend a translucent colour twice.
    if (y != 0) span(halfWidth, cy - y);
  };
  // The walk reaches each row with growing x: the row's span is drawn when the walk leaves it.
  s64 currentY = -1, currentX = 0;
  // With both radii 1 this draws half-width 0 on rows cy + 1 and cy - 1, then half-width 1 on row
  // cy: five pixels.
  walkEllipse(radii.x, radii.y, [&](s64 x, s64 y) {
    if (y != currentY && currentY >= 0) rows(currentX, currentY);
    currentY = y;
    currentX = x;
  });
  // The last row visited, y 0, is never left during the walk, so it is drawn here.
  if (currentY >= 0) rows(currentX, currentY);
}

}  // namespace quarl::video
