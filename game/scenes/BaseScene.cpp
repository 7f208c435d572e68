/*
 * Gives every game scene its common behaviour: a scene node that is also an update task, with the
 * listed events routed to virtual handlers that scenes override. The task is detached when a
 * transition away from the scene starts and is given the task scheduler when a transition to it
 * finishes, so run is called only while the scene is current. Key releases go through goBack. The
 * control list holds a reference to each entry from appendControl until releaseControls, which the
 * destructor calls after detaching. Helpers load scene files by class, replace the shown scenes
 * and play the click sound.
 */
#include "game/scenes/BaseScene.h"

#include "engine/core/Logger.h"
#include "engine/scene/KeyCodes.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

// Scenes change behaviour by overriding the handlers, not this map; the left double-click is
// matched by its event type id rather than by an event class.
QUARL_BEGIN_EVENT_MAP(GBaseScene, CSceneNode)
  QUARL_EVENT_ENTRY(CEventSystemFlowClose, OnEventSystemFlowClose)
  QUARL_EVENT_ENTRY(CEventSystemFlowWindowActivate, OnEventSystemFlowActivate)
  QUARL_EVENT_ENTRY(CEventMessageBoxResult, OnEventMessageBoxResult)
  QUARL_EVENT_ENTRY(CEventSceneTransitionStarted, OnEventSceneTransitionStarted)
  QUARL_EVENT_ENTRY(CEventSceneTransitionFinished, OnEventSceneTransitionFinished)
  QUARL_EVENT_ENTRY(CEventTabChanged, OnEventTabChanged)
  QUARL_EVENT_ENTRY(CEventTabSelected, OnEventTabSelected)
  QUARL_EVENT_ENTRY(CEventNodeClickNotify, OnEventNodePressStarted)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, OnEventNodePressed)
  QUARL_EVENT_ENTRY(CEventNodeHoverNotify, OnEventNodeHovered)
  QUARL_EVENT_ENTRY(CEventNodeUnhoverNotify, OnEventNodeUnhovered)
  QUARL_EVENT_ENTRY(CEventNodeFocusNotify, OnEventNodeFocused)
  QUARL_EVENT_ENTRY(CEventNodeUnfocusNotify, OnEventNodeUnfocused)
  QUARL_EVENT_ENTRY(CEventValueChanged, OnEventValueChanged)
  QUARL_EVENT_ENTRY(CEventListItemPressed, OnEventListItemPressed)
  QUARL_EVENT_ENTRY(CEventListItemHovered, OnEventListItemHovered)
  QUARL_EVENT_ENTRY_ID(EventTypeId::LeftDoubleClick, OnEventMouseInputLDoubleClick)
  QUARL_EVENT_ENTRY(CEventMouseInputRMouseUp, OnEventMouseInputRMouseUp)
QUARL_END_EVENT_MAP()

GBaseScene::GBaseScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CSceneNode(key, parentNode, manager), backNavigationEnabled(false), enterGoesBack(false) {
  interval = 30;
  // Every request for a scene file gives a fresh scene.
  setContentFlags(ContentFlags::NotCached);
}

GBaseScene::~GBaseScene() {
  detach();
  // Runs last, balancing the grab that appendControl took for each non-null entry.
  releaseControls();
}

const stringw& GBaseScene::staticTypeName() {
  static const stringw typeName(u"GBaseSceneNode");
  return typeName;
}

CBaseNode* GBaseScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GBaseScene* copy = new GBaseScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GBaseScene::getTypeName() const { return staticTypeName(); }
const stringw& GBaseScene::getClassName() const { return staticTypeName(); }
s32 GBaseScene::getTypeId() const { return GameSceneClassId::BaseScene; }
bool GBaseScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::BaseScene || CSceneNode::isKindOf(classId);
}

bool GBaseScene::OnEventNodePress(CEventNodePress*) { return true; }
bool GBaseScene::OnEventScenePress(CEventNodePressed*) { return true; }
bool GBaseScene::OnEventMouseInputMove(CEventMouseInputMove*) { return true; }
bool GBaseScene::OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown*) { return true; }
bool GBaseScene::OnEventMouseInputLMouseUp(CEventMouseInputLMouseUp*) { return true; }

// The parent class gets the key first. Escape always tries goBack; Enter tries it only when
// backNavigationEnabled or enterGoesBack is set; any other key returns false. Example: Enter on a
// scene with enterGoesBack set and back navigation off reaches goBack. The base goBack then
// returns false, so the key stays unhandled unless an override goes back.
bool GBaseScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (CSceneNode::OnEventKeyInputUp(event)) return true;
  const u32 key = event->getKeyCode();
  const bool back = key == kKeyEscape || (key == kKeyEnter && (backNavigationEnabled || enterGoesBack));
  return back && goBack();
}

bool GBaseScene::goBack() {
  if (!backNavigationEnabled) return false;
  // Handled whether or not there was a scene to go back to.
  navigateBack(0, navBackFromState(), navBackToState());
  return true;
}

bool GBaseScene::OnEventSystemFlowClose(CEventSystemFlowClose*) { return false; }
bool GBaseScene::OnEventSystemFlowActivate(CEventSystemFlowWindowActivate*) { return false; }
bool GBaseScene::OnEventMessageBoxResult(CEventMessageBoxResult*) { return false; }

bool GBaseScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  // Only the scene being left detaches. Returning false lets overrides carry on with their own
  // work.
  if (event->getFrom() == this) detach();
  return false;
}

bool GBaseScene::OnEventSceneTransitionFinished(CEventSceneTransitionFinished* event) {
  // The arriving scene gets the scheduler back, so the task detached on leaving runs again.
  if (event->getTo() == this) setScheduler(getTaskScheduler());
  return false;
}

bool GBaseScene::OnEventTabChanged(CEventTabChanged*) { return false; }
bool GBaseScene::OnEventTabSelected(CEventTabSelected*) { return false; }

bool GBaseScene::OnEventNodePressStarted(CEventNodeClickNotify* event) {
  CBaseNode* node = event->getNode();
  // Only nodes of the button kind play the click; other pressable nodes stay silent.
  if (node && node->isKindOf(NodeClassId::Button)) playSceneSound(buttonClickSound());
  return false;
}

bool GBaseScene::OnEventNodePressed(CEventNodePressedNotify*) { return false; }
bool GBaseScene::OnEventNodeHovered(CEventNodeHoverNotify*) { return false; }
bool GBaseScene::OnEventNodeUnhovered(CEventNodeUnhoverNotify*) { return false; }
bool GBaseScene::OnEventNodeFocused(CEventNodeFocusNotify*) { return false; }
bool GBaseScene::OnEventNodeUnfocused(CEventNodeUnfocusNotify*) { return false; }
bool GBaseScene::OnEventValueChanged(CEventValueChanged*) { return false; }

bool GBaseScene::OnEventListItemPressed(CEventListItemPressed*) {
  playSceneSound(buttonClickSound());
  return false;
}

bool GBaseScene::OnEventListItemHovered(CEventListItemHovered*) { return false; }

bool GBaseScene::OnEventMouseInputLDoubleClick(IEvent*) {
  // Swallowed, with only a log line.
  CLogger::getInstance()->log("IN BASE SCENE", 1);
  return true;
}

bool GBaseScene::OnEventMouseInputRMouseUp(CEventMouseInputRMouseUp*) {
  // Swallowed like the double-click.
  CLogger::getInstance()->log("IN BASE SCENE", 1);
  return true;
}

void GBaseScene::focusNodesUnderPoint(const array<CControlNode*>& list, const vector3df& point) {
  // Every listed control is set on each call, so focus follows the pointer; null entries are
  // skipped.
  for (u32 i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->setFocused(list[i]->getNodeAt(point) != nullptr);
}

bool GBaseScene::run(u32) { return true; }

bool GBaseScene::showLoadingLevelScene() {
  // Delegates to showOnlyScene with this scene's content manager and manager.
  return showOnlyScene(getContentManager(), sceneManager, stringw(u"scenes/LoadingLevelScene.qscn"),
                       GameSceneClassId::LoadingLevelScene);
}

// Order matters: the intro is loaded and checked first, so a failed load changes nothing. The
// level layer's template collection is cleared only when a controller with a level scene manager
// exists. The load mode is set before setScene shows the scene. After the manager has it, drop
// gives up the reference loadSceneOfClass handed over.
bool GBaseScene::showIntroScene(s32 loadMode, const stringw& nextScene) {
  if (!sceneManager) return false;
  CSceneNode* scene = loadSceneOfClass(stringw(u"scenes/IntroScene.qscn"), GameSceneClassId::IntroScene);
  if (!scene) return false;
  GGameController* controller = getGameController();
  if (controller && controller->getLevelSceneManager()) controller->getLevelSceneManager()->setTemplateCollection(nullptr);
  castToIntroScene(scene)->setLoadMode(loadMode, nextScene);
  sceneManager->setScene(scene, navToState());
  scene->drop();
  return true;
}

CSceneNode* GBaseScene::loadSceneOfClass(const stringw& path, s32 classId) const {
  // Uses this scene's content manager, so the class check and reference rules are those of the
  // free loadSceneOfClass.
  return game::loadSceneOfClass(getContentManager(), path, classId);
}

vector3df GBaseScene::pointerPosition() const {
  return cursorPoint();
}

void GBaseScene::appendControl(CControlNode* control) {
  if (control) control->grab();
  // The null entry is still pushed, so the positions of later controls do not shift.
  controls.push_back(control);
}

void GBaseScene::releaseControls() {
  for (u32 i = 0; i < controls.size(); ++i)
    if (controls[i]) controls[i]->drop();
  controls.clear();
}

void playSceneSound(const NameId& name) {
  // The sound is played with false and 0 as its other arguments.
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(name, false, 0);
}

const NameId& buttonClickSound() {
  static const NameId id(stringc("ButtonClick"));
  return id;
}

}  // namespace game
