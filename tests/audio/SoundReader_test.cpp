// WAV chunk walk, readers, the WAV writer, Ogg Vorbis through vorbisfile and the loader
// registry's two passes, on files built byte by byte or made by sox and oggenc.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundReader.h"
#include "engine/platform/DiskFile.h"
#include "tests/audio/AudioTestSupport.h"

namespace quarl::test {
namespace {

struct WavCase {
  const char* label;
  std::string bytes;
  s32 format;     // expected reader format, 0 = no reader
  u32 frames;
  u32 dataOffset;  // expected when a reader is made
};

std::vector<WavCase> wavCases() {
  const std::string fmt16s = chunk("fmt ", pcmFormat(2, 22050, 16));
  const std::string data8 = chunk("data", pcm16Frames(2, 2));  // 8 bytes
  std::vector<WavCase> cases;
  cases.push_back({"plain 16-bit stereo", riff(fmt16s + data8), ESF_STEREO16, 2, 44});
  cases.push_back({"tags in lower and mixed case",
                   riff(chunk("FMT ", pcmFormat(1, 8000, 8)) + chunk("DaTa", std::string(5, '\x80'), false), "riff",
                        "WaVe"),
                   ESF_MONO8, 5, 44});
  // An odd LIST chunk has a pad byte: the data starts after it.
  cases.push_back({"odd metadata chunk before data", riff(fmt16s + chunk("LIST", "abc") + data8), ESF_STEREO16, 2,
                   12 + 24 + 12 + 8});
  cases.push_back({"24-bit gives no reader", riff(chunk("fmt ", pcmFormat(2, 22050, 24)) + data8), 0, 0, 0});
  cases.push_back({"extensible 16-bit stereo, front left and right",
                   riff(chunk("fmt ", extensibleFormat(2, 22050, 16, 3)) + data8), ESF_STEREO16, 2, 12 + 48 + 8});
  cases.push_back({"extensible with mask 0x33", riff(chunk("fmt ", extensibleFormat(2, 22050, 16, 0x33)) + data8), 0,
                   0, 0});
  cases.push_back({"extensible mono front centre", riff(chunk("fmt ", extensibleFormat(1, 8000, 8, 4)) + data8),
                   ESF_MONO8, 8, 12 + 48 + 8});
  cases.push_back({"fmt chunk of 50 bytes is skipped", riff(chunk("fmt ", pcmFormat(2, 22050, 16) + std::string(34, '\0')) + data8),
                   0, 0, 0});
  cases.push_back({"a later data chunk replaces the first",
                   riff(fmt16s + data8 + chunk("data", pcm16Frames(3, 2))), ESF_STEREO16, 3, 12 + 24 + 16 + 8});
  cases.push_back({"no data chunk", riff(fmt16s), 0, 0, 0});
  cases.push_back({"not RIFF", "RIFX" + riff(fmt16s + data8).substr(4), 0, 0, 0});
  // The size field says 1000 bytes, 8 follow: only those are frames.
  {
    std::string truncated = riff(fmt16s + data8);
    truncated[40] = static_cast<char>(0xE8);
    truncated[41] = 0x03;
    cases.push_back({"data size beyond the file is capped", truncated, ESF_STEREO16, 2, 44});
  }
  return cases;
}

TEST(WavReader, ChunkTable) {
  for (const WavCase& c : wavCases()) {
    SCOPED_TRACE(c.label);
    io::IReadFile* file = memoryFile(c.bytes, "case.wav");
    CSoundLoaderWav loader;
    CSoundReader* reader = loader.createReader(file, ContentKey());
    if (c.format == 0) {
      EXPECT_EQ(reader, nullptr);
    } else {
      ASSERT_NE(reader, nullptr);
      EXPECT_EQ(reader->getFormat(), c.format);
      EXPECT_EQ(reader->getFrames(), c.frames);
      EXPECT_EQ(static_cast<CSoundReaderWav*>(reader)->getHeader().dataOffset, c.dataOffset);
      EXPECT_EQ(reader->getName(), stringc("case.wav"));
      reader->drop();
    }
    file->drop();
  }
}

TEST(WavReader, ReadStopsAtTheEndOfTheDataChunk) {
  // A chunk after "data" must not come out as samples.
  const std::string samples = pcm16Frames(3, 1);
  const std::string bytes = riff(chunk("fmt ", pcmFormat(1, 8000, 16)) + chunk("data", samples) + chunk("LIST", "trailing"));
  io::IReadFile* file = memoryFile(bytes, "tail.wav");
  CSoundReaderWav reader(file);
  ASSERT_EQ(reader.getFrames(), 3u);
  ASSERT_TRUE(reader.rewind());
  s16 out[16] = {};
  EXPECT_EQ(reader.read(out, 16), 3u);
  EXPECT_EQ(std::memcmp(out, samples.data(), 6), 0);
  EXPECT_EQ(reader.read(out, 16), 0u);
  ASSERT_TRUE(reader.rewind());
  EXPECT_EQ(reader.read(out, 2), 2u);
  file->drop();
}

TEST(WavWriter, HeaderOfThousandFramesOfSixteenBitStereo) {
  io::IReadFile* source = memoryFile(wav16(1000, 2, 22050), "in.wav");
  CSoundReaderWav reader(source);
  ASSERT_TRUE(reader.rewind());
  std::string out(8192, '\0');
  io::IWriteFile* sink = io::createMemoryWriteFile(out.data(), static_cast<s32>(out.size()), wide("out.wav"), false);
  EXPECT_TRUE(writeWavFile(sink, &reader));
  EXPECT_EQ(sink->getPos(), 4044);
  const auto* b = reinterpret_cast<const u8*>(out.data());
  auto le32 = [&](int at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24); };
  EXPECT_EQ(out.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(4), 4036);
  EXPECT_EQ(out.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(16), 16);
  EXPECT_EQ(b[20] | (b[21] << 8), 1);
  EXPECT_EQ(b[22] | (b[23] << 8), 2);
  EXPECT_EQ(le32(24), 22050);
  EXPECT_EQ(le32(28), 88200);
  EXPECT_EQ(b[32] | (b[33] << 8), 4);
  EXPECT_EQ(b[34] | (b[35] << 8), 16);
  EXPECT_EQ(out.substr(36, 4), "data");
  EXPECT_EQ(le32(40), 4000);
  EXPECT_EQ(out.substr(44, 4000), pcm16Frames(1000, 2));
  sink->drop();
  source->drop();
}

TEST(WavWriter, ReportsAFileThatTakesTooLittle) {
  io::IReadFile* source = memoryFile(wav16(1000, 2, 22050), "in.wav");
  CSoundReaderWav reader(source);
  ASSERT_TRUE(reader.rewind());
  std::string out(1000, '\0');
  io::IWriteFile* sink = io::createMemoryWriteFile(out.data(), static_cast<s32>(out.size()), wide("out.wav"), false);
  EXPECT_FALSE(writeWavFile(sink, &reader));
  sink->drop();
  source->drop();
}

class OggFiles : public ::testing::Test {
protected:
  // An Ogg Vorbis file of a tone with the given channel count, made by sox and oggenc.
  std::string makeOgg(const std::string& name, u32 channels, f64 seconds) {
    const std::string wav = dir.file(name + ".wav");
    const std::string ogg = dir.file(name + ".ogg");
    if (!makeTone(wav, 44100, channels, seconds, 440, 0.5)) return {};
    if (!run("oggenc -Q -q 3 -o '" + ogg + "' '" + wav + "'")) return {};
    return ogg;
  }

  CSoundReader* readerFor(const std::string& path) {
    io::IReadFile* file = io::createReadFile(wide(path));
    if (!file) return nullptr;
    CSoundReader* reader = registry.createReader(file, ContentKey());
    file->drop();
    return reader;
  }

  TempDir dir;
  CSoundLoaderRegistry registry;
};

TEST_F(OggFiles, MonoAndStereoFormatsAndLengths) {
  for (u32 channels : {1u, 2u}) {
    SCOPED_TRACE(channels);
    const std::string path = makeOgg("tone" + std::to_string(channels), channels, 0.5);
    ASSERT_FALSE(path.empty());
    CSoundReader* reader = readerFor(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getFormat(), channels == 1 ? ESF_MONO16 : ESF_STEREO16);
    EXPECT_EQ(reader->getChannels(), channels);
    EXPECT_EQ(reader->getSampleRate(), 44100u);
    EXPECT_EQ(reader->getFrames(), 22050u);
    // The whole stream decodes, twice over a rewind, and its level is the tone's.
    std::vector<s16> samples(22050 * channels + 64);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_TRUE(reader->rewind());
      ASSERT_EQ(reader->read(samples.data(), 22050 + 32), 22050u);
    }
    s32 peak = 0;
    for (s16 s : samples) peak = std::max<s32>(peak, std::abs(s));
    EXPECT_NEAR(peak, 16384, 1200);
    reader->drop();
  }
}

TEST_F(OggFiles, SixChannelsGiveNoReader) {
  const std::string path = makeOgg("six", 6, 0.1);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(readerFor(path), nullptr);
}

TEST_F(OggFiles, DamagedStreamEndsWithinItsAnnouncedLength) {
  const std::string path = makeOgg("damaged", 2, 4.0);
  ASSERT_FALSE(path.empty());
  std::string bytes = readFileBytes(path);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i) bytes[i] = static_cast<char>(i * 31);
  io::IReadFile* file = memoryFile(bytes, "damaged.ogg");
  CSoundReader* reader = registry.createReader(file, ContentKey());
  file->drop();
  if (!reader) return;  // refusing the file is as good as decoding what is left
  ASSERT_TRUE(reader->rewind());
  // Reads in pieces until the end: every piece fits its buffer and the loop ends.
  std::vector<s16> samples(4096 * 2);
  u64 total = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    const u32 got = reader->read(samples.data(), 4096);
    ASSERT_LE(got, 4096u);
    if (got == 0) break;
    total += got;
  }
  EXPECT_LE(total, reader->getFrames());
  reader->drop();
}

// A page cut out of the middle: vorbisfile reports a hole there. The hole ends the stream, so
// no later read plays on after it; a rewind starts the stream again.
TEST_F(OggFiles, HoleInTheStreamEndsIt) {
  const std::string path = makeOgg("holed", 2, 4.0);
  ASSERT_FALSE(path.empty());
  std::string bytes = readFileBytes(path);
  const std::size_t cut = bytes.find("OggS", bytes.size() / 2);
  ASSERT_NE(cut, std::string::npos);
  const std::size_t next = bytes.find("OggS", cut + 4);
  ASSERT_NE(next, std::string::npos);
  bytes.erase(cut, next - cut);
  io::IReadFile* file = memoryFile(bytes, "holed.ogg");
  CSoundReader* reader = registry.createReader(file, ContentKey());
  file->drop();
  ASSERT_NE(reader, nullptr);
  std::vector<s16> samples(4096 * 2);
  u64 totals[2] = {};
  for (u64& total : totals) {
    ASSERT_TRUE(reader->rewind());
    // Whole pieces up to the hole, a short one that ends there, then nothing, however often
    // it is asked.
    u32 got = 4096;
    for (int guard = 0; guard < 1000 && got == 4096; ++guard) {
      got = reader->read(samples.data(), 4096);
      total += got;
    }
    EXPECT_EQ(reader->read(samples.data(), 4096), 0u);
    EXPECT_EQ(reader->read(samples.data(), 4096), 0u);
  }
  EXPECT_GT(totals[0], 0u);
  EXPECT_LT(totals[0], reader->getFrames());
  EXPECT_EQ(totals[1], totals[0]);
  reader->drop();
}

// A file cut short: its last whole page (or, for WAV, its "data" chunk) says more was to come.
// The boundary is a cut just before the last page, which leaves only whole pages; bytes after
// a complete stream are no cut.
TEST_F(OggFiles, CutFilesAreToldFromWholeOnes) {
  // Noise, which Vorbis cannot shrink much: half the file is well past the headers.
  const std::string path = dir.file("noise.ogg");
  ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 -e signed-integer '" + dir.file("noise.wav") + "' synth 2.0 whitenoise vol 0.5"));
  ASSERT_TRUE(run("oggenc -Q -q 3 -o '" + path + "' '" + dir.file("noise.wav") + "'"));
  const std::string whole = readFileBytes(path);
  const std::size_t lastPage = whole.rfind("OggS");
  ASSERT_NE(lastPage, std::string::npos);
  const std::string wav = wav16(1000, 2, 22050);
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    bool cut;
  } cases[] = {
      {"ogg whole", whole, "a.ogg", false},
      {"ogg with bytes after its end", whole + std::string(100, 'x'), "b.ogg", false},
      {"ogg cut in half", whole.substr(0, whole.size() * 70000 / 149138), "c.ogg", true},
      {"ogg without its last page", whole.substr(0, lastPage), "d.ogg", true},
      {"ogg cut one byte short", whole.substr(0, whole.size() - 1), "e.ogg", true},
      {"wav whole", wav, "f.wav", false},
      {"wav cut one byte short", wav.substr(0, wav.size() - 1), "g.wav", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io::IReadFile* file = memoryFile(c.bytes, c.name);
    CSoundReader* reader = registry.createReader(file, ContentKey());
    file->drop();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->isCutShort(), c.cut);
    // What there is still decodes, to the frame count announced.
    std::vector<s16> samples(static_cast<std::size_t>(reader->getFrames()) * reader->getChannels() + 64);
    ASSERT_TRUE(reader->rewind());
    EXPECT_EQ(reader->read(samples.data(), reader->getFrames() + 16), reader->getFrames());
    reader->drop();
  }
}

TEST_F(OggFiles, RegistryTriesExtensionsFirstThenContent) {
  const std::string ogg = makeOgg("pass", 1, 0.1);
  ASSERT_FALSE(ogg.empty());
  const std::string oggBytes = readFileBytes(ogg);
  const std::string wavBytes = wav16(100, 1, 8000);
  struct Case {
    const char* name;
    const std::string* bytes;
    s32 format;
    u32 frames;
  } cases[] = {
      {"LOUD.OGG", &oggBytes, ESF_MONO16, 4410},  // extension lower-cased first
      {"liar.ogg", &wavBytes, ESF_MONO16, 100},   // the OGG loader fails, the WAV loader takes the content
      {"noextension", &oggBytes, ESF_MONO16, 4410},
      {"dir.wav/noextension", &wavBytes, ESF_MONO16, 100},
      {"junk.wav", nullptr, 0, 0},
  };
  const std::string junk = "not a sound at all";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::IReadFile* file = memoryFile(c.bytes ? *c.bytes : junk, c.name);
    CSoundReader* reader = registry.createReader(file, ContentKey());
    if (c.format == 0) {
      EXPECT_EQ(reader, nullptr);
    } else {
      ASSERT_NE(reader, nullptr);
      EXPECT_EQ(reader->getFormat(), c.format);
      EXPECT_EQ(reader->getFrames(), c.frames);
      reader->drop();
    }
    file->drop();
  }
  EXPECT_EQ(registry.createReader(nullptr, ContentKey()), nullptr);
}

}  // namespace
}  // namespace quarl::test
