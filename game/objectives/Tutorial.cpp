// The tutorial base and the guidance operations of the scripts.
#include "game/objectives/Tutorial.h"

#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/buildings/FarmNode.h"
#include "game/level/MainGameScene.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/WorldServices.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;
using scene::CSceneManager;
using scene::CSpriteNode;

namespace {

// What the level answers for a weather kind with no object on the field.
constexpr f32 kNoWeatherX = -100.0f;

}  // namespace

// Each id is interned from a literal spelled like its field, so a script's field names the node or
// state it looks up.
TutorialNames::TutorialNames()
    : text("text"),
      open("open"),
      stop("stop"),
      t_arrow_top("t_arrow_top"),
      t_arrow_bot("t_arrow_bot"),
      t_circle("t_circle"),
      rain_cloud_bubble("rain_cloud_bubble"),
      sun_cloud_bubble("sun_cloud_bubble"),
      hummer("hummer"),
      lightning_cloud_bubble("lightning_cloud_bubble"),
      slep_cloud_bubble("slep_cloud_bubble"),
      city_timing("city_timing"),
      timing_full("timing_full"),
      timing_empty("timing_empty"),
      timings("timings"),
      clock("clock"),
      korzina("korzina"),
      bubble("bubble"),
      buy_cloud("buy_cloud"),
      buy_sun("buy_sun"),
      buy_rain("buy_rain"),
      buy_wind("buy_wind"),
      buy_partly_cloudy("buy_partly_cloudy"),
      upgr_button("upgr_button") {}

// Built on the first call and shared by every later one, so the constructor and the per-update
// scripts all read this one instance.
const TutorialNames& tutorialNames() {
  static const TutorialNames names;
  return names;
}

// Only the four arrows are made here, two from each arrow template, all hidden; the tutor and its
// text stay null until setTutorNode.
MVTutorial::MVTutorial(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      tutorNode(nullptr),
      tutorText(nullptr),
      topArrow1(nullptr),
      topArrow2(nullptr),
      bottomArrow1(nullptr),
      bottomArrow2(nullptr),
      levelNumber(0),
      stepTimer(0),
      currentStep(0),
      levelScene(nullptr),
      saidKey(nullptr) {
  interval = 30;
  const TutorialNames& n = tutorialNames();
  bottomArrow1 = makeTemplateSprite(n.t_arrow_bot, manager);
  bottomArrow2 = makeTemplateSprite(n.t_arrow_bot, manager);
  topArrow1 = makeTemplateSprite(n.t_arrow_top, manager);
  topArrow2 = makeTemplateSprite(n.t_arrow_top, manager);
}

// The arrows come from new and the tutor and text were grabbed in setTutorNode, so each holds one
// reference that is dropped here.
MVTutorial::~MVTutorial() {
  CLogger::getInstance()->log("tutorual destruct>>>>", ELL_INFORMATION);
  for (CSpriteNode* arrow : {bottomArrow1, bottomArrow2, topArrow1, topArrow2})
    if (arrow) arrow->drop();
  if (tutorNode) tutorNode->drop();
  if (tutorText) tutorText->drop();
}

// The sprite hangs under the tutorial's parent, not under the tutorial. Only the template's
// children and states are cloned into it, and the template must be a direct child of the
// collection.
CSpriteNode* MVTutorial::makeTemplateSprite(const NameId& templateName, CSceneManager* manager) {
  const ContentKey empty;
  CSpriteNode* sprite = new CSpriteNode(&empty, getParent(), manager);
  CBaseNode* collection = manager ? manager->getTemplateCollection() : nullptr;
  if (CBaseNode* source = collection ? collection->findChild(templateName, 1) : nullptr)
    source->cloneChildrenAndStatesInto(sprite);
  sprite->setVisible(false);
  return sprite;
}

bool MVTutorial::run(u32 /*elapsedMs*/) { return false; }

bool MVTutorial::update(u32 /*elapsedMs*/) { return false; }

bool MVTutorial::onGameEvent(s32 /*code*/) { return false; }

// Grabbing the new node before dropping the old keeps a repeated call with the same node from
// freeing it. The text is the tutor's direct child named text; when there is none or it is no text
// node, tutorText becomes null and say does nothing.
void MVTutorial::setTutorNode(CSpriteNode* tutor) {
  if (tutor) tutor->grab();
  if (tutorNode) tutorNode->drop();
  tutorNode = tutor;
  scene::CTextNode* text = tutor ? scene::castToTextNode(tutor->findChild(tutorialNames().text, 1)) : nullptr;
  if (text) text->grab();
  if (tutorText) tutorText->drop();
  tutorText = text;
}

void MVTutorial::setScene(GMainGameScene* scene) { levelScene = scene; }

// --- guidance ---

void MVTutorial::open() {
  // Only a hidden tutor gets its open state, so scripts may call this on every update without
  // setting the state again while it shows.
  if (tutorNode && !tutorNode->isVisible()) openAlways();
}

void MVTutorial::openAlways() {
  if (tutorNode) tutorNode->setState(tutorialNames().open, nullptr, NameId());
}

void MVTutorial::say(const char* key) {
  if (!tutorText) return;
  // The cache compares pointers, not text: the same literal passed on each update skips the
  // dictionary, while a different pointer with equal text costs only one more lookup.
  if (key != saidKey) {
    saidText = dictionaryText(key);
    saidKey = key;
  }
  tutorText->setText(saidText);
}

void MVTutorial::hideTutor() { hide(tutorNode); }

bool MVTutorial::timedMessage(u32 limitMs, const char* key) {
  // The comparison is strict: with limitMs 4000 the message still shows at a step time of 4000 and
  // hides from 4001.
  if (stepTimer > limitMs) {
    hideTutor();
    return false;
  }
  open();
  if (key) say(key);
  return true;
}

void MVTutorial::setTutorChildVisible(const NameId& child, bool visible) {
  if (CBaseNode* node = tutorNode ? tutorNode->findChild(child, 1) : nullptr) node->setVisible(visible);
}

bool MVTutorial::isTutorChildVisible(const NameId& child) const {
  CBaseNode* node = tutorNode ? tutorNode->findChild(child, 1) : nullptr;
  return node && node->isVisible();
}

void MVTutorial::moveText(f32 dy) {
  if (!tutorText) return;
  vector3df position = tutorText->getPosition();
  position.y += dy;
  tutorText->setPosition(position);
}

void MVTutorial::arrowAtWeather(CBaseNode* arrow, s32 weatherKind, bool first) {
  if (!arrow) return;
  // The position starts at the sentinel x. When there is no scene or the level finds no weather of
  // the kind, x stays -100 and the arrow is hidden after being moved.
  vector3df position(kNoWeatherX, 100.0f, 100.0f);
  if (levelScene) levelScene->getWeatherPosition(position, weatherKind, first);
  // The look's parts lie at its depth inside the look, so they draw at twice it: the arrow goes
  // over them, never under the weather it points at.
  position.z = position.z * 2.0f + 1.0f;
  // A weather at depth 10 puts the arrow at 21.
  arrow->setPosition(position);
  arrow->setVisible(position.x != kNoWeatherX);
}

void MVTutorial::arrowAtPlace(CBaseNode* arrow, const GFarmNode* place, f32 dx, f32 dy) {
  if (!arrow) return;
  const CBaseNode* node = place ? place->getBuildingNode() : nullptr;
  if (!node) {
    hide(arrow);
    return;
  }
  // The arrow's z is the building node's own; only x and y take the offset.
  arrowAt(arrow, node->getPosition() + vector3df(dx, dy, 0.0f));
}

void MVTutorial::arrowAtHarvest(CBaseNode* arrow, const GFarmNode* place, f32 dx, f32 dy) {
  if (!arrow) return;
  // Same as arrowAtPlace, but aimed at the place's hit node rather than its building node.
  const CBaseNode* node = place ? place->getHitNode() : nullptr;
  if (!node) {
    hide(arrow);
    return;
  }
  arrowAt(arrow, node->getPosition() + vector3df(dx, dy, 0.0f));
}

void MVTutorial::arrowAtInterface(CBaseNode* arrow, const NameId& name, f32 dx, f32 dy) {
  const CBaseNode* node = interfaceNode(name);
  // Unlike the place arrows, a missing node or arrow leaves the arrow where it was and as visible
  // as it was.
  if (arrow && node) arrowAt(arrow, node->getPosition() + vector3df(dx, dy, 0.0f));
}

void MVTutorial::arrowAt(CBaseNode* arrow, const vector3df& position) {
  if (!arrow) return;
  arrow->setPosition(position);
  arrow->setVisible(true);
}

void MVTutorial::hide(CBaseNode* node) {
  if (node) node->setVisible(false);
}

void MVTutorial::setInterfaceHittable(const NameId& name, bool hittable) {
  if (CBaseNode* node = interfaceNode(name)) node->setCanBeHit(hittable);
}

void MVTutorial::setInterfaceVisible(const NameId& name, bool visible) {
  if (CBaseNode* node = interfaceNode(name)) node->setVisible(visible);
}

void MVTutorial::setInterfacePosition(const NameId& name, const vector3df& position) {
  if (CBaseNode* node = interfaceNode(name)) node->setPosition(position);
}

CBaseNode* MVTutorial::interfaceNode(const NameId& name) const {
  // Null when there is no level scene, the scene has no interface, or the name is not a direct
  // child of it; the three setters above then do nothing.
  CBaseNode* interface = levelScene ? levelScene->getInterfaceScene() : nullptr;
  return interface ? interface->findChild(name, 1) : nullptr;
}

GFarmNode* MVTutorial::building(s32 buildingType) const {
  return levelScene ? levelScene->findBuildingByType(buildingType) : nullptr;
}

GFarmNode* MVTutorial::questSite(s32 buildingType) const {
  return levelScene ? levelScene->findQuestSiteByType(buildingType) : nullptr;
}

}  // namespace game
