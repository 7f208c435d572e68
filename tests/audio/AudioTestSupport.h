// Helpers of the audio tests: WAV files built byte by byte, files made by sox and oggenc,
// memory files, and a scripted sound that records what the cues do with it.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio/AudioDriver.h"
#include "engine/core/ReadFile.h"
#include "engine/platform/MemoryFile.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::test {

inline void appendLe(std::string& out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string chunk(const std::string& id, const std::string& body, bool pad = true) {
  std::string out = id;
  appendLe(out, static_cast<u32>(body.size()), 4);
  out += body;
  if (pad && (body.size() & 1)) out.push_back('\0');
  return out;
}

inline std::string pcmFormat(u32 channels, u32 rate, u32 bits) {
  std::string body;
  appendLe(body, 1, 2);
  appendLe(body, channels, 2);
  appendLe(body, rate, 4);
  appendLe(body, rate * channels * bits / 8, 4);
  appendLe(body, channels * bits / 8, 2);
  appendLe(body, bits, 2);
  return body;
}

inline std::string extensibleFormat(u32 channels, u32 rate, u32 bits, u32 mask) {
  std::string body;
  appendLe(body, 0xFFFE, 2);
  appendLe(body, channels, 2);
  appendLe(body, rate, 4);
  appendLe(body, rate * channels * bits / 8, 4);
  appendLe(body, channels * bits / 8, 2);
  appendLe(body, bits, 2);
  appendLe(body, 22, 2);
  appendLe(body, bits, 2);
  appendLe(body, mask, 4);
  body += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  return body;
}

inline std::string riff(const std::string& chunks, const char* riffTag = "RIFF", const char* waveTag = "WAVE") {
  std::string out = riffTag;
  appendLe(out, static_cast<u32>(chunks.size() + 4), 4);
  out += waveTag;
  out += chunks;
  return out;
}

// A memory file over its own copy of the bytes, so the sanitizer sees any read past them.
inline io::IReadFile* memoryFile(const std::string& bytes, const std::string& name) {
  u8* copy = new u8[bytes.size() + 1];
  std::memcpy(copy, bytes.data(), bytes.size());
  return io::createMemoryReadFile(copy, static_cast<s32>(bytes.size()), wide(name), true);
}

// Runs a shell command line; false when it fails or the tool is missing.
inline bool run(const std::string& line) { return runCommand(line + " >/dev/null 2>&1") == 0; }

// A sine tone made by sox: 16-bit signed, at the given rate, channels, length and amplitude.
inline bool makeTone(const std::string& path, u32 rate, u32 channels, f64 seconds, f64 frequency, f64 amplitude) {
  return run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 -e signed-integer '" +
             path + "' synth " + std::to_string(seconds) + " sine " + std::to_string(frequency) + " vol " +
             std::to_string(amplitude));
}

// An exact number of frames of 16-bit PCM (a ramp), so frame counts can be checked.
inline std::string pcm16Frames(u32 frames, u32 channels) {
  std::string data;
  for (u32 f = 0; f < frames; ++f)
    for (u32 c = 0; c < channels; ++c) appendLe(data, static_cast<u16>(static_cast<s16>((f * 7 + c) & 0x7FFF)), 2);
  return data;
}

inline std::string wav16(u32 frames, u32 channels, u32 rate) {
  return riff(chunk("fmt ", pcmFormat(channels, rate, 16)) + chunk("data", pcm16Frames(frames, channels)));
}

// A sound driven by the test: play may be refused, the state is set by hand, and every call
// the cues make is counted.
class ScriptedSound : public ISound {
public:
  explicit ScriptedSound(int* liveCount = nullptr) : live(liveCount) {
    if (live) ++*live;
  }
  ~ScriptedSound() override {
    if (live) --*live;
  }

  IContentObject* cloneContent() override {
    auto* copy = new ScriptedSound(live);
    copy->setContentKey(getContentKey());
    copy->volume = volume;
    copy->looping = looping;
    copy->playResult = playResult;
    copy->origin = this;
    return copy;
  }
  s32 getState() override { return state; }
  bool play() override {
    ++plays;
    if (playResult) state = ESS_PLAYING;
    return playResult;
  }
  void stop() override {
    ++stops;
    state = ESS_STOPPED;
  }
  void setPaused(bool paused) override {
    if (state != ESS_STOPPED) state = paused ? ESS_PAUSED : ESS_PLAYING;
  }
  f32 getVolume() const override { return volume; }
  void setVolume(f32 value) override { volume = value; }
  bool isLooping() const override { return looping; }
  void setLooping(bool value) override { looping = value; }

  s32 state = ESS_STOPPED;
  bool playResult = true;
  f32 volume = 1.0f;
  bool looping = false;
  int plays = 0;
  int stops = 0;
  ScriptedSound* origin = nullptr;  // the prototype this is a clone of

private:
  int* live;
};

}  // namespace quarl::test
