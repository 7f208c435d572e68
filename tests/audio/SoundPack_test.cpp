// Sound pack files read into cues: attribute rules, sounds relative to the pack, duplicate
// names, the streaming type's effect on the driver's threshold, and the null driver.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/XMLReader.h"
#include "tests/audio/AudioDeviceSupport.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/content/ContentTestSupport.h"

namespace quarl::test {
namespace {

// Records the device driver's streaming threshold at every sound request.
class ThresholdWatchingContent : public CRecordingContentManager {
public:
  // The threshold is read before the request is passed on, so each entry shows what was set while
  // that sound loaded. It is 0 when there is no device or driver.
  IContentObject* getContent(ContentType type, const stringw& path, bool relative) override {
    IAudioDriver* driver = getDevice() ? getDevice()->getAudioDriver() : nullptr;
    thresholds.push_back(driver ? driver->getStreamingThreshold() : 0);
    return CRecordingContentManager::getContent(type, path, relative);
  }
  std::vector<u32> thresholds;
};

class SoundPackTest : public ::testing::Test {
protected:
  // Three scripted sounds are cached under paths in sounds/, where the pack's relative file names
  // lead. Once the cache holds them, the test's references are dropped.
  void SetUp() override {
    for (const char* path : {"sounds/a.wav", "sounds/b.ogg", "sounds/c.wav"}) {
      auto* sound = new ScriptedSound(&live);
      sound->setContentKey(ContentKey(&content, wide(path)));
      ASSERT_TRUE(content.addToCache(sound));
      sound->drop();
    }
  }
  void TearDown() override {
    // Only the streaming test makes a device; it clears the pointer itself once it has dropped the
    // device.
    if (device) device->drop();
  }

  CSoundPack* read(const std::string& xml) {
    // The memory file carries the pack's own path as its name.
    io::IReadFile* file = memoryFile(xml, "sounds/SoundPack.xml");
    io::IXMLReader* reader = io::createXMLReader(file);
    file->drop();
    auto* pack = new CSoundPack(ContentKey(&content, wide("sounds/SoundPack.xml")));
    // Pushing the pack's path lets a file name such as "b.ogg" resolve to "sounds/b.ogg", as
    // AttributesAndSoundsRelativeToThePack checks. The path is popped right after reading.
    content.pushSearchPath(wide("sounds/SoundPack.xml"));
    pack->readFromXml(reader);
    content.popSearchPath();
    reader->drop();
    // The caller owns the returned pack and drops it.
    return pack;
  }

  int live = 0;
  ThresholdWatchingContent content;
  AudioTestDevice* device = nullptr;
};

TEST_F(SoundPackTest, AttributesAndSoundsRelativeToThePack) {
  CSoundPack* pack = read(
      "<SoundPack>"
      "<SoundCue Name=\"Music\" GroupID=\"1\" Vol=\"0.6\" Loop=\"true\" TrackPlayStates=\"true\">"
      "<Sound Filename=\"a.wav\"/><Sound Filename=\"missing.wav\"/><Sound Filename=\"b.ogg\"></Sound></SoundCue>"
      "<SoundCue Name=\"Caps\" Loop=\"TRUE\" TrackPlayStates=\"1\"><Sound Filename=\"c.wav\"/></SoundCue>"
      "<SoundCue Name=\"Plain\"></SoundCue>"
      "</SoundPack>");
  ASSERT_EQ(pack->getCueCount(), 3u);
  CSoundCue* music = pack->getCue(0);
  EXPECT_EQ(music->getName(), NameId("Music"));
  EXPECT_EQ(music->getGroup(), 1);
  EXPECT_FLOAT_EQ(music->getVolume(), 0.6f);
  EXPECT_TRUE(music->getLoop());
  EXPECT_TRUE(music->getTrackPlayStates());
  // missing.wav is not in the cache, so it gives no variant, and b.ogg moves up to index 1.
  ASSERT_EQ(music->getVariantCount(), 2u);  // the missing file is left out
  EXPECT_EQ(music->getVariant(1)->getContentKey().getName(), wide("sounds/b.ogg"));
  CSoundCue* caps = pack->getCue(1);
  // Only the exact lower-case "true" turns these on: "TRUE" and "1" read as false.
  EXPECT_FALSE(caps->getLoop());
  EXPECT_FALSE(caps->getTrackPlayStates());
  CSoundCue* plain = pack->getCue(2);
  // A cue with no attributes gets group -1, volume 1.0 and no variants.
  EXPECT_EQ(plain->getGroup(), -1);
  EXPECT_FLOAT_EQ(plain->getVolume(), 1.0f);
  EXPECT_EQ(plain->getVariantCount(), 0u);
  pack->drop();
  EXPECT_EQ(live, 3);  // only the prototypes in the content manager remain
}

TEST_F(SoundPackTest, DuplicateNamesStayInThePackAndTheFirstIsRegistered) {
  CSoundPack* pack = read(
      "<SoundPack><SoundCue Name=\"Click\" Vol=\"0.3\"><Sound Filename=\"a.wav\"/></SoundCue>"
      "<SoundCue Name=\"Click\" Vol=\"0.9\"><Sound Filename=\"c.wav\"/></SoundCue></SoundPack>");
  ASSERT_EQ(pack->getCueCount(), 2u);
  auto* manager = new CSoundManager(nullptr);
  pack->registerCues(manager);
  // Both cues stay in the pack, but only the first, with volume 0.3, takes the name in the
  // manager.
  EXPECT_EQ(manager->findCue(NameId("Click")), pack->getCue(0));
  EXPECT_EQ(pack->getCue(1)->getOwner(), nullptr);
  pack->unregisterCues(manager);
  EXPECT_EQ(manager->findCue(NameId("Click")), nullptr);
  // Unregistering clears both the name and the first cue's owner.
  EXPECT_EQ(pack->getCue(0)->getOwner(), nullptr);
  manager->drop();
  pack->drop();
}

TEST_F(SoundPackTest, EmptyCueElementRunsOnToTheNextClosingTag) {
  CSoundPack* pack = read(
      "<SoundPack><SoundCue Name=\"Open\"/>"
      "<SoundCue Name=\"Next\"><Sound Filename=\"a.wav\"/></SoundCue>"
      "<SoundCue Name=\"Last\"><Sound Filename=\"c.wav\"/></SoundCue></SoundPack>");
  // The self-closing "Open" is read as still open: Next's sound lands in it and Next's closing tag
  // ends it, so "Next" itself is never made.
  ASSERT_EQ(pack->getCueCount(), 2u);
  EXPECT_EQ(pack->getCue(0)->getName(), NameId("Open"));
  EXPECT_EQ(pack->getCue(0)->getVariantCount(), 1u);
  EXPECT_EQ(pack->getCue(1)->getName(), NameId("Last"));
  pack->drop();
}

TEST_F(SoundPackTest, StreamingTypeSetsTheThresholdWhileItsSoundsLoadAndRestoresIt) {
  auto* loaders = new CSoundLoaderRegistry;
  device = new AudioTestDevice(new CNullAudioDriver(SAudioDriverParameters(), nullptr, loaders));
  IAudioDriver* driver = device->getAudioDriver();
  driver->setStreamingThreshold(5000);
  CSoundPack* pack = read(
      "<SoundPack><SoundCue Name=\"S1\" StreamingType=\"1\"><Sound Filename=\"a.wav\"/></SoundCue>"
      "<SoundCue Name=\"S2\" StreamingType=\"2\"><Sound Filename=\"a.wav\"/></SoundCue>"
      "<SoundCue Name=\"S3\" StreamingType=\"3\"><Sound Filename=\"a.wav\"/></SoundCue>"
      "<SoundCue Name=\"S0\"><Sound Filename=\"a.wav\"/></SoundCue></SoundPack>");
  // StreamingType 1 loads with 0, 2 with 0xFFFFFFFF, while 3 and a missing type leave 5000 in
  // place.
  EXPECT_EQ(content.thresholds, (std::vector<u32>{0, 0xFFFFFFFFu, 5000, 5000}));
  // After the pack is read, the driver is back at its own 5000.
  EXPECT_EQ(driver->getStreamingThreshold(), 5000u);
  pack->drop();
  // The driver keeps a reference on the registry: the device goes first.
  device->drop();
  device = nullptr;
  loaders->drop();
}

TEST(NullAudioDriver, PlaysNothingAndSaysSo) {
  CSoundLoaderRegistry loaders;
  auto* driver = new CNullAudioDriver(SAudioDriverParameters(), nullptr, &loaders);
  EXPECT_EQ(driver->getInfoText(), stringc("Null audio device"));
  EXPECT_FALSE(driver->isActive());
  // The null driver's own threshold is 0x40000.
  EXPECT_EQ(driver->getStreamingThreshold(), 0x40000u);
  io::IReadFile* file = memoryFile(wav16(10, 1, 8000), "a.wav");
  // The null driver makes no sound from either a file or a path.
  EXPECT_EQ(driver->createSound(file, ContentKey()), nullptr);
  file->drop();
  EXPECT_EQ(driver->createSound(wide("a.wav"), ContentKey()), nullptr);
  EXPECT_EQ(driver->getEventMask(), static_cast<u32>(EventCategory::Device | EventCategory::SystemFlow));
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
