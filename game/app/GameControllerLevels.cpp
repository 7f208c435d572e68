// The controller's level briefing and its hidden debug keys: opening a level's briefing with
// the level's help text and medal times, the driver switch and the screenshot.
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/ContentKey.h"
#include "engine/core/EngineServices.h"
#include "engine/core/PropertyCollection.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Path.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "game/app/ConfigurationBase.h"
#include "game/app/ContentProblems.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelConfiguration.h"
#include "game/app/StartLevelBriefing.h"

using namespace quarl;

namespace game {

namespace {

constexpr u32 kLastLevelIndex = 39;

// The briefing of level levelIndex + 1: its help text, its medal times (none on the first
// level), shown as the only scene of the main scene manager. Whether it opened.
bool openLevelBriefing(GGameController* controller) {
  content::CContentManager* content = controller->getContentManager();
  io::IFileSystem* files = content ? content->getFileSystem() : nullptr;
  if (!files) return false;
  const u32 index = controller->getLevelIndex();
  const std::string number = std::to_string(index + 1);

  // Without its file the level keeps the default medal times; the level itself then does not
  // open (loadLevelScene).
  GLevelConfiguration* configuration = new GLevelConfiguration();
  configuration->loadFile(files, levelConfigurationPath(index));
  auto release = [&] { configuration->drop(); };

  IContentObject* object = content->getContent(ContentTypes::SceneNode, stringw(u"scenes/StartLevelScene.qscn"), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  IStartLevelBriefing* briefing = castToStartLevelScene<IStartLevelBriefing>(node);
  scene::CSceneNode* shown = scene::castToSceneNode(node);
  if (!briefing || !shown) {
    if (object) object->drop();
    release();
    return false;
  }

  if (content::CDictionary* dictionary = EngineServices::get()->getDictionary()) {
    const stringw none;
    briefing->setHelpText(
        dictionary->format(stringc(("ttr" + number + "_first_meeting").c_str()), none, none, none, none));
  }
  // Every level's results grade the play time against these, the first level's too.
  briefing->setMedalTimes(configuration->getLevelTimingGold(), configuration->getLevelTimingSilver(),
                          configuration->getLevelTiming());
  scene::CSceneManager* scenes = controller->getSceneManager();
  const bool opened = scenes && scenes->setScene(shown);
  controller->collectGarbage();
  object->drop();
  release();
  return opened;
}

// Shows the level map in place of every scene; whether it could.
bool showLevelMap(GGameController* controller) {
  content::CContentManager* content = controller->getContentManager();
  scene::CSceneManager* scenes = controller->getSceneManager();
  if (!content || !scenes) return false;
  IContentObject* object = content->getContent(ContentTypes::SceneNode, stringw(u"scenes/MapScene.qscn"), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  scene::CSceneNode* map = node && node->isKindOf(GameSceneClassId::MapScene) ? scene::castToSceneNode(node) : nullptr;
  const bool shown = map && scenes->setScene(map, scene::CSceneNode::navToState());
  if (object) object->drop();
  return shown;
}

// Why the level at index cannot be played, judged by its configuration file; empty when it can.
std::string levelConfigurationFault(io::IFileSystem* files, u32 index) {
  GLevelConfiguration* configuration = new GLevelConfiguration();
  const bool whole = configuration->loadFile(files, levelConfigurationPath(index));
  const u32 objectives = configuration->getObjectives().size();
  configuration->drop();
  if (!whole) return "missing or not a whole level configuration file";
  // Objectives are polled until all are complete: with none the level is won at once.
  if (objectives == 0) return "no objective the game knows";
  return std::string();
}

// The first "screenshot<N>.jpg" of the folder that does not exist yet, N counting from 0.
stringw nextScreenshotPath(io::IFileSystem* files, const stringw& folder) {
  for (u32 n = 0;; ++n) {
    stringw path = folder;
    path += stringw(("/screenshot" + std::to_string(n) + ".jpg").c_str());
    if (!files->existFile(path, false)) return path;
  }
}

bool canCreate(io::IFileSystem* files, const stringw& path) {
  io::IWriteFile* file = files->createAndWriteFile(path, false);
  if (!file) return false;
  file->drop();
  return true;
}

// The first scene file found cut short while the level scene loads; empty when none was.
stringw gCutSceneFile;

// The values of the level's scene files that hold no number their type can use, as
// 'Key "text"': the engine reads "nan" as 0 and "1e39" as infinite without a word.
std::vector<std::string> gUnusableSceneNumbers;

void noteSceneNumber(void*, const CPropertyCollection& collection, u32 index, const stringw& text) {
  if (holdsUsableNumber(collection.getAt(index), text)) return;
  gUnusableSceneNumbers.push_back(std::string(collection.getNameAt(index).c_str()) + " \"" +
                                  std::string(stringc(text).c_str()) + "\"");
}

void noteCutSceneFile(const stringw& path) {
  if (gCutSceneFile.empty()) gCutSceneFile = path;
}

// The scene file at path through the content cache (a new reference, or null), the first file
// of it found cut short noted in gCutSceneFile.
IContentObject* loadNotingCut(content::CContentManager* content, const std::string& path) {
  gCutSceneFile = stringw();
  const scene::CutSceneFileReport outer = scene::setCutSceneFileReport(&noteCutSceneFile);
  IContentObject* object = content->getContent(ContentTypes::SceneNode, stringw(path.c_str()), true);
  scene::setCutSceneFileReport(outer);
  return object;
}

// Why the scene file just loaded from file is of no use for being cut short; empty when
// nothing of it was.
std::string cutSceneFault(const std::string& file) {
  if (gCutSceneFile.empty()) return std::string();
  // The file itself, or one of the files it takes its parts from.
  const std::string cut(stringc(gCutSceneFile).c_str());
  gCutSceneFile = stringw();
  const bool own = cut.size() >= file.size() && cut.compare(cut.size() - file.size(), file.size(), file) == 0;
  return own ? "not a whole scene file" : "its part " + cut + " is not a whole scene file";
}

// Why the level scene that loaded from file cannot be played; empty when it can.
std::string levelSceneFault(scene::CBaseNode* node, const std::string& file) {
  const std::string cut = cutSceneFault(file);
  if (!cut.empty()) return cut;
  if (!node) return "missing or not a scene file";
  // Another root would be shown without a level in it, and the briefing's button would stay
  // pressed on nothing.
  if (!node->isKindOf(GameSceneClassId::MainGameScene)) return "its root is not a GMainGameScene";
  return std::string();
}

bool gDebugKeysUnlocked = false;
// Set by the screenshot key, taken by the next frame drawn.
bool gScreenshotRequested = false;

}  // namespace

bool areDebugKeysUnlocked() { return gDebugKeysUnlocked; }

std::string levelConfigurationPath(u32 levelIndex) {
  return "scenes/LevelConfiguration" + std::to_string(levelIndex + 1) + ".xml";
}

std::string levelScenePath(u32 levelIndex) { return "scenes/Scene" + std::to_string(levelIndex + 1) + ".qscn"; }

std::string levelTemplatesPath(u32 levelIndex) {
  return levelIndex <= kLastEuroLevelIndex ? "scenes/TemplateCollectionEuro.qscn" : "scenes/TemplateCollectionTropic.qscn";
}

void GGameController::loadLevelScene() {
  if (!contentManager) return;
  const std::string refused = "level " + std::to_string(levelIndex + 1) + " does not open, back to the level map";
  std::string file = levelConfigurationPath(levelIndex);
  std::string fault = levelConfigurationFault(contentManager->getFileSystem(), levelIndex);
  if (fault.empty()) {
    file = levelScenePath(levelIndex);
    // A level cut short would open without what its file holds after the cut: a field whose
    // tasks can never be met. It is refused as a cut configuration file is.
    gUnusableSceneNumbers.clear();
    const SPropertyTextObserver outerNumbers = setPropertyTextObserver({&noteSceneNumber, nullptr});
    IContentObject* object = loadNotingCut(contentManager, file);
    setPropertyTextObserver(outerNumbers);
    scene::CBaseNode* node = scene::contentToNode(object);
    fault = levelSceneFault(node, file);
    // So are the files it reads as it is built, which would leave it without its tutor, its
    // tasks or its templates. What they load stays cached, held here, until the build has
    // taken its copies, so that they are read once.
    IContentObject* held[2] = {nullptr, nullptr};
    const std::string shared[2] = {levelTemplatesPath(levelIndex), kLevelInterfacePath};
    for (u32 i = 0; i < 2 && fault.empty(); ++i) {
      if (IContentObject* copy = loadNotingCut(contentManager, shared[i])) copy->drop();
      fault = cutSceneFault(shared[i]);
      if (!fault.empty()) {
        file = shared[i];
      } else if ((held[i] = contentManager->findCached(ContentTypes::SceneNode,
                                                        ContentKey(contentManager, stringw(shared[i].c_str()))))) {
        held[i]->grab();
      }
    }
    // A refused file leaves nothing in the cache: it is read again when next asked for.
    collectGarbage();
    if (fault.empty()) {
      for (const std::string& value : gUnusableSceneNumbers) reportContentProblem(file, value + " is not a finite number");
      gUnusableSceneNumbers.clear();
      if (sceneManager) sceneManager->setScene(scene::castToSceneNode(node));
      object->drop();
    } else if (object) {
      object->drop();
    }
    for (IContentObject* kept : held)
      if (kept) kept->drop();
    if (held[0] || held[1]) collectGarbage();
    if (fault.empty()) return;
  }
  reportContentProblem(file, fault + ": " + refused);
  showLevelMap(this);
}

bool GGameController::loadNextLevel() {
  if (levelIndex + 1 > kLastLevelIndex) return false;
  ++levelIndex;
  return openLevelBriefing(this);
}

bool GGameController::loadLevel(u32 index) {
  if (index > kLastLevelIndex) return false;
  levelIndex = index;
  return openLevelBriefing(this);
}

bool GGameController::onDebugKey(CEventKeyInputDown* event) {
  if (feedUnlockWord(typedKeys, event->getCharacter())) gDebugKeysUnlocked = true;
  if (!gDebugKeysUnlocked || !device) return false;
  if (!event->isShiftDown() || !event->isControlDown()) return false;

  if (event->getKeyCode() == 68) {
    // Cycles between OpenGL and the null driver.
    SQuarlCreationParameters parameters = device->getCreationParameters();
    parameters.driverType = parameters.driverType == 3 ? 0 : 3;
    device->setParameters(parameters);
    collectGarbage();
  } else if (event->getKeyCode() == 83 && device->getVideoDriver()) {
    gScreenshotRequested = true;
  }
  return false;
}

void GGameController::writeRequestedScreenshot() {
  if (!gScreenshotRequested) return;
  gScreenshotRequested = false;
  video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
  io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
  if (!driver || !files || !contentManager) return;
  video::CImage* image = driver->takeScreenshot();
  if (!image) return;
  // The working folder when a file can be made there, else the player's own data folder.
  const stringw working = io::getWorkingDirectory();
  stringw path = working.empty() ? stringw() : nextScreenshotPath(files, working);
  if (path.empty() || !canCreate(files, path)) {
    const stringw own = files->getUserDataFolder();
    path = own.empty() ? stringw() : nextScreenshotPath(files, own);
  }
  if (!path.empty()) contentManager->saveContent(ContentTypes::Image, image, path, nullptr);
  image->drop();
}

}  // namespace game
