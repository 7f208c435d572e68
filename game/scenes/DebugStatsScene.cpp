/*
 * Shows a text overlay in the scene's top-left corner with the driver's frame rate, the
 * controller's frame time and the quads drawn in the last frame. The text node is made on the
 * first arrival, and the scene holds one reference to it until its destructor. The arrival only
 * makes the text; run then reads the figures through the game controller and rewrites the text on
 * each update. An update changes nothing when the text or the video driver is missing.
 */
#include "game/scenes/DebugStatsScene.h"

#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/TextNode.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

GDebugStatsScene::GDebugStatsScene(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : GBaseScene(key, parentNode, manager), statisticsText(nullptr) {
  // Every update of the scene's scheduler.
  interval = 0;
}

GDebugStatsScene::~GDebugStatsScene() {
  if (statisticsText) statisticsText->drop();
}

const stringw& GDebugStatsScene::staticTypeName() {
  static const stringw typeName(u"GDebugStatsScene");
  return typeName;
}

// The copy is built from this scene's content key, copies this scene's nodes, then runs onLoaded.
// With a parent, the constructor's reference is dropped, so the copy lives on the parent's hold;
// without one, the caller gets that reference.
CBaseNode* GDebugStatsScene::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GDebugStatsScene* copy = new GDebugStatsScene(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

const stringw& GDebugStatsScene::getTypeName() const { return staticTypeName(); }
const stringw& GDebugStatsScene::getClassName() const { return staticTypeName(); }
s32 GDebugStatsScene::getTypeId() const { return GameSceneClassId::DebugStatsScene; }
bool GDebugStatsScene::isKindOf(s32 classId) const {
  return classId == GameSceneClassId::DebugStatsScene || GBaseScene::isKindOf(classId);
}

bool GDebugStatsScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  // Only the arriving overlay goes on; a transition the base class handled, or one to another
  // scene, leaves the text alone.
  if (event->getTo() != this) return false;
  // A text made on every arrival would pile up over the old ones.
  if (!statisticsText) makeStatisticsText();
  return true;
}

void GDebugStatsScene::makeStatisticsText() {
  CNodeFactory* factory = EngineServices::get()->getNodeFactory();
  const ContentKey none;
  CBaseNode* node = factory ? factory->createNode(stringw(u"TextNode"), &none) : nullptr;
  statisticsText = castToTextNode(node);
  // The node is dropped when the factory made something that is not a text node, and
  // statisticsText stays null so that run skips.
  if (!statisticsText) {
    if (node) node->drop();
    return;
  }
  addChild(statisticsText);
  statisticsText->setPivotPoint(vector2df(0.0f, 0.0f));
  statisticsText->setPosition(vector3df(0.0f, 0.0f, 0.0f));
  statisticsText->setText(stringw(u"0"));
  // A failed font load keeps the node's default font; the load's own reference is dropped once the
  // font has been set.
  if (auto* font = content::createContent<content::CFontBase>(getContentManager(), stringw(u"scenes/fonts/DejaVuSans14.qfnt"))) {
    statisticsText->setFont(font);
    font->drop();
  }
}

bool GDebugStatsScene::readFrameStatistics(SFrameStatistics& out) const {
  GGameController* controller = getGameController();
  CQuarlDeviceWin32* device = controller ? controller->getDevice() : nullptr;
  video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
  // A non-null driver implies a non-null controller and device, so the controller read further
  // down never dereferences null.
  if (!driver) return false;
  out.framesPerSecond = driver->getFPS();
  out.frameTimeMs = static_cast<u32>(controller->getFrameTimeMs());
  out.trianglesLastFrame = driver->getPrimitivesDrawn(video::EPDM_LAST_FRAME);
  return true;
}

bool GDebugStatsScene::run(u32 elapsedMs) {
  GBaseScene::run(elapsedMs);
  SFrameStatistics figures;
  // The base update runs even when the overlay has nothing to show.
  if (!statisticsText || !readFrameStatistics(figures)) return true;
  // Rewritten on every update: the one string keeps its storage.
  static stringw text;
  text = u"fps: ";
  text += figures.framesPerSecond;
  text += u"\nms:";
  text += figures.frameTimeMs;
  text += u"\n";
  // Each quad is two triangles, so the count is halved: 60 fps, 16 ms and 2400 triangles give
  // "fps: 60\nms:16\n1200".
  text += figures.trianglesLastFrame / 2;
  statisticsText->setText(text);
  return true;
}

}  // namespace game
