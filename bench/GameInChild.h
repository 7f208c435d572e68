// The game started over its built data in a child process of its own, and driven as the window
// would drive it: update and render events, presses at a node's centre. Each child answers with
// one text through a pipe; the game is never torn down, the process just ends.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Events.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/WorldServices.h"

namespace quarl::bench {

template <typename E, typename... A>
void send(game::GGameController* controller, A... args) {
  E* event = new E(args...);
  controller->getDevice()->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

inline void frame(game::GGameController* controller, u32 stepMs) {
  send<CEventSystemFlowUpdate>(controller, stepMs);
  send<CEventSystemFlowRender>(controller);
}

// A press and release of the left button over the node's centre, as the window gives them.
inline bool click(game::GGameController* controller, scene::CBaseNode* node) {
  if (!node) return false;
  node->refreshWorldTransform();
  vector3df centre(node->getBounds().x / 2, node->getBounds().y / 2, 0.0f);
  node->getWorldMatrix().transformVect(centre);
  const s32 x = static_cast<s32>(centre.x), y = static_cast<s32>(centre.y);
  send<CEventMouseInputMove>(controller, x, y);
  send<CEventMouseInputLMouseDown>(controller, x, y);
  send<CEventMouseInputLMouseUp>(controller, x, y);
  return true;
}

inline bool showing(game::GGameController* controller, s32 classId) {
  scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
  return shown && shown->isKindOf(classId);
}

// The map shown, as the main menu's play button leads there; its level 1 button, or null.
inline scene::CBaseNode* showMap(game::GGameController* controller) {
  IContentObject* object =
      controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/MapScene.qscn"), true);
  scene::CSceneNode* map = scene::castToSceneNode(scene::contentToNode(object));
  if (!map) return nullptr;
  controller->getSceneManager()->setScene(map);
  map->drop();
  for (int i = 0; i < 4; ++i) frame(controller, 40);
  return map->findChild(NameId(stringc("Level1Button")), 0);
}

// From the press on level 1's button of the shown map: the loading screen (whose clock jumps a
// second a frame, so its designed three seconds of bar pass in three frames), the briefing,
// left at once by its continue button, up to the first frame of the built level. afterFrame
// hears the class of the scene shown after each frame. The level, or null with why in error.
inline game::GMainGameScene* playIntoLevelOne(game::GGameController* controller, scene::CBaseNode* levelOneButton,
                                               const std::function<void(s32)>& afterFrame, std::string& error) {
  click(controller, levelOneButton);
  bool continued = false;
  bool loadingSeen = false;
  for (u32 n = 0; n < 100; ++n) {
    const bool loading = showing(controller, game::GameSceneClassId::LoadingLevelScene);
    frame(controller, loading ? 1000 : 16);
    scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
    afterFrame(shown ? shown->getTypeId() : -1);
    if (showing(controller, game::GameSceneClassId::LoadingLevelScene)) {
      loadingSeen = true;
    } else if (showing(controller, game::GameSceneClassId::StartLevelScene)) {
      if (!continued) {
        continued = click(controller, shown->findChild(NameId(stringc("ContinueButton")), 0));
        if (!continued) {
          error = "no continue button on the briefing";
          return nullptr;
        }
      }
    } else if (showing(controller, game::GameSceneClassId::MainGameScene)) {
      auto* level = static_cast<game::GMainGameScene*>(shown);
      if (level->NeedsBuild) continue;
      if (!loadingSeen || !continued) {
        error = "the load skipped the loading screen or the briefing";
        return nullptr;
      }
      return level;
    }
  }
  error = "the level's first frame never came";
  return nullptr;
}

// A private home for the player's files, the OpenGL driver and no sound device, the working
// folder the data folder, and the game's scene classes and services installed as the program
// installs them. Empty on success, else why not.
inline std::string prepareGameProcess(const std::string& dataFolder, const char* homeTemplateName) {
  static char home[64];
  std::snprintf(home, sizeof(home), "/tmp/%s-XXXXXX", homeTemplateName);
  if (!mkdtemp(home)) return "no private home";
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", home, 1);
  setenv("XDG_RUNTIME_DIR", home, 1);
  setenv("RAINHOLM_VIDEO_DRIVER", "3", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (chdir(dataFolder.c_str()) != 0) return "no game data at " + dataFolder;
  game::installWorldServices();
  game::installFrontEndScenes();
  game::installLevelScene();
  game::installObjectives();
  game::installTutorials();
  game::installGameServices();
  return std::string();
}

// A started game's player, made and chosen as the name entry would.
inline bool addPlayer(game::GGameController* controller, const char16_t* name) {
  content::CProfileManager* profiles = controller->getDevice()->getProfileManager();
  return profiles->addUserProfile(stringw(name)) && profiles->setActiveUserProfileByName(stringw(name));
}

// Runs work in a fresh child process and returns the text it answered; a child that ended
// without answering or failed gives an empty text and sets failed.
inline std::string runInChild(const std::function<std::string()>& work, bool& failed) {
  failed = true;
  int fds[2];
  if (pipe(fds) != 0) return std::string();
  const pid_t child = fork();
  if (child < 0) return std::string();
  if (child == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stdout);
    const std::string text = work();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  failed = text.empty() || !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return text;
}

}  // namespace quarl::bench
