// The sound manager and its cue instances over scripted sounds: groups and admission, effective
// volumes, fades, variant choice, the play queue and the finished events.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "tests/audio/AudioDeviceSupport.h"
#include "tests/audio/AudioTestSupport.h"

namespace quarl::test {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The manager is dropped before the count is checked, because the cues it holds keep their
    // ScriptedSound variants alive until then.
    manager->drop();
    EXPECT_EQ(live, 0) << "every sound was released";
  }

  // A cue with the given number of scripted variants, registered with the manager.
  CSoundCue* addCue(const char* name, s32 group, int variants = 1, f32 volume = 1.0f, bool loop = false) {
    // The cue is created with one reference, which the manager takes over at addCue; the drop
    // below leaves the manager holding it, so the returned pointer lives only while the manager
    // keeps the cue.
    auto* cue = new CSoundCue(NameId(name));
    cue->setGroup(group);
    cue->setVolume(volume);
    // Each variant shares the fixture's counter, so TearDown can see whether any sound outlived
    // the manager.
    for (int i = 0; i < variants; ++i) cue->addVariant(new ScriptedSound(&live));
    cue->setLoop(loop);
    EXPECT_TRUE(manager->addCue(cue));
    cue->drop();
    return cue;
  }

  // The cast holds because every variant in these tests is a ScriptedSound. It is only meaningful
  // while the instance has a current variant.
  ScriptedSound* currentSound(CSoundCue* instance) {
    return static_cast<ScriptedSound*>(instance->getVariant(static_cast<u32>(instance->getCurrentVariant())));
  }

  // Time moves only through this flow-update event: fades advance by ms, and finished instances
  // and queued cues are handled here.
  void update(u32 ms) {
    CEventSystemFlowUpdate event(ms);
    manager->onEvent(&event);
  }

  int live = 0;
  // The manager is built with no driver; sounds come from the cues' scripted variants alone.
  CSoundManager* manager = new CSoundManager(nullptr);
};

TEST_F(SoundManagerTest, EffectiveVolumeIsCueTimesMasterTimesGroup) {
  CSoundCue* music = addCue("Music", 2, 1, 0.8f);
  CSoundCue* plain = addCue("Plain", -1, 1, 0.8f);
  manager->setGroupVolume(0.5f, -1);
  // 0.8 cue × 0.5 master × 1.0 for group 2's untouched record gives 0.4.
  EXPECT_FLOAT_EQ(music->getEffectiveVolume(), 0.4f);
  // A cue of group -1 gets the master factor once, not twice: 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(plain->getEffectiveVolume(), 0.4f);
  CSoundCue* instance = manager->play(NameId("Music"), false, 0);
  // The change reaches the already playing instance and its sound at once, with no update: 0.8 ×
  // 0.5 × 0.5 = 0.2.
  manager->setGroupVolume(0.5f, 2);
  EXPECT_FLOAT_EQ(music->getEffectiveVolume(), 0.2f);
  EXPECT_FLOAT_EQ(instance->getEffectiveVolume(), 0.2f);
  EXPECT_FLOAT_EQ(currentSound(instance)->volume, 0.2f);
  EXPECT_FLOAT_EQ(plain->getEffectiveVolume(), 0.4f);
  // A cue nobody registered has only its own volume.
  CSoundCue loose{NameId("Loose")};
  loose.setVolume(0.8f);
  EXPECT_FLOAT_EQ(loose.getEffectiveVolume(), 0.8f);
}

TEST_F(SoundManagerTest, AdmissionByGroupRecord) {
  struct Case {
    const char* label;
    f32 volume;
    u32 maxPlaying;
    s32 onFull;
    int before;
    bool admitted;
    bool oldestFades;
  } cases[] = {
      {"muted group refuses", 0.0f, 0, 0, 0, false, false},
      {"no limit admits", 1.0f, 0, 0, 5, true, false},
      {"below the limit admits", 1.0f, 2, 0, 1, true, false},
      {"full group refuses", 1.0f, 2, ESGF_REFUSE, 2, false, false},
      {"full group stops the oldest", 1.0f, 2, ESGF_STOP_OLDEST, 2, true, true},
      {"full group allows", 1.0f, 2, ESGF_ALLOW, 2, true, false},
      {"unknown policy allows", 1.0f, 2, 7, 2, true, false},
  };
  // Each case uses its own group (10, 11, …), so instances left from earlier cases never count
  // against a later one.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const s32 group = 10 + index++;
    const stringc name = stringc("Cue") + stringc(static_cast<s32>(group));
    addCue(name.c_str(), group);
    std::vector<CSoundCue*> before;
    for (int i = 0; i < c.before; ++i) before.push_back(manager->play(NameId(name), false, 0));
    // 100 ms is past the 50 ms of play that StopFadesOnlyAfterFiftyMillisecondsOfPlay shows a fade
    // needs.
    update(100);  // every instance has played long enough to fade
    // The record is edited after the earlier plays, so those plays were admitted under the group's
    // defaults and only the new play meets these rules.
    SSoundGroup& record = manager->getGroup(group);
    record.volume = c.volume;
    record.maxPlaying = c.maxPlaying;
    record.onFull = c.onFull;
    record.fadeOutMs = 1000;
    CSoundCue* added = manager->play(NameId(name), false, 0);
    EXPECT_EQ(added != nullptr, c.admitted);
    if (!before.empty()) {
      // Only before[0], the oldest, may be faded. In "full group stops the oldest", 2 playing
      // against a limit of 2 fades before[0] and admits the new one, while before[1] stays
      // untouched.
      EXPECT_EQ(before[0]->getFadeState() == ESFS_FADING_OUT, c.oldestFades);
      if (c.oldestFades) {
        EXPECT_EQ(before[0]->getFadeDuration(), 1000);
      }
      for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(before[i]->getFadeState(), ESFS_NONE);
    }
  }
}

TEST_F(SoundManagerTest, InstancesFadingOutDoNotCountAgainstTheLimit) {
  addCue("Track", 1);
  SSoundGroup& music = manager->getGroup(1);
  music.maxPlaying = 1;
  music.onFull = ESGF_STOP_OLDEST;
  music.fadeOutMs = 1000;
  music.fadeInMs = 1000;
  CSoundCue* first = manager->play(NameId("Track"), false, 0);
  // The first track has played a full second, long enough to be faded rather than cut.
  update(1000);
  CSoundCue* second = manager->play(NameId("Track"), false, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getFadeState(), ESFS_FADING_OUT);
  EXPECT_EQ(second->getFadeState(), ESFS_FADING_IN);
  EXPECT_EQ(second->getFadeDuration(), 1000);
  EXPECT_FLOAT_EQ(currentSound(second)->volume, 0.0f);
  EXPECT_EQ(manager->getPlayingCount(), 2u);
  // Both fades have run 500 of 1000 ms: the first falls to 1 − 0.5 and the second rises to 0.5.
  update(500);
  EXPECT_FLOAT_EQ(currentSound(first)->volume, 0.5f);
  EXPECT_FLOAT_EQ(currentSound(second)->volume, 0.5f);
  update(500);
  // After the full 1000 ms, the faded-out first instance is collected, which leaves the second at
  // index 0 at full volume.
  EXPECT_EQ(manager->getPlayingCount(), 1u);
  EXPECT_EQ(manager->getPlaying(0), second);
  EXPECT_EQ(second->getFadeState(), ESFS_NONE);
  EXPECT_FLOAT_EQ(currentSound(second)->volume, 1.0f);
}

TEST_F(SoundManagerTest, StopFadesOnlyAfterFiftyMillisecondsOfPlay) {
  addCue("Click", 3);
  struct Case {
    u32 played;
    s32 fadeOut;
    bool paused;
    bool fades;
  } cases[] = {{49, 500, false, false}, {50, 500, false, true}, {300, 500, true, false}, {300, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    CSoundCue* instance = manager->play(NameId("Click"), false, 0);
    ASSERT_NE(instance, nullptr);
    // This advances just this instance, not the manager, to set how long it has played.
    instance->update(c.played);
    if (c.paused) instance->setPaused(true);
    ScriptedSound* sound = currentSound(instance);
    // With 49 ms played, while paused, or with no fade length (0 defers to group 3's record,
    // untouched here), the sound is stopped at once and the variant dropped. With 50 ms played and
    // 500 ms asked, it fades and keeps its variant.
    instance->stop(c.fadeOut);
    EXPECT_EQ(instance->hasCurrentVariant(), c.fades);
    EXPECT_EQ(sound->stops, c.fades ? 0 : 1);
    // Clears this case's instance before the next case, so each case's instance is the only one
    // playing.
    manager->stopGroup(3);
    update(0);
  }
}

TEST_F(SoundManagerTest, StopDuringAFadeInStartsFromTheVolumeReached) {
  addCue("Swell", 4, 1, 1.0f);
  // The third argument is a fade-in of 2000 ms.
  CSoundCue* instance = manager->play(NameId("Swell"), false, 2000);
  update(600);
  // 600 of 2000 ms of fade-in gives 0.3.
  EXPECT_FLOAT_EQ(currentSound(instance)->volume, 0.3f);
  manager->stop(NameId("Swell"), 1000);
  EXPECT_EQ(instance->getFadeState(), ESFS_FADING_OUT);
  // The fade-out resumes from the 0.3 reached rather than from full volume: 300 of its 1000 ms are
  // left.
  EXPECT_EQ(instance->getFadePosition(), 300);
  EXPECT_EQ(instance->getFadeDuration(), 1000);
  update(100);
  // 100 ms later, 200 ms remain, giving 0.2.
  EXPECT_FLOAT_EQ(currentSound(instance)->volume, 0.2f);
  EXPECT_TRUE(manager->isPlaying(NameId("Swell")));
  // A second play asking for no duplicate is refused while the first still fades out.
  EXPECT_EQ(manager->play(NameId("Swell"), true, 0), nullptr);
  // The remaining 200 ms end the fade, and the instance is gone.
  update(200);
  EXPECT_FALSE(manager->isPlaying(NameId("Swell")));
}

TEST_F(SoundManagerTest, StopWithoutFadeUsesTheGroupDefaultAndFinishesAtTheNextUpdate) {
  addCue("Beep", 5);
  SoundEventCounter counter;
  CSoundCue* instance = manager->play(NameId("Beep"), false, 0);
  instance->addPostHandler(&counter);
  update(100);
  // The instance has played 100 ms, so its stop depends only on the group default, not on the 50
  // ms rule.
  manager->stop(NameId("Beep"), 0);
  EXPECT_EQ(instance->getState(), ESS_STOPPED);
  // A stopped instance stays in the playing list until the next update collects it.
  EXPECT_EQ(manager->getPlayingCount(), 1u);
  update(15);
  EXPECT_EQ(manager->getPlayingCount(), 0u);
  // Collecting it sends the finished event once to its post handler.
  EXPECT_EQ(counter.finished, 1);
}

TEST_F(SoundManagerTest, LoopingCueNeverRepeatsTheVariantThatJustEnded) {
  addCue("Rain", 6, 3, 1.0f, true);
  std::set<s32> firstChoices;
  // Each of the 60 fresh plays chooses a first variant with no restriction, so all three show up.
  for (int i = 0; i < 60; ++i) {
    CSoundCue* instance = manager->play(NameId("Rain"), false, 0);
    firstChoices.insert(instance->getCurrentVariant());
    manager->stopGroup(6);
    update(0);
  }
  EXPECT_EQ(firstChoices.size(), 3u);

  CSoundCue* instance = manager->play(NameId("Rain"), false, 0);
  std::set<s32> next;
  for (int i = 0; i < 200; ++i) {
    const s32 ended = instance->getCurrentVariant();
    // Marking the sound stopped stands for the variant reaching its end; the next update makes the
    // looping cue move on to another variant.
    currentSound(instance)->state = ESS_STOPPED;
    update(30);
    ASSERT_TRUE(instance->hasCurrentVariant());
    EXPECT_NE(instance->getCurrentVariant(), ended);
    next.insert(instance->getCurrentVariant());
    // Three or more variants keep their own looping: the cue decides.
    EXPECT_FALSE(currentSound(instance)->looping);
  }
  EXPECT_EQ(next.size(), 3u);
}

TEST_F(SoundManagerTest, SingleVariantLoopsByItself) {
  addCue("Wind", 6, 1, 1.0f, true);
  CSoundCue* instance = manager->play(NameId("Wind"), false, 0);
  // With a single variant, the loop is left to the sound itself, unlike the three-variant cue
  // above.
  EXPECT_TRUE(currentSound(instance)->looping);
}

TEST_F(SoundManagerTest, OneQueuedCueStartsPerUpdateOnceNothingPlays) {
  addCue("A", 7);
  addCue("B", 7);
  manager->queueCue(NameId("A"));
  manager->queueCue(NameId("Missing"));
  manager->queueCue(NameId("B"));
  // A queued cue starts only when nothing plays, and one per update: here A.
  update(15);
  ASSERT_EQ(manager->getPlayingCount(), 1u);
  CSoundCue* a = manager->getPlaying(0);
  EXPECT_EQ(a->getName(), NameId("A"));
  update(15);
  // While A plays, nothing leaves the queue; "Missing" and B wait.
  EXPECT_EQ(manager->getQueueLength(), 2u);
  currentSound(a)->state = ESS_STOPPED;
  update(15);  // A is collected, the unknown name is dropped
  EXPECT_EQ(manager->getPlayingCount(), 0u);
  // The unknown name used up this update's turn, so B waits one more update.
  EXPECT_EQ(manager->getQueueLength(), 1u);
  update(15);
  ASSERT_EQ(manager->getPlayingCount(), 1u);
  EXPECT_EQ(manager->getPlaying(0)->getName(), NameId("B"));
}

// Plays another cue from inside the finished event, as game code does.
class PlayOnFinish : public IEventHandler {
public:
  PlayOnFinish(CSoundManager* manager, const char* next) : manager(manager), next(next) {}
  bool onEvent(IEvent* event) override {
    // Any other event type is passed over without counting.
    if (event->getType() != EventTypeId::CEventSoundFinished) return false;
    ++calls;
    // This plays while the manager is still in the update that sent the event.
    played = manager->play(NameId(next), false, 0);
    return false;
  }
  CSoundManager* manager;
  const char* next;
  int calls = 0;
  CSoundCue* played = nullptr;
};

TEST_F(SoundManagerTest, HandlersMayPlayDuringTheUpdate) {
  addCue("First", 8);
  addCue("Second", 8);
  addCue("Third", 8);
  CSoundCue* first = manager->play(NameId("First"), false, 0);
  CSoundCue* third = manager->play(NameId("Third"), false, 0);
  PlayOnFinish handler(manager, "Second");
  // A pre handler sees the finished event while First is being collected.
  first->addPreHandler(&handler);
  // First ends; Third keeps playing.
  currentSound(first)->state = ESS_STOPPED;
  update(15);
  EXPECT_EQ(handler.calls, 1);
  ASSERT_NE(handler.played, nullptr);
  // First left and Second joined, so the count stays at 2.
  ASSERT_EQ(manager->getPlayingCount(), 2u);
  // The finished one left, the others kept their order, the new one came last.
  EXPECT_EQ(manager->getPlaying(0), third);
  EXPECT_EQ(manager->getPlaying(1), handler.played);
}

TEST_F(SoundManagerTest, FinishedEventReachesTheDeviceOnlyWhenTracked) {
  auto* device = new AudioTestDevice(nullptr);
  SoundEventCounter atDevice;
  device->addEventHandler(&atDevice, 0);
  CSoundCue* quiet = addCue("Quiet", 9);
  CSoundCue* tracked = addCue("Tracked", 9);
  // Only this cue passes its finished event on to the device.
  tracked->setTrackPlayStates(true);
  (void)quiet;
  for (const char* name : {"Quiet", "Tracked"}) {
    SoundEventCounter own;
    CSoundCue* instance = manager->play(NameId(name), false, 0);
    instance->addPostHandler(&own);
    // The first update lets the instance play; the next collects it after the sound is marked
    // stopped.
    update(15);
    currentSound(instance)->state = ESS_STOPPED;
    update(15);
    // An extra update checks that the finished event is not sent a second time.
    update(15);
    EXPECT_EQ(own.finished, 1) << name;
  }
  // Of the two cues, only the tracked one reached the device's handler.
  EXPECT_EQ(atDevice.finished, 1);
  // The counter is taken off the device before the device is dropped.
  device->removeEventHandler(&atDevice);
  device->drop();
}

TEST_F(SoundManagerTest, PausedGroupsStartNewInstancesPaused) {
  addCue("Music", 1);
  addCue("Effect", 2);
  CSoundCue* music = manager->play(NameId("Music"), false, 0);
  CSoundCue* effect = manager->play(NameId("Effect"), false, 0);
  // Pausing group 1 pauses its live instance and leaves group 2 alone.
  manager->setGroupPaused(true, 1);
  EXPECT_EQ(music->getState(), ESS_PAUSED);
  EXPECT_EQ(effect->getState(), ESS_PLAYING);
  // A new instance of a paused group starts paused.
  EXPECT_EQ(manager->play(NameId("Music"), false, 0)->getState(), ESS_PAUSED);
  manager->setGroupPaused(false, 1);
  // Pausing the master pauses every live instance in all groups.
  manager->setGroupPaused(true, -1);
  EXPECT_EQ(effect->getState(), ESS_PAUSED);
  EXPECT_EQ(music->getState(), ESS_PAUSED);
  // The master group stores nothing: a group whose record is not paused starts playing, and
  // so does a cue of the master group itself, which reads the master record.
  EXPECT_EQ(manager->play(NameId("Effect"), false, 0)->getState(), ESS_PLAYING);
  EXPECT_FALSE(manager->getGroup(-1).paused);
  addCue("Plain", -1);
  EXPECT_EQ(manager->play(NameId("Plain"), false, 0)->getState(), ESS_PLAYING);
}

// A third track during the music group's cross-fade: the one fading out no longer counts, so
// the one fading in is faded out in turn and the new one is admitted.
TEST_F(SoundManagerTest, ATrackPlayedDuringACrossFadeReplacesTheOneFadingIn) {
  addCue("Track", 1);
  SSoundGroup& music = manager->getGroup(1);
  music.maxPlaying = 1;
  music.onFull = ESGF_STOP_OLDEST;
  music.fadeOutMs = 1000;
  music.fadeInMs = 1000;
  CSoundCue* first = manager->play(NameId("Track"), false, 0);
  update(1000);
  CSoundCue* second = manager->play(NameId("Track"), false, 0);
  update(300);
  // The fading-out first no longer counts, and the second fills the single slot, so
  // ESGF_STOP_OLDEST fades the second to admit the third.
  CSoundCue* third = manager->play(NameId("Track"), false, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->getFadeState(), ESFS_FADING_OUT);
  EXPECT_EQ(second->getFadeState(), ESFS_FADING_OUT);
  EXPECT_EQ(third->getFadeState(), ESFS_FADING_IN);
  EXPECT_EQ(manager->getPlayingCount(), 3u);
  // The second fades out from the 0.3 it reached (300 ms), the first from its 0.7 (700 ms).
  EXPECT_FLOAT_EQ(currentSound(second)->volume, 0.3f);
  // The second's remaining 300 ms run out; the first, with 400 ms left, keeps index 0.
  update(300);
  ASSERT_EQ(manager->getPlayingCount(), 2u);
  EXPECT_EQ(manager->getPlaying(0), first);
  // The first's 700 ms are now spent (300 + 400), which leaves only the third.
  update(400);
  ASSERT_EQ(manager->getPlayingCount(), 1u);
  EXPECT_EQ(manager->getPlaying(0), third);
}

// Group -1 stops every instance of every group at once, whatever their groups' fades.
TEST_F(SoundManagerTest, StoppingTheMasterGroupEndsEveryInstanceAtTheNextUpdate) {
  for (s32 group : {-1, 0, 1, 2}) {
    const std::string name = "Cue" + std::to_string(group);
    addCue(name.c_str(), group);
    // Every group, the master included, is given a 1000 ms fade that a normal stop would use.
    manager->getGroup(group).fadeOutMs = 1000;
    ASSERT_NE(manager->play(NameId(name.c_str()), false, 0), nullptr);
  }
  // Long enough that a stop with the groups' fades would fade.
  update(100);
  // Stopping group -1 ignores those fades: the next update clears every instance.
  manager->stopGroup(-1);
  update(16);
  EXPECT_EQ(manager->getPlayingCount(), 0u);
}

TEST_F(SoundManagerTest, MutedGroupRefusesNewInstancesAndKeepsTheOldOnes) {
  addCue("Bird", 2);
  CSoundCue* playing = manager->play(NameId("Bird"), false, 0);
  // With the group muted, the playing instance's sound drops to 0 at once.
  manager->setGroupVolume(0.0f, 2);
  EXPECT_EQ(manager->play(NameId("Bird"), false, 0), nullptr);
  EXPECT_EQ(playing->getState(), ESS_PLAYING);
  EXPECT_FLOAT_EQ(currentSound(playing)->volume, 0.0f);
}

TEST_F(SoundManagerTest, DuplicateNamesAndRemoval) {
  CSoundCue* first = addCue("Same", 1);
  auto* second = new CSoundCue(NameId("Same"));
  // A second cue under the same name is refused: the first stays registered and the refused one
  // gets no owner.
  EXPECT_FALSE(manager->addCue(second));
  EXPECT_EQ(manager->findCue(NameId("Same")), first);
  EXPECT_EQ(second->getOwner(), nullptr);
  // The refused cue's only reference is the test's, so it is released here.
  second->drop();

  addCue("Other", 2);
  manager->play(NameId("Same"), false, 0);
  manager->play(NameId("Other"), false, 0);
  // Removing group 1's cues also ends its playing instance; group 2's instance plays on.
  manager->removeGroupCues(1);
  EXPECT_EQ(manager->findCue(NameId("Same")), nullptr);
  EXPECT_FALSE(manager->isGroupPlaying(1));
  EXPECT_TRUE(manager->isGroupPlaying(2));
  EXPECT_EQ(manager->play(NameId("Missing"), false, 0), nullptr);
}

TEST_F(SoundManagerTest, VariantThatDoesNotStartGivesNoInstance) {
  auto* cue = new CSoundCue(NameId("Broken"));
  auto* sound = new ScriptedSound(&live);
  // The variant's play reports failure, so no instance is made and none is listed.
  sound->playResult = false;
  cue->addVariant(sound);
  manager->addCue(cue);
  cue->drop();
  EXPECT_EQ(manager->play(NameId("Broken"), false, 0), nullptr);
  EXPECT_EQ(manager->getPlayingCount(), 0u);
  auto* empty = new CSoundCue(NameId("Empty"));
  manager->addCue(empty);
  empty->drop();
  // A cue with no variants gives no instance either.
  EXPECT_EQ(manager->play(NameId("Empty"), false, 0), nullptr);
}

}  // namespace
}  // namespace quarl::test
