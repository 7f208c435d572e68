/*
 * Checks the scene base class with no scene manager, content manager or device behind it: its type
 * identity, its flags and its default interval, when it adds its update task to a scheduler, which
 * keys, clicks and mouse events it takes, and which sound it plays. The fixture installs a
 * sound-cue locator that returns a recorder, so each play call the base makes is logged as text
 * and can be compared. CountingScene keeps the step of each run, which shows when the scheduler
 * drives a scene.
 */
#include "game/scenes/BaseScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentObject.h"
#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/ui/BackButtonNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/core/SoundCuePlayer.h"
#include "game/app/GameSceneRegistry.h"

namespace game {
namespace {

using namespace quarl;
using quarl::scene::CBaseNode;

// Each cue played, with how it was asked for: once only, and its fade-in.
class PlayCallRecorder : public ISoundCuePlayer {
public:
  // Each entry is the cue name, then ":once" when only-if-not-playing was asked, then the fade-in.
  // A plain click with no fade logs "ButtonClick:0". It returns null, so the caller gets no
  // instance back.
  ISoundCueInstance* play(const NameId& name, bool onlyIfNotPlaying, s32 fadeInMs) override {
    played.push_back(std::string(name.getName().c_str()) + (onlyIfNotPlaying ? ":once" : "") + ":" +
                     std::to_string(fadeInMs));
    return nullptr;
  }
  std::vector<std::string> played;
};

// The locator's lambda captures nothing, so it reaches the fixture's recorder through this
// pointer, which is set again for each test.
PlayCallRecorder* recorderInUse = nullptr;

// Counts the runs of its update task; navigation back is switched on.
class CountingScene : public GBaseScene {
public:
  // The base is built with null arguments, as in every test here; the flag is set on the base
  // after it is built.
  CountingScene(bool backNavigation) : GBaseScene(nullptr, nullptr, nullptr) {
    backNavigationEnabled = backNavigation;
  }
  // The step of each run is kept, so the tests can check both how many runs there were and which
  // step each one had.
  bool run(u32 elapsedMs) override {
    runs.push_back(elapsedMs);
    return true;
  }
  std::vector<u32> runs;
};

class BaseSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    recorderInUse = &recorder;
    installSoundCuePlayerLocator([]() -> ISoundCuePlayer* { return recorderInUse; });
  }
  // The locator is removed before the fixture's recorder is destroyed, so no later play call can
  // reach a freed recorder.
  void TearDown() override {
    installSoundCuePlayerLocator(nullptr);
    recorderInUse = nullptr;
  }
  PlayCallRecorder recorder;
};

TEST_F(BaseSceneTest, IdentifiesAsTheSceneBaseAndIsNeverCached) {
  GBaseScene* scene = new GBaseScene(nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(scene->getTypeName().c_str()), u"GBaseSceneNode");
  EXPECT_EQ(scene->getTypeId(), GameSceneClassId::BaseScene);
  // The ids are checked one at a time, so the id streamed after a failure names the kind that
  // failed.
  for (s32 id : {s32(GameSceneClassId::BaseScene), 6, 5, 0}) EXPECT_TRUE(scene->isKindOf(id)) << id;
  for (s32 id : {9, s32(GameSceneClassId::LogosScene)}) EXPECT_FALSE(scene->isKindOf(id)) << id;
  EXPECT_EQ(scene->getContentFlags(), ContentFlags::NotCached);
  EXPECT_EQ(scene->interval, 30u);
  // The clone must be a separate object of the same type. Both objects are dropped, since each one
  // holds its own reference.
  CBaseNode* copy = scene->clone(nullptr, nullptr);
  EXPECT_EQ(copy->getTypeId(), GameSceneClassId::BaseScene);
  EXPECT_NE(copy, scene);
  copy->drop();
  scene->drop();
}

// The update task runs only between the end of the scene's arrival and the start of its leaving;
// transitions between other scenes leave it as it is.
TEST_F(BaseSceneTest, UpdateTaskFollowsTheScenesOwnTransitions) {
  core::CTaskScheduler* scheduler = new core::CTaskScheduler();
  CountingScene* scene = new CountingScene(false);
  CountingScene* other = new CountingScene(false);
  scene->setTaskScheduler(scheduler);

  // The helpers send a pooled transition event to the scene. In every use below, onEvent returns
  // false, so the event is never consumed.
  auto finished = [&](scene::CSceneNode* from, scene::CSceneNode* to) {
    return scene->onEvent(PooledEvent<CEventSceneTransitionFinished>(from, to, true).get());
  };
  auto started = [&](scene::CSceneNode* from, scene::CSceneNode* to) {
    return scene->onEvent(PooledEvent<CEventSceneTransitionStarted>(from, to, true).get());
  };

  // A finished transition registers the task only when the scene is the destination. Here the
  // scene is the source, so no scheduler is set.
  EXPECT_FALSE(finished(scene, other));
  EXPECT_EQ(scene->getScheduler(), nullptr);
  EXPECT_FALSE(finished(other, scene));
  EXPECT_EQ(scene->getScheduler(), scheduler);
  // The task runs once, with the whole 40 step.
  scheduler->update(40);
  EXPECT_EQ(scene->runs, std::vector<u32>{40});

  EXPECT_FALSE(started(other, scene));
  EXPECT_EQ(scene->getScheduler(), scheduler);
  // A starting transition takes the task off the scheduler only when the scene is the source. The
  // update that follows adds no run.
  EXPECT_FALSE(started(scene, other));
  EXPECT_EQ(scene->getScheduler(), nullptr);
  scheduler->update(40);
  EXPECT_EQ(scene->runs.size(), 1u);

  // Shown again: registered again, and it leaves the scheduler when it goes.
  EXPECT_FALSE(finished(other, scene));
  EXPECT_EQ(scene->getScheduler(), scheduler);
  scene->drop();
  scheduler->update(40);
  other->drop();
  scheduler->drop();
}

TEST_F(BaseSceneTest, EscapeAndEnterNavigateBackOnKeyUpOnlyWhenEnabled) {
  struct Case {
    bool enabled;
    bool up;
    u32 key;
    bool handled;
  };
  // Only key-up of 27 or 13 with back navigation on is handled. Key 65 is not taken, a key-down
  // never is, and a disabled scene takes neither key.
  const Case cases[] = {
      {true, true, 27, true},    {true, true, 13, true},   {true, true, 65, false},
      {true, false, 27, false},  {true, false, 13, false}, {false, true, 27, false},
      {false, true, 13, false},
  };
  for (const Case& c : cases) {
    CountingScene* scene = new CountingScene(c.enabled);
    // No scene below and no scene manager: the key is still taken.
    bool handled = c.up ? scene->onEvent(PooledEvent<CEventKeyInputUp>(u'\0', c.key, false, false, false).get())
                        : scene->onEvent(PooledEvent<CEventKeyInputDown>(u'\0', c.key, false, false, false).get());
    EXPECT_EQ(handled, c.handled) << c.enabled << " " << c.up << " " << c.key;
    scene->drop();
  }
}

TEST_F(BaseSceneTest, ButtonsCheckBoxesAndListItemsClickWhenTheirPressStarts) {
  GBaseScene* scene = new GBaseScene(nullptr, nullptr, nullptr);
  struct Case {
    CBaseNode* control;
    bool clicks;
  };
  // Buttons, back buttons and check boxes click; a slider and a plain control stay silent. Each
  // control is dropped after its case.
  const Case cases[] = {
      {new scene::CButtonNode(nullptr, nullptr, nullptr), true},
      {new scene::CBackButtonNode(nullptr, nullptr, nullptr), true},
      {new scene::CCheckBoxNode(nullptr, nullptr, nullptr), true},
      {new scene::CSliderNode(nullptr, nullptr, nullptr), false},
      {new scene::CControlNode(nullptr, nullptr, nullptr), false},
  };
  for (const Case& c : cases) {
    recorder.played.clear();
    EXPECT_FALSE(scene->onEvent(PooledEvent<CEventNodeClickNotify>(c.control).get()));
    EXPECT_EQ(recorder.played, c.clicks ? std::vector<std::string>{"ButtonClick:0"} : std::vector<std::string>{})
        << c.control->getTypeId();
    // The completed press is the scene's own handler's business; the base stays silent.
    EXPECT_FALSE(scene->onEvent(PooledEvent<CEventNodePressedNotify>(c.control).get()));
    EXPECT_EQ(recorder.played.size(), c.clicks ? 1u : 0u);
    c.control->drop();
  }
  recorder.played.clear();
  // A list item press plays the click even with a null list and no name.
  EXPECT_FALSE(scene->onEvent(PooledEvent<CEventListItemPressed>(nullptr, 2, NameId()).get()));
  EXPECT_EQ(recorder.played, std::vector<std::string>{"ButtonClick:0"});
  scene->drop();
}

TEST_F(BaseSceneTest, TakesTheMouseItsChildrenLeaveButNotTheLoggedNotices) {
  GBaseScene* scene = new GBaseScene(nullptr, nullptr, nullptr);
  // Mouse input and a node press are consumed (true). The message box result, value change and
  // flow close below pass on (false).
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventMouseInputMove>(5, 5).get()));
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventMouseInputLMouseDown>(5, 5).get()));
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventMouseInputLMouseUp>(5, 5).get()));
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventMouseInputRMouseUp>(5, 5).get()));
  EXPECT_TRUE(scene->onEvent(PooledEvent<CEventNodePress>(nullptr, scene).get()));
  EXPECT_FALSE(scene->onEvent(PooledEvent<CEventMessageBoxResult>(1).get()));
  EXPECT_FALSE(scene->onEvent(PooledEvent<CEventValueChanged>(scene).get()));
  EXPECT_FALSE(scene->onEvent(PooledEvent<CEventSystemFlowClose>().get()));
  scene->drop();
}

TEST_F(BaseSceneTest, LoadingSceneIsNotShownWithoutAContentManager) {
  GBaseScene* scene = new GBaseScene(nullptr, nullptr, nullptr);
  // With a null content manager there is nothing to load from, so the call reports false.
  EXPECT_FALSE(scene->showLoadingLevelScene());
  scene->drop();
}

}  // namespace
}  // namespace game
