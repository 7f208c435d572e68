// The OpenAL driver on real OpenAL Soft, writing through its "wave" backend into a file in the
// build folder: tones played through the sound manager are measured in the written samples,
// and the driver's pools, thresholds and stream refills are checked against the library.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/XMLReader.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/AudioContentSupport.h"
#include "tests/content/ContentTestSupport.h"

namespace quarl::test {
namespace {

std::string workingFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) ? buffer : ".";
}

// OpenAL Soft reads its configuration once per process: the first call fixes the file every
// later device of this process writes.
const std::string& waveOutputPath() {
  static const std::string path = [] {
    const std::string base = workingFolder() + "/openal-wave-" + std::to_string(getpid());
    const std::string conf = base + ".conf";
    std::ofstream out(conf);
    out << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
           "output-limiter = false\ndither = false\nhrtf = false\nstereo-mode = speakers\n"
           "[wave]\nfile = "
        << base << ".wav\n";
    out.close();
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    return base + ".wav";
  }();
  return path;
}

class OpenALOutput : public ::testing::Test {
protected:
  void SetUp() override { waveOutputPath(); }
  void TearDown() override {
    if (driver) driver->drop();
    std::remove(waveOutputPath().c_str());
    // Read once, at the first device: later devices of this process do not need it.
    std::remove((waveOutputPath().substr(0, waveOutputPath().size() - 4) + ".conf").c_str());
  }

  COpenALAudioDriver* openDriver(bool thread) {
    SAudioDriverParameters settings;
    settings.audioDriverType = 1;
    settings.audioThread = thread ? 1 : 0;
    driver = createOpenALAudioDriver(settings, nullptr, &loaders);
    return driver;
  }

  ISound* soundFromBytes(const std::string& bytes, const std::string& name) {
    io::IReadFile* file = memoryFile(bytes, name);
    ISound* sound = driver->createSound(file, ContentKey());
    file->drop();
    return sound;
  }

  ISound* soundFromFile(const std::string& path, const ContentKey& key) {
    io::IReadFile* file = io::createReadFile(wide(path));
    if (!file) return nullptr;
    ISound* sound = driver->createSound(file, key);
    file->drop();
    return sound;
  }

  // Closes the device, which completes the wave file, and reads it back.
  std::vector<s16> closeAndReadOutput() {
    driver->drop();
    driver = nullptr;
    std::vector<s16> samples;
    io::IReadFile* file = io::createReadFile(wide(waveOutputPath()));
    if (!file) return samples;
    CSoundReaderWav reader(file);
    file->drop();
    EXPECT_EQ(reader.getFormat(), ESF_STEREO16);
    EXPECT_EQ(reader.getSampleRate(), 44100u);
    samples.resize(static_cast<size_t>(reader.getFrames()) * 2);
    reader.rewind();
    samples.resize(static_cast<size_t>(reader.read(samples.data(), reader.getFrames())) * 2);
    return samples;
  }

  CSoundLoaderRegistry loaders;
  COpenALAudioDriver* driver = nullptr;
  TempDir dir;
};

struct ToneMeasure {
  s32 peak = 0;
  f64 frequency = 0;
  f64 seconds = 0;
};

// Peak of the left channel and its frequency from the rising zero crossings between the first
// and the last loud sample.
ToneMeasure measureLeft(const std::vector<s16>& samples, s32 loud) {
  ToneMeasure m;
  size_t first = 0, last = 0;
  bool found = false;
  for (size_t i = 0; i < samples.size(); i += 2) {
    if (std::abs(samples[i]) < loud) continue;
    if (!found) first = i;
    found = true;
    last = i;
  }
  if (!found) return m;
  size_t firstCrossing = 0, lastCrossing = 0;
  int crossings = 0;
  for (size_t i = first + 2; i <= last; i += 2) {
    m.peak = std::max<s32>(m.peak, std::abs(samples[i]));
    if (samples[i - 2] < 0 && samples[i] >= 0) {
      if (crossings == 0) firstCrossing = i;
      lastCrossing = i;
      ++crossings;
    }
  }
  m.seconds = static_cast<f64>(last - first) / 2 / 44100;
  if (crossings > 1) m.frequency = (crossings - 1) / (static_cast<f64>(lastCrossing - firstCrossing) / 2 / 44100);
  return m;
}

// Engine updates every 15 ms, as the device sends them: to the driver (which feeds its streams
// there when it runs no thread of its own), then to the manager.
void runUpdates(IAudioDriver* driver, CSoundManager& manager, int maxMs, bool (*done)(CSoundManager&)) {
  for (int waited = 0; waited < maxMs && !done(manager); waited += 15) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    CEventSystemFlowUpdate update(15);
    driver->onEvent(&update);
    manager.onEvent(&update);
  }
}

TEST_F(OpenALOutput, CueOfAKnownTonePlaysAtItsEffectiveVolume) {
  const std::string tone = dir.file("tone.wav");
  ASSERT_TRUE(makeTone(tone, 44100, 2, 0.5, 1000, 0.5));
  ASSERT_NE(openDriver(true), nullptr);

  // Sounds go before the driver that made them: everything holding one lives in this block.
  {
  CRecordingContentManager content;
  ISound* prototype = soundFromFile(tone, ContentKey(&content, wide("sounds/tone.wav")));
  ASSERT_NE(prototype, nullptr);
  EXPECT_NE(dynamic_cast<COpenALStaticSoundSource*>(prototype), nullptr);
  ASSERT_TRUE(content.addToCache(prototype));
  prototype->drop();

  const std::string pack =
      "<SoundPack><SoundCue Name=\"Tone\" GroupID=\"2\" Vol=\"0.8\"><Sound Filename=\"tone.wav\"/></SoundCue></SoundPack>";
  io::IReadFile* packFile = memoryFile(pack, "sounds/SoundPack.xml");
  io::IXMLReader* xml = io::createXMLReader(packFile);
  packFile->drop();
  auto* soundPack = new CSoundPack(ContentKey(&content, wide("sounds/SoundPack.xml")));
  content.pushSearchPath(wide("sounds/SoundPack.xml"));
  soundPack->readFromXml(xml);
  content.popSearchPath();
  xml->drop();

  {
    CSoundManager manager(driver);
    soundPack->registerCues(&manager);
    manager.setGroupVolume(0.5f, -1);
    manager.setGroupVolume(0.5f, 2);
    CSoundCue* instance = manager.play(NameId("Tone"), false, 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_FLOAT_EQ(instance->getEffectiveVolume(), 0.2f);
    runUpdates(driver, manager, 3000, [](CSoundManager& m) { return m.getPlayingCount() == 0; });
    EXPECT_EQ(manager.getPlayingCount(), 0u);
    soundPack->unregisterCues(&manager);
  }
  soundPack->drop();
  }

  const ToneMeasure m = measureLeft(closeAndReadOutput(), 500);
  // 0.5 of full scale x 0.8 x 0.5 x 0.5. The tolerance covers the gain ramp OpenAL applies
  // at the start and the one-sample rounding of the mixer.
  EXPECT_NEAR(m.peak, 0.5 * 0.2 * 32767, 0.03 * 0.5 * 0.2 * 32767);
  EXPECT_NEAR(m.frequency, 1000.0, 10.0);
  EXPECT_NEAR(m.seconds, 0.5, 0.05);
}

// The engine test pack's sound pack through the real content manager and the installed
// processors: its click (60 ms, a falling square at half of full scale, the last 30 ms faded)
// plays through a registered cue at the cue's volume 0.8.
TEST_F(OpenALOutput, TestPackCuePlaysThroughTheContentManager) {
  ASSERT_NE(openDriver(true), nullptr);
  {
    TestPackContent content(driver);
    auto* pack = static_cast<CSoundPack*>(
        content.manager->getContent(ContentTypes::SoundPack, stringw(u"sounds/SoundPack.xml"), false));
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->getCueCount(), 3u);
    EXPECT_EQ(pack->getCue(0)->getVariantCount(), 1u);
    EXPECT_EQ(pack->getCue(1)->getVariantCount(), 2u);
    ASSERT_EQ(pack->getCue(2)->getVariantCount(), 1u);
    // Sounds were loaded relative to the pack, static and streamed by their decoded size.
    EXPECT_EQ(pack->getCue(0)->getVariant(0)->getContentKey().getName(), stringw(u"sounds/click.wav"));
    EXPECT_NE(dynamic_cast<COpenALStaticSoundSource*>(pack->getCue(0)->getVariant(0)), nullptr);
    EXPECT_NE(dynamic_cast<COpenALStreamedSoundSource*>(pack->getCue(2)->getVariant(0)), nullptr);
    {
      CSoundManager manager(driver);
      pack->registerCues(&manager);
      CSoundCue* instance = manager.play(NameId("ButtonClick"), false, -1);
      ASSERT_NE(instance, nullptr);
      EXPECT_FLOAT_EQ(instance->getEffectiveVolume(), 0.8f);
      runUpdates(driver, manager, 3000, [](CSoundManager& m) { return m.getPlayingCount() == 0; });
      EXPECT_EQ(manager.getPlayingCount(), 0u);
      pack->unregisterCues(&manager);
    }
    pack->drop();
    // The cached sounds go before the driver that made them.
    content.manager->clearCache();
  }

  // The click's own peak (its square rings above half of full scale).
  s32 sourcePeak = 0;
  if (io::IReadFile* file = io::createReadFile(wide(std::string(QUARL_TEST_DATA_DIR) + "/sounds/click.wav"))) {
    CSoundReaderWav reader(file);
    file->drop();
    std::vector<s16> source(reader.getFrames());
    reader.rewind();
    source.resize(reader.read(source.data(), reader.getFrames()));
    for (s16 sample : source) sourcePeak = std::max<s32>(sourcePeak, std::abs(sample));
  }
  ASSERT_GT(sourcePeak, 0);

  const ToneMeasure m = measureLeft(closeAndReadOutput(), 1000);
  // A centred mono source reaches each stereo channel at about 0.71 and the resampling to
  // 44,100 Hz smooths the square's ringing: measured 0.6 of the source peak x 0.8. Without
  // the cue's volume it would be 0.75.
  EXPECT_GT(m.peak, 0.5 * 0.8 * sourcePeak);
  EXPECT_LT(m.peak, 0.7 * 0.8 * sourcePeak);
  // 60 ms, of which the faded last 30 ms fall below the threshold early.
  EXPECT_GT(m.seconds, 0.03);
  EXPECT_LT(m.seconds, 0.065);
}

// A sound file cut short (as the menu music cut with truncate at 70,000 of its 149,138 bytes)
// plays what it holds through its cue, and one warning names it, however many readers are made
// of it: a streamed sound reads its file anew for every play. Whole files play whole, unwarned.
TEST_F(OpenALOutput, CutSoundFilesPlayWhatTheyHoldWithOneWarning) {
  // Noise, which Vorbis cannot shrink much, so that the cut falls well after the headers.
  ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 -e signed-integer '" + dir.file("tone.wav") + "' synth 2.0 whitenoise vol 0.5"));
  ASSERT_TRUE(run("oggenc -Q -q 3 -o '" + dir.file("tone.ogg") + "' '" + dir.file("tone.wav") + "'"));
  struct Case {
    const char* what;
    const char* source;
    const char* name;  // each its own: the warning is once per file
    u64 keptOf149138;
    bool streamed;  // else decoded whole
    bool cut;
  } cases[] = {
      {"streamed ogg, cut", "tone.ogg", "music1.ogg", 70000, true, true},
      {"ogg decoded whole, cut", "tone.ogg", "music2.ogg", 70000, false, true},
      {"streamed wav, cut", "tone.wav", "music3.wav", 70000, true, true},
      {"streamed ogg, whole", "tone.ogg", "music4.ogg", 149138, true, false},
      {"streamed wav, whole", "tone.wav", "music5.wav", 149138, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sound = dir.file(c.name);
    const u64 size = readFileBytes(dir.file(c.source)).size();
    ASSERT_TRUE(run("cp '" + dir.file(c.source) + "' '" + sound + "' && truncate -s " +
                    std::to_string(size * c.keptOf149138 / 149138) + " '" + sound + "'"));
    const std::string pack = "<SoundPack><SoundCue Name=\"Music\" GroupID=\"1\"><Sound Filename=\"" +
                             std::string(c.name) + "\"/></SoundCue></SoundPack>";
    ASSERT_TRUE(writeFileBytes(dir.file("SoundPack.xml"), pack));
    // What the file holds, by a registry of its own.
    u32 frames = 0;
    {
      CSoundLoaderRegistry own;
      io::IReadFile* file = io::createReadFile(wide(sound));
      ASSERT_NE(file, nullptr);
      CSoundReader* reader = own.createReader(file, ContentKey());
      file->drop();
      ASSERT_NE(reader, nullptr);
      frames = reader->getFrames();
      reader->drop();
    }

    LogCapture log;
    ASSERT_NE(openDriver(true), nullptr);
    // A streamed sound is read anew for each play, by a reader of its own.
    driver->setStreamingThreshold(c.streamed ? 0 : 0xFFFFFFFFu);
    {
      TestPackContent content(driver, dir.path());
      auto* soundPack =
          static_cast<CSoundPack*>(content.manager->getContent(ContentTypes::SoundPack, stringw(u"SoundPack.xml"), false));
      ASSERT_NE(soundPack, nullptr);
      {
        CSoundManager manager(driver);
        soundPack->registerCues(&manager);
        CSoundCue* instance = manager.play(NameId("Music"), false, -1);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->getVariantCount(), 1u);
        EXPECT_EQ(dynamic_cast<COpenALStreamedSoundSource*>(instance->getVariant(0)) != nullptr, c.streamed);
        runUpdates(driver, manager, 5000, [](CSoundManager& m) { return m.getPlayingCount() == 0; });
        EXPECT_EQ(manager.getPlayingCount(), 0u);
        soundPack->unregisterCues(&manager);
      }
      soundPack->drop();
      content.manager->clearCache();
    }
    int warnings = 0;
    for (const auto& line : log.lines)
      if (line.second.find("cut short") != std::string::npos) {
        EXPECT_EQ(line.first, ELL_WARNING);
        EXPECT_NE(line.second.find(c.name), std::string::npos) << line.second;
        ++warnings;
      }
    EXPECT_EQ(warnings, c.cut ? 1 : 0);
    // The noise sounds for as long as the file holds it: the cut half, or the whole 2 s.
    const ToneMeasure m = measureLeft(closeAndReadOutput(), 1000);
    EXPECT_NEAR(m.seconds, frames / 44100.0, 0.05);
    if (c.cut) {
      EXPECT_GT(m.seconds, 0.2);
      EXPECT_LT(m.seconds, 1.5);
    } else {
      EXPECT_NEAR(m.seconds, 2.0, 0.05);
    }
  }
}

TEST_F(OpenALOutput, LongToneStreamsFromTheUpdateThreadWithoutGaps) {
  const std::string tone = dir.file("long.wav");
  ASSERT_TRUE(makeTone(tone, 44100, 2, 1.5, 440, 0.25));
  ASSERT_NE(openDriver(true), nullptr);
  driver->setStreamingThreshold(0);
  ISound* sound = soundFromFile(tone, ContentKey());
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(dynamic_cast<COpenALStreamedSoundSource*>(sound), nullptr);
  ASSERT_TRUE(sound->play());
  for (int waited = 0; waited < 4000 && sound->getState() != ESS_STOPPED; waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sound->getState(), ESS_STOPPED);
  sound->drop();

  const std::vector<s16> samples = closeAndReadOutput();
  const ToneMeasure m = measureLeft(samples, 300);
  EXPECT_NEAR(m.peak, 0.25 * 32767, 0.03 * 0.25 * 32767);
  EXPECT_NEAR(m.frequency, 440.0, 5.0);
  EXPECT_NEAR(m.seconds, 1.5, 0.05);
}

TEST_F(OpenALOutput, StaticUpToTheThresholdAndStreamedAboveIt) {
  ASSERT_NE(openDriver(false), nullptr);
  EXPECT_EQ(driver->getStreamingThreshold(), 262144u);
  ISound* atThreshold = soundFromBytes(wav16(65536, 2, 44100), "a.wav");
  ISound* above = soundFromBytes(wav16(65537, 2, 44100), "b.wav");
  ASSERT_NE(atThreshold, nullptr);
  ASSERT_NE(above, nullptr);
  EXPECT_NE(dynamic_cast<COpenALStaticSoundSource*>(atThreshold), nullptr);
  EXPECT_EQ(atThreshold->getContentFlags(), 0u);
  EXPECT_NE(dynamic_cast<COpenALStreamedSoundSource*>(above), nullptr);
  EXPECT_EQ(above->getContentFlags(), static_cast<u32>(ContentFlags::NotCached));
  atThreshold->drop();
  above->drop();

  driver->setStreamingThreshold(0xFFFFFFFFu);
  ISound* kept = soundFromBytes(wav16(65537, 2, 44100), "c.wav");
  EXPECT_NE(dynamic_cast<COpenALStaticSoundSource*>(kept), nullptr);
  kept->drop();
}

TEST_F(OpenALOutput, SixtyFifthSoundDoesNotStartUntilOneStops) {
  ASSERT_NE(openDriver(false), nullptr);
  ASSERT_EQ(driver->getFreeSourceCount(), 64u);
  ISound* prototype = soundFromBytes(wav16(44100, 1, 44100), "s.wav");
  ASSERT_NE(prototype, nullptr);
  std::vector<ISound*> sounds;
  for (int i = 0; i < 65; ++i) sounds.push_back(static_cast<ISound*>(prototype->cloneContent()));
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(sounds[i]->play()) << i;
  EXPECT_FALSE(sounds[64]->play());
  EXPECT_EQ(sounds[64]->getState(), ESS_STOPPED);
  // Clones share the one buffer; stopping one leaves the others playing.
  EXPECT_EQ(static_cast<COpenALStaticSoundSource*>(sounds[0])->getBuffer(),
            static_cast<COpenALStaticSoundSource*>(sounds[1])->getBuffer());
  sounds[3]->stop();
  EXPECT_EQ(sounds[3]->getState(), ESS_STOPPED);
  EXPECT_EQ(sounds[4]->getState(), ESS_PLAYING);
  EXPECT_TRUE(sounds[64]->play());
  for (ISound* sound : sounds) sound->drop();
  prototype->drop();
  EXPECT_EQ(driver->getFreeSourceCount(), 64u);
}

// Mono 16-bit frames whose reads are recorded, to see what each buffer fill took. The level
// steps up by 1000 every stepFrames frames, so the written output shows which part of the
// stream was heard when.
class RecordingReader : public CSoundReader {
public:
  explicit RecordingReader(u32 total, u32 stepFrames = 22050) : step(stepFrames) {
    channels = 1;
    sampleRate = 44100;
    format = ESF_MONO16;
    frames = total;
  }
  bool rewind() override {
    position = 0;
    log.push_back(-1);
    return true;
  }
  u32 read(void* buffer, u32 count) override {
    const u32 got = std::min(count, frames - position);
    auto* out = static_cast<s16*>(buffer);
    for (u32 i = 0; i < got; ++i) out[i] = static_cast<s16>(1000 * (1 + (position + i) / step));
    position += got;
    log.push_back(static_cast<s32>(got));
    return got;
  }
  u32 step;
  u32 position = 0;
  std::vector<s32> log;  // frames per read, -1 for a rewind
};

ALint queuedBuffers(u32 source) {
  ALint queued = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  return queued;
}

TEST_F(OpenALOutput, StreamOfThirtyThousandFramesQueuesTwoBuffersAndEnds) {
  ASSERT_NE(openDriver(false), nullptr);
  auto* reader = new RecordingReader(30000);
  auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 22050);
  reader->drop();
  ASSERT_TRUE(stream->play());
  EXPECT_EQ(driver->getPendingStreamCount(), 1u);
  driver->updateSounds();
  EXPECT_EQ(driver->getPendingStreamCount(), 0u);
  EXPECT_EQ(driver->getActiveStreamCount(), 1u);
  EXPECT_EQ(reader->log, (std::vector<s32>{-1, 22050, 7950, 0}));
  EXPECT_EQ(queuedBuffers(stream->getSourceId()), 2);
  EXPECT_EQ(stream->getState(), ESS_PLAYING);
  for (int waited = 0; waited < 3000 && stream->getState() != ESS_STOPPED; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    driver->updateSounds();
  }
  EXPECT_EQ(stream->getState(), ESS_STOPPED);
  // A stopped stream stays listed, idle, until it goes.
  EXPECT_EQ(driver->getActiveStreamCount(), 1u);
  stream->drop();
  EXPECT_EQ(driver->getActiveStreamCount(), 0u);
  EXPECT_EQ(driver->getFreeSourceCount(), 64u);
  EXPECT_EQ(driver->getFreeBufferCount(), 512u);
}

TEST_F(OpenALOutput, LoopingStreamWrapsInsideAFill) {
  ASSERT_NE(openDriver(false), nullptr);
  auto* reader = new RecordingReader(30000);
  auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 22050);
  reader->drop();
  stream->setLooping(true);
  ASSERT_TRUE(stream->play());
  driver->updateSounds();
  // Second buffer: the last 7950 frames, a rewind, then the first 14100.
  EXPECT_EQ(reader->log, (std::vector<s32>{-1, 22050, 7950, -1, 14100, 15900, -1, 6150, 22050}));
  EXPECT_EQ(queuedBuffers(stream->getSourceId()), 4);
  EXPECT_EQ(stream->getFramesInBlock(), 22050u);
  stream->drop();
}

// A reader that delivers nothing (a file broken right at its start): a looping fill must not
// spin for ever, and the stream, whose source stops with nothing queued, ends instead of
// playing for ever and keeping its cue alive.
TEST_F(OpenALOutput, StreamThatQueuesNothingAtItsStartEnds) {
  ASSERT_NE(openDriver(false), nullptr);
  for (bool looping : {false, true}) {
    SCOPED_TRACE(looping);
    auto* reader = new RecordingReader(0);
    auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 22050);
    reader->drop();
    stream->setLooping(looping);
    ASSERT_TRUE(stream->play());
    driver->updateSounds();
    driver->updateSounds();
    EXPECT_EQ(queuedBuffers(stream->getSourceId()), 0);
    EXPECT_LT(reader->log.size(), 8u);
    EXPECT_FALSE(stream->isStreamPlaying());
    EXPECT_EQ(stream->getState(), ESS_STOPPED);
    stream->drop();
  }
}

// Waits (at most 3 s) until OpenAL has played everything queued on the source.
bool waitUntilStopped(u32 source) {
  for (int waited = 0; waited < 3000; waited += 10) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The levels of the steady stretches (at least 200 equal samples, louder than the floor) of
// the left channel, in the order they were written; neighbouring equal stretches count once.
std::vector<s32> steadyLevels(const std::vector<s16>& samples, s32 floor) {
  std::vector<s32> levels;
  size_t runStart = 0;
  for (size_t i = 2; i <= samples.size(); i += 2) {
    if (i < samples.size() && std::abs(samples[i] - samples[runStart]) <= 1) continue;
    const s32 level = samples[runStart];
    if ((i - runStart) / 2 >= 200 && level > floor && (levels.empty() || std::abs(levels.back() - level) > 1))
      levels.push_back(level);
    runStart = i;
  }
  return levels;
}

// The update stalls until the four queued buffers have all been played and the source has
// stopped: the next update refills every buffer with what follows and starts the source once,
// so nothing already heard is heard again.
TEST_F(OpenALOutput, StreamThatRanDryGoesOnWhereItStopped) {
  ASSERT_NE(openDriver(false), nullptr);
  // Ten steps of 0.1 s, one step per buffer.
  auto* reader = new RecordingReader(44100, 4410);
  auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 4410);
  reader->drop();
  ASSERT_TRUE(stream->play());
  driver->updateSounds();
  ASSERT_TRUE(waitUntilStopped(stream->getSourceId()));
  driver->updateSounds();
  EXPECT_EQ(reader->log, (std::vector<s32>{-1, 4410, 4410, 4410, 4410, 4410, 4410, 4410, 4410}));
  EXPECT_EQ(queuedBuffers(stream->getSourceId()), 4);
  for (int waited = 0; waited < 3000 && stream->getState() != ESS_STOPPED; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    driver->updateSounds();
  }
  EXPECT_EQ(stream->getState(), ESS_STOPPED);
  stream->drop();

  const std::vector<s32> levels = steadyLevels(closeAndReadOutput(), 300);
  ASSERT_EQ(levels.size(), 10u) << ::testing::PrintToString(levels);
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_GT(levels[i], levels[i - 1]) << i;
}

// Paused after the queue ran dry: the refill queues the buffers but does not start the source
// until the stream is resumed.
TEST_F(OpenALOutput, StreamPausedAfterItRanDryStaysPaused) {
  ASSERT_NE(openDriver(false), nullptr);
  auto* reader = new RecordingReader(44100, 4410);
  auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 4410);
  reader->drop();
  ASSERT_TRUE(stream->play());
  driver->updateSounds();
  ASSERT_TRUE(waitUntilStopped(stream->getSourceId()));
  stream->setPaused(true);
  driver->updateSounds();
  EXPECT_EQ(queuedBuffers(stream->getSourceId()), 4);
  ALint state = 0;
  alGetSourcei(stream->getSourceId(), AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
  EXPECT_EQ(stream->getState(), ESS_PAUSED);
  stream->setPaused(false);
  alGetSourcei(stream->getSourceId(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  stream->drop();
}

// Instances that have ended while something else still holds them (as sound nodes hold theirs)
// give their OpenAL sources back once their cue notices the end, static and streamed alike.
TEST_F(OpenALOutput, FinishedCueInstancesStillHeldGiveTheirSourcesBack) {
  // 50 ms of sound in a folder the content manager reads.
  ASSERT_TRUE(writeFileBytes(dir.file("short.wav"), wav16(2205, 1, 44100)));
  ASSERT_NE(openDriver(false), nullptr);
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    driver->setStreamingThreshold(streamed ? 0 : 262144);
    TestPackContent content(driver, dir.path());
    auto* sound = dynamic_cast<ISound*>(content.manager->getContent(ContentTypes::Sound, stringw(u"short.wav"), false));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(dynamic_cast<COpenALStreamedSoundSource*>(sound) != nullptr, streamed);
    std::vector<CSoundCue*> held;
    {
      CSoundManager manager(driver);
      auto* cue = new CSoundCue(NameId("Short"));
      cue->addVariant(sound);
      manager.addCue(cue);
      cue->drop();
      for (int i = 0; i < 10; ++i) {
        CSoundCue* instance = manager.play(NameId("Short"), false, -1);
        ASSERT_NE(instance, nullptr);
        instance->grab();
        held.push_back(instance);
      }
      EXPECT_EQ(driver->getFreeSourceCount(), 54u);
      runUpdates(driver, manager, 3000, [](CSoundManager& m) { return m.getPlayingCount() == 0; });
      EXPECT_EQ(manager.getPlayingCount(), 0u);
      EXPECT_EQ(driver->getFreeSourceCount(), 64u);
      for (CSoundCue* instance : held) EXPECT_EQ(instance->getState(), ESS_STOPPED);
    }
    for (CSoundCue* instance : held) instance->drop();
    content.manager->clearCache();
  }
}

TEST_F(OpenALOutput, StreamPausedBeforeItsFirstUpdateStaysPaused) {
  ASSERT_NE(openDriver(false), nullptr);
  auto* reader = new RecordingReader(100000);
  auto* stream = new COpenALStreamedSoundSource(ContentKey(), driver, reader, 22050);
  reader->drop();
  ASSERT_TRUE(stream->play());
  stream->setPaused(true);
  driver->updateSounds();
  EXPECT_EQ(queuedBuffers(stream->getSourceId()), 4);
  ALint state = 0;
  alGetSourcei(stream->getSourceId(), AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
  EXPECT_EQ(stream->getState(), ESS_PAUSED);
  stream->setPaused(false);
  alGetSourcei(stream->getSourceId(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_EQ(stream->getState(), ESS_PLAYING);
  stream->drop();
}

TEST_F(OpenALOutput, InfoTextNamesTheDevice) {
  ASSERT_NE(openDriver(false), nullptr);
  const std::string text = driver->getInfoText().c_str();
  EXPECT_EQ(text.rfind("OpenAL\r Device: ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\r');
  EXPECT_TRUE(driver->isActive());
}

// Streams made, played, paused, stopped and destroyed on this thread while the update thread
// refills them: the ThreadSanitizer build runs this.
TEST_F(OpenALOutput, StreamsComeAndGoWhileTheUpdateThreadRuns) {
  ASSERT_NE(openDriver(true), nullptr);
  driver->setStreamingThreshold(0);
  const std::string bytes = wav16(30000, 2, 44100);
  for (int round = 0; round < 40; ++round) {
    std::vector<ISound*> sounds;
    for (int i = 0; i < 4; ++i) {
      ISound* sound = soundFromBytes(bytes, "s.wav");
      ASSERT_NE(sound, nullptr);
      sound->setLooping(i % 2 == 0);
      sound->play();
      sounds.push_back(sound);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 3 == 0 ? 35 : 2));
    sounds[0]->setPaused(true);
    sounds[1]->stop();
    sounds[2]->play();
    // Let the thread refill the restarted stream before anything else happens here.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 2 == 0 ? 40 : 1));
    sounds[0]->setPaused(false);
    for (ISound* sound : sounds) sound->drop();
  }
  EXPECT_EQ(driver->getActiveStreamCount() + driver->getPendingStreamCount(), 0u);
}

}  // namespace
}  // namespace quarl::test
