// RIFF/WAVE: the chunk walk, the PCM reader and the writer.
#include <cstring>

#include "engine/audio/SoundReader.h"
#include "engine/core/OsUtils.h"

namespace quarl {

namespace {

// Little-endian, low byte first: put32 of 0x12345678 writes 78 56 34 12, as two put16 halves.
void put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void put32(u8* p, u32 v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// Uppercase ASCII letters are folded to lowercase before comparing, so "RIFF", "riff" and "Data"
// all match; the tag argument must be lowercase.
bool tagIs(const u8* p, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    u8 c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<u8>(c + ('a' - 'A'));
    if (c != static_cast<u8>(tag[i])) return false;
  }
  return true;
}

// The extensible layout ends at body + 24 + 16 = 40 bytes, so any format chunk that fits here fits
// the buffer; the chunk walk skips a larger one, which then sets no kind.
constexpr u32 kMaxFormatChunk = 40;

void readFormatChunk(io::IReadFile* file, u32 size, WavHeader* header) {
  u8 body[kMaxFormatChunk] = {};
  // A short body leaves the missing fields 0.
  file->read(body, static_cast<s32>(size));
  const u16 tag = readLittleU16(body);
  // Any tag but PCM (1) and extensible (0xFFFE) leaves the record untouched, so the chunk does not
  // count as a format chunk.
  if (tag != 1 && tag != 0xFFFE) return;
  header->kind = tag == 1 ? 1 : 2;
  header->formatTag = tag;
  header->channels = readLittleU16(body + 2);
  header->sampleRate = readLittleU32(body + 4);
  header->averageBytesPerSecond = readLittleU32(body + 8);
  header->blockAlign = readLittleU16(body + 12);
  header->bitsPerSample = readLittleU16(body + 14);
  // A PCM chunk clears the extension fields, so none are left over from an earlier extensible
  // chunk in the same file.
  if (tag == 1) {
    header->extensionSize = 0;
    header->validBits = 0;
    header->channelMask = 0;
    std::memset(header->subFormat, 0, sizeof(header->subFormat));
    return;
  }
  header->extensionSize = readLittleU16(body + 16);
  header->validBits = readLittleU16(body + 18);
  header->channelMask = readLittleU32(body + 20);
  std::memcpy(header->subFormat, body + 24, 16);
}

}  // namespace

bool readWavHeader(io::IReadFile* file, WavHeader* header) {
  if (!file || !header) return false;
  *header = WavHeader();
  u8 riff[12];
  // The 12-byte RIFF header is a tag, a size that goes unused, and the form type.
  if (file->read(riff, 12) != 12 || !tagIs(riff, "riff") || !tagIs(riff + 8, "wave")) return false;

  const s64 fileSize = file->getSize();
  u8 chunk[8];
  while (file->read(chunk, 8) == 8) {
    const u32 size = readLittleU32(chunk + 4);
    const s64 bodyStart = file->getPos();
    // Chunk bodies are padded to even length: a 5-byte body starting at 20 puts the next chunk at
    // 26.
    s64 next = bodyStart + size + (size & 1);
    if (tagIs(chunk, "fmt ") && size <= kMaxFormatChunk) {
      readFormatChunk(file, size, header);
    } else if (tagIs(chunk, "data")) {
      header->dataOffset = static_cast<u32>(bodyStart);
      header->declaredSize = size;
      // A size beyond the end of the file is a truncated or forged header: only the bytes
      // that exist are data.
      const s64 available = fileSize - bodyStart;
      // For example, a data chunk that claims 1000 bytes with 600 left in the file gives dataSize
      // 600 and declaredSize 1000.
      header->dataSize = static_cast<u32>(size < available ? size : (available > 0 ? available : 0));
    }
    // Clamping to the file size puts the position at the end, so the next 8-byte read fails and
    // ends the walk.
    if (next > fileSize) next = fileSize;
    if (!file->seek(static_cast<s32>(next))) break;
  }
  // A later format or data chunk overwrites an earlier one, so the last of each kind decides.
  if (header->dataSize != 0 && header->dataOffset != 0 && (header->kind == 1 || header->kind == 2)) return true;
  *header = WavHeader();
  return false;
}

bool probeWavFile(io::IReadFile* file) {
  WavHeader scratch;
  return readWavHeader(file, &scratch);
}

CSoundReaderWav::CSoundReaderWav(io::IReadFile* file) : file(file) {
  if (file) file->grab();
  if (!readWavHeader(file, &header)) return;
  channels = header.channels;
  sampleRate = header.sampleRate;
  // Only 8 and 16-bit PCM is played: any other depth would come out as noise.
  const bool depthKnown = header.bitsPerSample == 8 || header.bitsPerSample == 16;
  const bool wide = header.bitsPerSample == 16;
  bool mono = false, stereo = false;
  if (header.kind == 1) {
    mono = header.channels == 1;
    stereo = header.channels == 2;
  } else if (header.kind == 2) {
    // An extensible chunk must also carry exactly the front-center mask (mono) or the front-left
    // plus front-right mask (stereo).
    mono = header.channels == 1 && header.channelMask == 4;
    stereo = header.channels == 2 && header.channelMask == 3;
  }
  if (!depthKnown) format = ESF_UNSUPPORTED;
  else if (mono) format = wide ? ESF_MONO16 : ESF_MONO8;
  else if (stereo) format = wide ? ESF_STEREO16 : ESF_STEREO8;
  if (format == ESF_UNSUPPORTED) return;
  // A partial trailing frame is dropped: 1001 bytes of 16-bit stereo (4 bytes a frame) give 250
  // frames.
  frames = header.dataSize / getBytesPerFrame();
  name = stringc(file->getFileName());
  cutShort = frames != 0 && header.declaredSize > header.dataSize;
}

CSoundReaderWav::~CSoundReaderWav() {
  if (file) file->drop();
}

// The chunk walk leaves the position at or past the end of the data, so read delivers nothing
// until this puts it at the first frame.
bool CSoundReaderWav::rewind() {
  if (!file) return false;
  return file->seek(static_cast<s32>(header.dataOffset));
}

u32 CSoundReaderWav::read(void* buffer, u32 frameCount) {
  if (!file || frames == 0) return 0;
  const u32 frameBytes = getBytesPerFrame();
  const s64 end = static_cast<s64>(header.dataOffset) + header.dataSize;
  const s64 remaining = end - file->getPos();
  if (remaining <= 0) return 0;
  u64 wanted = static_cast<u64>(frameCount) * frameBytes;
  // The request is cut to the whole frames left in the chunk and then to the s32 range of the file
  // read.
  if (wanted > static_cast<u64>(remaining)) wanted = static_cast<u64>(remaining) / frameBytes * frameBytes;
  if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFFu / frameBytes * frameBytes;
  const s32 got = file->read(buffer, static_cast<s32>(wanted));
  return got > 0 ? static_cast<u32>(got) / frameBytes : 0;
}

bool writeWavFile(io::IWriteFile* file, CSoundReader* reader) {
  if (!file || !reader) return false;
  const u32 frameBytes = reader->getBytesPerFrame();
  const u64 dataSize = static_cast<u64>(frameBytes) * reader->getFrames();
  // A frame must fit the 4096-byte copy block, and the data plus its 36 header bytes must fit the
  // 32-bit RIFF size.
  if (frameBytes == 0 || frameBytes > 4096 || dataSize > 0xFFFFFFFFull - 36) return false;
  const u32 sampleBytes = bytesPerSample(reader->getFormat());

  u8 head[44];
  std::memcpy(head, "RIFF", 4);
  // The 36 bytes are "WAVE" (4), the 24-byte format chunk and the 8-byte data chunk header.
  put32(head + 4, static_cast<u32>(dataSize) + 36);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  put32(head + 16, 16);
  put16(head + 20, 1);
  put16(head + 22, reader->getChannels());
  put32(head + 24, reader->getSampleRate());
  // Byte rate and block align for 44100 Hz 16-bit stereo: 44100 x 2 x 2 = 176400 and 2 x 2 = 4.
  put32(head + 28, reader->getSampleRate() * sampleBytes * reader->getChannels());
  put16(head + 32, sampleBytes * reader->getChannels());
  put16(head + 34, sampleBytes * 8);
  std::memcpy(head + 36, "data", 4);
  put32(head + 40, static_cast<u32>(dataSize));
  bool ok = file->write(head, 44) == 44;

  u8 block[4096];
  // Frames per block: 4096 / 4 = 1024 for 16-bit stereo.
  const u32 piece = 4096 / frameBytes;
  while (ok) {
    const u32 got = reader->read(block, piece);
    // The copy ends when the reader delivers nothing or a write falls short; frames come from
    // wherever the reader stands.
    if (got == 0) break;
    const s32 bytes = static_cast<s32>(got * frameBytes);
    ok = file->write(block, bytes) == bytes;
  }
  return ok;
}

}  // namespace quarl
