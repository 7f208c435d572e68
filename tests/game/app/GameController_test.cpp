// The game program and its controller on the null drivers: start-up against an empty data
// folder and against the test pack, and the canvas fit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/VideoModeList.h"
#include "engine/scene/NodeFactory.h"
#include "engine/core/EngineServices.h"
#include "engine/core/TaskScheduler.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LogosConfig.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/support/TestSupport.h"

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
struct ProgramRun : GameEnvironment {
  ProgramRun() : GameEnvironment("0") {}
};

TEST(GameProgram, MissingLogoSceneEndsWithTheErrorLineAndExitCode1) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::TempDir data;
  quarl::test::ScopedEnv folder("RAINHOLM_DATA", data.path());
  quarl::test::TempDir out;
  const std::string logFile = out.file("log.txt");
  const int code = quarl::test::runChild([&] {
    FILE* f = std::freopen(logFile.c_str(), "w", stdout);
    (void)f;
    char name[] = "rainholm";
    char* argv[] = {name, nullptr};
    const int result = runGame(1, argv);
    std::fflush(stdout);
    return result;
  });
  EXPECT_EQ(code, 1);
  const std::string text = quarl::test::readFileBytes(logFile);
  EXPECT_NE(text.find("Failed to initialize game"), std::string::npos) << text;
  EXPECT_NE(text.find("scenes/LogosScene.qscn is missing in " + data.path()), std::string::npos) << text;
}

TEST(GameProgram, TestPackStartsWithTheLogoSceneShownAndTheStartUpStateInPlace) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = quarl::test::runChild([] {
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
    if (!sounds) return 16;
    // Group, fade-out, fade-in, at most playing; every full group fades one out.
    const s32 groups[][4] = {{1, 1000, 1000, 1}, {0, 1000, 0, 2}, {2, 1000, 0, 8}, {3, 1000, 0, 8}};
    for (const auto& g : groups) {
      const SSoundGroup& group = sounds->getGroup(g[0]);
      if (group.fadeOutMs != g[1] || group.fadeInMs != g[2] || group.maxPlaying != static_cast<u32>(g[3]) || group.onFull != 1)
        result = 16;
    }
    // The caption comes from the dictionary's "TitleName".
    if (device->getSettings()->getStringW(DeviceSettings::TitleCaption) != stringw(u"Rainholm")) result = 20;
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
// prepare runs in the child after the game's services are installed, before the controller.
int withStartedGame(const std::function<int(GGameController*)>& body, const std::function<void()>& prepare = {},
                    const std::string& dataFolder = QUARL_TEST_DATA_DIR) {
  return quarl::test::runChild([&] {
    if (chdir(dataFolder.c_str()) != 0) return 100;
    installGameServices();
    if (prepare) prepare();
    GGameController* controller = new GGameController();
    if (!controller->init()) return 101;
    const int result = body(controller);
    controller->drop();
    return result;
  });
}

TEST(GameControllerRouting, ThePointerActsLikeATouch) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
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
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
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

TEST(GameControllerSavedFiles, OnlyTheGamesOwnNameFormIsAccepted) {
  struct Row {
    const char* name;
    bool accepted;
  } rows[] = {{"s123456", true}, {"s12345", false}, {"s1234567", false}, {"x123456", false},
              {"s12/456", false}, {"s..3456", false}, {"../s123456", false}, {"", false}};
  for (const Row& row : rows) EXPECT_EQ(isGameSavedFileName(stringc(row.name)), row.accepted) << row.name;
}

TEST(GameControllerSound, SoundOffAndMusicOnSetTheGroupVolumes) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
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


// The window chosen from the desktop and the common profile's "FullScreen". The desktop is
// what the device read from the display; the test puts its own in the device's mode list.
TEST(GameControllerWindow, TheWindowFollowsTheDesktopSizeAndTheFullScreenSetting) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    struct Row {
      u32 desktopW, desktopH;
      bool fullScreenSetting;
      u32 windowW, windowH;
      bool fullScreen;
      bool settingAfter;
    } rows[] = {
        {1920, 1080, true, 1920, 1080, true, true},   {1920, 1080, false, 1024, 768, false, false},
        {1366, 768, true, 1366, 768, true, true},     {1366, 768, false, 1024, 720, false, false},
        {1366, 769, false, 1024, 768, false, false},  {1280, 1024, false, 1024, 768, false, false},
        {1025, 600, false, 1024, 720, false, false},  {1025, 600, true, 1025, 600, true, true},
        // At most 1024 wide: full screen whatever the setting, which is stored as false.
        {1024, 768, true, 1024, 768, true, false},    {1024, 600, false, 1024, 600, true, false},
        {800, 600, true, 800, 600, true, false},
    };
    CQuarlDeviceWin32* device = controller->getDevice();
    content::CProfileManager* profiles = device->getProfileManager();
    content::CProfile* common = profiles->getCommonProfile();
    if (!common) return 1;
    int index = 0;
    for (const Row& row : rows) {
      ++index;
      device->getVideoModeList()->setDesktop(row.desktopW, row.desktopH, 32);
      common->setBool("FullScreen", row.fullScreenSetting);
      controller->updateWindowSize();
      const SQuarlCreationParameters& parameters = device->getCreationParameters();
      if (parameters.windowWidth != row.windowW || parameters.windowHeight != row.windowH ||
          parameters.fullscreen != row.fullScreen)
        return 10 * index + 1;
      if (common->getBool("FullScreen") != row.settingAfter) return 10 * index + 2;
      // The canvas is refitted to the new window.
      const SViewportFit fit = computeViewportFit(row.windowW, row.windowH, 1366.0f, 768.0f);
      if (controller->getSceneManager()->getScale().x != fit.scaleX ||
          controller->getSceneManager()->getPosition().x != fit.offsetX ||
          controller->getLevelSceneManager()->getScale().y != fit.scaleY)
        return 10 * index + 3;
      if (!row.settingAfter && row.fullScreen) {
        // Stored in the user's profile file, not only in memory.
        common->setBool("FullScreen", true);
        profiles->loadProfiles();
        common = profiles->getCommonProfile();
        if (!common || common->getBool("FullScreen")) return 10 * index + 4;
      }
    }
    return 0;
  });
  EXPECT_EQ(code, 0) << "row " << code / 10 << ", check " << code % 10;
}

// Every OpenGL driver the device makes, each with one reference of the test's own.
std::vector<video::IVideoDriver*> madeDrivers;

DeviceObject<video::IVideoDriver> makeKeptOpenGLDriver(const SQuarlCreationParameters& parameters,
                                                       io::IFileSystem* fileSystem) {
  video::IVideoDriver* driver = video::createOpenGLDriver(parameters, fileSystem);
  if (driver) {
    driver->grab();
    madeDrivers.push_back(driver);
  }
  return makeDeviceObject<video::IVideoDriver>(driver);
}

// Start-up makes the video driver again for the window it chose; so does a later change of
// the window. Nothing but the test keeps a replaced driver, and whenever the test lets it go
// (after its successor took over), the shown scene's sprite is still drawn by the new driver
// from its texture made again.
TEST(GameControllerWindow, AReplacedDriverIsFreedAndTheNewOneDrawsTheSprites) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  // The test pack with a logo scene of one opaque sprite over the window's centre.
  quarl::test::TempDir data;
  for (const char* entry : {"Rainholm", "atlases", "sounds", "strings"})
    ASSERT_EQ(symlink((std::string(QUARL_TEST_DATA_DIR) + "/" + entry).c_str(), data.file(entry).c_str()), 0);
  ASSERT_EQ(mkdir(data.file("scenes").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(data.file("scenes/images").c_str(), 0700), 0);
  ASSERT_EQ(
      quarl::test::runCommand("convert -size 256x256 xc:'#12AB34' PNG32:" + data.file("scenes/images/mark.png")), 0);
  ASSERT_TRUE(quarl::test::writeFileBytes(data.file("scenes/LogosScene.qscn"), R"(<?xml version="1.0" encoding="UTF-8"?>
<SceneNode Type="SceneNode">
  <Properties><string Name="Name" Value="LogosScene" /></Properties>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Mark" />
      <vector3d Name="Position" Value="683;384;0" />
      <atlasTexture Name="AtlasTexture" Value="images/mark.png" />
    </Properties>
  </SceneNode>
</SceneNode>
)"));

  const int code = withStartedGame(
      [](GGameController* controller) {
        CQuarlDeviceWin32* device = controller->getDevice();
        // The frame as the controller draws it, read back before it is shown.
        auto centre = [&]() -> u32 {
          video::IVideoDriver* driver = device->getVideoDriver();
          if (!driver || !driver->beginScene(true, true, SColor(255, 255, 255, 255), nullptr, nullptr)) return 0;
          controller->getSceneManager()->render(driver);
          driver->getQuadBatch()->flush();
          video::CImage* shot = driver->takeScreenshot();
          driver->endScene();
          if (!shot) return 0;
          // The middle of the 256 x 256 sprite placed at (683, 384), through the canvas's fit to
          // whatever the window's size is now.
          scene::CSceneManager* scenes = controller->getSceneManager();
          const u32 x = static_cast<u32>(scenes->getPosition().x + (683 + 128) * scenes->getScale().x);
          const u32 y = static_cast<u32>(scenes->getPosition().y + (384 + 128) * scenes->getScale().y);
          const u32 colour = shot->getPixel(x, y).value & 0xFFFFFFu;
          shot->drop();
          return colour;
        };
        for (int i = 0; i < 30; ++i) controller->run();
        if (madeDrivers.size() != 2) return 1;
        for (int change = 0; change < 2; ++change) {
          video::IVideoDriver* replaced = madeDrivers[static_cast<size_t>(change)];
          if (device->getVideoDriver() == replaced || replaced->getReferenceCount() != 1) return 10 * change + 2;
          replaced->drop();
          if (centre() != 0x12AB34u) return 10 * change + 3;
          if (change == 0) {
            controller->updateWindowSize();
            // The window's own resize notice refits the canvas.
            for (int i = 0; i < 30; ++i) controller->run();
          }
        }
        if (madeDrivers.size() != 3) return 4;
        madeDrivers[2]->drop();
        return 0;
      },
      [] { DeviceFactories::installVideoDriver(video::EDT_OPENGL, &makeKeptOpenGLDriver); }, data.path());
  EXPECT_EQ(code, 0) << "change " << code / 10 << ", check " << code % 10;
}

// The pointer image the X server shows (XFixes), read at the bottom of this file.
struct PointerImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  unsigned long firstPixel = 0;
};
bool readPointerImage(PointerImage& image);

// The cursor: the game's own image with its hot spot, or the system's when "WindowsCursor"
// is set; a missing image leaves the cursor as it was.
TEST(GameControllerCursor, TheImageCursorUnlessTheSystemCursorIsChosen) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  // The image cursor needs a window: the OpenGL driver.
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  // The test pack with a cursor image of its own size and colour.
  quarl::test::TempDir data;
  for (const char* entry : {"Rainholm", "atlases", "scenes", "sounds", "strings"})
    ASSERT_EQ(symlink((std::string(QUARL_TEST_DATA_DIR) + "/" + entry).c_str(), data.file(entry).c_str()), 0);
  ASSERT_EQ(mkdir(data.file("Mistvale").c_str(), 0700), 0);
  const std::string cursorFile = data.file("Mistvale/cursor.png");
  ASSERT_EQ(quarl::test::runCommand("convert -size 9x7 xc:'#12AB34' PNG32:" + cursorFile), 0);

  const int code = withStartedGame(
      [&](GGameController* controller) {
        auto isOurs = [](const PointerImage& image) {
          return image.width == 9 && image.height == 7 && image.hotX == 2 && image.hotY == 2 &&
                 (image.firstPixel & 0xFFFFFFFFu) == 0xFF12AB34u;
        };
        // Up to 3 s for the server to show the expected kind of image; the frames go on (the
        // window is shown with the first).
        auto shows = [&](bool ours) {
          PointerImage image;
          for (int i = 0; i < 150; ++i) {
            if (readPointerImage(image) && isOurs(image) == ours) return true;
            controller->run();
            usleep(20000);
          }
          return false;
        };
        // Start-up chose the image: "WindowsCursor" is false for a new user.
        if (!shows(true)) return 1;
        content::CProfile* common = controller->getDevice()->getProfileManager()->getCommonProfile();
        common->setBool("WindowsCursor", true);
        controller->updateCursor();
        if (!shows(false)) return 2;
        // Without the image file the system cursor stays.
        unlink(cursorFile.c_str());
        controller->collectGarbage();
        common->setBool("WindowsCursor", false);
        controller->updateCursor();
        usleep(200000);
        if (!shows(false)) return 3;
        return 0;
      },
      {}, data.path());
  EXPECT_EQ(code, 0);
}

// A null driver that records the frame and can refuse to begin one.
class CFrameRecordingDriver : public quarl::test::CRecordingVideoDriver {
public:
  using CRecordingVideoDriver::CRecordingVideoDriver;
  bool beginScene(bool clearBack, bool clearZ, SColor color, void* windowId, const recti* sourceRect) override {
    CRecordingVideoDriver::beginScene(clearBack, clearZ, color, windowId, sourceRect);
    clearedBack = clearBack;
    clearedZ = clearZ;
    clearColor = color;
    return !failBegin;
  }
  bool failBegin = false;
  bool clearedBack = false;
  bool clearedZ = false;
  SColor clearColor;
};

// A node of the shown scene that puts one quad into the batch when drawn.
class CQuadNode : public scene::CBaseNode {
public:
  using CBaseNode::CBaseNode;
  void collectRenderItems(array<scene::SRenderItem>& items) override {
    scene::SRenderItem item;
    item.node = this;
    items.push_back(item);
  }
  void render(video::IVideoDriver* driver, u32) override {
    static const video::SMaterial material;
    const vector2df corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    driver->getQuadBatch()->addQuad(&material, corners, corners, 0.0f, SColor(255, 1, 2, 3));
  }
};

DeviceObject<video::IVideoDriver> makeFrameRecordingDriver(const SQuarlCreationParameters& parameters,
                                                           io::IFileSystem* fileSystem) {
  return makeDeviceObject<video::IVideoDriver>(new CFrameRecordingDriver(parameters, fileSystem));
}

// One frame: a white clear, the scenes, the flush of their quads, the left then the right bar
// in opaque black, the end; nothing at all after a refused begin.
TEST(GameControllerRender, TheFrameDrawsScenesThenBarsAndNothingWhenBeginSceneFails) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame(
      [](GGameController* controller) {
        CQuarlDeviceWin32* device = controller->getDevice();
        auto* driver = dynamic_cast<CFrameRecordingDriver*>(device->getVideoDriver());
        if (!driver) return 1;
        // Let the logo scene arrive, then record one frame.
        for (int i = 0; i < 30; ++i) controller->run();
        scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
        if (!shown) return 12;
        (new CQuadNode(nullptr, shown, nullptr))->drop();
        driver->reset();
        auto* render = new CEventSystemFlowRender();
        const bool taken = device->dispatchEvent(SendMode::SelfThenChildren, render);
        if (taken) return 2;
        const std::vector<std::string>& calls = driver->calls;
        if (calls.empty() || calls.front() != "beginScene" || calls.back() != "endScene") return 3;
        if (!driver->clearedBack || !driver->clearedZ || driver->clearColor != SColor(0, 255, 255, 255)) return 4;
        // The scene's quads were flushed before the bars.
        const auto lastDraw = std::find(calls.rbegin(), calls.rend(), "drawVertexPrimitiveList");
        const auto firstBar = std::find(calls.begin(), calls.end(), "draw2DRectangle");
        if (lastDraw == calls.rend() || firstBar == calls.end()) return 5;
        if (static_cast<size_t>(calls.rend() - lastDraw - 1) > static_cast<size_t>(firstBar - calls.begin())) return 6;
        if (driver->rectangles.size() != 2 || calls.end() - firstBar != 3 || calls[calls.size() - 2] != "draw2DRectangle")
          return 7;
        const recti bars[] = {controller->getLeftBar(), controller->getRightBar()};
        for (int i = 0; i < 2; ++i) {
          const auto& rectangle = driver->rectangles[static_cast<size_t>(i)];
          if (rectangle.area != bars[i] || rectangle.clipped) return 8;
          for (const SColor& color : rectangle.colors)
            if (color != SColor(255, 0, 0, 0)) return 9;
        }
        driver->reset();
        driver->failBegin = true;
        const bool takenFailed = device->dispatchEvent(SendMode::SelfThenChildren, render);
        render->drop();
        if (takenFailed) return 10;
        if (driver->calls != std::vector<std::string>{"beginScene"}) return 11;
        return 0;
      },
      [] { DeviceFactories::installVideoDriver(0, &makeFrameRecordingDriver); });
  EXPECT_EQ(code, 0);
}

// What start-up did, in order: top-level content requests, garbage collections and a few
// log lines.
std::vector<std::string>* journal = nullptr;

class CJournalContentManager : public content::CContentManager {
public:
  using CContentManager::CContentManager;
  IContentObject* getContent(ContentType type, const stringw& path, bool relativeToSearchPath) override {
    if (journal) journal->push_back("get " + quarl::test::narrow(path));
    return CContentManager::getContent(type, path, relativeToSearchPath);
  }
  void collectGarbage() override {
    if (journal) journal->push_back("collect");
    CContentManager::collectGarbage();
  }
};

content::CContentManager* makeJournalContentManager(video::IVideoDriver* driver, io::IFileSystem* files,
                                                    content::CContentProcessorsManager* processors) {
  return new CJournalContentManager(driver, files, processors);
}

bool sceneClassRegistered(const char16_t* name) {
  const array<stringw> names = EngineServices::get()->getNodeFactory()->getNodeTypeNames();
  for (u32 i = 0; i < names.size(); ++i)
    if (names[i] == stringw(name)) return true;
  return false;
}

void journalLogLine(void*, s32, const stringw& text) {
  if (!journal) return;
  const std::string line = quarl::test::narrow(text);
  if (line.find("Loading user profile") == 0)
    journal->push_back(std::string("profiles, scene classes ") + (sceneClassRegistered(u"GQuitScene") ? "in" : "out"));
  if (line.find("update window size") != std::string::npos) journal->push_back("window size");
}

// Start-up registers the controller at 0, the content manager at 1, the two task schedulers
// and the main scene manager at 2 and never the level scene manager; it loads the profiles
// before the scene classes exist, and collects garbage right before and right after loading
// the logo scene, before the window is sized.
TEST(GameControllerStartUp, HandlerPrioritiesProfilesBeforeSceneClassesAndCollectionsAroundTheLogoScene) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  static std::vector<std::string> startUp;
  const int code = withStartedGame(
      [](GGameController* controller) {
        CLogger::setObserver(nullptr, nullptr);
        journal = nullptr;
        // Profiles first, then the classes.
        const auto profiles = std::find(startUp.begin(), startUp.end(), "profiles, scene classes out");
        if (profiles == startUp.end() || !sceneClassRegistered(u"GQuitScene")) return 1;
        // The logo scene between two collections, the second before the window is sized.
        const auto logo = std::find(startUp.begin(), startUp.end(), "get scenes/LogosScene.qscn");
        if (logo == startUp.end() || logo == startUp.begin() || *(logo - 1) != "collect") return 2;
        if (std::find(startUp.begin(), logo, "get sounds/SoundPack.xml") == logo) return 3;
        const auto window = std::find(logo, startUp.end(), "window size");
        if (window == startUp.end() || std::find(logo, window, "collect") == window) return 4;

        CQuarlDeviceWin32* device = controller->getDevice();
        struct Registration {
          IEventHandler* object;
          bool registered;
          s32 priority;
        } registrations[] = {
            {controller, true, 0},
            {controller->getContentManager(), true, 1},
            {dynamic_cast<IEventHandler*>(controller->getSceneManager()->getTaskScheduler()), true, 2},
            {dynamic_cast<IEventHandler*>(controller->getLevelSceneManager()->getTaskScheduler()), true, 2},
            {controller->getSceneManager(), true, 2},
            {controller->getLevelSceneManager(), false, 0},
        };
        int result = 0;
        for (size_t i = 0; i < 6; ++i) {
          const Registration& r = registrations[i];
          s32 priority = -100;
          if (!r.object) return 5;
          if (device->getEventHandlerPriority(r.object, priority) != r.registered) result = 10 + static_cast<int>(i);
          if (r.registered && priority != r.priority) result = 20 + static_cast<int>(i);
        }
        // Two schedulers, two scene managers.
        if (registrations[2].object == registrations[3].object || registrations[4].object == registrations[5].object)
          result = 30;
        return result;
      },
      [] {
        journal = &startUp;
        DeviceFactories::installContentManager(&makeJournalContentManager);
        installGameSceneCreator(stringw(u"GQuitScene"), &scene::CNodeFactory::createNodeOf<scene::CSceneNode>);
        CLogger::setObserver(&journalLogLine, nullptr);
      });
  EXPECT_EQ(code, 0);
}


// The canvas and the side bars at real window sizes: bars only where the scaled canvas leaves
// the window uncovered, empty where it covers or overflows it.
TEST(GameControllerRouting, TheSideBarsCoverExactlyTheStripsBesideTheCanvas) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    struct Row {
      u32 w, h;
      recti left, right;
      f32 scaleX, offset;
    } rows[] = {
        {2560, 1080, recti(0, 0, 320, 1080), recti(2241, 0, 2560, 1080), 1.40625f, 320.0f},
        {1366, 768, recti(0, 0, 0, 768), recti(1366, 0, 1366, 768), 1.0f, 0.0f},
        {1024, 768, recti(0, 0, 0, 768), recti(1024, 0, 1024, 768), 1.0f, -171.0f},
        {1280, 1024, recti(0, 0, 0, 1024), recti(1280, 0, 1280, 1024), 1.25f, -214.0f},
    };
    int index = 0;
    for (const Row& row : rows) {
      ++index;
      controller->onResize(row.w, row.h);
      const dimension2d<u32> screen = controller->getDevice()->getDeviceVideoDriver()->getScreenSize();
      if (screen.width != row.w || screen.height != row.h) return 10 * index + 1;
      if (controller->getLeftBar() != row.left) return 10 * index + 2;
      if (controller->getRightBar() != row.right) return 10 * index + 3;
      if (controller->getSceneManager()->getScale().x != row.scaleX ||
          controller->getLevelSceneManager()->getPosition().x != row.offset)
        return 10 * index + 4;
    }
    return 0;
  });
  EXPECT_EQ(code, 0) << "row " << code / 10 << ", check " << code % 10;
}

// What the hooks for an outside host send: keys without modifiers, a press that first moves the
// pointer there, a release that then sends the pointer off the screen; text and logins reach
// the shown scene.
// The user events a handler is offered, as text.
class UserEventRecorder : public IEventHandler {
public:
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::GEventTextEdited)
      seen += "text:" + quarl::test::narrow(static_cast<GEventTextEdited*>(event)->getText()) + " ";
    else if (event->getType() == EventTypeId::GEventFBLogin)
      seen += std::string("fb:") + (static_cast<GEventFBLogin*>(event)->isLoggedIn() ? "1 " : "0 ");
    else if (event->getType() == EventTypeId::GEventTWLogin)
      seen += std::string("tw:") + (static_cast<GEventTWLogin*>(event)->isLoggedIn() ? "1 " : "0 ");
    return false;
  }
  std::string seen;
};

class KeyRecorder : public IEventHandler {
public:
  KeyRecorder() { addEventMask(EventCategory::KeyInput); }
  bool onEvent(IEvent* event) override {
    auto* key = static_cast<IEventKeyInput*>(event);
    seen += std::to_string(event->getType()) + ":" + std::to_string(key->getKeyCode()) + "/" +
            std::to_string(static_cast<int>(key->getCharacter())) + (key->isShiftDown() || key->isControlDown() || key->isAltDown() ? "+mod " : " ");
    return false;
  }
  std::string seen;
};

TEST(GameControllerHooks, InjectedInputTextAndLoginsTakeTheGamesOwnPaths) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    MouseRecorder* mouse = new MouseRecorder();
    KeyRecorder* keys = new KeyRecorder();
    device->addEventHandler(mouse, 5);
    device->addEventHandler(keys, 5);
    int result = 0;
    controller->injectKeyDown(65, u'a');
    controller->injectKeyUp(65, u'a');
    if (keys->seen != "37:65/97 38:65/97 ") result = 1;
    controller->injectMouseDown(5, 6);
    controller->injectMouseMove(7, 8);
    controller->injectMouseUp(9, 10);
    if (mouse->seen != "26@5,6 27@5,6 26@7,8 30@9,10 26@-1000,-1000 ") result = 2;
    device->removeEventHandler(mouse);
    device->removeEventHandler(keys);
    mouse->drop();
    keys->drop();

    UserEventRecorder* user = new UserEventRecorder();
    controller->getSceneManager()->addPreHandler(user);
    controller->postTextEdited(stringw(u"Ann"));
    controller->postFBLogin(true);
    controller->postTWLogin(false);
    if (user->seen != "text:Ann fb:1 tw:0 ") result = 4;
    controller->getSceneManager()->removePreHandler(user);
    user->drop();
    // No social network on this system.
    if (controller->isFBLoggedIn() || controller->isTWLoggedIn() || controller->loginFB() || controller->loginTW() ||
        controller->logoutFB() || controller->logoutTW() || controller->postToFB(stringw(u"x")) ||
        controller->postToTW(stringw(u"x")))
      result = 5;
    return result;
  });
  EXPECT_EQ(code, 0);
}

// A level scene manager's close event, the profiles saved and the null driver on a pause; the
// game's own driver back on resume.
class CloseRecorder : public IEventHandler {
public:
  CloseRecorder() { addEventMask(EventCategory::SystemFlow); }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventSystemFlowClose) ++closes;
    return false;
  }
  int closes = 0;
};

TEST(GameControllerHooks, PauseSavesAndDropsToTheNullDriverResumeComesBack) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    content::CProfileManager* profiles = device->getProfileManager();
    if (!profiles->addUserProfile(stringw(u"Ann")) || !profiles->setActiveUserProfileByName(stringw(u"Ann"))) return 1;
    // The user profile file is written by the pause, not before.
    const std::string userFile = quarl::test::narrow(device->getFileSystem()->getUserDataFolder()) + "/profile.dat";
    unlink(userFile.c_str());
    CloseRecorder* closes = new CloseRecorder();
    controller->getLevelSceneManager()->addPreHandler(closes);
    controller->onPause();
    int result = 0;
    if (closes->closes != 1) result = 2;
    if (device->getCreationParameters().driverType != 0 || !device->getVideoDriver() ||
        device->getDeviceVideoDriver()->getDriverType() != 0)
      result = 3;
    // The player's name in the file's UTF-16LE text.
    if (quarl::test::readFileBytes(userFile).find(std::string("A\0n\0n\0", 6)) == std::string::npos) result = 4;
    controller->OnResume();
    if (device->getCreationParameters().driverType != 3 || device->getDeviceVideoDriver()->getDriverType() != 3) result = 5;
    controller->getLevelSceneManager()->removePreHandler(closes);
    closes->drop();
    return result;
  });
  EXPECT_EQ(code, 0);
}

TEST(GameControllerHooks, AudioPauseSwitchesTheDriversActivity) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::ScopedEnv audio("RAINHOLM_AUDIO_DRIVER", "1");
  quarl::test::ScopedEnv quiet("ALSOFT_DRIVERS", "null");
  const int code = withStartedGame([](GGameController* controller) {
    IAudioDriver* audio = controller->getDevice()->getAudioDriver();
    if (!audio || !audio->isActive()) return 1;
    controller->setAudioPaused(true);
    if (audio->isActive()) return 2;
    controller->setAudioPaused(false);
    return audio->isActive() ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

// A saved-file name is reserved in the file system's user data folder and the deletion removes
// both of the player's files there, also when XDG_DATA_HOME is relative (and so not used).
TEST(GameControllerSavedFiles, ReservedNamesAreRemovedWithTheirUnderscoreCopyFromTheUserDataFolder) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::ScopedEnv home("HOME", run.home.path());
  quarl::test::ScopedEnv relative("XDG_DATA_HOME", "relative-data");
  const int code = withStartedGame([&](GGameController* controller) {
    content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
    if (!controller->reserveSaveFileName(nullptr).empty()) return 1;
    if (!profiles->addUserProfile(stringw(u"Ann")) || !profiles->setActiveUserProfileByName(stringw(u"Ann"))) return 2;
    content::CProfile* profile = profiles->getCurrentProfile();
    const stringc name = controller->reserveSaveFileName(profile);
    if (!isGameSavedFileName(name)) return 3;
    // Kept: a second call answers the same name.
    if (controller->reserveSaveFileName(profile) != name) return 4;
    const std::string folder = run.home.path() + "/.local/share/Rainholm/Rainholm/";
    const std::string file = folder + name.c_str();
    if (access(file.c_str(), F_OK) != 0) return 5;
    if (!quarl::test::writeFileBytes(folder + "_" + name.c_str(), "x") ||
        !quarl::test::writeFileBytes(folder + "other", "x"))
      return 6;
    // The name is in the profile file.
    profiles->loadProfiles();
    profiles->setActiveUserProfileByName(stringw(u"Ann"));
    profile = profiles->getCurrentProfile();
    if (!profile || profile->getString("SavedFileName") != name) return 7;
    controller->deleteSavedFiles(profile);
    if (access(file.c_str(), F_OK) == 0) return 8;
    if (access((folder + "_" + name.c_str()).c_str(), F_OK) == 0) return 9;
    if (access((folder + "other").c_str(), F_OK) != 0) return 10;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A scripted sound that writes its cue's group into one shared journal when paused or resumed.
std::string pauseJournal;
class GroupSound : public quarl::test::ScriptedSound {
public:
  explicit GroupSound(int group) : group(group) {}
  IContentObject* cloneContent() override {
    auto* copy = new GroupSound(group);
    copy->playResult = playResult;
    return copy;
  }
  void setPaused(bool paused) override {
    pauseJournal += (paused ? "p" : "r") + std::to_string(group) + " ";
    ScriptedSound::setPaused(paused);
  }
  int group;
};

// One playing instance in each of the groups 0 to 3.
bool playOneInEachGroup(CSoundManager* sounds) {
  for (int group = 0; group < 4; ++group) {
    const std::string name = "Cue" + std::to_string(group);
    auto* cue = new CSoundCue(NameId(name.c_str()));
    cue->setGroup(group);
    auto* sound = new GroupSound(group);
    cue->addVariant(sound);
    sounds->addCue(cue);
    cue->drop();
    if (!sounds->play(NameId(name.c_str()), false, 0)) return false;
  }
  return sounds->getPlayingCount() == 4;
}

TEST(GameControllerSound, ActivationPausesAndResumesTheInstancesInTheGroupOrder1023) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    CSoundManager* sounds = device->getSoundManager();
    if (!playOneInEachGroup(sounds)) return 1;
    pauseJournal.clear();
    send<CEventSystemFlowWindowActivate>(device, false);
    if (pauseJournal != "p1 p0 p2 p3 ") return 2;
    for (s32 group : {0, 1, 2, 3})
      if (!sounds->getGroup(group).paused) return 3;
    pauseJournal.clear();
    send<CEventSystemFlowWindowActivate>(device, true);
    if (pauseJournal != "r1 r0 r2 r3 ") return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// Which groups keep playing and at what volume after the settings are applied.
TEST(GameControllerSound, SettingsSetTheVolumesAndStopTheGroupsTheyTurnOff) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const int code = withStartedGame([](GGameController* controller) {
    struct Row {
      bool soundOn, musicOn;
      f32 soundVolume, musicVolume;
      const char* playing;  // groups with a playing instance afterwards
    } rows[] = {
        {true, true, 0.4f, 0.3f, "0123"},
        {false, true, 0.0f, 0.3f, "13"},
        {true, false, 0.4f, 0.0f, "023"},
        {false, false, 0.0f, 0.0f, "3"},
    };
    CQuarlDeviceWin32* device = controller->getDevice();
    content::CProfileManager* profiles = device->getProfileManager();
    if (!profiles->addUserProfile(stringw(u"Ann")) || !profiles->setActiveUserProfileByName(stringw(u"Ann"))) return 1;
    content::CProfile* profile = profiles->getCurrentProfile();
    profile->setFloat("SoundVolume", 40.0f);
    profile->setFloat("MusicVolume", 30.0f);
    CSoundManager* sounds = device->getSoundManager();
    auto step = [&] {
      CEventSystemFlowUpdate update(16);
      sounds->onEvent(&update);
    };
    int index = 0;
    for (const Row& row : rows) {
      ++index;
      // Every row starts from one fresh instance in each group, all of them audible.
      sounds->stopGroup(-1);
      step();
      for (s32 group : {0, 1, 2, 3}) sounds->setGroupVolume(1.0f, group);
      if (index == 1) {
        if (!playOneInEachGroup(sounds)) return 2;
      } else {
        for (int group = 0; group < 4; ++group)
          if (!sounds->play(NameId(("Cue" + std::to_string(group)).c_str()), false, 0)) return 10 * index + 5;
      }
      profile->setBool("SoundOn", row.soundOn);
      profile->setBool("MusicOn", row.musicOn);
      controller->applySoundSettings();
      // A stop right after the start needs no fade: the instance ends at the next update.
      step();
      for (s32 group : {0, 2, 3})
        if (std::fabs(sounds->getGroupVolume(group) - row.soundVolume) > 1e-6f) return 10 * index + 1;
      if (std::fabs(sounds->getGroupVolume(1) - row.musicVolume) > 1e-6f) return 10 * index + 2;
      std::string playing;
      for (int group = 0; group < 4; ++group)
        if (sounds->isPlaying(NameId(("Cue" + std::to_string(group)).c_str()))) playing += std::to_string(group);
      if (playing != row.playing) return 10 * index + 3;
    }
    return 0;
  });
  EXPECT_EQ(code, 0) << "row " << code / 10 << ", check " << code % 10;
}


// Warning and error lines of a start-up, one per line, written by the child that starts.
void appendLogLine(void* file, s32 level, const stringw& text) {
  if (level < ELL_WARNING) return;
  std::FILE* out = static_cast<std::FILE*>(file);
  std::fprintf(out, "%s\n", quarl::test::narrow(text).c_str());
  std::fflush(out);
}

// Starts the game on dataFolder in a child with the OpenAL driver on its null output, runs a
// few frames, and answers the warning and error lines; exitCode gets 0, or 1 when init failed.
std::vector<std::string> startUpProblems(const std::string& dataFolder, int& exitCode) {
  quarl::test::TempDir out;
  const std::string logFile = out.file("problems.txt");
  quarl::test::ScopedEnv audio("RAINHOLM_AUDIO_DRIVER", "1");
  quarl::test::ScopedEnv quiet("ALSOFT_DRIVERS", "null");
  exitCode = quarl::test::runChild([&] {
    std::FILE* log = std::fopen(logFile.c_str(), "w");
    if (!log || chdir(dataFolder.c_str()) != 0) return 100;
    CLogger::setObserver(&appendLogLine, log);
    installGameServices();
    // As the program does: the logo scene file names the logos scene class.
    installFrontEndScenes();
    GGameController* controller = new GGameController();
    int result = 0;
    if (controller->init()) {
      for (int i = 0; i < 5; ++i) controller->run();
    } else {
      result = 1;
    }
    controller->drop();
    CLogger::setObserver(nullptr, nullptr);
    std::fclose(log);
    return result;
  });
  std::vector<std::string> lines;
  const std::string text = quarl::test::readFileBytes(logFile);
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Each broken file of a copy of the test pack: start-up says which file and why, in one line
// (also for the click, which two cues share); the game goes on unless the logo scene is unusable.
TEST(GameProgram, EachBrokenStartUpFileIsNamedWithItsCause) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  const std::string pack = QUARL_TEST_DATA_DIR;
  const std::string logoScene = quarl::test::readFileBytes(pack + "/scenes/LogosScene.qscn");
  const std::string soundPack = quarl::test::readFileBytes(pack + "/sounds/SoundPack.xml");
  const std::string logoList = quarl::test::readFileBytes(pack + "/Rainholm/logo/Logos.xml");
  const std::string dictionary = quarl::test::readFileBytes(pack + "/strings/GameDictionary.xml");
  const std::string click = quarl::test::readFileBytes(pack + "/sounds/click.wav");
  const std::string chime = quarl::test::readFileBytes(pack + "/sounds/chime.ogg");
  ASSERT_FALSE(logoScene.empty() || soundPack.empty() || logoList.empty() || dictionary.empty());
  ASSERT_GT(click.size(), 2000u);
  ASSERT_GT(chime.size(), 2000u);
  std::string random;
  for (int i = 0; i < 700; ++i) random.push_back(static_cast<char>((i * 7919 + 13) % 251));
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Row {
    const char* what;
    const char* file;
    std::string bytes;  // new content; "-" removes the file
    const char* named;  // every line about the case holds this and the cause
    const char* cause;
    int exitCode;
    int lines = 1;
  } rows[] = {
      {"logo list missing", "Rainholm/logo/Logos.xml", "-", "Rainholm/logo/Logos.xml", "missing", 0},
      {"logo list empty", "Rainholm/logo/Logos.xml", "", "Rainholm/logo/Logos.xml", "cut short", 0},
      {"logo list random", "Rainholm/logo/Logos.xml", random, "Rainholm/logo/Logos.xml", "cut short", 0},
      {"logo list cut", "Rainholm/logo/Logos.xml", logoList.substr(0, logoList.size() / 2), "Rainholm/logo/Logos.xml", "cut short", 0},
      {"logo scene cut", "scenes/LogosScene.qscn", logoScene.substr(0, logoScene.size() / 2), "LogosScene.qscn", "ends before the end of its root", 0},
      {"logo scene root not a scene", "scenes/LogosScene.qscn", replaced(logoScene, "Type=\"SceneNode\" ClassOverride=\"GLogosScene\"", "Type=\"BaseNode\""), "scenes/LogosScene.qscn", "root is not a scene node", 1},
      {"logo scene empty", "scenes/LogosScene.qscn", "", "scenes/LogosScene.qscn", "not a readable scene file", 1},
      {"logo scene random", "scenes/LogosScene.qscn", random, "scenes/LogosScene.qscn", "not a readable scene file", 1},
      {"logo scene without a sprite", "scenes/LogosScene.qscn", replaced(logoScene, "Value=\"Logo2\"", "Value=\"Logo3\""), "scenes/LogosScene.qscn", "no sprite \"Logo2\"", 0},
      {"logo scene of another class", "scenes/LogosScene.qscn", replaced(logoScene, " ClassOverride=\"GLogosScene\"", ""), "scenes/LogosScene.qscn", "not the logos scene", 0},
      {"sound pack random", "sounds/SoundPack.xml", random, "sounds/SoundPack.xml", "not a sound pack", 0},
      {"sound pack cut", "sounds/SoundPack.xml", soundPack.substr(0, soundPack.size() / 2), "sounds/SoundPack.xml", "cut short", 0},
      {"sound pack names a missing file", "sounds/SoundPack.xml", replaced(soundPack, "music.ogg", "nothere.ogg"), "nothere.ogg", "missing", 0},
      {"broken wav", "sounds/click.wav", random, "click.wav", "not a readable sound", 0},
      {"wav cut after its header", "sounds/click.wav", click.substr(0, 300), "click.wav", "cut short", 0},
      {"broken ogg", "sounds/music.ogg", random, "music.ogg", "not a readable sound", 0},
      {"cut ogg", "sounds/chime.ogg", "OggS", "chime.ogg", "not a readable sound", 0},
      {"ogg of 30 bytes", "sounds/chime.ogg", chime.substr(0, 30), "chime.ogg", "not a readable sound", 0},
      {"dictionary missing", "strings/GameDictionary.xml", "-", "strings/GameDictionary.xml", "missing", 0},
      {"dictionary random", "strings/GameDictionary.xml", random, "strings/GameDictionary.xml", "TitleName", 0},
      {"dictionary cut", "strings/GameDictionary.xml", dictionary.substr(0, 60), "strings/GameDictionary.xml", "TitleName", 0},
      {"garbage atlas collection", "atlasCollection/menu.xml", random, "atlasCollection/menu.xml", "not a readable atlas collection", 0},
  };

  int code = -1;
  // The intact pack (without the optional archives) starts without a single complaint.
  const std::vector<std::string> clean = startUpProblems(pack, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(clean.empty()) << clean.front();

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    quarl::test::TempDir data;
    ASSERT_EQ(quarl::test::runCommand("cp -r '" + pack + "/.' '" + data.path() + "'"), 0);
    const std::string target = data.file(row.file);
    if (row.bytes == "-") {
      ASSERT_EQ(unlink(target.c_str()), 0);
    } else {
      quarl::test::runCommand("mkdir -p \"$(dirname '" + target + "')\"");
      ASSERT_TRUE(quarl::test::writeFileBytes(target, row.bytes));
    }
    const std::vector<std::string> lines = startUpProblems(data.path(), code);
    EXPECT_EQ(code, row.exitCode);
    std::string all;
    int naming = 0;
    for (const std::string& line : lines) {
      all += line + "\n";
      if (line.find(row.named) == std::string::npos) continue;
      ++naming;
      EXPECT_NE(line.find(row.cause), std::string::npos) << line;
    }
    EXPECT_EQ(naming, row.lines) << all;
  }
}


// An atlas frame whose rectangle is no rectangle of its page (its end past the page, or beyond
// every pixel position) is named with its collection file in one line and left out, on a driver
// that makes the pages; one ending exactly on the page's edge is a frame.
TEST(GameProgram, AnAtlasFrameThatIsNoRectangleOfItsPageIsNamedAndLeftOut) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", std::to_string(video::EDT_OPENGL).c_str());
  const std::string pack = QUARL_TEST_DATA_DIR;
  const std::string menu = quarl::test::readFileBytes(pack + "/atlasCollection/menu.xml");
  const std::string frame = "244,2,436,110";
  ASSERT_NE(menu.find(frame), std::string::npos);
  // The page's width from its PNG header.
  const std::string page = quarl::test::readFileBytes(pack + "/atlasCollection/menu_0.png");
  ASSERT_GE(page.size(), 24u);
  u32 width = 0;
  for (size_t i = 16; i < 20; ++i) width = (width << 8) | static_cast<unsigned char>(page[i]);
  const struct {
    const char* name;
    std::string right;
    int lines;
  } rows[] = {
      {"the largest int", "2147483647", 1},
      {"2^31", "2147483648", 1},
      {"2^32 + 1", "4294967297", 1},
      {"one past the page", std::to_string(width + 1), 1},
      {"on the page's edge", std::to_string(width), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    quarl::test::TempDir data;
    ASSERT_EQ(quarl::test::runCommand("cp -r '" + pack + "/.' '" + data.path() + "'"), 0);
    std::string changed = menu;
    const std::string rect = "244,2," + row.right + ",110";
    changed.replace(changed.find(frame), frame.size(), rect);
    ASSERT_TRUE(quarl::test::writeFileBytes(data.file("atlasCollection/menu.xml"), changed));
    int code = -1;
    const std::vector<std::string> lines = startUpProblems(data.path(), code);
    EXPECT_EQ(code, 0);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    const std::string expected = "atlasCollection/menu.xml: atlas frame \"logos/rainholm.png\" r=\"" + rect +
                                 "\" is not within its page of " + std::to_string(width) + " x 116: passed over\n";
    EXPECT_EQ(all, row.lines ? expected : std::string());
  }
}

// The size of the one viewable top-level window on the display, read from the X server.
bool readViewableWindowSize(unsigned& width, unsigned& height);

// Full screen on a display without a window manager: nobody resizes the X window, so the
// driver and the canvas must follow the window's real size, not the size asked for.
TEST(GameControllerWindow, FullScreenWithoutAWindowManagerFitsTheWindowsRealSize) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  if (!quarl::test::ownsDisplay()) GTEST_SKIP() << "needs a private display without a window manager";
  ProgramRun run;
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  const int code = withStartedGame([](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    // A new player's common profile asks for full screen.
    if (!device->getCreationParameters().fullscreen) return 1;
    for (int i = 0; i < 20; ++i) controller->run();
    unsigned width = 0, height = 0;
    if (!readViewableWindowSize(width, height)) return 2;
    const dimension2d<u32> screen = device->getDeviceVideoDriver()->getScreenSize();
    if (screen.width != width || screen.height != height) return 3;
    const SViewportFit fit = computeViewportFit(width, height, 1366.0f, 768.0f);
    if (controller->getSceneManager()->getScale().y != fit.scaleY ||
        controller->getSceneManager()->getPosition().x != fit.offsetX)
      return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace game

// Xlib last: its macros would clash with the engine's names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace game {
namespace {

bool readViewableWindowSize(unsigned& width, unsigned& height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  int viewable = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      ++viewable;
      width = static_cast<unsigned>(attributes.width);
      height = static_cast<unsigned>(attributes.height);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return viewable == 1;
}

bool readPointerImage(PointerImage& image) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor) {
    image.width = cursor->width;
    image.height = cursor->height;
    image.hotX = cursor->xhot;
    image.hotY = cursor->yhot;
    image.firstPixel = cursor->width && cursor->height ? cursor->pixels[0] : 0;
    XFree(cursor);
  }
  XCloseDisplay(display);
  return cursor != nullptr;
}

}  // namespace
}  // namespace game
