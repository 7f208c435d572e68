// Decoding a 2048 x 2048 PNG and JPEG into the engine's image, against libpng's and libjpeg's
// own plain decode of the same bytes into a preallocated buffer with the same settings. Each
// iteration runs both, so the "ratio" counter shows the engine's overhead (file reads through
// IReadFile, the image's zeroed allocation, the checks) independent of the machine's speed.
#include <benchmark/benchmark.h>

#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"

namespace quarl::video {
namespace {

// The side of both test images; it also fixes the row count, the JPEG row stride (kSide * 3) and
// the bytes-processed figure, so a change here reaches every decode below.
constexpr u32 kSide = 2048;

// A smooth picture with a little noise, so neither codec sees something trivially small.
const CImage& sourceImage() {
  // Built once on first use and never dropped, so every later call returns the same pixels.
  static CImage* image = [] {
    CImage* made = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(kSide, kSide));
    u32 state = 1;
    for (u32 y = 0; y < kSide; ++y)
      for (u32 x = 0; x < kSide; ++x) {
        // A linear congruential step; only its top three bits are kept below, so noise runs 0 to
        // 7.
        state = state * 1664525u + 1013904223u;
        const u32 noise = state >> 29;
        // The first component falls from 255 at x = 0 to 128 at x = 2047, so the picture carries a
        // varying alpha for the PNG path.
        made->setPixel(x, y, SColor(255 - (x >> 4), (x >> 3) + noise, (y >> 3) + noise, ((x + y) >> 4) + noise));
      }
    return made;
  }();
  return *image;
}

std::string encoded(bool png) {
  io::CVirtualFile file(png ? u"bench.png" : u"bench.jpg", 1 << 20);
  // JPEG is encoded at quality 90; a failed encode aborts, as there would be nothing to time.
  const bool ok = png ? encodePNGImage(&file, &sourceImage()) : encodeJPEGImage(&file, &sourceImage(), 90);
  if (!ok) std::abort();
  std::string bytes(static_cast<size_t>(file.getSize()), '\0');
  // The encoder leaves the position at the end, so the read must start again from byte 0.
  file.seek(0);
  file.read(bytes.data(), file.getSize());
  return bytes;
}

const std::string& pngBytes() {
  // Held in a static, so the encode runs once, at the first call before the timed loop, not inside
  // it.
  static const std::string bytes = encoded(true);
  return bytes;
}

const std::string& jpegBytes() {
  static const std::string bytes = encoded(false);
  return bytes;
}

// --- the engine

CImage* engineDecode(const std::string& bytes, bool png) {
  // Wraps the caller's bytes rather than copying them, so the string must outlive the file; the
  // static encoded strings do.
  io::IReadFile* file = io::createMemoryReadFile(const_cast<char*>(bytes.data()), static_cast<s32>(bytes.size()),
                                                 png ? stringw(u"bench.png") : stringw(u"bench.jpg"), false);
  CImage* image = png ? decodePNGImage(file, ContentKey()) : decodeJPEGImage(file, ContentKey());
  file->drop();
  if (!image) std::abort();
  return image;
}

// --- plain libpng: same transformations, rows straight from memory

struct MemoryReader {
  const u8* data;
  size_t left;
};

// libpng read callback; a short input raises png_error, which jumps back to the setjmp in
// plainPngDecode.
void readFromMemory(png_structp png, png_bytep out, size_t length) {
  MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->left) png_error(png, "read past the end");
  std::memcpy(out, reader->data, length);
  reader->data += length;
  reader->left -= length;
}

// pixels must already hold height * rowBytes bytes and rows height entries; both are sized once by
// the caller, so this path allocates only libpng's own state.
bool plainPngDecode(const std::string& bytes, std::vector<u8>* pixels, std::vector<png_bytep>* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{reinterpret_cast<const u8*>(bytes.data()), bytes.size()};
  // Any libpng error lands here after setjmp returns nonzero; the read state is freed and false
  // reported.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  png_set_bgr(png);
  // The transform must be set before png_read_update_info, or png_get_rowbytes would report the
  // untransformed layout.
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Row pointers are re-aimed into the fixed buffer on every call; for 2048 rows of 8192 bytes,
  // row i starts at i * 8192.
  for (png_uint_32 i = 0; i < height; ++i) (*rows)[i] = pixels->data() + i * rowBytes;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// --- plain libjpeg: same output settings, source in memory

[[noreturn]] void jpegAbort(j_common_ptr) { std::abort(); }

void plainJpegDecode(const std::string& bytes, std::vector<u8>* pixels, std::vector<JSAMPROW>* rows) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  // Any libjpeg error aborts the process instead of returning, so this decode reports no failure.
  err.error_exit = jpegAbort;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&cinfo);
  for (u32 i = 0; i < cinfo.output_height; ++i) (*rows)[i] = pixels->data() + static_cast<size_t>(i) * kSide * 3;
  // jpeg_read_scanlines can return fewer lines than asked, so the loop resumes from
  // output_scanline each time.
  while (cinfo.output_scanline < cinfo.output_height)
    jpeg_read_scanlines(&cinfo, rows->data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

using Clock = std::chrono::steady_clock;

// Alternates the two decodes; the reported time is the engine's, the counters give both.
template <typename Plain>
void runAgainstPlain(benchmark::State& state, bool png, Plain plain) {
  const std::string& bytes = png ? pngBytes() : jpegBytes();
  double engineSeconds = 0;
  double plainSeconds = 0;
  // Only the engine's span is passed to SetIterationTime, which with UseManualTime is the reported
  // time; the plain decode is timed alongside for the counters.
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    CImage* image = engineDecode(bytes, png);
    benchmark::DoNotOptimize(image->getData());
    image->drop();
    const Clock::time_point middle = Clock::now();
    plain();
    const Clock::time_point end = Clock::now();
    const double engine = std::chrono::duration<double>(middle - start).count();
    engineSeconds += engine;
    plainSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(engine);
  }
  state.counters["engine_ms"] = benchmark::Counter(engineSeconds * 1000 / static_cast<double>(state.iterations()));
  state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1000 / static_cast<double>(state.iterations()));
  // For example 30 ms of engine time against 20 ms of plain gives 1.5; with no plain time it shows
  // 0 instead of dividing by zero.
  state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? engineSeconds / plainSeconds : 0);
  // Counts decoded output bytes: 2048 * 2048 * 4 = 16,777,216 per PNG iteration, 12,582,912 at
  // three bytes per JPEG pixel.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * (png ? 4 : 3));
}

void BM_DecodePng2048(benchmark::State& state) {
  // Output buffers are made once, outside the timed loop, so the plain side pays no allocation.
  std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 4);
  std::vector<png_bytep> rows(kSide);
  runAgainstPlain(state, true, [&] {
    if (!plainPngDecode(pngBytes(), &pixels, &rows)) std::abort();
    benchmark::DoNotOptimize(pixels.data());
  });
}
BENCHMARK(BM_DecodePng2048)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg2048(benchmark::State& state) {
  std::vector<u8> pixels(static_cast<size_t>(kSide) * kSide * 3);
  std::vector<JSAMPROW> rows(kSide);
  runAgainstPlain(state, false, [&] {
    plainJpegDecode(jpegBytes(), &pixels, &rows);
    benchmark::DoNotOptimize(pixels.data());
  });
}
BENCHMARK(BM_DecodeJpeg2048)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarl::video
