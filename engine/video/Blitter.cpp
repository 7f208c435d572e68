// The blitter: a table of kernels chosen by (operation, target format, source format), and the
// clipping that hands each kernel a rectangle lying inside both images.
#include "engine/video/Blitter.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/Image.h"

namespace quarl::video {

namespace {

// One clipped rectangle: width x height pixels starting at dst (and src), rows a pitch apart.
struct BlitJob {
  // Points at the first target pixel of the clipped area, not at the start of the image.
  u8* dst;
  u32 dstPitch;
  const u8* src;
  u32 srcPitch;
  u32 width;
  u32 height;
  u32 dstBytesPerPixel;
  // ARGB colour for the fill and modulated kernels; copies ignore it.
  u32 color;
};

using Kernel = void (*)(const BlitJob& job);

// Calls f(source pixel, target pixel) over the job; In and Out are bytes per pixel.
template <u32 In, u32 Out, typename F>
void eachPixelPair(const BlitJob& job, F f) {
  const u8* srcRow = job.src;
  u8* dstRow = job.dst;
  // Rows advance by their pitch, which may be larger than width times bytes per pixel, while
  // pixels advance by the fixed In and Out sizes.
  for (u32 y = 0; y < job.height; ++y, srcRow += job.srcPitch, dstRow += job.dstPitch) {
    const u8* s = srcRow;
    u8* d = dstRow;
    for (u32 x = 0; x < job.width; ++x, s += In, d += Out) f(s, d);
  }
}

// Calls f(target pixel) over the job.
template <u32 Out, typename F>
void eachTargetPixel(const BlitJob& job, F f) {
  u8* dstRow = job.dst;
  for (u32 y = 0; y < job.height; ++y, dstRow += job.dstPitch) {
    u8* d = dstRow;
    for (u32 x = 0; x < job.width; ++x, d += Out) f(d);
  }
}

// --- operation 3: copies

void copySameFormat(const BlitJob& job) {
  // A same-format copy has equal pixel sizes, so the target's byte size also measures the source
  // row.
  const size_t rowBytes = static_cast<size_t>(job.width) * job.dstBytesPerPixel;
  const u8* s = job.src;
  u8* d = job.dst;
  // memmove: an image may be copied onto itself.
  for (u32 y = 0; y < job.height; ++y, s += job.srcPitch, d += job.dstPitch) std::memmove(d, s, rowBytes);
}

void copyA8R8G8B8ToA1R5G5B5(const BlitJob& job) {
  eachPixelPair<4, 2>(job, [](const u8* s, u8* d) { storeU16(d, argbToA1R5G5B5(loadU32(s))); });
}

void copyR8G8B8ToA1R5G5B5(const BlitJob& job) {
  eachPixelPair<3, 2>(job, [](const u8* s, u8* d) { storeU16(d, argbToA1R5G5B5(loadR8G8B8(s))); });
}

void copyR5G6B5ToA1R5G5B5(const BlitJob& job) {
  eachPixelPair<2, 2>(job, [](const u8* s, u8* d) { storeU16(d, r5g6b5ToA1R5G5B5(loadU16(s))); });
}

void copyR8G8B8ToR5G6B5(const BlitJob& job) {
  eachPixelPair<3, 2>(job, [](const u8* s, u8* d) { storeU16(d, argbToR5G6B5(loadR8G8B8(s))); });
}

void copyA8R8G8B8ToA4R4G4B4(const BlitJob& job) {
  eachPixelPair<4, 2>(job, [](const u8* s, u8* d) { storeU16(d, argbToA4R4G4B4(loadU32(s))); });
}

void copyA1R5G5B5ToA8R8G8B8(const BlitJob& job) {
  eachPixelPair<2, 4>(job, [](const u8* s, u8* d) { storeU32(d, a1r5g5b5ToArgb(loadU16(s))); });
}

void copyA4R4G4B4ToA8R8G8B8(const BlitJob& job) {
  eachPixelPair<2, 4>(job, [](const u8* s, u8* d) { storeU32(d, a4r4g4b4ToArgb(loadU16(s))); });
}

void copyR8G8B8ToA8R8G8B8(const BlitJob& job) {
  eachPixelPair<3, 4>(job, [](const u8* s, u8* d) { storeU32(d, loadR8G8B8(s)); });
}

void copyA1R5G5B5ToR8G8B8(const BlitJob& job) {
  eachPixelPair<2, 3>(job, [](const u8* s, u8* d) { storeR8G8B8(d, a1r5g5b5ToArgb(loadU16(s))); });
}

void copyA8R8G8B8ToR8G8B8(const BlitJob& job) {
  eachPixelPair<4, 3>(job, [](const u8* s, u8* d) { storeR8G8B8(d, loadU32(s)); });
}

// --- operation 4: copies blended with the source's alpha

void copyAlphaA1R5G5B5(const BlitJob& job) {
  eachPixelPair<2, 2>(job, [](const u8* s, u8* d) {
    const u16 p = loadU16(s);
    // The top bit is the 1-bit alpha: a source pixel with it clear leaves the target pixel as it
    // was.
    if (p & 0x8000) storeU16(d, p);
  });
}

// Transparent keeps the target, opaque replaces it, anything between blends (alpha then 0).
inline void blendBySourceAlpha(u32 source, u8* d) {
  const u32 a = source >> 24;
  if (a == 0) return;
  if (a == 0xFF) {
    storeU32(d, source);
    return;
  }
  // a + (a >> 7) stretches the alpha to a factor of up to 256: 127 stays 127, 128 becomes 129, and
  // 254 becomes 255.
  storeU32(d, blendA8R8G8B8(source, loadU32(d), a + (a >> 7)));
}

void copyAlphaA8R8G8B8(const BlitJob& job) {
  eachPixelPair<4, 4>(job, [](const u8* s, u8* d) { blendBySourceAlpha(loadU32(s), d); });
}

// --- operation 5: as 4, the source first modulated by the colour

void copyAlphaColorA1R5G5B5(const BlitJob& job) {
  const u16 c = argbToA1R5G5B5(job.color);
  // ca keeps only the colour's alpha bit. If that bit is clear, p & ca is zero for every pixel and
  // nothing is written.
  const u32 cr = (c >> 10) & 0x1F, cg = (c >> 5) & 0x1F, cb = c & 0x1F, ca = c & 0x8000;
  eachPixelPair<2, 2>(job, [=](const u8* s, u8* d) {
    const u16 p = loadU16(s);
    if (!(p & ca)) return;
    // Each 5-bit channel is scaled by the colour's channel: for example 31 * 31 = 961, and 961 >>
    // 5 = 30.
    const u32 r = (((p >> 10) & 0x1F) * cr) >> 5;
    const u32 g = (((p >> 5) & 0x1F) * cg) >> 5;
    const u32 b = ((p & 0x1F) * cb) >> 5;
    storeU16(d, static_cast<u16>(0x8000 | r << 10 | g << 5 | b));
  });
}

void copyAlphaColorA8R8G8B8(const BlitJob& job) {
  const u32 c = job.color;
  eachPixelPair<4, 4>(job, [=](const u8* s, u8* d) {
    const u32 p = loadU32(s);
    // Each 8-bit channel is multiplied by the colour's and shifted by 8, so 255 * 255 >> 8 gives
    // 254. The result is then blended by its own alpha.
    const u32 a = ((p >> 24) * (c >> 24)) >> 8;
    const u32 r = (((p >> 16) & 0xFF) * ((c >> 16) & 0xFF)) >> 8;
    const u32 g = (((p >> 8) & 0xFF) * ((c >> 8) & 0xFF)) >> 8;
    const u32 b = ((p & 0xFF) * (c & 0xFF)) >> 8;
    blendBySourceAlpha(a << 24 | r << 16 | g << 8 | b, d);
  });
}

// --- operations 1 and 2: fills

void fillA1R5G5B5(const BlitJob& job) {
  const u16 c = argbToA1R5G5B5(job.color);
  eachTargetPixel<2>(job, [=](u8* d) { storeU16(d, c); });
}

void fillA8R8G8B8(const BlitJob& job) {
  const u32 c = job.color;
  eachTargetPixel<4>(job, [=](u8* d) { storeU32(d, c); });
}

void fillBlendA1R5G5B5(const BlitJob& job) {
  const u32 c = argbToA1R5G5B5(job.color);
  // The 8-bit alpha is cut to a 5-bit factor; for example alpha 200 gives 200 >> 3 = 25.
  const u32 f = (job.color >> 24) >> 3;
  eachTargetPixel<2>(job, [=](u8* d) { storeU16(d, blendA1R5G5B5(c, loadU16(d), f)); });
}

void fillBlendA8R8G8B8(const BlitJob& job) {
  const u32 c = job.color;
  const u32 a = c >> 24;
  // The factor is stretched as in blendBySourceAlpha, so alpha 255 gives 256.
  const u32 f = a + (a >> 7);
  eachTargetPixel<4>(job, [=](u8* d) { storeU32(d, blendA8R8G8B8(c, loadU32(d), f)); });
}

// --- the table, searched in order

constexpr s32 kAny = -2;
// kAny ignores the source format, even the -1 of a missing source. kSame matches whenever source
// and target formats are equal.
constexpr s32 kSame = -3;

struct KernelEntry {
  BlitOperation operation;
  s32 target;
  s32 source;
  Kernel kernel;
};

// The first matching entry wins. The same-format entry comes first, so any copy between equal
// formats uses memmove rather than a converter.
constexpr KernelEntry kKernels[] = {
    {BLIT_COPY, kSame, kSame, copySameFormat},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_A8R8G8B8, copyA8R8G8B8ToA1R5G5B5},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_R8G8B8, copyR8G8B8ToA1R5G5B5},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_R5G6B5, copyR5G6B5ToA1R5G5B5},
    {BLIT_COPY, ECF_R5G6B5, ECF_R8G8B8, copyR8G8B8ToR5G6B5},
    {BLIT_COPY, ECF_A4R4G4B4, ECF_A8R8G8B8, copyA8R8G8B8ToA4R4G4B4},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_A1R5G5B5, copyA1R5G5B5ToA8R8G8B8},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_A4R4G4B4, copyA4R4G4B4ToA8R8G8B8},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_R8G8B8, copyR8G8B8ToA8R8G8B8},
    {BLIT_COPY, ECF_R8G8B8, ECF_A1R5G5B5, copyA1R5G5B5ToR8G8B8},
    {BLIT_COPY, ECF_R8G8B8, ECF_A8R8G8B8, copyA8R8G8B8ToR8G8B8},
    {BLIT_COPY_ALPHA, ECF_A1R5G5B5, ECF_A1R5G5B5, copyAlphaA1R5G5B5},
    {BLIT_COPY_ALPHA, ECF_A8R8G8B8, ECF_A8R8G8B8, copyAlphaA8R8G8B8},
    {BLIT_COPY_ALPHA_COLOR, ECF_A1R5G5B5, ECF_A1R5G5B5, copyAlphaColorA1R5G5B5},
    {BLIT_COPY_ALPHA_COLOR, ECF_A8R8G8B8, ECF_A8R8G8B8, copyAlphaColorA8R8G8B8},
    {BLIT_FILL, ECF_A1R5G5B5, kAny, fillA1R5G5B5},
    {BLIT_FILL, ECF_A8R8G8B8, kAny, fillA8R8G8B8},
    {BLIT_FILL_BLEND, ECF_A1R5G5B5, kAny, fillBlendA1R5G5B5},
    {BLIT_FILL_BLEND, ECF_A8R8G8B8, kAny, fillBlendA8R8G8B8},
};

// A missing target never matches: there is nothing to write to.
Kernel findKernel(BlitOperation operation, s32 target, s32 source) {
  // A null target arrives as -1 and finds no kernel, so blit returns false before target is
  // dereferenced.
  if (target < 0) return nullptr;
  for (const KernelEntry& entry : kKernels) {
    if (entry.operation != operation) continue;
    // A missing source (-1) can never equal a target that is zero or above, so a copy kernel is
    // found only when a source exists.
    if (entry.target == kSame) {
      if (source == target) return entry.kernel;
      continue;
    }
    if (entry.target == target && (entry.source == kAny || entry.source == source)) return entry.kernel;
  }
  return nullptr;
}

// Fill kernels never read the source, so for them the source may be null.
bool readsSource(BlitOperation operation) { return operation != BLIT_FILL && operation != BLIT_FILL_BLEND; }

// Rectangles in 64 bits so that positions near the s32 limits cannot overflow.
struct Box {
  s64 x1, y1, x2, y2;
};

Box toBox(const recti& r) { return {r.upperLeft.x, r.upperLeft.y, r.lowerRight.x, r.lowerRight.y}; }

Box intersect(const Box& a, const Box& b) {
  return {max(a.x1, b.x1), max(a.y1, b.y1), min(a.x2, b.x2), min(a.y2, b.y2)};
}

}  // namespace

bool blit(BlitOperation operation, CImage* target, const recti* targetClip, const vector2d<s32>* targetPosition,
          const CImage* source, const recti* sourceRect, u32 color) {
  // A missing image becomes format -1, which findKernel rejects for the target and matches only
  // through kAny for the source.
  const s32 targetFormat = target ? static_cast<s32>(target->getColorFormat()) : -1;
  const s32 sourceFormat = source ? static_cast<s32>(source->getColorFormat()) : -1;
  const Kernel kernel = findKernel(operation, targetFormat, sourceFormat);
  // With no kernel for the combination, a warning giving both formats is logged and nothing is
  // drawn.
  if (!kernel) {
    stringc text("Blit: blitter == 0, from ");
    text += sourceFormat;
    text += ", to ";
    text += targetFormat;
    CLogger::getInstance()->logTrace(text, ELL_WARNING);
    return false;
  }

  // For fills only the size of this rectangle counts. With neither a sourceRect nor a source it
  // stays empty, and blit returns false.
  Box src{0, 0, 0, 0};
  if (sourceRect)
    src = toBox(*sourceRect);
  else if (source)
    src = {0, 0, source->getSize().width, source->getSize().height};

  s64 posX = targetPosition ? targetPosition->x : 0;
  s64 posY = targetPosition ? targetPosition->y : 0;

  // Kernels that read the source only see its own pixels: what a rectangle reaching outside
  // the source cuts at the left or top moves the target position along with it.
  if (readsSource(operation)) {
    // Example: a source rectangle starting at x = -3, blitted to x = 10, starts at source column 0
    // and target x = 13.
    if (src.x1 < 0) {
      posX -= src.x1;
      src.x1 = 0;
    }
    if (src.y1 < 0) {
      posY -= src.y1;
      src.y1 = 0;
    }
    // source cannot be null here, because a kernel that reads the source is found only with a
    // source format.
    src.x2 = min<s64>(src.x2, source->getSize().width);
    src.y2 = min<s64>(src.y2, source->getSize().height);
  }

  const Box whole{0, 0, target->getSize().width, target->getSize().height};
  // A target clip is first limited to the whole target image.
  const Box clip = targetClip ? intersect(toBox(*targetClip), whole) : whole;
  const Box dest{posX, posY, posX + (src.x2 - src.x1), posY + (src.y2 - src.y1)};
  const Box area = intersect(dest, clip);
  // Returns false when nothing overlaps, for example when the position lies entirely outside the
  // clip.
  if (area.x2 <= area.x1 || area.y2 <= area.y1) return false;

  // A format without bits has no memory to point into.
  if (!target->getData() || (readsSource(operation) && !source->getData())) return true;

  BlitJob job;
  job.width = static_cast<u32>(area.x2 - area.x1);
  job.height = static_cast<u32>(area.y2 - area.y1);
  job.dstPitch = target->getPitch();
  job.dstBytesPerPixel = target->getBytesPerPixel();
  job.dst = target->getData() + static_cast<size_t>(area.y1) * job.dstPitch +
            static_cast<size_t>(area.x1) * job.dstBytesPerPixel;
  job.color = color;
  job.src = nullptr;
  job.srcPitch = 0;
  if (readsSource(operation)) {
    // Clipping at the target's left or top skips the same number of source pixels: a dest starting
    // at x = -5, clipped at 0, reads from src.x1 + 5.
    const s64 sx = src.x1 + (area.x1 - dest.x1);
    const s64 sy = src.y1 + (area.y1 - dest.y1);
    job.srcPitch = source->getPitch();
    job.src = source->getData() + static_cast<size_t>(sy) * job.srcPitch +
              static_cast<size_t>(sx) * source->getBytesPerPixel();
  }
  // Every kernel writes only within job.width and job.height, which lie inside both images after
  // the clipping above.
  kernel(job);
  return true;
}

}  // namespace quarl::video
