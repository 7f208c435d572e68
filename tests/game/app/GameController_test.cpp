// The game program and its controller on the null drivers: start-up against an empty data
// folder and against the test pack, and the canvas fit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"

namespace game {
namespace {

using namespace quarl;

struct FitRow {
  u32 w, h;
  f32 sx, sy;
  s32 width;
  f32 offset;
};

TEST(GameControllerFit, WorkedValues) {
  const FitRow rows[] = {
      {1366, 768, 1.0f, 1.0f, 1366, 0.0f},           {1024, 768, 1.0f, 1.0f, 1366, -171.0f},
      {1024, 720, 0.9375f, 0.9375f, 1281, -128.0f},  {800, 600, 0.78125f, 0.78125f, 1067, -133.0f},
      {1920, 1080, 1.40625f, 1.40625f, 1921, 0.0f},  {1680, 1050, 1.3671875f, 1.3671875f, 1868, -94.0f},
      {1280, 1024, 1.25f, 1.3333334f, 1708, -214.0f}, {2560, 1080, 1.40625f, 1.40625f, 1921, 320.0f},
  };
  for (const FitRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
    const SViewportFit fit = computeViewportFit(row.w, row.h, 1366.0f, 768.0f);
    EXPECT_FLOAT_EQ(fit.scaleX, row.sx);
    EXPECT_FLOAT_EQ(fit.scaleY, row.sy);
    EXPECT_EQ(fit.scaledWidth, row.width);
    EXPECT_EQ(fit.offsetX, row.offset);
    EXPECT_EQ(fit.squeezed, row.w == 1280);
  }
}

TEST(GameControllerFit, AWindowExactly768HighIsNeverSqueezed) {
  const SViewportFit fit = computeViewportFit(600, 768, 1366.0f, 768.0f);
  EXPECT_FALSE(fit.squeezed);
  EXPECT_EQ(fit.scaleX, 1.0f);
}

// The program runs in a child: the device, the profile store and the services are the
// process's own.
struct ProgramRun {
  test::TempDir home;
  test::ScopedEnv xdg{"XDG_DATA_HOME", home.path()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", home.path()};
  test::ScopedEnv video{"RAINHOLM_VIDEO_DRIVER", "0"};
  test::ScopedEnv audio{"RAINHOLM_AUDIO_DRIVER", "0"};
};

TEST(GameProgram, MissingLogoSceneEndsWithTheErrorLineAndExitCode1) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  test::TempDir data;
  test::ScopedEnv folder("RAINHOLM_DATA", data.path());
  test::TempDir out;
  const std::string logFile = out.file("log.txt");
  const int code = test::runChild([&] {
    FILE* f = std::freopen(logFile.c_str(), "w", stdout);
    (void)f;
    char name[] = "rainholm";
    char* argv[] = {name, nullptr};
    const int result = runGame(1, argv);
    std::fflush(stdout);
    return result;
  });
  EXPECT_EQ(code, 1);
  FILE* f = std::fopen(logFile.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), f)) text += buffer;
  std::fclose(f);
  EXPECT_NE(text.find("Failed to initialize game"), std::string::npos) << text;
  EXPECT_NE(text.find("scenes/LogosScene.qscn is missing in " + data.path()), std::string::npos) << text;
}

TEST(GameProgram, TestPackStartsWithTheLogoSceneShownAndTheStartUpStateInPlace) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = test::runChild([] {
    if (chdir(QUARL_TEST_DATA_DIR) != 0) return 10;
    installGameServices();
    GGameController* controller = new GGameController();
    if (!controller->init()) return 11;
    int result = 0;
    if (getGameController() != controller) result = 12;
    scene::CSceneManager* scenes = controller->getSceneManager();
    if (!scenes || !scenes->getCurrentScene()) result = 13;
    if (!controller->getLevelSceneManager() || controller->getLevelSceneManager() == scenes) result = 14;
    if (controller->getLogosConfig()->getLogoCount() == 0) result = 15;
    CQuarlDeviceWin32* device = controller->getDevice();
    CSoundManager* sounds = device->getSoundManager();
    if (!sounds || sounds->getGroup(1).maxPlaying != 1 || sounds->getGroup(1).fadeInMs != 1000 ||
        sounds->getGroup(0).maxPlaying != 2 || sounds->getGroup(3).maxPlaying != 8 || sounds->getGroup(2).onFull != 1)
      result = 16;
    content::CProfile* defaults = device->getProfileManager()->getUserProfileDefaults();
    if (defaults->getInt("Level1") != -1 || defaults->getInt("Level40") != 0 || !defaults->getBool("SoundOn") ||
        defaults->getFloat("MusicVolume") != 50.0f)
      result = 17;
    if (!device->getProfileManager()->getCommonProfileDefaults()->getBool("FullScreen")) result = 18;
    for (int i = 0; i < 5 && result == 0; ++i)
      if (!controller->run()) result = 19;
    controller->drop();
    return result;
  });
  EXPECT_EQ(code, 0);
}

// Every mouse event that gets past the controller, in order.
class MouseRecorder : public IEventHandler {
public:
  MouseRecorder() { addEventMask(EventCategory::MouseInput); }
  bool onEvent(IEvent* event) override {
    auto* mouse = static_cast<IEventMouseInput*>(event);
    seen += std::to_string(event->getType()) + "@" + std::to_string(mouse->getX()) + "," + std::to_string(mouse->getY()) + " ";
    return false;
  }
  std::string seen;
};

template <typename E, typename... A>
void send(CQuarlDeviceWin32* device, A... args) {
  E* event = new E(args...);
  device->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// Runs body on a started controller in a child process; the child's exit code is body's.
int withStartedGame(const std::function<int(GGameController*)>& body) {
  return test::runChild([&] {
    if (chdir(QUARL_TEST_DATA_DIR) != 0) return 100;
    installGameServices();
    GGameController* controller = new GGameController();
    if (!controller->init()) return 101;
    const int result = body(controller);
    controller->drop();
    return result;
  });
}

TEST(GameControllerRouting, ThePointerActsLikeATouch) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    MouseRecorder* recorder = new MouseRecorder();
    device->addEventHandler(recorder, 5);
    int result = 0;
    send<CEventMouseInputMove>(device, 3, 4);
    if (!recorder->seen.empty()) result = 1;
    // The pointer arrives at the press point before the press.
    send<CEventMouseInputLMouseDown>(device, 5, 6);
    if (recorder->seen != "26@5,6 27@5,6 ") result = 2;
    recorder->seen.clear();
    send<CEventMouseInputMove>(device, 7, 8);
    send<CEventMouseInputLMouseUp>(device, 7, 8);
    if (recorder->seen != "26@7,8 30@7,8 ") result = 3;
    recorder->seen.clear();
    send<CEventSystemFlowUpdate>(device, 16u);
    if (recorder->seen != "26@-1000,-1000 " || controller->getFrameTimeMs() != 16) result = 4;
    recorder->seen.clear();
    send<CEventSystemFlowUpdate>(device, 15u);
    send<CEventMouseInputMove>(device, 9, 9);
    if (!recorder->seen.empty() || controller->isReleasePending()) result = 5;
    device->removeEventHandler(recorder);
    recorder->drop();
    return result;
  });
  EXPECT_EQ(code, 0);
}

TEST(GameControllerRouting, DeactivationPausesAndReactivationResumesTheSoundGroups) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    CSoundManager* sounds = device->getSoundManager();
    send<CEventSystemFlowWindowActivate>(device, false);
    for (s32 group : {0, 1, 2, 3})
      if (!sounds->getGroup(group).paused) return 1;
    send<CEventSystemFlowWindowActivate>(device, true);
    for (s32 group : {0, 1, 2, 3})
      if (sounds->getGroup(group).paused) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(GameControllerRouting, TheSideBarsCoverTheStripsBesideTheCanvas) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
    const dimension2d<u32> screen = controller->getDevice()->getDeviceVideoDriver()->getScreenSize();
    (void)driver;
    const SViewportFit fit = computeViewportFit(screen.width, screen.height, 1366.0f, 768.0f);
    const s32 left = fit.offsetX > 0 ? static_cast<s32>(fit.offsetX) : 0;
    if (controller->getLeftBar() != recti(0, 0, left, static_cast<s32>(screen.height))) return 1;
    const s32 right = std::min<s32>(static_cast<s32>(fit.offsetX) + fit.scaledWidth, static_cast<s32>(screen.width));
    if (controller->getRightBar() != recti(right, 0, static_cast<s32>(screen.width), static_cast<s32>(screen.height)))
      return 2;
    const vector3df scale = controller->getSceneManager()->getScale();
    if (scale.x != fit.scaleX || controller->getLevelSceneManager()->getScale().y != fit.scaleY) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(GameControllerSavedFiles, OnlyTheGamesOwnNameFormIsAccepted) {
  struct Row {
    const char* name;
    bool accepted;
  } rows[] = {{"s123456", true}, {"s12345", false}, {"s1234567", false}, {"x123456", false},
              {"s12/456", false}, {"s..3456", false}, {"../s123456", false}, {"", false}};
  for (const Row& row : rows) EXPECT_EQ(isGameSavedFileName(stringc(row.name)), row.accepted) << row.name;
}

TEST(GameControllerSound, SoundOffAndMusicOnSetTheGroupVolumes) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
    if (!profiles->addUserProfile(stringw(u"Ann")) || !profiles->setActiveUserProfileByName(stringw(u"Ann"))) return 1;
    content::CProfile* profile = profiles->getCurrentProfile();
    profile->setBool("SoundOn", false);
    profile->setBool("MusicOn", true);
    profile->setFloat("MusicVolume", 30.0f);
    controller->applySoundSettings();
    CSoundManager* sounds = controller->getDevice()->getSoundManager();
    for (s32 group : {0, 2, 3})
      if (sounds->getGroupVolume(group) != 0.0f) return 2;
    if (std::fabs(sounds->getGroupVolume(1) - 0.3f) > 1e-6f) return 3;
    profile->setBool("SoundOn", true);
    profile->setFloat("SoundVolume", 50.0f);
    controller->applySoundSettings();
    if (sounds->getGroupVolume(2) != 0.5f) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(GameControllerDebugKeys, TheUnlockWordInAnyCaseButNotBrokenByAnotherKey) {
  auto typeAll = [](stringc& typed, const std::u16string& keys) {
    bool unlocked = false;
    for (char16_t c : keys) unlocked = feedUnlockWord(typed, c) || unlocked;
    return unlocked;
  };
  stringc typed;
  EXPECT_TRUE(typeAll(typed, u"xxQuillBox"));
  EXPECT_TRUE(typed.empty());
  EXPECT_TRUE(typeAll(typed, u"quillbox"));
  // Shift alone carries the character 0, which sits in the window of 8.
  stringc broken;
  EXPECT_FALSE(typeAll(broken, std::u16string(u"quill") + char16_t(0) + u"box"));
  EXPECT_EQ(broken.size(), 8u);
}

}  // namespace
}  // namespace game
