// The game started on the test pack in a child process, for the scene tests that need the
// real controller, profile store and scene manager: either over the pack itself, the child
// reporting its own failures, or over a data folder made of the pack and the test's own files
// with an active player, the body's report handed back. And the input the player gives it, sent
// into the device's event path or straight to a scene.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/Matrix4.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelObjectives.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/FrontEndScenes.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/game/app/ObjectiveStandIn.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game::test {

using namespace quarl;

// In a child process: the game started over the folder (prepare runs first, to install
// creators of stand-in classes), body run on it. The child's exit code: body's, or 100 when
// the folder is not there, 101 when the game does not start.
inline int runStartedGame(const std::string& folder, const std::function<int(GGameController*)>& body,
                          const std::function<void()>& prepare = {}) {
  return quarl::test::runChild([&] {
    if (chdir(folder.c_str()) != 0) return 100;
    installGameServices();
    installFrontEndScenes();
    if (prepare) prepare();
    GGameController* controller = new GGameController();
    const int code = controller->init() ? body(controller) : 101;
    controller->drop();
    return code;
  });
}

// Runs body on a game started on the test pack in a child process. The child's failures are
// reported by the child; the parent fails when the child had any.
inline void inStartedGame(const char* videoDriver, const std::function<void(GGameController*)>& body) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment(videoDriver);
  const int code = runStartedGame(QUARL_TEST_DATA_DIR, [&](GGameController* controller) {
    body(controller);
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "the started game's checks failed (see above)";
}

// The test pack with a "scenes" folder of the test's own: the pack's scene files are linked
// into it one by one, so a test adds or replaces scene files without touching the pack.
class GameData {
public:
  GameData() {
    const std::string pack = QUARL_TEST_DATA_DIR;
    for (const std::string& entry : quarl::test::filesIn(pack)) {
      if (entry == "scenes" || entry == "sounds") continue;
      ::symlink((pack + "/" + entry).c_str(), dir.file(entry).c_str());
    }
    for (const std::string folder : {"scenes", "sounds"}) {
      ::mkdir(dir.file(folder).c_str(), 0700);
      for (const std::string& entry : quarl::test::filesIn(pack + "/" + folder))
        ::symlink((pack + "/" + folder + "/" + entry).c_str(), dir.file(folder + "/" + entry).c_str());
    }
  }
  // The pack's sound pack with the menu and results music, which the scenes start and stop.
  void addMusicCues() const {
    std::string soundPack = quarl::test::readFileBytes(std::string(QUARL_TEST_DATA_DIR) + "/sounds/SoundPack.xml");
    const std::string cues =
        "\t<SoundCue Name=\"Music_Menu\" GroupID=\"1\" Loop=\"true\" StreamingType=\"0\">\n\t\t<Sound Filename=\"tune.ogg\" />\n"
        "\t</SoundCue>\n\t<SoundCue Name=\"Music_Game_Statistic\" GroupID=\"1\" Loop=\"true\" StreamingType=\"0\">\n"
        "\t\t<Sound Filename=\"tune.ogg\" />\n\t</SoundCue>\n";
    soundPack.insert(soundPack.find("</SoundPack>"), cues);
    put("sounds/SoundPack.xml", soundPack);
  }
  // Writes (or replaces) a file, relative to the folder.
  void put(const std::string& relative, const std::string& bytes) const {
    ::unlink(dir.file(relative).c_str());
    quarl::test::writeFileBytes(dir.file(relative), bytes);
  }
  // Takes a pack file out of the folder, so the game finds none.
  void remove(const std::string& relative) const { ::unlink(dir.file(relative).c_str()); }
  const std::string& path() const { return dir.path(); }

private:
  quarl::test::TempDir dir;
};

// A scene file whose root is of the type and has the name, with the children given as XML.
inline std::string sceneOfType(const std::string& type, const std::string& name = "Root", const std::string& children = "") {
  return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"" + type + "\">\n<Properties>\n<string Name=\"Name\" Value=\"" + name +
         "\" />\n</Properties>\n" + children + "</SceneNode>\n";
}

// A stand-in for a game scene class not built here (the loading scene, the level scene): a
// scene of the class's id that counts the runs of its update task.
template <s32 ClassId>
class StandInScene : public GBaseScene {
public:
  StandInScene(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager)
      : GBaseScene(key, parent, manager) {}
  scene::CBaseNode* clone(scene::CBaseNode* newParent, scene::CSceneManager* manager) override {
    if (!manager) manager = getSceneManager();
    auto* copy = new StandInScene(&getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }
  s32 getTypeId() const override { return ClassId; }
  bool isKindOf(s32 id) const override { return id == ClassId || GBaseScene::isKindOf(id); }
  bool run(u32) override {
    ++runs;
    return true;
  }
  static inline int runs = 0;
};

// The level scene stand-in of the class's id, and the objective stand-in.
inline void installLevelStandIns() {
  installGameSceneCreator(u"GMainGameScene", &createGameScene<StandInScene<GameSceneClassId::MainGameScene>>);
  GLevelObjectives::installCreator(&createStandInObjective);
}

// A level the controller opens once installLevelStandIns ran: its configuration with one
// stand-in objective and its scene file, of the level's class, with the name.
inline void putPlayableLevel(const GameData& data, u32 number, const std::string& name) {
  const std::string n = std::to_string(number);
  data.put("scenes/LevelConfiguration" + n + ".xml",
           "<?xml version=\"1.0\"?>\n<Level>\n<Objectives>\n<Objective Type=\"standIn\"/>\n</Objectives>\n</Level>\n");
  data.put("scenes/Scene" + n + ".qscn", sceneOfType("GMainGameScene", name));
}

// Starts the game over the folder in a child with an active player "Ann" whose level values
// are given (the rest keep the defaults), runs body and answers its report. prepare runs in
// the child before the game starts.
inline std::string inStartedGame(const std::string& folder, const std::vector<s32>& levels,
                                 const std::function<std::string(GGameController*)>& body,
                                 const std::function<void()>& prepare = {}) {
  quarl::test::TempDir out;
  const std::string report = out.file("report.txt");
  const int code = runStartedGame(
      folder,
      [&](GGameController* controller) {
        std::string text = "no player";
        content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
        if (profiles->addUserProfile(stringw(u"Ann")) && profiles->setActiveUserProfileByName(stringw(u"Ann"))) {
          content::CProfile* player = profiles->getCurrentProfile();
          for (u32 i = 0; i < levels.size(); ++i)
            player->setInt(stringc(("Level" + std::to_string(i + 1)).c_str()), levels[i]);
          text = body(controller);
        }
        return quarl::test::writeFileBytes(report, text) ? 0 : 11;
      },
      prepare);
  if (code != 0) return "child ended with " + std::to_string(code);
  return quarl::test::readFileBytes(report);
}

template <typename E, typename... A>
void send(CQuarlDeviceWin32* device, A... args) {
  E* event = new E(args...);
  device->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// One update step of the whole game: schedulers, scene managers and their queues.
inline void update(GGameController* controller, u32 ms = 16) { send<CEventSystemFlowUpdate>(controller->getDevice(), ms); }

// Enough steps for the transitions under way to end.
inline void settle(GGameController* controller) {
  for (int i = 0; i < 4; ++i) update(controller);
}

// Update steps long enough for every scene's update task, so that queued scene events,
// transitions and update tasks all run.
inline void step(GGameController* controller, int count = 3) {
  for (int i = 0; i < count; ++i) update(controller, 40u);
}

inline scene::CSceneNode* currentScene(GGameController* controller) {
  return controller->getSceneManager()->getCurrentScene();
}

// The scene file's root through the controller's content manager; null when it is no scene.
// The caller owns the reference.
inline scene::CSceneNode* loadScene(GGameController* controller, const char16_t* path) {
  IContentObject* object = controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(path), true);
  scene::CBaseNode* node = scene::contentToNode(object);
  scene::CSceneNode* loaded = scene::castToSceneNode(node);
  if (!loaded && object) object->drop();
  return loaded;
}

// Loads a scene file of the pack and makes it the only scene shown, then the update steps.
inline scene::CSceneNode* showScene(GGameController* controller, const char16_t* path) {
  scene::CSceneNode* loaded = loadScene(controller, path);
  if (loaded) {
    controller->getSceneManager()->setScene(loaded);
    loaded->drop();
  }
  step(controller);
  return loaded;
}

// Loads the scene file and makes it the only scene of the main scene manager, settled.
inline scene::CSceneNode* showOnly(GGameController* controller, const char16_t* path) {
  scene::CSceneNode* scene = loadScene(controller, path);
  if (!scene) return nullptr;
  controller->getSceneManager()->setScene(scene);
  scene->drop();
  settle(controller);
  return scene;
}

// Opens a scene file over the current scene as the menus do (kept underneath).
inline scene::CSceneNode* openOver(GGameController* controller, const char16_t* path) {
  scene::CSceneNode* opened = currentScene(controller)->navigateTo(stringw(path), true);
  step(controller);
  return opened;
}

inline NameId nameId(const char* text) { return NameId(stringc(text)); }

// The node at a path of names below the node ("Scene/bg/gold"); null when one is missing.
inline scene::CBaseNode* nodeAt(scene::CBaseNode* from, const std::string& path) {
  scene::CBaseNode* node = from;
  size_t start = 0;
  while (node && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    node = node->findChild(nameId(name.c_str()), 1);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return node;
}

// A node below the scene's "Scene" by its name.
inline scene::CBaseNode* sceneChild(scene::CBaseNode* scene, const char* name) {
  return nodeAt(scene, std::string("Scene/") + name);
}

// Where a point of the node, given in its own coordinates, lies in the window.
inline vector2di windowPoint(scene::CBaseNode* node, f32 x, f32 y) {
  node->refreshWorldTransform();
  vector3df point(x, y, 0.0f);
  node->getWorldMatrix().transformVect(point);
  return vector2di(static_cast<s32>(point.x), static_cast<s32>(point.y));
}

inline vector2di centreOf(scene::CBaseNode* node) {
  return windowPoint(node, node->getBounds().x / 2, node->getBounds().y / 2);
}

// A press and release of the left button over the node's centre, then the updates.
inline void click(GGameController* controller, scene::CBaseNode* node) {
  const vector2di at = centreOf(node);
  send<CEventMouseInputMove>(controller->getDevice(), at.x, at.y);
  send<CEventMouseInputLMouseDown>(controller->getDevice(), at.x, at.y);
  send<CEventMouseInputLMouseUp>(controller->getDevice(), at.x, at.y);
  step(controller);
}

inline void keyDown(GGameController* controller, u32 code, char16_t character = 0) {
  send<CEventKeyInputDown>(controller->getDevice(), character, code, false, false, false);
}
inline void keyUp(GGameController* controller, u32 code, char16_t character = 0) {
  send<CEventKeyInputUp>(controller->getDevice(), character, code, false, false, false);
}
// Down and up of one key, then the updates.
inline void key(GGameController* controller, u32 code, char16_t character = 0) {
  keyDown(controller, code, character);
  keyUp(controller, code, character);
  step(controller);
}
// Each letter or digit as the keyboard gives it: the virtual key and its character. An edit
// field ignores keys for a moment after its text was set (as on arrival): the player is slower.
inline void typeText(GGameController* controller, const char* text) {
  ::usleep(150000);
  for (const char* c = text; *c; ++c) {
    const char upper = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
    key(controller, static_cast<u32>(upper), static_cast<char16_t>(*c));
  }
}

// The press of the node at the path, as the scene receives it; whether it was handled.
inline bool press(scene::CSceneNode* scene, const std::string& path) {
  return scene->onEvent(PooledEvent<CEventNodePressedNotify>(nodeAt(scene, path)).get());
}

// The press of a button of that name that the scene file need not have.
inline bool pressNamed(scene::CSceneNode* scene, const char* name) {
  scene::CControlNode* button = new scene::CControlNode(nullptr, nullptr, nullptr);
  button->setName(NameId(stringc(name)));
  const bool handled = scene->onEvent(PooledEvent<CEventNodePressedNotify>(button).get());
  button->drop();
  return handled;
}

inline bool keyUp(scene::CSceneNode* scene, u32 key) {
  return scene->onEvent(PooledEvent<CEventKeyInputUp>(u'\0', key, false, false, false).get());
}

// The text set on the text node at the path ("?" when there is none).
inline std::string textAt(scene::CBaseNode* from, const std::string& path) {
  scene::CTextNode* text = scene::castToTextNode(nodeAt(from, path));
  return text ? quarl::test::narrow(text->getDisplayText()) : std::string("?");
}

// "1" visible, "0" hidden, "?" missing.
inline std::string shown(scene::CBaseNode* from, const std::string& path) {
  scene::CBaseNode* node = nodeAt(from, path);
  return node ? (node->isVisible() ? "1" : "0") : "?";
}

// The current scene's root name and type id, "none" when no scene is shown.
inline std::string current(scene::CSceneManager* scenes) {
  scene::CSceneNode* scene = scenes ? scenes->getCurrentScene() : nullptr;
  return scene ? std::string(scene->getName().getName().c_str()) + ":" + std::to_string(scene->getTypeId()) : "none";
}

inline content::CProfileManager* profilesOf(GGameController* controller) {
  return controller->getDevice()->getProfileManager();
}

// The user's profile file as bytes ("" when there is none).
inline std::string profileFile(GGameController* controller) {
  const stringw folder = controller->getDevice()->getFileSystem()->getUserDataFolder();
  return quarl::test::readFileBytes(quarl::test::narrow(folder) + "/profile.dat");
}

// Text as the profile file holds it (UTF-16LE).
inline std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

inline bool fileHas(const std::string& file, const std::string& ascii) {
  return file.find(utf16(ascii)) != std::string::npos;
}

inline content::CProfile* player(GGameController* controller) { return profilesOf(controller)->getCurrentProfile(); }

// Adds players of the names and makes the one at active current (-1: none), all saved.
inline void usePlayers(GGameController* controller, const std::vector<const char16_t*>& names, int active = -1) {
  content::CProfileManager* profiles = profilesOf(controller);
  for (const char16_t* name : names) profiles->addUserProfile(stringw(name));
  if (active >= 0) profiles->setActiveUserProfile(static_cast<u32>(active));
  profiles->saveUserProfiles();
}

// The profile file read back by a store of its own, as the next start of the game reads it.
class SavedProfiles {
public:
  explicit SavedProfiles(GGameController* controller)
      : store(new content::CProfileManager(controller->getDevice()->getFileSystem(), controller->getDevice()->getSettings())) {
    store->loadProfiles();
  }
  ~SavedProfiles() { store->drop(); }
  SavedProfiles(const SavedProfiles&) = delete;
  SavedProfiles& operator=(const SavedProfiles&) = delete;

  // The players' names in file order, the active one marked with a '*'.
  std::string names() const {
    std::string out;
    for (u32 i = 0; i < store->getProfileCount(); ++i) {
      content::CProfile* profile = store->getUserProfile(i);
      if (!out.empty()) out += ",";
      out += quarl::test::narrow(profile->getName());
      if (profile == store->getCurrentProfile()) out += "*";
    }
    return out;
  }
  content::CProfile* player(u32 index) const { return store->getUserProfile(index); }
  content::CProfile* common() const { return store->getCommonProfile(); }

private:
  content::CProfileManager* store;
};

// Records what the scenes play through the sound-cue interface.
class RecordingPlayer : public ISoundCuePlayer {
public:
  ISoundCueInstance* play(const NameId& name, bool, s32) override {
    played.push_back(name.getName().c_str());
    return nullptr;
  }
  int count(const char* name) const {
    int n = 0;
    for (const std::string& p : played) n += p == name ? 1 : 0;
    return n;
  }
  std::vector<std::string> played;
};

inline RecordingPlayer* recordingPlayer = nullptr;
inline void recordSounds(RecordingPlayer* player) {
  recordingPlayer = player;
  SoundCuePlayerLocator locator = []() -> ISoundCuePlayer* { return recordingPlayer; };
  installSoundCuePlayerLocator(player ? locator : nullptr);
}

}  // namespace game::test
