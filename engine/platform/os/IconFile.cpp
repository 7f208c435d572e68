// Window icons from files: Windows .ico files hold device-independent bitmaps (bottom-up
// rows with a 1-bit transparency mask) that SDL cannot read itself; .bmp files go to SDL.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/SdlWindow_internal.h"

namespace quarl::os::detail {

namespace {

constexpr size_t kMaxIconFileSize = 16u << 20;

u32 read16(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8); }
u32 read32(const u8* p) { return read16(p) | (read16(p + 2) << 16); }

bool readWholeFile(const char* path, std::vector<u8>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  u8 buffer[65536];
  size_t got = 0;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    if (bytes.size() + got > kMaxIconFileSize) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ok = ok && !std::ferror(file);
  std::fclose(file);
  return ok;
}

struct IconImage {
  const u8* header = nullptr;  // the bitmap's information header
  size_t available = 0;        // bytes from the header to the end of the file
  u32 width = 0;
  u32 height = 0;
  u32 bitCount = 0;
};

// The image's pixels as ARGB; false when it is not an uncompressed 24/32-bit bitmap or is cut short.
SDL_Surface* decodeImage(const IconImage& image) {
  const u32 headerSize = read32(image.header);
  const u32 xorStride = ((image.width * image.bitCount + 31) / 32) * 4;
  const u32 andStride = ((image.width + 31) / 32) * 4;
  const size_t needed = headerSize + static_cast<size_t>(xorStride + andStride) * image.height;
  if (needed > image.available) return nullptr;
  const u8* xorBits = image.header + headerSize;
  const u8* andBits = xorBits + static_cast<size_t>(xorStride) * image.height;

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                        static_cast<int>(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // 32-bit images carry alpha; an image whose alpha is all zero relies on the mask instead.
  bool hasAlpha = false;
  if (image.bitCount == 32)
    for (u32 row = 0; row < image.height && !hasAlpha; ++row)
      for (u32 col = 0; col < image.width && !hasAlpha; ++col)
        hasAlpha = xorBits[static_cast<size_t>(row) * xorStride + col * 4 + 3] != 0;

  const u32 bytesPerPixel = image.bitCount / 8;
  for (u32 row = 0; row < image.height; ++row) {
    const u32 sourceRow = image.height - 1 - row;  // rows are stored bottom-up
    const u8* source = xorBits + static_cast<size_t>(sourceRow) * xorStride;
    const u8* mask = andBits + static_cast<size_t>(sourceRow) * andStride;
    u32* target = reinterpret_cast<u32*>(static_cast<u8*>(surface->pixels) + static_cast<size_t>(row) * surface->pitch);
    for (u32 col = 0; col < image.width; ++col) {
      const u8* pixel = source + col * bytesPerPixel;
      u32 alpha = 0xFF;
      if (hasAlpha)
        alpha = pixel[3];
      else if (mask[col / 8] & (0x80 >> (col % 8)))
        alpha = 0;
      target[col] = (alpha << 24) | (static_cast<u32>(pixel[2]) << 16) | (static_cast<u32>(pixel[1]) << 8) | pixel[0];
    }
  }
  return surface;
}

SDL_Surface* loadIco(const std::vector<u8>& bytes) {
  if (bytes.size() < 6 || read16(&bytes[0]) != 0 || read16(&bytes[2]) != 1) return nullptr;
  const u32 count = read16(&bytes[4]);
  IconImage best;
  for (u32 i = 0; i < count; ++i) {
    const size_t entry = 6 + static_cast<size_t>(i) * 16;
    if (entry + 16 > bytes.size()) break;
    const u32 offset = read32(&bytes[entry + 12]);
    if (offset >= bytes.size() || bytes.size() - offset < 40) continue;
    const u8* header = &bytes[offset];
    // PNG-compressed entries start with the PNG signature, not a header size of 40 or more.
    const u32 headerSize = read32(header);
    if (headerSize < 40 || headerSize > bytes.size() - offset) continue;
    IconImage image;
    image.header = header;
    image.available = bytes.size() - offset;
    image.width = read32(header + 4);
    image.height = read32(header + 8) / 2;  // the height counts the colour and mask halves
    image.bitCount = read16(header + 14);
    const u32 compression = read32(header + 16);
    if (compression != 0 || (image.bitCount != 24 && image.bitCount != 32)) continue;
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) continue;
    if (image.width * image.height > best.width * best.height) best = image;
  }
  return best.header ? decodeImage(best) : nullptr;
}

bool endsWithIgnoringCase(const char* text, const char* suffix) {
  const size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
  return length >= suffixLength && SDL_strcasecmp(text + length - suffixLength, suffix) == 0;
}

}  // namespace

SDL_Surface* loadIconFile(const char* path) {
  if (endsWithIgnoringCase(path, ".bmp")) {
    SDL_Surface* loaded = SDL_LoadBMP(path);
    if (!loaded) {
      setError("Cannot read the icon", SDL_GetError());
      return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return converted;
  }
  std::vector<u8> bytes;
  if (!readWholeFile(path, bytes)) {
    setErrnoError("Cannot read the icon file");
    return nullptr;
  }
  SDL_Surface* surface = loadIco(bytes);
  if (!surface) setError("The icon file holds no usable image", path);
  return surface;
}

}  // namespace quarl::os::detail
