// The level's pointer handlers: a press on a ripe harvest collects it, a press on a free weather
// picks it up, the drag carries it and the release drops it: split on the breaker (or by a double
// release), sold in the basket, applied to a building or site that needs it, merged with another
// weather, or thrown back into the sky. Escape opens the game menu.
#include <cmath>

#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/HudLayout.h"
#include "game/level/LevelNames.h"
#include "game/level/LevelSupport.h"
#include "game/level/LevelTutorial.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using scene::CBaseNode;

namespace {

// Turns pointer events into weather handling. A press over a hittable building collects its
// harvest; otherwise a press on a free weather's node picks that weather up and makes everything
// else unhittable. Moves then drag the held weather and the pointer sprite. A release restores
// hits and tries, in order, splitting, selling, a building, a quest site and a merge with another
// weather, and finally throws the weather back. HeldWeather is the shared state: pick-up sets it
// and each release path clears it, while discardWeather removes a weather and clears the scene
// pointers that could still refer to it.
constexpr f32 kHeldWeatherZ = 2000.0f;
// Lifts a picked weather above the depths handed out to weathers so far.
constexpr f32 kPickedDepthRise = 1000.0f;
// A second release of the same weather at the same point within this many milliseconds of
// LevelTime counts as a split request.
constexpr f32 kDoubleReleaseMs = 1000.0f;
constexpr f32 kBuildingApplicationMs = 8000.0f;
constexpr f32 kSiteApplicationMs = 16000.0f;
constexpr f32 kCityApplicationMs = 8000.0f;
// Drops at or above the bottom of the top bar count as drops into the sky.
constexpr s32 kSkyTop = static_cast<s32>(hud::kTopBarBottom);
// A drop inside the field settles the weather this far right of and below the pointer.
constexpr s32 kReleaseOffset = 45;
// Move events at this x are ignored.
constexpr s32 kParkedPointerX = -1000;
// Rain cloud plus sun combines into blind rain only from this level index on.
constexpr u32 kBlindRainFirstLevelIndex = 8;

// Money and its label for selling a weather in the basket; a kind outside the table sells for
// nothing.
struct Refund {
  u32 money;
  const char16_t* text;
};
// By weather kind.
const Refund kRefunds[] = {{150, u"150"}, {300, u"300"}, {600, u"600"}, {200, u"200"},
                           {300, u"300"}, {350, u"350"}, {500, u"500"}};

// Only these four kinds can be split; any other kind dropped on the breaker is thrown back.
bool isSplittable(WeatherKind kind) {
  return kind == WeatherRainCloud || kind == WeatherLightningCloud || kind == WeatherPartlyCloudy ||
         kind == WeatherBlindRain;
}

}  // namespace

// Order-independent, because pair() checks both ways: sun onto an empty cloud and an empty cloud
// onto sun both give partly cloudy with tutorial event 16. The second value is a tutorial event, 0
// for none; a kind of -1 means the two weathers do not combine.
GMainGameScene::WeatherCombination GMainGameScene::combinationOf(s32 held, s32 target, u32 levelIndex) {
  const auto pair = [&](WeatherKind a, WeatherKind b) {
    return (held == a && target == b) || (held == b && target == a);
  };
  if (pair(WeatherRainCloud, WeatherWind)) return {WeatherLightningCloud, 0};
  if (pair(WeatherEmptyCloud, WeatherEmptyCloud)) return {WeatherRainCloud, 3};
  if (pair(WeatherEmptyCloud, WeatherSun)) return {WeatherPartlyCloudy, 16};
  if (pair(WeatherRainCloud, WeatherSun) && levelIndex >= kBlindRainFirstLevelIndex) return {WeatherBlindRain, 0};
  return {-1, 0};
}

// Converts window pixels to design units and truncates them to whole coordinates, so that release
// points can be compared exactly in the double-release test.
vector2di GMainGameScene::dropPoint(s32 windowX, s32 windowY) {
  const vector2df p = level::toDesignUnits(vector2di(windowX, windowY));
  return vector2di(truncateToCoordinate(p.x), truncateToCoordinate(p.y));
}

// --- handlers that only answer ---

bool GMainGameScene::OnEventNodePress(CEventNodePress*) { return true; }
bool GMainGameScene::OnEventScenePress(CEventNodePressed*) { return true; }
// No "ButtonClick" in a level: the menu button plays its own.
bool GMainGameScene::OnEventNodePressStarted(CEventNodeClickNotify*) { return true; }

bool GMainGameScene::OnEventMouseInputLDoubleClick(IEvent*) {
  CLogger::getInstance()->log("l dbbl click", ELL_INFORMATION);
  return false;
}

bool GMainGameScene::OnEventMouseInputRMouseUp(CEventMouseInputRMouseUp*) {
  CLogger::getInstance()->log("r mouse up", ELL_INFORMATION);
  return false;
}

bool GMainGameScene::OnEventKeyInputUp(CEventKeyInputUp* event) {
  if (GBaseScene::OnEventKeyInputUp(event)) return true;
  // Key code 27 is Escape; the base scene sees every key first.
  if (!event || event->getKeyCode() != 27) return false;
  openGameMenu();
  return true;
}

// --- pick-up and collection on press ---

bool GMainGameScene::OnEventNodeHovered(CEventNodeHoverNotify* event) {
  scene::CControlNode* node = scene::castToControlNode(event ? event->getTo() : nullptr);
  // Acts only while the hovered control is pressed, which is how a pick-up starts.
  if (!node || !node->isPressed()) return true;
  // A ripe harvest under the press is taken before any weather over it.
  for (u32 i = 0; i < Buildings.size(); ++i) {
    CBaseNode* hit = Buildings[i]->getHitNode();
    // Only a hittable hit node under the cursor counts; pick-up turns building hits off, so no
    // harvest can be collected during a drag.
    if (hit && hit->getCanBeHit() && isCursorOverNode(hit)) {
      collectBuildingHarvest(i);
      return true;
    }
  }
  for (u32 i = 0; i < Weathers.size(); ++i) {
    GWeatherNode* weather = Weathers[i];
    // The weather is matched to the pressed control by name, and only a free weather can be taken.
    if (weather->getName() == node->getName() && weather->isFree()) {
      pickUpWeather(weather, node);
      return true;
    }
  }
  return true;
}

void GMainGameScene::pickUpWeather(GWeatherNode* weather, CBaseNode* pressed) {
  const LevelNames& n = levelNames();
  // When paused, a pick-up also closes the help board.
  if (Paused) closeHelpPanel();
  level::setNodeState(namedChild(PointerSprite, n.bg), n.active);
  level::playCue(n.Catch_weather, false);
  // Buildings and all weathers stop taking hits while one weather is held; the release handler
  // turns them back on.
  setBuildingsHittable(false);
  HeldWeather = weather;
  scene::CControlNode* sprite = weather->getSpriteNode();
  setNodeHittable(sprite, false);
  weather->setPathStart(pressed->getPosition().x, pressed->getPosition().y);
  weather->setFree(false);
  if (weather->getKind() == WeatherRainCloud) tellTutorial(4);
  weather->setDepth(WeatherDepth + kPickedDepthRise);
  level::setNodeState(namedChild(sprite, n.hover), n.Move);
  for (u32 i = 0; i < Weathers.size(); ++i) setNodeHittable(Weathers[i]->getSpriteNode(), false);
}

// --- drag ---

bool GMainGameScene::OnEventMouseInputMove(CEventMouseInputMove* event) {
  if (!event || event->getX() == kParkedPointerX || !HeldWeather) return true;
  if (keepCursorInField()) return true;
  keepCursorOffShopPanel();
  const vector2df p = level::toDesignUnits(vector2di(event->getX(), event->getY()));
  // The held weather is drawn at a fixed z above the field, and the pointer sprite follows the
  // same point.
  if (CBaseNode* sprite = HeldWeather->getSpriteNode()) sprite->setPosition(vector3df(p.x, p.y, kHeldWeatherZ));
  if (PointerSprite) PointerSprite->setPosition(vector3df(p.x, p.y, level::kPointerZ));
  return true;
}

// --- press on empty ground ---

bool GMainGameScene::OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown*) {
  // A press that closes the help board does nothing else, as on a node (OnEventNodePressed).
  if (Paused) {
    closeHelpPanel();
    return true;
  }
  // Any other press on empty ground closes the building panel and clears the selection.
  closeBuildingPanel();
  return true;
}

void GMainGameScene::closeBuildingPanel() {
  setPanelNodesVisible(false);
  setUpgradeProgressVisible(false);
  if (SelectedBuilding) showLevelIcon(SelectedBuilding, false);
  setSelection(nullptr);
}

// --- drop ---

bool GMainGameScene::OnEventMouseInputLMouseUp(CEventMouseInputLMouseUp* event) {
  const LevelNames& n = levelNames();
  // Tutorial events 0 and 18 fire on every release, even with nothing held.
  tellTutorial(0);
  tellTutorial(18);
  const vector2di p = event ? dropPoint(event->getX(), event->getY()) : vector2di(0, 0);

  // A pending combine target is freed and its hint bubble cleared before anything else.
  if (CombineTarget) {
    CombineTarget->setFree(true);
    if (CombineBubble) CombineBubble->removeAllChildren();
    CombineTarget = nullptr;
  }
  // Only free weathers get their hits back; weathers waiting to split or being applied stay
  // unhittable.
  for (u32 i = 0; i < Weathers.size(); ++i)
    if (Weathers[i]->isFree()) setNodeHittable(Weathers[i]->getSpriteNode(), true);
  setBuildingsHittable(true);
  GWeatherNode* held = HeldWeather;
  if (!held) return true;

  level::setNodeState(namedChild(PointerSprite, n.bg), n.back);
  // The dropped weather takes the current depth, and the counter then rises so that the next drop
  // lies above it.
  held->setDepth(WeatherDepth);
  WeatherDepth += 0.1f;

  // For example, releasing the same weather at (300, 200) twice, the second time 600 ms after the
  // first, is a double release; a different point, or a gap of 1000 ms or more, is not.
  const bool doubleRelease = LevelTime - static_cast<f32>(LastReleaseTime) < kDoubleReleaseMs &&
                             LastReleasedWeather == held && LastReleasePoint == p;
  if ((Breaker && isCursorOverNode(Breaker)) || doubleRelease) {
    // A split while another is pending, or an unsplittable kind, just throws the weather back.
    if (SplitTimer != 0 || !isSplittable(held->getKind())) {
      releaseHeldWeather(p);
      return true;
    }
    tellTutorial(15);
    WeatherToSplit = held;
    // A non-zero SplitTimer marks a split in progress, and the check above refuses a second one.
    SplitTimer = 1;
    setNodeHittable(held->getSpriteNode(), false);
    HeldWeather = nullptr;
    // Cleared so that the weather being split cannot count toward another double release.
    LastReleasedWeather = nullptr;
    return true;
  }

  // The basket takes drops only while it is visible.
  if (BasketSprite && BasketSprite->isVisible() && isCursorOverNode(BasketSprite)) {
    sellHeldWeather();
    return true;
  }

  // Recorded only for drops that got past the breaker and the basket; it becomes the reference for
  // the next double release.
  LastReleaseTime = static_cast<s32>(LevelTime);
  LastReleasedWeather = held;
  LastReleasePoint = p;

  for (u32 i = 0; i < Buildings.size(); ++i) {
    GFarmNode* building = Buildings[i];
    // A building that does not accept this weather is passed over, but one that accepts it while
    // locked or upgrading throws the weather back instead of trying the others.
    if (!building->containsPoint(p) || !building->acceptsWeather(held)) continue;
    if (building->isLocked() || building->isUpgrading()) {
      releaseHeldWeather(p);
      return true;
    }
    // A building already under a weather is skipped, so another building overlapping the point can
    // still take the drop.
    if (building->getAppliedWeather()) continue;
    applyHeldWeatherToBuilding(i);
    return true;
  }

  for (u32 j = 0; j < Quests.size(); ++j) {
    GQuestObjectNode* site = Quests[j];
    CBaseNode* look = site->getBuildingNode();
    // A site must contain the point, accept the weather, have none applied and show a visible
    // building node.
    if (!site->containsPoint(p) || !site->acceptsWeather(held) || site->getAppliedWeather() || !look ||
        !look->isVisible())
      continue;
    site->setAppliedWeather(held);
    site->updateWeatherHint();
    held->setAnchor(site->getAnchorPosition());
    held->setDepth(AppliedWeatherDepth);
    // The target index and the target type (0 for a building, 1 for a site, 2 for the city) tell
    // the weather what it is being applied to.
    held->setTargetIndex(j);
    held->setApplying(true);
    setNodeHittable(held->getSpriteNode(), false);
    if (site->getQuestKind() == 0) tellTutorial(30);
    // The city's quest kind gets the city duration; every other site gets the site duration.
    if (site->getQuestKind() == kCityQuestKind) {
      held->setTargetType(2);
      held->startAction(kCityApplicationMs);
    } else {
      held->setTargetType(1);
      held->startAction(kSiteApplicationMs);
    }
    HeldWeather = nullptr;
    return true;
  }

  const u32 levelIndex = level::levelIndex();
  for (u32 k = 0; k < Weathers.size(); ++k) {
    GWeatherNode* other = Weathers[k];
    // A weather waiting to split is no partner.
    if (other == held || other == WeatherToSplit || !other->containsPoint(p.x, p.y)) continue;
    // Dropping onto a weather that is being applied ends the search and throws the held weather
    // back.
    if (other->isApplying()) {
      releaseHeldWeather(p);
      return true;
    }
    const WeatherCombination result = combinationOf(held->getKind(), other->getKind(), levelIndex);
    // A pair with no combination lets the search go on to later weathers.
    if (result.kind < 0) continue;
    // The partner is discarded and the held weather changes kind: an empty cloud onto an empty
    // cloud becomes a rain cloud and sends tutorial event 3. eraseFast may reorder Weathers, but
    // the handler returns right after.
    discardWeather(k);
    held->setKind(result.kind);
    if (CombiEffect) {
      CombiEffect->setPosition(vector3df(static_cast<f32>(p.x), static_cast<f32>(p.y), 1.0f));
      level::setNodeState(namedChild(CombiEffect, n.back), n.run);
      level::setNodeState(namedChild(CombiEffect, n.front), n.run);
    }
    releaseHeldWeather(p);
    level::playCue(n.Combi_weather, false);
    if (result.tutorialEvent) tellTutorial(result.tutorialEvent);
    return true;
  }

  releaseHeldWeather(p);
  CLogger::getInstance()->log("mmmm", ELL_INFORMATION);
  CLogger::getInstance()->log(stringc(p.x), ELL_INFORMATION);
  return true;
}

// Expects HeldWeather to be set and Buildings[index] to have no weather applied, both of which the
// release handler checks. The building type chooses the tutorial events, and the weather is
// anchored to the building and starts the building action.
void GMainGameScene::applyHeldWeatherToBuilding(u32 index) {
  const LevelNames& n = levelNames();
  GFarmNode* building = Buildings[index];
  GWeatherNode* held = HeldWeather;
  CLogger* logger = CLogger::getInstance();
  logger->log("___________________________", ELL_INFORMATION);
  logger->log(building->getLevelIconName(), ELL_INFORMATION);
  building->setAppliedWeather(held);
  logger->log("before start progress", ELL_INFORMATION);
  building->updateWeatherHint();
  logger->log("start progress done", ELL_INFORMATION);
  const s32 type = building->getBuildingType();
  if (type == 0) {
    tellTutorial(5);
    tellTutorial(8);
  } else if (type == 8) {
    tellTutorial(23);
  }
  held->setAnchor(building->getAnchorPosition());
  held->setDepth(AppliedWeatherDepth);
  held->setTargetIndex(index);
  held->setTargetType(0);
  held->setApplying(true);
  setNodeHittable(held->getSpriteNode(), false);
  held->startAction(kBuildingApplicationMs);
  logger->log("weather progress done", ELL_INFORMATION);
  HeldWeather = nullptr;
  // The selected building's upgrade button is disabled while a weather acts on it.
  if (building == SelectedBuilding) setUpgradeButtonEnabled(false);
  logger->log("return LMouseUp", ELL_INFORMATION);
  (void)n;
}

// The refund depends on the kind: kind 2 adds 600 money and shows "600" in the basket. The sold
// weather is then discarded.
void GMainGameScene::sellHeldWeather() {
  const LevelNames& n = levelNames();
  GWeatherNode* held = HeldWeather;
  level::setNodeState(namedChild(BasketSprite, n.bg), n.active);
  level::playCue(n.Delete_weather, false);
  const WeatherKind kind = held->getKind();
  // Guards the refund table index against kinds outside it.
  const bool known = kind >= 0 && kind < static_cast<WeatherKind>(sizeof(kRefunds) / sizeof(kRefunds[0]));
  if (known) {
    Money += kRefunds[kind].money;
    CBaseNode* text = namedChild(BasketSprite, n.moneyText);
    setNodeText(text, stringw(kRefunds[kind].text));
    level::setNodeState(text, n.moneyText);
  }
  level::setNodeState(namedChild(BasketSprite, n.image), n.moneyText);
  for (u32 i = 0; i < Weathers.size(); ++i) {
    if (Weathers[i] != held) continue;
    discardWeather(i);
    break;
  }
  HeldWeather = nullptr;
  level::setNodeState(namedChild(PointerSprite, n.bg), n.back);
}

void GMainGameScene::releaseHeldWeather(const vector2di& point) {
  GWeatherNode* held = HeldWeather;
  if (!held) return;
  // Over the shop's board the weather would lie on the buttons, which take the press meant to
  // pick it up again (and buy): it goes down to the board's lower edge.
  vector2di p = point;
  vector2di shopTopLeft, shopBottomRight;
  shopPanelCorners(shopTopLeft, shopBottomRight);
  // Example: a drop in the board's middle by a weather whose half height is 30.4 moves to the
  // board's bottom y plus 31.
  if (shopTopLeft.x <= p.x && p.x <= shopBottomRight.x && shopTopLeft.y <= p.y && p.y <= shopBottomRight.y)
    p.y = truncateToCoordinate(shopBottomRight.y + truncateToCoordinate(std::ceil(held->getHalfHeight())));
  held->setFree(true);
  held->setAnchor(p);
  // The edges are tested in the order left, right, sky, bottom. A drop beyond one of them launches
  // the weather back inward; a drop inside the field settles it at the released offset.
  if (static_cast<f32>(p.x) <= FieldLeft) {
    held->launchRight();
  } else if (static_cast<f32>(p.x) >= FieldRight) {
    held->launchLeft();
  } else if (p.y <= kSkyTop) {
    held->launchDownRight();
  } else if (static_cast<f32>(p.y) >= FieldBottom) {
    held->launchUpLeft();
  } else {
    held->releaseAt(p.x + kReleaseOffset, p.y + kReleaseOffset);
  }
  setNodeHittable(held->getSpriteNode(), true);
  HeldWeather = nullptr;
}

void GMainGameScene::discardWeather(u32 index) {
  GWeatherNode* weather = Weathers[index];
  // eraseFast may move another weather into this slot, so callers must not rely on indices past
  // this call.
  Weathers.eraseFast(index);
  // Nothing may keep pointing at it once it is gone.
  if (LastReleasedWeather == weather) LastReleasedWeather = nullptr;
  if (WeatherToSplit == weather) {
    WeatherToSplit = nullptr;
    SplitTimer = 0;
  }
  if (CombineTarget == weather) CombineTarget = nullptr;
  if (HeldWeather == weather) HeldWeather = nullptr;
  // The look and the object both leave the field: the object's sound goes with it.
  if (CBaseNode* sprite = weather->getSpriteNode()) sprite->removeFromParent();
  weather->removeFromParent();
  // After both are detached, the drop releases the scene's reference to the weather.
  weather->drop();
}

}  // namespace game
