// Block copies of profile files and the scrambled form's reader.
#include "engine/content/ProfileScramble_internal.h"

#include <zlib.h>

#include "engine/core/OsUtils.h"

namespace quarl::content {

namespace {

constexpr s32 kBlockSize = 4096;
constexpr s32 kTrailerSize = 4;

bool writeWhole(io::IWriteFile* destination, const u8* bytes, s32 count) {
  return destination->write(bytes, count) == count;
}

}  // namespace

u32 crc32(u32 crc, const u8* bytes, u32 count) { return static_cast<u32>(::crc32(crc, bytes, count)); }

bool readScrambled(io::IReadFile* source, io::IWriteFile* destination, const stringc& key, bool plain,
                   bool* trailerMatched) {
  if (!source || !destination) return false;
  const bool keyed = !plain && !key.empty();
  if (!keyed) return copyPlain(source, destination);

  const u8* keyBytes = reinterpret_cast<const u8*>(key.c_str());
  const u32 keyLength = key.size();
  const s64 size = source->getSize();
  // The document is everything before the trailer; a file too short for one has neither.
  if (size < kTrailerSize) {
    if (trailerMatched) *trailerMatched = false;
    return true;
  }
  u8 block[kBlockSize];
  s64 done = 0;
  u32 keyPos = 0;
  u32 crc = 0;
  bool copied = true;
  for (;;) {
    s32 want = kBlockSize;
    bool last = false;
    // Stops one trailer short of the end. With a 5000-byte file, the first pass reads 4096 bytes
    // (4096 + 4096 + 4 < 5000), and the second reads 5000 − 4096 − 4 = 900 bytes as the last
    // block.
    if (done + kBlockSize + kTrailerSize >= size) {
      want = static_cast<s32>(size - done - kTrailerSize);
      last = true;
    }
    const s32 got = want > 0 ? source->read(block, want) : 0;
    // A short or failed read ends the document early, and the trailer is then read from wherever
    // the source stands.
    if (got <= 0) break;
    done += got;
    for (s32 i = 0; i < got; ++i) {
      // keyPos is kept outside the block loop, so the key runs on across block borders.
      block[i] ^= keyBytes[keyPos];
      if (++keyPos == keyLength) keyPos = 0;
    }
    // The CRC is taken over the unscrambled bytes, the same bytes that are written out.
    crc = crc32(crc, block, static_cast<u32>(got));
    // After a rejected write the loop keeps reading, so that the trailer check still covers the
    // whole document.
    if (copied && !writeWhole(destination, block, got)) copied = false;
    if (last) break;
  }
  u8 trailer[kTrailerSize] = {};
  const bool whole = source->read(trailer, kTrailerSize) == kTrailerSize;
  const u32 stored = readLittleU32(trailer);
  if (trailerMatched) *trailerMatched = whole && stored == crc;
  return copied;
}

bool copyPlain(io::IReadFile* source, io::IWriteFile* destination) {
  if (!source || !destination) return false;
  u8 block[kBlockSize];
  for (;;) {
    const s32 got = source->read(block, kBlockSize);
    // Zero or a negative count counts as the end of the source, not as a failure.
    if (got <= 0) return true;
    if (!writeWhole(destination, block, got)) return false;
  }
}

}  // namespace quarl::content
