// The front-end scenes in a started game: a child process starts the game over a data folder
// made of the test pack and the test's own files, with an active player, and hands back what
// the test body reports. The scenes load from their real files through the controller.
#pragma once

#include <dirent.h>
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
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/BaseScene.h"
#include "game/scenes/FrontEndScenes.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game::test {

using namespace quarl;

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

// Starts the game over the folder in a child with an active player "Ann" whose level values
// are given (the rest keep the defaults), runs body and answers its report. prepare runs in
// the child before the game starts (to install creators of stand-in classes).
inline std::string inStartedGame(const std::string& folder, const std::vector<s32>& levels,
                                 const std::function<std::string(GGameController*)>& body,
                                 const std::function<void()>& prepare = {}) {
  quarl::test::TempDir out;
  const std::string report = out.file("report.txt");
  const int code = quarl::test::runChild([&] {
    if (chdir(folder.c_str()) != 0) return 10;
    installGameServices();
    installFrontEndScenes();
    if (prepare) prepare();
    GGameController* controller = new GGameController();
    std::string text = "init failed";
    if (controller->init()) {
      content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
      if (profiles->addUserProfile(stringw(u"Ann")) && profiles->setActiveUserProfileByName(stringw(u"Ann"))) {
        content::CProfile* player = profiles->getCurrentProfile();
        for (u32 i = 0; i < levels.size(); ++i)
          player->setInt(stringc(("Level" + std::to_string(i + 1)).c_str()), levels[i]);
        text = body(controller);
      } else {
        text = "no player";
      }
    }
    controller->drop();
    return quarl::test::writeFileBytes(report, text) ? 0 : 11;
  });
  if (code != 0) return "child ended with " + std::to_string(code);
  return quarl::test::readFileBytes(report);
}

// One update step of the whole game: schedulers, scene managers and their queues.
inline void update(GGameController* controller, u32 ms = 16) {
  CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
  controller->getDevice()->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// Enough steps for the transitions under way to end.
inline void settle(GGameController* controller) {
  for (int i = 0; i < 4; ++i) update(controller);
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

// Loads the scene file and makes it the only scene of the main scene manager, settled.
inline scene::CSceneNode* showOnly(GGameController* controller, const char16_t* path) {
  scene::CSceneNode* scene = loadScene(controller, path);
  if (!scene) return nullptr;
  controller->getSceneManager()->setScene(scene);
  scene->drop();
  settle(controller);
  return scene;
}

// The node at a path of names below the node ("Scene/bg/gold"); null when one is missing.
inline scene::CBaseNode* nodeAt(scene::CBaseNode* from, const std::string& path) {
  scene::CBaseNode* node = from;
  size_t start = 0;
  while (node && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    node = node->findChild(NameId(stringc(name.c_str())), 1);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return node;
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

inline content::CProfile* player(GGameController* controller) {
  return controller->getDevice()->getProfileManager()->getCurrentProfile();
}

}  // namespace game::test
