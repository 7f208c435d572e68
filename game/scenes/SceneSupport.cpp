/*
 * A second set of front-end helpers over the same global game controller and device: profiles,
 * sound, pointer, the question scenes' names and child lookup. Each accessor returns null when the
 * controller, device or service is missing; the pointer point is (-1, -1) then. Names are interned
 * on first use and held as function-local statics.
 */
#include "game/scenes/SceneSupport.h"

#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"

namespace game {

using namespace quarl;

namespace {

CQuarlDeviceWin32* gameDevice() {
  GGameController* controller = getGameController();
  return controller ? controller->getDevice() : nullptr;
}

}  // namespace

content::CProfileManager* gameProfiles() {
  CQuarlDeviceWin32* device = gameDevice();
  return device ? device->getProfileManager() : nullptr;
}

content::CProfile* currentGameProfile() {
  content::CProfileManager* profiles = gameProfiles();
  return profiles ? profiles->getCurrentProfile() : nullptr;
}

CSoundManager* gameSoundManager() {
  CQuarlDeviceWin32* device = gameDevice();
  return device ? device->getSoundManager() : nullptr;
}

vector3df gamePointerPoint() {
  CQuarlDeviceWin32* device = gameDevice();
  ICursorControl* cursor = device ? device->getCursorControl() : nullptr;
  const vector2di position = cursor ? cursor->getPosition() : vector2di(-1, -1);
  // The integer screen position is widened to floats with z at 0.
  return vector3df(static_cast<f32>(position.x), static_cast<f32>(position.y), 0.0f);
}

const NameId& sceneChildName() {
  static const NameId id(stringc("Scene"));
  return id;
}

const NameId& yesButtonName() {
  static const NameId id(stringc("YesButton"));
  return id;
}

const NameId& noButtonName() {
  static const NameId id(stringc("NoButton"));
  return id;
}

const NameId& noTransToState() {
  static const NameId id(stringc("NoTransTo"));
  return id;
}

// Steps back with no leaving state for this scene and NoTransTo for the scene that arrives.
void closeQuestion(scene::CSceneNode* scene) { scene->navigateBack(0, NameId(), noTransToState()); }

scene::CBaseNode* namedChild(scene::CBaseNode* parent, const NameId& name) {
  return parent ? parent->findChild(name, 1) : nullptr;
}

bool isNewPlayerName(const stringw& name) {
  if (name.empty()) return false;
  content::CProfileManager* profiles = gameProfiles();
  // Without a profile store there is no player to clash with, so any non-empty name passes.
  const u32 count = profiles ? profiles->getProfileCount() : 0;
  for (u32 i = 0; i < count; ++i)
    if (content::CProfile* profile = profiles->getUserProfile(i); profile && profile->getName() == name) return false;
  return true;
}

}  // namespace game
