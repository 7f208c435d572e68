// The OpenAL driver's update pass with 1, 4 and 16 playing streams (OpenAL Soft on its null
// output), and the stream refill's Ogg Vorbis decode against vorbisfile's own plain decode loop
// over the same bytes, alternated in one run so the "ratio" counter holds on a noisy machine.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundReader.h"
#include "engine/platform/MemoryFile.h"

namespace quarl {
namespace {

std::string readBytes(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

// Ten seconds of a stereo chord at 44100 Hz, encoded by oggenc; empty when the tools are missing.
const std::string& oggBytes() {
  static const std::string bytes = [] {
    const std::string base = "/tmp/quarl-audio-bench-" + std::to_string(getpid());
    const std::string line = "sox -n -r 44100 -c 2 -b 16 -e signed-integer " + base +
                             ".wav synth 10 sine 440 sine 554 vol 0.4 >/dev/null 2>&1 && oggenc -Q -q 4 -o " + base +
                             ".ogg " + base + ".wav >/dev/null 2>&1";
    std::string made;
    if (std::system(line.c_str()) == 0) made = readBytes(base + ".ogg");
    std::remove((base + ".wav").c_str());
    std::remove((base + ".ogg").c_str());
    return made;
  }();
  return bytes;
}

io::IReadFile* memoryFile(const std::string& bytes) {
  u8* copy = new u8[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  return io::createMemoryReadFile(copy, static_cast<s32>(bytes.size()), stringw(u"bench.ogg"), true);
}

// vorbisfile's plain decode loop over the bytes, through its own memory callbacks.
struct PlainSource {
  const std::string* bytes;
  size_t position;
};
size_t plainRead(void* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<PlainSource*>(source);
  const size_t n = std::min(size * count, s->bytes->size() - s->position);
  std::memcpy(out, s->bytes->data() + s->position, n);
  s->position += n;
  return n / size;
}
int plainSeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<PlainSource*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->position)
                                                                        : static_cast<ogg_int64_t>(s->bytes->size());
  s->position = static_cast<size_t>(base + offset);
  return 0;
}
long plainTell(void* source) { return static_cast<long>(static_cast<PlainSource*>(source)->position); }

u64 plainDecode(const std::string& bytes, std::vector<char>& block) {
  PlainSource source{&bytes, 0};
  OggVorbis_File vf;
  const ov_callbacks callbacks = {plainRead, plainSeek, nullptr, plainTell};
  if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return 0;
  u64 total = 0;
  int section = 0;
  long got;
  while ((got = ov_read(&vf, block.data(), 4096, 0, 2, 1, &section)) > 0) total += static_cast<u64>(got);
  ov_clear(&vf);
  return total;
}

// The refill's decode: the engine's reader over an engine file, one buffer of 22050 frames a call.
u64 engineDecode(const std::string& bytes, std::vector<char>& block) {
  io::IReadFile* file = memoryFile(bytes);
  CSoundReaderOgg reader(file);
  file->drop();
  u64 total = 0;
  reader.rewind();
  u32 got;
  while ((got = reader.read(block.data(), COpenALAudioDriver::kFramesPerStreamBuffer)) > 0)
    total += static_cast<u64>(got) * reader.getBytesPerFrame();
  return total;
}

void BM_StreamRefillDecode(benchmark::State& state) {
  const std::string& bytes = oggBytes();
  if (bytes.empty()) {
    state.SkipWithError("sox and oggenc are needed");
    return;
  }
  std::vector<char> block(COpenALAudioDriver::kFramesPerStreamBuffer * 4);
  double engineSeconds = 0, plainSeconds = 0;
  u64 decoded = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    decoded = engineDecode(bytes, block);
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plainDecode(bytes, block));
    const auto end = std::chrono::steady_clock::now();
    const double engine = std::chrono::duration<double>(middle - start).count();
    engineSeconds += engine;
    plainSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(engine);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["engine_MBps"] = benchmark::Counter(decoded * iterations / engineSeconds / 1e6);
  state.counters["plain_MBps"] = benchmark::Counter(decoded * iterations / plainSeconds / 1e6);
  state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? engineSeconds / plainSeconds : 0);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(decoded));
}
BENCHMARK(BM_StreamRefillDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// One update pass (what the thread runs every 30 ms) over N looping streams. Most passes find
// nothing processed; a pass that finds a finished buffer decodes and queues it, so the mean
// includes the refills at the rate the null output consumes them.
void BM_UpdatePass(benchmark::State& state) {
  const std::string& bytes = oggBytes();
  if (bytes.empty()) {
    state.SkipWithError("sox and oggenc are needed");
    return;
  }
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  CSoundLoaderRegistry loaders;
  SAudioDriverParameters settings;
  settings.audioDriverType = 1;
  COpenALAudioDriver* driver = createOpenALAudioDriver(settings, nullptr, &loaders);
  if (!driver) {
    state.SkipWithError("no OpenAL device");
    return;
  }
  driver->setStreamingThreshold(0);
  std::vector<ISound*> streams;
  for (int64_t i = 0; i < state.range(0); ++i) {
    io::IReadFile* file = memoryFile(bytes);
    ISound* sound = driver->createSound(file, ContentKey());
    file->drop();
    sound->setLooping(true);
    sound->play();
    streams.push_back(sound);
  }
  driver->updateSounds();  // the first fills
  for (auto _ : state) driver->updateSounds();
  state.counters["streams"] = static_cast<double>(state.range(0));
  for (ISound* sound : streams) sound->drop();
  driver->drop();
}
BENCHMARK(BM_UpdatePass)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarl
