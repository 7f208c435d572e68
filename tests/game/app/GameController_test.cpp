// The game program and its controller on the null drivers: start-up against an empty data
// folder and against the test pack, and the canvas fit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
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
#include "game/app/GameSceneRegistry.h"
#include "game/app/LogosConfig.h"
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
  const std::string text = test::readFileBytes(logFile);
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
// prepare runs in the child after the game's services are installed, before the controller.
int withStartedGame(const std::function<int(GGameController*)>& body, const std::function<void()>& prepare = {},
                    const std::string& dataFolder = QUARL_TEST_DATA_DIR) {
  return test::runChild([&] {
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


// The window chosen from the desktop and the common profile's "FullScreen". The desktop is
// what the device read from the display; the test puts its own in the device's mode list.
TEST(GameControllerWindow, TheWindowFollowsTheDesktopSizeAndTheFullScreenSetting) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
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
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  // The test pack with a logo scene of one opaque sprite over the window's centre.
  test::TempDir data;
  for (const char* entry : {"Rainholm", "atlases", "sounds", "strings"})
    ASSERT_EQ(symlink((std::string(QUARL_TEST_DATA_DIR) + "/" + entry).c_str(), data.file(entry).c_str()), 0);
  ASSERT_EQ(mkdir(data.file("scenes").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(data.file("scenes/images").c_str(), 0700), 0);
  ASSERT_EQ(test::runCommand("convert -size 256x256 xc:'#12AB34' PNG32:" + data.file("scenes/images/mark.png")), 0);
  ASSERT_TRUE(test::writeFileBytes(data.file("scenes/LogosScene.qscn"), R"(<?xml version="1.0" encoding="UTF-8"?>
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
          const u32 colour = shot->getPixel(700, 400).value & 0xFFFFFFu;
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
          if (change == 0) controller->updateWindowSize();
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
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  ProgramRun run;
  // The image cursor needs a window: the OpenGL driver.
  test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  // The test pack with a cursor image of its own size and colour.
  test::TempDir data;
  for (const char* entry : {"Rainholm", "atlases", "scenes", "sounds", "strings"})
    ASSERT_EQ(symlink((std::string(QUARL_TEST_DATA_DIR) + "/" + entry).c_str(), data.file(entry).c_str()), 0);
  ASSERT_EQ(mkdir(data.file("Mistvale").c_str(), 0700), 0);
  const std::string cursorFile = data.file("Mistvale/cursor.png");
  ASSERT_EQ(test::runCommand("convert -size 9x7 xc:'#12AB34' PNG32:" + cursorFile), 0);

  const int code = withStartedGame(
      [&](GGameController* controller) {
        auto isOurs = [](const PointerImage& image) {
          return image.width == 9 && image.height == 7 && image.hotX == 2 && image.hotY == 2 &&
                 (image.firstPixel & 0xFFFFFFFFu) == 0xFF12AB34u;
        };
        // Up to 3 s for the server to show the expected kind of image.
        auto shows = [&](bool ours) {
          PointerImage image;
          for (int i = 0; i < 150; ++i) {
            if (readPointerImage(image) && isOurs(image) == ours) return true;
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
class CFrameRecordingDriver : public test::CRecordingVideoDriver {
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
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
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
    if (journal) journal->push_back("get " + test::narrow(path));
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
  const std::string line = test::narrow(text);
  if (line.find("Loading user profile") == 0)
    journal->push_back(std::string("profiles, scene classes ") + (sceneClassRegistered(u"GQuitScene") ? "in" : "out"));
  if (line.find("update window size") != std::string::npos) journal->push_back("window size");
}

// Start-up registers the controller at 0, the content manager at 1, the two task schedulers
// and the main scene manager at 2 and never the level scene manager; it loads the profiles
// before the scene classes exist, and collects garbage right before and right after loading
// the logo scene, before the window is sized.
TEST(GameControllerStartUp, HandlerPrioritiesProfilesBeforeSceneClassesAndCollectionsAroundTheLogoScene) {
  if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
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

}  // namespace
}  // namespace game

// Xlib last: its macros would clash with the engine's names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace game {
namespace {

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
