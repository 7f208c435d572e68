// Sound decoders: a reader announces channels, rate, sample format and length, then hands out
// interleaved PCM frames from its position. RIFF/WAVE PCM and Ogg Vorbis (through vorbisfile);
// the WAV writer stores any reader's frames.
#pragma once

#include "engine/core/ReadFile.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"

namespace quarl {

// 16-bit samples are little-endian signed, 8-bit samples unsigned.
enum SoundFormat : s32 {
  ESF_UNSUPPORTED = 0,
  ESF_MONO8 = 1,
  ESF_STEREO8 = 2,
  ESF_MONO16 = 3,
  ESF_STEREO16 = 4,
};

inline u32 bytesPerSample(s32 format) { return (format == ESF_MONO16 || format == ESF_STEREO16) ? 2 : 1; }

// Decoded sizes above this are refused: no sound of the game comes near it, and a forged
// header must not make us allocate gigabytes.
constexpr u64 kMaxDecodedBytes = 256ull * 1024 * 1024;

class CSoundReader : public IReferenceCounted {
public:
  CSoundReader() : channels(0), sampleRate(0), format(ESF_UNSUPPORTED), frames(0), cutShort(false) {}
  ~CSoundReader() override {}

  // Back to the first frame.
  virtual bool rewind() { return true; }
  // Frames delivered into buffer (frameCount x bytes per frame bytes of room), fewer at the end.
  virtual u32 read(void* /*buffer*/, u32 /*frameCount*/) { return 0; }

  const stringc& getName() const { return name; }
  u32 getChannels() const { return channels; }
  u32 getSampleRate() const { return sampleRate; }
  s32 getFormat() const { return format; }
  // 0: the reader is unusable.
  u32 getFrames() const { return frames; }
  u32 getBytesPerFrame() const { return bytesPerSample(format) * channels; }
  // The file ends before its sound does (a cut copy or download): the frames it holds still
  // play, and the sound stops, or loops, where the file ends. The registry warns about it.
  bool isCutShort() const { return cutShort; }

protected:
  stringc name;
  u32 channels;
  u32 sampleRate;
  s32 format;
  u32 frames;
  bool cutShort;
};

struct WavHeader {
  s32 kind = 0;  // 0 none, 1 PCM format chunk, 2 extensible format chunk
  u16 formatTag = 0;
  u16 channels = 0;
  u32 sampleRate = 0;
  u32 averageBytesPerSecond = 0;
  u16 blockAlign = 0;
  u16 bitsPerSample = 0;
  u16 extensionSize = 0;
  u16 validBits = 0;
  u32 channelMask = 0;
  u8 subFormat[16] = {};
  u32 dataSize = 0;      // the bytes of samples there are
  u32 declaredSize = 0;  // what the "data" chunk claims; more than dataSize in a cut file
  u32 dataOffset = 0;
};

// Walks the chunks of a RIFF/WAVE file from its start; false (record cleared) without a format
// chunk of kind 1 or 2 and a non-empty "data" chunk.
bool readWavHeader(io::IReadFile* file, WavHeader* header);
bool probeWavFile(io::IReadFile* file);
// False when the file does not take every byte.
bool writeWavFile(io::IWriteFile* file, CSoundReader* reader);

class CSoundReaderWav : public CSoundReader {
public:
  // A file cut short plays what it holds: its "data" chunk claims more than the file has.
  explicit CSoundReaderWav(io::IReadFile* file);
  ~CSoundReaderWav() override;

  bool rewind() override;
  // Never reads past the end of the "data" chunk, so chunks after it are not played.
  u32 read(void* buffer, u32 frameCount) override;

  const WavHeader& getHeader() const { return header; }

private:
  io::IReadFile* file;
  WavHeader header;
};

bool probeOggFile(io::IReadFile* file);

class CSoundReaderOgg : public CSoundReader {
public:
  // A file cut short plays what it holds: its last whole page does not end the stream.
  explicit CSoundReaderOgg(io::IReadFile* file);
  ~CSoundReaderOgg() override;

  bool rewind() override;
  // Stops at the end of the stream. A decoding error ends the stream as well: later reads
  // deliver nothing until a rewind.
  u32 read(void* buffer, u32 frameCount) override;

private:
  io::IReadFile* file;
  void* decoder;  // OggVorbis_File, kept out of this header
  bool open;
  bool broken;  // a read met a hole or a damaged page
};

}  // namespace quarl
