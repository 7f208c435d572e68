// The game started on the test pack in a child process, for the scene tests that need the
// real controller, profile store and scene manager; and the input the player gives it, sent
// into the device's event path.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Events.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Matrix4.h"
#include "game/app/GameController.h"
#include "game/scenes/FrontEndScenes.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game::test {

using namespace quarl;

// Runs body on a started game in a child process. The child's failures are reported by the
// child; the parent fails when the child had any.
inline void inStartedGame(const char* videoDriver, const std::function<void(GGameController*)>& body) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment(videoDriver);
  const int code = quarl::test::runChild([&] {
    if (chdir(QUARL_TEST_DATA_DIR) != 0) return 100;
    installGameServices();
    installFrontEndScenes();
    GGameController* controller = new GGameController();
    if (!controller->init()) return 101;
    body(controller);
    controller->drop();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "the started game's checks failed (see above)";
}

template <typename E, typename... A>
void send(CQuarlDeviceWin32* device, A... args) {
  E* event = new E(args...);
  device->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// Update steps long enough for every scene's update task, so that queued scene events,
// transitions and update tasks all run.
inline void step(GGameController* controller, int count = 3) {
  for (int i = 0; i < count; ++i) send<CEventSystemFlowUpdate>(controller->getDevice(), 40u);
}

inline scene::CSceneNode* currentScene(GGameController* controller) {
  return controller->getSceneManager()->getCurrentScene();
}

// Loads a scene file of the pack and makes it the only scene shown.
inline scene::CSceneNode* showScene(GGameController* controller, const char16_t* path) {
  IContentObject* content = controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(path), true);
  scene::CSceneNode* shown = scene::castToSceneNode(scene::contentToNode(content));
  if (shown) controller->getSceneManager()->setScene(shown);
  if (content) content->drop();
  step(controller);
  return shown;
}

// Opens a scene file over the current scene as the menus do (kept underneath).
inline scene::CSceneNode* openOver(GGameController* controller, const char16_t* path) {
  scene::CSceneNode* opened = currentScene(controller)->navigateTo(stringw(path), true);
  step(controller);
  return opened;
}

inline NameId nameId(const char* text) { return NameId(stringc(text)); }

// A node below the scene's "Scene" by its name.
inline scene::CBaseNode* sceneChild(scene::CBaseNode* scene, const char* name) {
  scene::CBaseNode* root = scene ? scene->findChild(nameId("Scene"), 1) : nullptr;
  return root ? root->findChild(nameId(name), 1) : nullptr;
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
