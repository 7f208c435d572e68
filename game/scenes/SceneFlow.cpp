/*
 * Helpers the front-end scenes share to reach the running game through the global game controller
 * and its device: profiles, sound, pointer, content and the level scene manager. Each lookup
 * tolerates a missing controller, device or service by returning null or doing nothing. Names are
 * interned once in function-local statics and handed out by reference. Scene loading goes from
 * content object to node to class check, balancing references on every failure path, before the
 * scene replaces all others in a manager.
 */
#include "game/scenes/SceneFlow.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/Scalar.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyCodes.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Every device-backed helper below starts here; it is null while no controller exists.
CQuarlDeviceWin32* gameDevice() {
  GGameController* controller = getGameController();
  return controller ? controller->getDevice() : nullptr;
}

}  // namespace

NameId sceneName(const char* text) { return NameId(stringc(text)); }

const NameId& sceneChildName() {
  static const NameId id(stringc("Scene"));
  return id;
}

const NameId& okButtonName() {
  static const NameId id(stringc("OkButton"));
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

content::CProfileManager* playerProfiles() {
  CQuarlDeviceWin32* device = gameDevice();
  return device ? device->getProfileManager() : nullptr;
}

content::CProfile* currentPlayerProfile() {
  content::CProfileManager* profiles = playerProfiles();
  return profiles ? profiles->getCurrentProfile() : nullptr;
}

CSoundManager* gameSoundManager() {
  CQuarlDeviceWin32* device = gameDevice();
  return device ? device->getSoundManager() : nullptr;
}

vector3df cursorPoint() {
  CQuarlDeviceWin32* device = gameDevice();
  ICursorControl* cursor = device ? device->getCursorControl() : nullptr;
  const vector2di position = cursor ? cursor->getPosition() : vector2di(-1, -1);
  return vector3df(static_cast<f32>(position.x), static_cast<f32>(position.y), 0.0f);
}

void clearLevelLayer() {
  GGameController* controller = getGameController();
  // Setting a null scene empties the level layer; nothing happens without a controller or a level
  // scene manager.
  if (controller && controller->getLevelSceneManager()) controller->getLevelSceneManager()->setScene(nullptr);
}

void stopSceneSound(const NameId& name) {
  if (CSoundManager* sounds = gameSoundManager()) sounds->stop(name, 0);
}

void stopSoundGroup(s32 group) {
  if (CSoundManager* sounds = gameSoundManager()) sounds->stopGroup(group);
}

const NameId& menuMusic() {
  static const NameId id(stringc("Music_Menu"));
  return id;
}

// Ownership passes from the content object to the node. When the conversion fails, the object's
// reference is dropped, and a node of the wrong class drops its own, so a null result leaves
// nothing held.
CSceneNode* loadSceneOfClass(IContentManager* content, const stringw& path, s32 classId) {
  IContentObject* object = content ? content->getContent(ContentTypes::SceneNode, path, true) : nullptr;
  CBaseNode* node = contentToNode(object);
  if (!node) {
    if (object) object->drop();
    return nullptr;
  }
  CSceneNode* scene = node->isKindOf(classId) ? castToSceneNode(node) : nullptr;
  if (!scene) node->drop();
  return scene;
}

bool showOnlyScene(IContentManager* content, CSceneManager* manager, const stringw& path, s32 classId) {
  if (!content || !manager) return false;
  CSceneNode* scene = loadSceneOfClass(content, path, classId);
  if (!scene) return false;
  // The loader's reference is dropped whether or not the manager accepted the scene, which enters
  // in the navToState state.
  const bool shown = manager->setScene(scene, CSceneNode::navToState());
  scene->drop();
  return shown;
}

bool showOnlyScene(CSceneManager* manager, const stringw& path, s32 classId) {
  GGameController* controller = getGameController();
  // A missing controller passes a null content manager, which the other overload turns into false.
  return showOnlyScene(controller ? controller->getContentManager() : nullptr, manager, path, classId);
}

bool showMainMenuInPlaceOfAll(CSceneManager* manager) {
  clearLevelLayer();
  return showOnlyScene(manager, stringw(u"scenes/ChoiceLevelScene.qscn"), GameSceneClassId::ChoiceLevelScene);
}

void closeQuestion(CSceneNode* scene) { scene->navigateBack(0, NameId(), noTransToState()); }

bool isNewPlayerName(const stringw& name) {
  if (name.empty()) return false;
  content::CProfileManager* profiles = playerProfiles();
  // A missing profile store counts as zero players, so any non-empty name is new.
  const u32 count = profiles ? profiles->getProfileCount() : 0;
  for (u32 i = 0; i < count; ++i)
    if (content::CProfile* profile = profiles->getUserProfile(i); profile && profile->getName() == name) return false;
  return true;
}

stringw formatMinutesSeconds(f32 milliseconds) {
  // Truncated toward zero; a value no u32 holds is held at the ends.
  return formatTimeMS(truncateToUnsigned(milliseconds));
}

bool isEscapeOrEnter(u32 keyCode) { return keyCode == kKeyEscape || keyCode == kKeyEnter; }

void setNodeText(CBaseNode* node, const stringw& text) {
  if (CTextNode* textNode = castToTextNode(node)) textNode->setText(text);
}

void setNodeVisible(CBaseNode* node, bool visible) {
  if (node) node->setVisible(visible);
}

CBaseNode* namedChild(CBaseNode* parent, const NameId& name) { return parent ? parent->findChild(name, 1) : nullptr; }

CBaseNode* grandChild(CBaseNode* root, const NameId& first, const NameId& second) {
  // A missing first child gives the second lookup a null parent, which yields null.
  return namedChild(namedChild(root, first), second);
}

}  // namespace game
