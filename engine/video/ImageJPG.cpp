// JPEG loader and writer over libjpeg. libjpeg's fatal errors come back by longjmp (never
// exit): every call that can raise one sits in a small function below that holds the setjmp
// and only plain locals, so no jump ever leaves a frame with a destructor to run.
#include "engine/video/ImageJPG.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <new>

#include "engine/core/Logger.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/Image.h"
#include "engine/video/ImageCodecs_internal.h"

namespace quarl::video {

namespace {

constexpr size_t kInputBufferSize = 4096;
constexpr size_t kOutputBufferSize = 65536;
// Encoders write about ten scans; a file with far more only makes the decoder loop over the
// whole image again and again.
constexpr int kMaxScans = 128;
// Caps libjpeg's own buffers (whole-image coefficient arrays of progressive files) at a few
// times the largest image we accept.
constexpr long kMaxLibjpegMemory = static_cast<long>(3 * CImage::kMaxBytes);

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  void (*standardEmitMessage)(j_common_ptr, int);
  // Set by the "premature end of data segment" warning: some pixels would be made up.
  bool dataMissing;
  // While jpeg_start_decompress reads all scans of a multi-scan file.
  bool absorbingScans;
};

struct JpegSource {
  jpeg_source_mgr pub;
  io::IReadFile* file;
  JOCTET* buffer;
  // The file had no more bytes and an end-of-image marker was made up.
  bool ranDry;
};

struct JpegDestination {
  jpeg_destination_mgr pub;
  io::IWriteFile* file;
  JOCTET* buffer;
};

// Builds strings, so it must return before anything jumps.
void logJpegFatalError(const char* message) {
  CLogger::getInstance()->log(stringc("JPEG FATAL ERROR: ") + message, ELL_ERROR);
}

void jpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  logJpegFatalError(text);
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level) {
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  if (level < 0 && err->pub.msg_code == JWRN_HIT_MARKER) err->dataMissing = true;
  err->standardEmitMessage(cinfo, level);
}

// Only called from inside the functions that hold the setjmp.
[[noreturn]] void jpegFail(j_common_ptr cinfo, const char* message) {
  logJpegFatalError(message);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Called per row group while scans are read and per jpeg_read_scanlines: gives up as soon as
// the image can no longer come out whole, instead of decoding made-up data to the end.
void jpegProgressMonitor(j_common_ptr cinfo) {
  j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
  const JpegErrorManager* err = reinterpret_cast<const JpegErrorManager*>(cinfo->err);
  const JpegSource* source = reinterpret_cast<const JpegSource*>(decompressor->src);
  if (err->dataMissing || (err->absorbingScans && source->ranDry)) jpegFail(cinfo, "Premature end of JPEG file");
  if (decompressor->input_scan_number > kMaxScans) jpegFail(cinfo, "Too many scans in JPEG file");
}

void jpegInitSource(j_decompress_ptr) {}

boolean jpegFillInputBuffer(j_decompress_ptr cinfo) {
  JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
  s32 got = source->file->read(source->buffer, static_cast<s32>(kInputBufferSize));
  if (got <= 0) {
    // An end-of-image marker lets libjpeg finish with what it has.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
    source->ranDry = true;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

void jpegSkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  while (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    jpegFillInputBuffer(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

void jpegTermSource(j_decompress_ptr) {}

void jpegInitDestination(j_compress_ptr cinfo) {
  JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kOutputBufferSize;
}

void jpegWriteBytes(j_compress_ptr cinfo, size_t count) {
  JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
  if (count && destination->file->write(destination->buffer, static_cast<s32>(count)) != static_cast<s32>(count))
    ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean jpegEmptyOutputBuffer(j_compress_ptr cinfo) {
  jpegWriteBytes(cinfo, kOutputBufferSize);
  jpegInitDestination(cinfo);
  return TRUE;
}

void jpegTermDestination(j_compress_ptr cinfo) { jpegWriteBytes(cinfo, kOutputBufferSize - cinfo->dest->free_in_buffer); }

void initErrorManager(JpegErrorManager* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = jpegErrorExit;
  err->pub.output_message = jpegOutputMessage;
  err->standardEmitMessage = err->pub.emit_message;
  err->pub.emit_message = jpegEmitMessage;
  err->dataMissing = false;
  err->absorbingScans = false;
}

// Creates the decompressor over the file and reads the header. False after a libjpeg error
// (logged); the caller destroys the decompressor either way.
bool jpegReadHeader(j_decompress_ptr cinfo, JpegErrorManager* err, JpegSource* source, jpeg_progress_mgr* progress) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
  source->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
  source->pub.init_source = jpegInitSource;
  source->pub.fill_input_buffer = jpegFillInputBuffer;
  source->pub.skip_input_data = jpegSkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = jpegTermSource;
  source->pub.next_input_byte = nullptr;
  source->pub.bytes_in_buffer = 0;
  cinfo->src = &source->pub;
  progress->progress_monitor = jpegProgressMonitor;
  cinfo->progress = progress;
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// Decodes into rows (output height entries, 3 bytes per pixel). False after a libjpeg error or
// when data is missing (logged).
bool jpegReadPixels(j_decompress_ptr cinfo, JpegErrorManager* err, JSAMPARRAY rows) {
  if (setjmp(err->jump)) return false;
  cinfo->out_color_space = JCS_RGB;
  cinfo->output_components = 3;
  cinfo->do_fancy_upsampling = FALSE;
  err->absorbingScans = true;
  jpeg_start_decompress(cinfo);
  err->absorbingScans = false;
  if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
      cinfo->output_components != 3)
    jpegFail(reinterpret_cast<j_common_ptr>(cinfo), "Unexpected JPEG output layout");
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION read = jpeg_read_scanlines(cinfo, rows + cinfo->output_scanline,
                                                cinfo->output_height - cinfo->output_scanline);
    if (read == 0) jpegFail(reinterpret_cast<j_common_ptr>(cinfo), "JPEG decoder stopped early");
  }
  if (err->dataMissing) jpegFail(reinterpret_cast<j_common_ptr>(cinfo), "Premature end of JPEG file");
  jpeg_finish_decompress(cinfo);
  return true;
}

bool jpegCompress(j_compress_ptr cinfo, JpegErrorManager* err, JpegDestination* destination, const u8* pixels,
                  u32 width, u32 height, int quality) {
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(cinfo);
  destination->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kOutputBufferSize));
  destination->pub.init_destination = jpegInitDestination;
  destination->pub.empty_output_buffer = jpegEmptyOutputBuffer;
  destination->pub.term_destination = jpegTermDestination;
  cinfo->dest = &destination->pub;
  cinfo->image_width = width;
  cinfo->image_height = height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  const size_t pitch = static_cast<size_t>(width) * 3;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo->next_scanline * pitch);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

CImage* decodeJPEGImage(io::IReadFile* file, const ContentKey& key) {
  if (!file) return nullptr;
  const stringw& fileName = file->getFileName();

  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  JpegSource source;
  jpeg_progress_mgr progress;
  initErrorManager(&err);
  cinfo.err = &err.pub;
  source.file = file;
  source.buffer = nullptr;
  source.ranDry = false;

  u8* pixels = nullptr;
  JSAMPARRAY rows = nullptr;
  u32 width = 0;
  u32 height = 0;
  bool ok = jpegReadHeader(&cinfo, &err, &source, &progress);
  if (ok) {
    width = cinfo.image_width;
    height = cinfo.image_height;
    // libjpeg takes its whole-image buffers when decompression starts: refuse before that.
    ok = checkDecodedImageSize(ECF_R8G8B8, width, height, fileName);
  }
  if (ok) {
    pixels = new (std::nothrow) u8[static_cast<size_t>(width) * 3 * height];
    rows = new (std::nothrow) JSAMPROW[height];
    ok = pixels && rows;
    if (!ok) logCodecError("Internal JPEG create image failure: ", fileName);
  }
  if (ok) {
    for (u32 i = 0; i < height; ++i) rows[i] = pixels + static_cast<size_t>(i) * width * 3;
    ok = jpegReadPixels(&cinfo, &err, rows);
  }
  jpeg_destroy_decompress(&cinfo);
  delete[] rows;
  if (!ok) {
    delete[] pixels;
    return nullptr;
  }
  return new CImage(key, ECF_R8G8B8, dimension2d<u32>(width, height), pixels, true, true);
}

bool encodeJPEGImage(io::IWriteFile* file, const CImage* image, u32 quality) {
  if (!file || !image) return false;
  const stringw& fileName = file->getFileName();
  const dimension2d<u32> size = image->getSize();
  const ColorFormat format = image->getColorFormat();
  if (format == ECF_A4R4G4B4 || !isKnownColorFormat(format)) {
    logCodecError("Can't write this colour format as jpeg: ", fileName);
    return false;
  }
  if (!image->getData() || size.width == 0 || size.height == 0) {
    logCodecError("Can't write an empty image as jpeg: ", fileName);
    return false;
  }

  const size_t pitch = static_cast<size_t>(size.width) * 3;
  u8* pixels = new (std::nothrow) u8[pitch * size.height];
  if (!pixels) {
    logCodecError("Internal JPEG create image failure: ", fileName);
    return false;
  }
  for (u32 y = 0; y < size.height; ++y) {
    const u8* in = image->getData() + static_cast<size_t>(y) * image->getPitch();
    u8* out = pixels + y * pitch;
    switch (format) {
      case ECF_A1R5G5B5:
        CColorConverter::convertA1R5G5B5ToR8G8B8(in, size.width, out);
        break;
      case ECF_R5G6B5:
        CColorConverter::convertR5G6B5ToR8G8B8(in, size.width, out);
        break;
      case ECF_A8R8G8B8:
        CColorConverter::convertA8R8G8B8ToR8G8B8(in, size.width, out);
        break;
      default:
        CColorConverter::convertPixels(in, ECF_R8G8B8, size.width, out, ECF_R8G8B8);
        break;
    }
  }

  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  JpegDestination destination;
  initErrorManager(&err);
  cinfo.err = &err.pub;
  destination.file = file;
  destination.buffer = nullptr;
  const int q = quality == 0 ? 75 : (quality > 100 ? 100 : static_cast<int>(quality));
  const bool ok = jpegCompress(&cinfo, &err, &destination, pixels, size.width, size.height, q);
  jpeg_destroy_compress(&cinfo);
  delete[] pixels;
  return ok;
}

bool CImageLoaderJPG::acceptsExtension(const stringw& extension) const { return extension == stringw(u"jpg"); }

bool CImageLoaderJPG::acceptsContent(io::IReadFile* file) const {
  if (!file) return false;
  u8 head[10];
  if (file->read(head, 10) != 10) return false;
  const u8* tag = head + 6;
  return (tag[0] == 'J' && tag[1] == 'F' && tag[2] == 'I' && tag[3] == 'F') ||
         (tag[0] == 'F' && tag[1] == 'I' && tag[2] == 'F' && tag[3] == 'J');
}

CImage* CImageLoaderJPG::loadImage(io::IReadFile* file, const ContentKey& key) const {
  return decodeJPEGImage(file, key);
}

bool CImageWriterJPG::acceptsExtension(const stringw& fileName) const {
  return hasImageFileExtension(fileName, "jpg") || hasImageFileExtension(fileName, "jpeg");
}

bool CImageWriterJPG::writeImage(io::IWriteFile* file, CImage* image, u32 quality) const {
  return encodeJPEGImage(file, image, quality);
}

}  // namespace quarl::video
