/*
 * Starts the game and keeps it running. runGame picks the data folder, makes it the working
 * folder, installs the engine services and creates the controller. Its init builds the device,
 * profile defaults, content manager, schedulers, both scene managers and sound groups, reads the
 * start-up files and shows the logo scene; run is then called until the device stops. The
 * controller is added as event handler 0, the content manager as 1, and the schedulers and main
 * scene manager as 2. Its event map turns button events into touch-like pointer moves, and render
 * draws the scene with black side bars that fitViewport keeps in step with the window.
 */
#include "game/app/GameController.h"

#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Random.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Timer.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/SingleInstanceGuard.h"
#include "engine/platform/StartupObjects.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/os/System.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/UIServices.h"
#include "engine/video/NullDriver.h"
#include "engine/video/CursorImage.h"
#include "engine/video/Image.h"
#include "engine/video/QuadBatch.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/VideoModeList.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/opengl/GLDriver.h"
#include "game/app/ContentProblems.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LogosConfig.h"

using namespace quarl;

namespace game {

namespace {
// Null until init has created the device and registered the game scenes; getGameController answers
// it from then on.
GGameController* gController = nullptr;

// Halves round upward: 2.5 gives 3, -2.5 gives -2 (floor of -2.0).
s32 roundToInt(f32 v) { return static_cast<s32>(std::floor(v + 0.5f)); }
// The same rounding kept as a float; computeViewportFit uses it for the canvas offset.
f32 roundHalfUp(f32 v) { return std::floor(v + 0.5f); }

void logLine(const char* text, s32 level) { CLogger::getInstance()->log(text, level); }

constexpr const char16_t* kLogoListFile = u"Rainholm/logo/Logos.xml";
constexpr const char16_t* kDictionaryFile = u"strings/GameDictionary.xml";
constexpr const char16_t* kSoundPackFile = u"sounds/SoundPack.xml";
constexpr const char16_t* kLogoSceneFile = u"scenes/LogosScene.qscn";

// One line per broken start-up file: its name, then the cause.
void logStartUpFile(const char16_t* path, const char* cause, s32 level) {
  stringw text(path);
  text += u": ";
  text += stringw(cause);
  CLogger::getInstance()->log(text, level);
}
// Optional files only warn; failStartUpFile is used just for the logo scene, whose failure ends
// start-up.
void warnStartUpFile(const char16_t* path, const char* cause) { logStartUpFile(path, cause, ELL_WARNING); }
void failStartUpFile(const char16_t* path, const char* cause) { logStartUpFile(path, cause, ELL_ERROR); }

// Set when the driver first exists and again whenever it is made anew.
void setTextureCreationFlags(video::IVideoDriver* driver) {
  driver->setTextureCreationFlag(4, false);
  driver->setTextureCreationFlag(16, true);
}
}  // namespace

GGameController* getGameController() { return gController; }

// The CEvent classes are matched by type, and the Reserved and LeftDoubleClick entries by event
// id. Entries mapped to ignoreEvent are answered false without any work.
QUARL_BEGIN_EVENT_MAP(GGameController, IEventHandler)
  QUARL_EVENT_ENTRY(CEventDeviceParametersApplied, ignoreEvent)
  QUARL_EVENT_ENTRY(CEventVideoDriverCreated, onDriverCreated)
  QUARL_EVENT_ENTRY(CEventWindowResized, onWindowResized)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved16, onCollectGarbage)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved18, takeEvent)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdate)
  QUARL_EVENT_ENTRY(CEventSystemFlowRender, onRender)
  QUARL_EVENT_ENTRY(CEventSystemFlowWindowActivate, onActivate)
  QUARL_EVENT_ENTRY(CEventSystemFlowCloseRequest, onCloseRequest)
  QUARL_EVENT_ENTRY(CEventSystemFlowClose, ignoreEvent)
  QUARL_EVENT_ENTRY(CEventMouseInputMove, onMouseMove)
  QUARL_EVENT_ENTRY(CEventMouseInputLMouseDown, onMouseDown)
  QUARL_EVENT_ENTRY(CEventMouseInputLMouseUp, onMouseUp)
  QUARL_EVENT_ENTRY(CEventMouseInputRMouseUp, ignoreEvent)
  QUARL_EVENT_ENTRY_ID(EventTypeId::LeftDoubleClick, ignoreEvent)
  QUARL_EVENT_ENTRY(CEventKeyInputDown, onKeyDown)
  QUARL_EVENT_ENTRY(CEventKeyInputUp, ignoreEvent)
QUARL_END_EVENT_MAP()

bool GGameController::ignoreEvent(IEvent*) { return false; }
bool GGameController::takeEvent(IEvent*) { return true; }

bool GGameController::onCollectGarbage(IEvent*) {
  collectGarbage();
  return false;
}

bool GGameController::onCloseRequest(CEventSystemFlowCloseRequest*) {
  logLine("CEventSystemFlowCloseRequest event received", ELL_INFORMATION);
  return false;
}

// leftButtonDown is set before the move is sent because the controller gets the move first
// (SelfThenChildren), and its onMouseMove lets moves pass only while the button is down or a
// release is pending. Clearing releasePending keeps a release and a press in the same frame from
// sending the pointer off-screen.
bool GGameController::onMouseDown(CEventMouseInputLMouseDown* event) {
  leftButtonDown = true;
  releasePending = false;
  if (device) {
    CEventMouseInputMove* move = new CEventMouseInputMove(event->getX(), event->getY());
    device->sendEvent(SendMode::SelfThenChildren, move);
    // Gives up the reference the new event started with.
    move->drop();
  }
  return false;
}

// Only marked here; the off-screen move is sent from the next onUpdate.
bool GGameController::onMouseUp(CEventMouseInputLMouseUp*) {
  leftButtonDown = false;
  releasePending = true;
  return false;
}

// Answers false during a drag and until a pending release is flushed, otherwise true; true is how
// hovering is withheld.
bool GGameController::onMouseMove(CEventMouseInputMove*) {
  // No hovering while the button is up: the pointer behaves like a touch.
  return !(releasePending || leftButtonDown);
}

// The step is truncated to whole milliseconds for getFrameTimeMs.
bool GGameController::onUpdate(CEventSystemFlowUpdate* event) {
  frameTimeMs = static_cast<s32>(event->getStep());
  if (releasePending) {
    if (device) {
      // (-1000, -1000) lies outside any window, so whatever was under the pointer sees it leave.
      CEventMouseInputMove* move = new CEventMouseInputMove(-1000, -1000);
      device->sendEvent(SendMode::ChildrenThenSelf, move);
      move->drop();
    }
    // Cleared only after the send: the controller gets the move last (ChildrenThenSelf) and must
    // still see releasePending set so that it lets the move pass.
    releasePending = false;
  }
  return false;
}

// Nothing is drawn while rendering is off, without a device or driver, or when beginScene fails;
// endScene is then not called either.
bool GGameController::onRender(CEventSystemFlowRender*) {
  if (!renderEnabled || !device) return false;
  video::IVideoDriver* driver = device->getVideoDriver();
  if (!driver) return false;
  if (!driver->beginScene(true, true, SColor(0, 255, 255, 255), nullptr, nullptr)) return false;
  if (sceneManager) sceneManager->render(driver);
  // The batch is flushed so that the scene's queued quads are drawn before the bars cover the side
  // strips.
  if (video::IQuadBatch* batch = driver->getQuadBatch()) batch->flush();
  const SColor black(255, 0, 0, 0);
  driver->draw2DRectangle(black, leftBar, nullptr);
  driver->draw2DRectangle(black, rightBar, nullptr);
  // Runs before endScene so the screenshot holds this frame with its bars.
  writeRequestedScreenshot();
  driver->endScene();
  return false;
}

bool GGameController::onActivate(CEventSystemFlowWindowActivate* event) {
  CSoundManager* sounds = device ? device->getSoundManager() : nullptr;
  // Covers the four sound groups init configures, with group 1 first; applySoundSettings treats
  // group 1 as the music.
  static const s32 kOrder[] = {1, 0, 2, 3};
  const bool active = event->isActive();
  if (active) logLine(" active", ELL_INFORMATION);
  if (sounds)
    for (s32 group : kOrder) sounds->setGroupPaused(!active, group);
  if (!active) logLine("! active", ELL_INFORMATION);
  return false;
}

// A new driver gets the texture flags again, and the window gets back the caption init stored from
// the dictionary. The canvas is refitted because the new driver may draw on another screen size.
bool GGameController::onDriverCreated(CEventVideoDriverCreated* event) {
  logLine("--->on event driver create", ELL_INFORMATION);
  if (video::IVideoDriver* driver = event->getVideoDriver()) setTextureCreationFlags(driver);
  if (device) {
    device->setWindowCaption(device->getSettings()->getStringW(DeviceSettings::TitleCaption));
  }
  fitViewport();
  return false;
}

bool GGameController::onWindowResized(CEventWindowResized*) {
  fitViewport();
  return false;
}

// Only ASCII capitals are lowered, and the character is cut to its low 8 bits. With a window of
// "xquillbo", typing "x" makes 9 characters; the window is trimmed to the last 8, "quillbox",
// which answers true and empties it.
bool feedUnlockWord(stringc& typed, wchar character) {
  wchar c = character;
  if (c >= u'A' && c <= u'Z') c = static_cast<wchar>(c - u'A' + u'a');
  typed.append(static_cast<char>(c & 0xFF));
  if (typed.size() > 8) typed = typed.subString(typed.size() - 8, 8);
  if (typed.size() == 8 && std::memcmp(typed.c_str(), "quillbox", 8) == 0) {
    typed = stringc();
    return true;
  }
  return false;
}

bool GGameController::onKeyDown(CEventKeyInputDown* event) {
#ifdef RAINHOLM_DEBUG_KEYS
  onDebugKey(event);
#else
  (void)event;
#endif
  return false;
}

// Example: "s000123" passes; "S000123" fails on the first letter, and "s12345" fails on its
// length.
bool isGameSavedFileName(const stringc& name) {
  if (name.size() != 7 || name[0] != 's') return false;
  for (u32 i = 1; i < 7; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Profile volumes run on a 0 to 100 scale, so 50 becomes 0.5. Groups 0, 2 and 3 share the sound
// volume and group 1 takes the music volume. Switching sound off zeroes all three groups but stops
// only groups 0 and 2.
void GGameController::applySoundSettings() {
  content::CProfileManager* profiles = device ? device->getProfileManager() : nullptr;
  content::CProfile* profile = profiles ? profiles->getCurrentProfile() : nullptr;
  CSoundManager* sounds = device ? device->getSoundManager() : nullptr;
  if (!profile || !sounds) return;
  const bool soundOn = profile->getBool("SoundOn");
  const bool musicOn = profile->getBool("MusicOn");
  const f32 soundVolume = soundOn ? profile->getFloat("SoundVolume") * 0.01f : 0.0f;
  for (s32 group : {0, 2, 3}) sounds->setGroupVolume(soundVolume, group);
  sounds->setGroupVolume(musicOn ? profile->getFloat("MusicVolume") * 0.01f : 0.0f, 1);
  if (!musicOn) sounds->stopGroup(1);
  if (!soundOn) {
    sounds->stopGroup(0);
    sounds->stopGroup(2);
  }
}

void GGameController::quit() {
  if (device) device->closeDevice();
}

void GGameController::deleteSavedFiles(content::CProfile* profile) {
  if (!profile || !device) return;
  const stringc name = profile->getString("SavedFileName");
  if (name.empty()) return;
  // The form is checked before any path is built, so a stored name such as "../s1" removes
  // nothing.
  if (!isGameSavedFileName(name)) {
    logLine(("Refused to remove saved files of an unexpected name: " + std::string(name.c_str())).c_str(), ELL_WARNING);
    return;
  }
  // The folder the saved files were reserved in (reserveSaveFileName).
  io::IFileSystem* files = device->getFileSystem();
  const stringw folder = files->getUserDataFolder();
  for (const stringw& file : {folder + u"/_" + stringw(name), folder + u"/" + stringw(name)}) {
    // A file that is not there was never written; any other failure is worth a line.
    if (!files->removeFile(file) && errno != ENOENT) {
      stringw text(u"Could not remove saved file ");
      text += file;
      CLogger::getInstance()->log(text, ELL_WARNING);
    }
  }
}

bool GGameController::showTextInput(const stringw&, bool) { return false; }
bool GGameController::hideTextInput() { return false; }

// Without a common profile, full screen is assumed. With a desktop wider than 1024, full screen
// takes the desktop size and windowed mode takes 1024 x 768, or 1024 x 720 on a desktop at most
// 768 high (1366 x 768 gives 720). A desktop 1024 wide or less always runs full screen at its own
// size, and the common profile's FullScreen is then saved as false.
void GGameController::updateWindowSize() {
  logLine("------------------------------->update window size", ELL_INFORMATION);
  if (!device) return;
  SQuarlCreationParameters parameters = device->getCreationParameters();
  content::CProfileManager* profiles = device->getProfileManager();
  content::CProfile* common = profiles ? profiles->getCommonProfile() : nullptr;
  const bool fullScreen = common ? common->getBool("FullScreen") : true;
  const dimension2d<u32> desktop = device->getVideoModeList()->getDesktopResolution();
  if (desktop.width > 1024) {
    if (fullScreen) {
      parameters.windowWidth = desktop.width;
      parameters.windowHeight = desktop.height;
      parameters.fullscreen = true;
    } else {
      parameters.windowWidth = 1024;
      parameters.windowHeight = desktop.height <= 768 ? 720 : 768;
      parameters.fullscreen = false;
    }
    device->setParameters(parameters);
    collectGarbage();
    fitViewport();
  } else {
    parameters.windowWidth = desktop.width;
    parameters.windowHeight = desktop.height;
    parameters.fullscreen = true;
    device->setParameters(parameters);
    fitViewport();
    if (common) {
      common->setBool("FullScreen", false);
      common->save();
    }
  }
}

// The profile's WindowsCursor choice passes a null image. Otherwise the game's image is loaded
// through the content manager, and the cursor stays as it was when the image does not load.
void GGameController::updateCursor() {
  ICursorControl* cursor = device ? device->getCursorControl() : nullptr;
  if (!cursor) return;
  content::CProfileManager* profiles = device->getProfileManager();
  content::CProfile* common = profiles ? profiles->getCommonProfile() : nullptr;
  if (common && common->getBool("WindowsCursor")) {
    video::setCursorImage(cursor, nullptr, 0, 0);
    return;
  }
  if (!contentManager) return;
  if (IContentObject* object = contentManager->getContent(ContentTypes::Image, stringw(u"Mistvale/cursor.png"), true)) {
    video::setCursorImage(cursor, static_cast<video::CImage*>(object), 2, 2);
    object->drop();
  }
}

// The canvas height always fills the window. Example, 2560 x 1080 with the 1366 x 768 design:
// scale 1.40625, width round(1920.94) = 1921, offset roundHalfUp(319.5) = 320. A window too narrow
// for 1024 design units at that scale (except at height 768) is squeezed horizontally. Example,
// 1280 x 1024: scaleY 1.333 gives 1365.3 > 1280, so scaleX = 1.25, width round(1707.5) = 1708,
// offset -214.
SViewportFit computeViewportFit(u32 width, u32 height, f32 designWidth, f32 designHeight) {
  const f32 w = static_cast<f32>(width);
  const f32 h = static_cast<f32>(height);
  SViewportFit fit{};
  fit.scaleY = h / designHeight;
  fit.scaleX = fit.scaleY;
  fit.scaledWidth = roundToInt(designWidth * fit.scaleY);
  fit.offsetX = roundHalfUp((w - static_cast<f32>(fit.scaledWidth)) / 2.0f);
  fit.squeezed = false;
  if (1024.0f * fit.scaleY > w && height != 768) {
    fit.squeezed = true;
    fit.scaleX = w / 1024.0f;
    fit.scaledWidth = roundToInt(designWidth * fit.scaleX);
    fit.offsetX = roundHalfUp((w - static_cast<f32>(fit.scaledWidth)) / 2.0f);
  }
  return fit;
}

// The bars start as the design's side strips until the first fitViewport; logosConfig is created
// and owned here and dropped in the destructor.
GGameController::GGameController()
    : levelIndex(0),
      designSize(1366.0f, 768.0f),
      leftBar(0, 0, 0, 768),
      rightBar(1024, 0, 1024, 768),
      taskScheduler(nullptr),
      levelTaskScheduler(nullptr),
      sceneManager(nullptr),
      levelSceneManager(nullptr),
      contentManager(nullptr),
      logosConfig(new GLogosConfig()),
      frameTimeMs(0),
      renderEnabled(true),
      releasePending(false),
      device(nullptr),
      leftButtonDown(false),
      gameDriverType(3) {
  addEventMask(15);
}

// Drops the references addAtlasCollection and addFont took, then the managers, with the device
// released last after everything it created.
GGameController::~GGameController() {
  for (u32 i = 0; i < atlasCollections.size(); ++i) atlasCollections[i]->drop();
  for (u32 i = 0; i < fonts.size(); ++i) fonts[i]->drop();
  auto release = [](auto*& object) {
    if (object) object->drop();
    object = nullptr;
  };
  release(taskScheduler);
  release(levelTaskScheduler);
  release(sceneManager);
  release(levelSceneManager);
  release(contentManager);
  release(logosConfig);
  release(device);
}

void GGameController::collectGarbage() {
  if (contentManager) contentManager->collectGarbage();
  // What was dropped here (and the first driver's objects before the window took its size)
  // would otherwise stay resident behind the heap's high trim threshold.
  os::returnFreedMemory();
}

// Takes its own reference, so the caller may drop its reference afterwards, as init does; null is
// ignored.
void GGameController::addAtlasCollection(content::CAtlasTextureCollection* collection) {
  if (!collection) return;
  collection->grab();
  atlasCollections.push_back(collection);
}

void GGameController::addFont(content::CFontBase* font) {
  if (!font) return;
  font->grab();
  fonts.push_back(font);
}

// Both scene managers get the same scale and offset, so main and level scenes line up.
void GGameController::fitViewport() {
  if (!sceneManager || !device || !device->getDeviceVideoDriver()) return;
  const dimension2d<u32> screen = device->getDeviceVideoDriver()->getScreenSize();
  const SViewportFit fit = computeViewportFit(screen.width, screen.height, designSize.x, designSize.y);
  if (fit.squeezed) logLine("--if--", ELL_INFORMATION);
  const vector3df scale(fit.scaleX, fit.scaleY, 1.0f);
  const vector3df position(fit.offsetX, 0.0f, 0.0f);
  sceneManager->setScale(scale);
  sceneManager->setPosition(position);
  if (levelSceneManager) {
    levelSceneManager->setScale(scale);
    levelSceneManager->setPosition(position);
  }
  // The bars cover the window strips left and right of the scaled canvas.
  const s32 left = static_cast<s32>(fit.offsetX);
  const s32 right = left + fit.scaledWidth;
  const s32 h = static_cast<s32>(screen.height);
  const s32 w = static_cast<s32>(screen.width);
  leftBar = recti(0, 0, left > 0 ? left : 0, h);
  rightBar = recti(right < w ? right : w, 0, w, h);
}

// False without a device, which ends runGame's loop at once.
bool GGameController::run() { return device && device->run(); }

bool GGameController::init() {
  SQuarlCreationParameters parameters;
  // A value from the environment goes through atoi, so text that is not a number gives driver type
  // 0.
  parameters.driverType = 3;
  if (const char* forced = std::getenv("RAINHOLM_VIDEO_DRIVER")) parameters.driverType = static_cast<u32>(std::atoi(forced));
  parameters.bits = 32;
  parameters.zBufferBits = 0;
  parameters.stencilBuffer = false;
  parameters.vsync = false;
  parameters.antiAlias = 0;
  parameters.useDesktopSize = true;
  parameters.highPrecisionFPU = false;
  parameters.audioDriverType = 1;
  if (const char* forced = std::getenv("RAINHOLM_AUDIO_DRIVER")) parameters.audioDriverType = static_cast<u32>(std::atoi(forced));
  parameters.audioThread = 1;

  // Recorded so that a resume can come back to the driver start-up chose.
  gameDriverType = parameters.driverType;
  // If creation fails, init returns before anything else exists, and the controller holds nothing
  // to release.
  device = createQuarlDeviceWin32(parameters);
  if (!device) return false;

  CPropertyCollection* settings = device->getSettings();
  settings->setStringW(DeviceSettings::PublisherName, stringw(u"Rainholm"));
  settings->setStringW(DeviceSettings::TitleName, stringw(u"Rainholm"));

  if (EngineServices::get()->getRandom()) EngineServices::get()->getRandom()->seed(device->getTimer()->getRealTime());

  if (video::IVideoDriver* driver = device->getVideoDriver()) setTextureCreationFlags(driver);
  device->setMinimumUpdateStep(15);
  device->setFixedUpdateStep(1000);

  // The defaults are set before loadProfiles. Level1 gets -1, and Level2 to Level40 get 0: one key
  // for each level index from 0 to 39.
  content::CProfileManager* profiles = device->getProfileManager();
  if (profiles) {
    content::CProfile* user = profiles->getUserProfileDefaults();
    user->setBool("SoundOn", true);
    user->setBool("MusicOn", true);
    user->setFloat("SoundVolume", 50.0f);
    user->setFloat("MusicVolume", 50.0f);
    user->setInt("Level1", -1);
    for (int i = 2; i <= 40; ++i) user->setInt(stringc(("Level" + std::to_string(i)).c_str()), 0);
    content::CProfile* common = profiles->getCommonProfileDefaults();
    common->setBool("FullScreen", true);
    common->setBool("WindowsCursor", false);
    profiles->loadProfiles();
  }

  // Runs before any scene file is loaded, and gController is set here, so getGameController
  // answers from this point even if init later fails.
  registerGameScenes(EngineServices::get()->getNodeFactory());
  gController = this;

  device->addEventHandler(this, 0);
  contentManager = device->createContentManager();
  if (contentManager) {
    // A level's collections hold every building, crop and site of the game; only what it
    // shows is decoded.
    contentManager->setDecodeWhenDrawn(true);
    device->addEventHandler(contentManager, 1);
  }
  taskScheduler = device->createTaskScheduler();
  if (taskScheduler) device->addEventHandler(taskScheduler, 2);
  levelTaskScheduler = device->createTaskScheduler();
  if (levelTaskScheduler) device->addEventHandler(levelTaskScheduler, 2);
  sceneManager = device->createSceneManager();
  if (sceneManager) {
    sceneManager->setSortDrawList(true);
    sceneManager->setTaskScheduler(taskScheduler);
    device->addEventHandler(sceneManager, 2);
  }
  levelSceneManager = device->createSceneManager();
  if (levelSceneManager) {
    levelSceneManager->setSortDrawList(true);
    levelSceneManager->setTaskScheduler(levelTaskScheduler);
  }

  io::IFileSystem* files = device->getFileSystem();
  // Both archives are optional: only one that is there is mounted (a failed mount logs).
  for (const char16_t* archive : {u"images", u"images.qca"}) {
    // The project's own archive carries no password.
    if (files->existFile(stringw(archive), false)) files->addFileArchive(stringw(archive));
  }

  if (IAudioDriver* audio = device->getAudioDriver()) audio->setStreamingThreshold(262144);
  if (CSoundManager* sounds = device->getSoundManager()) {
    // One row per group, giving fade-out and fade-in times in milliseconds and the most cues
    // playing at once. Music (group 1) plays one cue at a time and is the only group that fades
    // in.
    static const struct {
      s32 group;
      s32 fadeOut;
      s32 fadeIn;
      u32 maxPlaying;
    } kGroups[] = {{1, 1000, 1000, 1}, {0, 1000, 0, 2}, {2, 1000, 0, 8}, {3, 1000, 0, 8}};
    for (const auto& g : kGroups) {
      SSoundGroup& group = sounds->getGroup(g.group);
      group.onFull = 1;
      group.fadeOutMs = g.fadeOut;
      group.fadeInMs = g.fadeIn;
      group.maxPlaying = g.maxPlaying;
    }
  }
  // Stored settings only reach the sound groups when a current profile was loaded.
  if (profiles && profiles->getCurrentProfile()) applySoundSettings();

  // Start-up goes on without a broken optional file, but says which one and why.
  if (io::IXMLReader* reader = files->createXMLReader(stringw(kLogoListFile))) {
    if (!logosConfig->load(reader)) warnStartUpFile(kLogoListFile, "cut short or not a logo list (no end of \"Logos\")");
    reader->drop();
  } else {
    warnStartUpFile(kLogoListFile, "missing: no logos are shown");
  }
  // The caption is stored in the settings as well, so onDriverCreated can give it back to a new
  // window.
  if (io::IXMLReader* reader = files->createXMLReader(stringw(kDictionaryFile))) {
    if (content::CDictionary* dictionary = EngineServices::get()->getDictionary()) {
      dictionary->load(reader);
      if (!dictionary->findText("TitleName")) warnStartUpFile(kDictionaryFile, "no \"TitleName\" entry (cut short or not a dictionary)");
      const stringw caption = dictionary->lookup("TitleName");
      settings->setStringW(DeviceSettings::TitleCaption, caption);
      device->setWindowCaption(caption);
    }
    reader->drop();
  } else {
    warnStartUpFile(kDictionaryFile, "missing: the window keeps its caption");
  }

  // Without a content manager none of the content below can load, so start-up fails here, after
  // the start-up files have been read.
  if (!contentManager) return false;
  static const char16_t* const kCollections[] = {u"atlasCollection/menu.xml", u"atlasCollection/map.xml",
                                                 u"atlasCollection/interface.xml", u"atlasCollection/ress.xml"};
  static const char* const kCollectionLog[] = {"add1", "add2", "add4", "add5"};
  // Each collection is logged with its tag (add1, add2, add4, add5) once it loads. A collection
  // with no pages is warned about but still kept.
  for (u32 i = 0; i < 4; ++i) {
    IContentObject* object = contentManager->getContent(ContentTypes::AtlasTextureCollection, stringw(kCollections[i]), true);
    if (!object) {
      // Each collection is optional; one that is there but does not load is broken.
      if (files->existFile(stringw(kCollections[i]), true)) warnStartUpFile(kCollections[i], "not a readable atlas collection");
      continue;
    }
    auto* collection = static_cast<content::CAtlasTextureCollection*>(object);
    // Garbage reads as a collection without a single page. Its frames are no measure: on a
    // driver that makes no textures (the null driver) a sound collection has none either.
    if (collection->getPageCount() == 0) warnStartUpFile(kCollections[i], "not a readable atlas collection (no atlas pages)");
    addAtlasCollection(collection);
    object->drop();
    logLine(kCollectionLog[i], ELL_INFORMATION);
  }

  // The game's templates are set only when the root really is a template collection; anything else
  // is dropped unused.
  if (IContentObject* object = contentManager->getContent(ContentTypes::SceneNode, stringw(u"scenes/TemplateCollectionGame.qscn"), true)) {
    auto* node = static_cast<scene::CBaseNode*>(object);
    if (node->isKindOf(scene::NodeClassId::TemplateCollection) && sceneManager) sceneManager->setTemplateCollection(node);
    object->drop();
  }
  // An incomplete pack still registers the cues it did read.
  if (IContentObject* object = contentManager->getContent(ContentTypes::SoundPack, stringw(kSoundPackFile), true)) {
    auto* pack = static_cast<CSoundPack*>(object);
    if (!pack->isComplete()) warnStartUpFile(kSoundPackFile, "cut short or not a sound pack (no end of \"SoundPack\")");
    if (device->getSoundManager()) pack->registerCues(device->getSoundManager());
    object->drop();
  } else if (files->existFile(stringw(kSoundPackFile), true)) {
    warnStartUpFile(kSoundPackFile, "not a readable sound pack");
  }
  collectGarbage();

  // The one file start-up cannot do without. A missing file returns false silently here, and
  // runGame reports it; a file that exists but does not load is logged.
  IContentObject* logo = contentManager->getContent(ContentTypes::SceneNode, stringw(kLogoSceneFile), true);
  if (!logo) {
    if (files->existFile(stringw(kLogoSceneFile), true)) failStartUpFile(kLogoSceneFile, "not a readable scene file");
    return false;
  }
  collectGarbage();
  // As on the level paths: a root that is no scene cannot be shown, and without the logo
  // scene the game cannot start.
  scene::CSceneNode* logoScene = scene::castToSceneNode(scene::contentToNode(logo));
  if (!logoScene) {
    failStartUpFile(kLogoSceneFile, "its root is not a scene node");
    logo->drop();
    return false;
  }
  // Another class shows the file but never plays the logos or opens the main menu.
  if (!logoScene->isKindOf(GameSceneClassId::LogosScene))
    warnStartUpFile(kLogoSceneFile, "its root is not the logos scene (\"GLogosScene\"): no logos are shown");
  if (sceneManager) sceneManager->setScene(logoScene);
  logo->drop();
  // The window is sized after the scene is set, and updateWindowSize refits the viewport for the
  // new size.
  updateWindowSize();
  updateCursor();
  return true;
}

}  // namespace game

namespace game {

namespace {
// The data folder: RAINHOLM_DATA when set, else "data" beside the executable, else the
// executable's own folder. Never the caller's working folder.
std::string findDataFolder() {
  if (const char* forced = std::getenv("RAINHOLM_DATA")) {
    if (*forced) return forced;
  }
  // readlink writes no terminator, so one byte is kept free and the returned length places it. For
  // "/opt/rh/rainholm", the folder is "/opt/rh" and "/opt/rh/data" is tried first.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string folder = ".";
  if (n > 0) {
    path[n] = 0;
    folder = path;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  }
  const std::string beside = folder + "/data";
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder;
}

// A frame that is no rectangle of its page would draw the whole page, or what lies past it, in
// its place: the game goes on without it, as without a missing frame, and says so.
void reportWrongAtlasFrame(const content::SWrongAtlasFrame& wrong) {
  // One content-problem line per frame, naming its file, frame, rectangle and page size.
  reportContentProblem(stringc(wrong.file).c_str(),
                       "atlas frame \"" + std::string(stringc(wrong.frame).c_str()) + "\" r=\"" +
                           std::string(stringc(wrong.rect).c_str()) + "\" is not within its page of " +
                           std::to_string(wrong.pageSize.width) + " x " + std::to_string(wrong.pageSize.height) +
                           ": passed over");
}

}  // namespace

// Must run before any device is created, because init's createQuarlDeviceWin32 and the drivers
// depend on these installs.
void installGameServices() {
  video::installVideoServices();
  video::installNullVideoDriver();
  video::installOpenGLVideoDriver();
  scene::installSceneServices();
  scene::installSceneManagerFactory();
  content::installContentServices();
  content::installProfileManagerFactory();
  scene::installUIServices();
  installAudioServices();
  installQuarlDeviceWin32();
  content::setWrongAtlasFrameReport(&reportWrongAtlasFrame);
}

int runGame(int argc, char** argv) {
  // The crash handler and the single-instance guard come first; a later copy ends at once.
  CStartupObjects& startup = startupObjects();
  CSingleInstanceGuard& guard = startup.getGuard();
  if (guard.isSecondInstance()) return 0;
  // An empty argv[0] is passed on as "".
  startup.setPaths(argc > 0 && argv[0] ? argv[0] : "");
  const std::string data = findDataFolder();
  // Every later path is relative, so init reads from the data folder only after this change of
  // folder.
  if (chdir(data.c_str()) != 0) {
    CLogger::getInstance()->log(("Game data folder not found: " + data).c_str(), ELL_ERROR);
    return 1;
  }
  CLogger::getInstance()->log(("Game data folder: " + data).c_str(), ELL_INFORMATION);
  installGameServices();
  GGameController* controller = new GGameController();
  if (!controller->init()) {
    // Tells missing content apart from other start-up failures.
    if (access("scenes/LogosScene.qscn", F_OK) != 0)
      CLogger::getInstance()->log(("No game content: scenes/LogosScene.qscn is missing in " + data).c_str(), ELL_ERROR);
    CLogger::getInstance()->log("Failed to initialize game", ELL_ERROR);
    controller->drop();
    return 1;
  }
  // The guard knows the main window only while the loop runs; it is cleared before the controller
  // and its device are released.
  guard.setMainWindow(controller->getDevice()->getWindow());
  while (controller->run()) {
  }
  guard.setMainWindow(nullptr);
  controller->drop();
  return 0;
}

}  // namespace game
