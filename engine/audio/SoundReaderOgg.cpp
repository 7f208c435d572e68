// Ogg Vorbis through vorbisfile, reading through the engine's file interface so sounds come
// from folders and archives alike.
#include <vorbis/vorbisfile.h>

#include <climits>

#include "engine/audio/SoundReader.h"

namespace quarl {

namespace {

size_t oggReadCallback(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  u64 bytes = static_cast<u64>(size) * count;
  if (bytes > INT_MAX) bytes = INT_MAX / size * size;
  const s32 got = static_cast<io::IReadFile*>(source)->read(buffer, static_cast<s32>(bytes));
  return got > 0 ? static_cast<size_t>(got) / size : 0;
}

int oggSeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<io::IReadFile*>(source);
  s64 target;
  switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = file->getPos() + offset; break;
    case SEEK_END: target = file->getSize() + offset; break;
    default: return -1;
  }
  // File positions are 32-bit: an offset outside them cannot be reached.
  if (target < 0 || target > INT_MAX) return -1;
  return file->seek(static_cast<s32>(target)) ? 0 : -1;
}

// The reader releases the file itself.
int oggCloseCallback(void*) { return 0; }

long oggTellCallback(void* source) { return static_cast<io::IReadFile*>(source)->getPos(); }

const ov_callbacks kCallbacks = {oggReadCallback, oggSeekCallback, oggCloseCallback, oggTellCallback};

// Whether the last whole page of the file ends its stream, as the last page of every complete
// file does. Only the tail is read: a page is at most 27 + 255 + 255 x 255 bytes long. The
// file's position is kept, since vorbisfile reads on from where it left it.
bool lastPageEndsStream(io::IReadFile* file) {
  constexpr s64 kMaxPageBytes = 27 + 255 + 255 * 255;
  const s64 size = file->getSize();
  const s64 start = size > kMaxPageBytes ? size - kMaxPageBytes : 0;
  const s32 saved = file->getPos();
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool ends = false;
  char* tail = ogg_sync_buffer(&sync, static_cast<long>(size - start));
  if (tail && file->seek(static_cast<s32>(start))) {
    const s32 got = file->read(tail, static_cast<s32>(size - start));
    if (got > 0 && ogg_sync_wrote(&sync, got) == 0) {
      ogg_page page;
      // Bytes before the first page found are skipped; a page cut off at the end is none.
      for (long step = ogg_sync_pageseek(&sync, &page); step != 0; step = ogg_sync_pageseek(&sync, &page))
        if (step > 0) ends = ogg_page_eos(&page) != 0;
    }
  }
  ogg_sync_clear(&sync);
  file->seek(saved);
  return ends;
}

}  // namespace

bool probeOggFile(io::IReadFile* file) {
  if (!file) return false;
  OggVorbis_File scratch;
  if (ov_open_callbacks(file, &scratch, nullptr, 0, kCallbacks) != 0) return false;
  const bool ok = ov_info(&scratch, -1) != nullptr;
  ov_clear(&scratch);
  return ok;
}

CSoundReaderOgg::CSoundReaderOgg(io::IReadFile* file) : file(file), decoder(nullptr), open(false), broken(false) {
  if (!file) return;
  file->grab();
  auto* vf = new OggVorbis_File;
  decoder = vf;
  if (ov_open_callbacks(file, vf, nullptr, 0, kCallbacks) != 0) return;
  open = true;
  if (const vorbis_info* info = ov_info(vf, -1)) {
    channels = static_cast<u32>(info->channels);
    sampleRate = static_cast<u32>(info->rate);
    if (channels == 1) format = ESF_MONO16;
    else if (channels == 2) format = ESF_STEREO16;
  }
  if (format != ESF_UNSUPPORTED) {
    // Refused rather than cut: an unknown or out-of-range length is no usable length.
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total > 0 && total <= static_cast<ogg_int64_t>(0xFFFFFFFFu)) frames = static_cast<u32>(total);
    if (frames != 0) {
      name = stringc(file->getFileName());
      cutShort = !lastPageEndsStream(file);
    }
  }
  if (frames == 0) {
    ov_clear(vf);
    open = false;
  }
}

CSoundReaderOgg::~CSoundReaderOgg() {
  auto* vf = static_cast<OggVorbis_File*>(decoder);
  if (open) ov_clear(vf);
  delete vf;
  if (file) file->drop();
}

bool CSoundReaderOgg::rewind() {
  if (!open) return false;
  if (ov_pcm_seek(static_cast<OggVorbis_File*>(decoder), 0) != 0) return false;
  // Decoding from the start is sound again, up to the damage.
  broken = false;
  return true;
}

u32 CSoundReaderOgg::read(void* buffer, u32 frameCount) {
  if (!open || channels == 0 || broken) return 0;
  auto* vf = static_cast<OggVorbis_File*>(decoder);
  const u64 wanted = static_cast<u64>(frameCount) * 2 * channels;
  u64 done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < wanted) {
    const u64 left = wanted - done;
    const int ask = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    int section = 0;
    const long got = ov_read(vf, out + done, ask, 0, 2, 1, &section);
    // 0 is the end of the stream. A negative result (a hole or a damaged page) is never data,
    // and it ends the stream too: what follows the damage is not played.
    if (got < 0) broken = true;
    if (got <= 0) break;
    done += static_cast<u64>(got);
  }
  return static_cast<u32>(done / (2 * channels));
}

}  // namespace quarl
