// The game as one object: builds the running system at start-up, stays the first event handler,
// fits the design canvas into the window, and loads levels.
#pragma once

#include <string>

#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/Math.h"

namespace quarl {
class CQuarlDeviceWin32;
namespace core {
class CTaskScheduler;
}
namespace scene {
class CSceneManager;
}
namespace content {
class CContentManager;
class CAtlasTextureCollection;
class CFontBase;
class CProfile;
}  // namespace content
}  // namespace quarl

namespace game {

class GLogosConfig;

// Result of fitting the design canvas into a window (32-bit float arithmetic).
struct SViewportFit {
  quarl::f32 scaleX;
  quarl::f32 scaleY;
  quarl::s32 scaledWidth;
  quarl::f32 offsetX;
  bool squeezed;
};
SViewportFit computeViewportFit(quarl::u32 width, quarl::u32 height, quarl::f32 designWidth, quarl::f32 designHeight);

class GGameController : public quarl::IEventHandler {
  QUARL_DECLARE_EVENT_MAP()
public:
  GGameController();
  ~GGameController() override;

  bool init();
  bool run();

  quarl::scene::CSceneManager* getSceneManager() const { return sceneManager; }
  quarl::scene::CSceneManager* getLevelSceneManager() const { return levelSceneManager; }
  quarl::content::CContentManager* getContentManager() const { return contentManager; }
  quarl::u32 getLevelIndex() const { return levelIndex; }
  // The main menu and the map choose the level the next start opens.
  void setLevelIndex(quarl::u32 index) { levelIndex = index; }
  GLogosConfig* getLogosConfig() const { return logosConfig; }
  quarl::s32 getFrameTimeMs() const { return frameTimeMs; }
  quarl::CQuarlDeviceWin32* getDevice() const { return device; }
  const quarl::recti& getLeftBar() const { return leftBar; }
  const quarl::recti& getRightBar() const { return rightBar; }

  void collectGarbage();
  void addAtlasCollection(quarl::content::CAtlasTextureCollection* collection);
  void addFont(quarl::content::CFontBase* font);
  void fitViewport();
  void updateWindowSize();
  void updateCursor();

  void applySoundSettings();
  void quit();
  // Removes the player's saved game files ("_" + name and name) from the file system's user
  // data folder. Only names of the game's own form ("s" and six digits) are removed; anything
  // else is refused and logged.
  void deleteSavedFiles(quarl::content::CProfile* profile);
  // Gives a profile without one a saved-file name ("s" and six digits) that is free in the user
  // data folder, creates that file and saves the profile; answers the profile's saved-file
  // name (empty without a profile or when the file cannot be made).
  quarl::stringc reserveSaveFileName(quarl::content::CProfile* profile);
  // Shows the level scene of the current index in place of every scene. A level that cannot
  // be played does not open: its configuration file does not read whole or names no objective
  // the game knows (it would be won at its first update), or its scene file does not load as a
  // level scene. One line names the file and the level map is shown instead.
  void loadLevelScene();
  // Open the briefing of the next level, or of the level at index (0 to 39; others do nothing).
  // Whether the briefing opened, so that a caller can act on a level that does not.
  bool loadNextLevel();
  bool loadLevel(quarl::u32 index);
  // The hidden debug keys behind the unlock word (driver switch, screenshot); always false.
  // Builds with the debug keys call it from onKeyDown.
  bool onDebugKey(quarl::CEventKeyInputDown* event);
  // The screenshot the debug key asked for, taken from the frame being drawn (the driver
  // reads the frame before it is presented); nothing when none was asked for.
  void writeRequestedScreenshot();
  bool showTextInput(const quarl::stringw& hint, bool flag);
  bool hideTextInput();

  // Life-cycle and platform hooks that nothing in the game calls on this system; a host that
  // drives the game from outside (suspend, injected input, text prompts, logins) uses them.
  // Saves the player profiles and leaves the game on the null video driver.
  void onPause();
  // Back on the game's own video driver.
  void OnResume();
  // The window's drawing area changed: the driver learns the size and the canvas is refitted.
  void onResize(quarl::u32 width, quarl::u32 height);
  void injectKeyDown(quarl::u32 keyCode, quarl::wchar character);
  void injectKeyUp(quarl::u32 keyCode, quarl::wchar character);
  void injectMouseDown(quarl::s32 x, quarl::s32 y);
  void injectMouseMove(quarl::s32 x, quarl::s32 y);
  // The release, then the pointer leaves the screen as after any touch.
  void injectMouseUp(quarl::s32 x, quarl::s32 y);
  void postTextEdited(const quarl::stringw& text);
  void postFBLogin(bool loggedIn);
  void postTWLogin(bool loggedIn);
  // Pausing makes the audio driver inactive; false makes it active again.
  void setAudioPaused(bool paused);
  // Social-network queries of other platforms: none exists here, so each answers false.
  bool isFBLoggedIn();
  bool isTWLoggedIn();
  bool loginFB();
  bool loginTW();
  bool logoutFB();
  bool logoutTW();
  bool postToFB(const quarl::stringw& text);
  bool postToTW(const quarl::stringw& text);

  virtual bool onDriverCreated(quarl::CEventVideoDriverCreated* event);
  // The window's drawing area is not always the size asked for (full screen without a window
  // manager keeps the first size): the canvas follows the size the driver now draws on.
  virtual bool onWindowResized(quarl::CEventWindowResized* event);
  virtual bool onUpdate(quarl::CEventSystemFlowUpdate* event);
  virtual bool onRender(quarl::CEventSystemFlowRender* event);
  virtual bool onActivate(quarl::CEventSystemFlowWindowActivate* event);
  virtual bool onCloseRequest(quarl::CEventSystemFlowCloseRequest* event);
  virtual bool onMouseMove(quarl::CEventMouseInputMove* event);
  virtual bool onMouseDown(quarl::CEventMouseInputLMouseDown* event);
  virtual bool onMouseUp(quarl::CEventMouseInputLMouseUp* event);
  virtual bool onKeyDown(quarl::CEventKeyInputDown* event);
  // The form of collectGarbage the event map calls: nothing without a content manager.
  bool onCollectGarbage(quarl::IEvent* event);
  bool ignoreEvent(quarl::IEvent* event);
  bool takeEvent(quarl::IEvent* event);

  bool isReleasePending() const { return releasePending; }

private:
  quarl::u32 levelIndex;
  quarl::vector2df designSize;
  quarl::recti leftBar;
  quarl::recti rightBar;
  quarl::core::CTaskScheduler* taskScheduler;
  quarl::core::CTaskScheduler* levelTaskScheduler;
  quarl::scene::CSceneManager* sceneManager;
  quarl::scene::CSceneManager* levelSceneManager;
  quarl::content::CContentManager* contentManager;
  GLogosConfig* logosConfig;
  quarl::array<quarl::content::CAtlasTextureCollection*> atlasCollections;
  quarl::array<quarl::content::CFontBase*> fonts;
  quarl::s32 frameTimeMs;
  bool renderEnabled;
  quarl::stringc typedKeys;
  bool releasePending;
  quarl::CQuarlDeviceWin32* device;
  // Whether the left button is down, followed from the button events the controller sees
  // first (in place of an asynchronous button-state query the window layer does not offer).
  bool leftButtonDown;
  // The video driver type start-up chose; resuming from a pause comes back to it.
  quarl::u32 gameDriverType;
};

// The one controller, set during init.
GGameController* getGameController();

// Whether name has the form the game gives saved files: "s" and six decimal digits.
bool isGameSavedFileName(const quarl::stringc& name);

// Adds one typed character (lower-cased, low 8 bits) to the window of the last 8; true, with
// the window emptied, when the window then starts with the unlock word.
bool feedUnlockWord(quarl::stringc& typedKeys, quarl::wchar character);
// Whether the debug keys are unlocked (only ever in builds with the debug keys).
bool areDebugKeysUnlocked();

// The files of the level at index (0 to 39): "scenes/LevelConfiguration<N>.xml" and
// "scenes/Scene<N>.qscn", N = index + 1.
std::string levelConfigurationPath(quarl::u32 levelIndex);
std::string levelScenePath(quarl::u32 levelIndex);
// The last level index (0-based) of the euro setting; the tropical levels follow it.
constexpr quarl::u32 kLastEuroLevelIndex = 19;
// The scene files a level reads beside its own as it is built: the template collection of its
// setting and the interface over its field.
std::string levelTemplatesPath(quarl::u32 levelIndex);
constexpr const char* kLevelInterfacePath = "scenes/GameInterfaceScene.qscn";

// Installs the engine's creators the game uses (drivers, managers, processors).
void installGameServices();

// The program: exit code 0 or 1.
int runGame(int argc, char** argv);

}  // namespace game
