// The building panel's weather needs, the combination hint and the weather split.
#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/FarmNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/WeatherNode.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Slot positions of the icon row: five steps of 50 from the row's start, then a fixed one.
constexpr u32 kSlotCount = 6;

// Places a panel's named icons along a row of six x slots; k counts the icons shown so far and
// picks the slot for the next one.
class IconRow {
public:
  IconRow(CBaseNode* panel, f32 start) : panel(panel) {
    // A start of 120 gives slots 120, 170, 220, 270 and 320, and the sixth slot is always 479.
    for (u32 i = 0; i < 5; ++i) x[i] = truncateToCoordinate(start + 50.0f * static_cast<f32>(i));
    x[5] = 479;
  }
  // Shows the named icon at the next slot; packed, the slot after it starts where it ends.
  // A list longer than the row keeps its last icons on the last slot.
  void show(const stringc& name, bool packed) {
    CBaseNode* icon = panel->findChild(NameId(name), 1);
    // Once k passes the last slot it is clamped to slot 5, so any further icons pile up there.
    const u32 slot = k < kSlotCount ? k : kSlotCount - 1;
    if (icon) {
      icon->setVisible(true);
      vector3df position = icon->getPosition();
      position.x = static_cast<f32>(x[slot]);
      icon->setPosition(position);
    }
    ++k;
    // Packing rewrites the next slot as this slot's x plus the icon's width, but only while a next
    // slot exists. With slot 0 at 120 and an icon 40 wide, slot 1 becomes 160. A missing icon
    // leaves the next slot at this slot's x.
    if (packed && k < kSlotCount) x[k] = truncateToCoordinate(x[k - 1] + (icon ? truncateToCoordinate(icon->getBounds().x) : 0));
  }
  // Puts the icon on slot 0 without advancing k.
  void showAtFirst(const char* name) {
    if (CBaseNode* icon = panel->findChild(sceneName(name), 1)) {
      icon->setVisible(true);
      vector3df position = icon->getPosition();
      position.x = static_cast<f32>(x[0]);
      icon->setPosition(position);
    }
  }
  // Marks a step as met by showing the icon's yes child; the icon's position is left as it is.
  void mark(const stringc& name) {
    static const NameId yes = sceneName("yes");
    setNodeVisible(namedChild(panel->findChild(NameId(name), 1), yes), true);
  }

private:
  CBaseNode* panel;
  s32 x[kSlotCount];
  u32 k = 0;
};

// Two kinds that combine in either order, the hint template to show, and the first level index at
// which the pair applies.
struct Combination {
  s32 a, b;
  const char* hint;
  u32 fromLevelIndex;
};

constexpr Combination kCombinations[] = {
    {WeatherEmptyCloud, WeatherEmptyCloud, "rain_cloud_bubble", 0},
    {WeatherEmptyCloud, WeatherSun, "sun_cloud_bubble", 0},
    {WeatherRainCloud, WeatherWind, "lightning_cloud_bubble", 0},
    {WeatherRainCloud, WeatherSun, "slep_rain_bubble", 8},
};

struct Split {
  s32 kind;
  s32 becomes;
  s32 released;
};

// The kept weather changes to becomes, and a new weather of kind released is added beside it.
constexpr Split kSplits[] = {
    {WeatherRainCloud, WeatherEmptyCloud, WeatherEmptyCloud},
    {WeatherLightningCloud, WeatherRainCloud, WeatherWind},
    {WeatherPartlyCloudy, WeatherEmptyCloud, WeatherSun},
    {WeatherBlindRain, WeatherRainCloud, WeatherSun},
};

}  // namespace

void GMainGameScene::showWeatherNeeds(GFarmNode* building) {
  CBaseNode* panel = level::nodeAtPath(Interface, "upgrade/podl_weather");
  if (!panel || !building) return;
  static const NameId temp = sceneName("temp");
  static const NameId yes = sceneName("yes");
  CBaseNode* start = panel->findChild(temp, 1);
  IconRow row(panel, start ? start->getPosition().x : 0.0f);
  const s32 need = building->getWeatherNeedIndex();
  // Every child and its yes mark are hidden first, so no icon from the previously shown building
  // stays visible.
  for (u32 i = 0; i < panel->getChildCount(); ++i) {
    CBaseNode* child = panel->getChild(i);
    child->setVisible(false);
    setNodeVisible(namedChild(child, yes), false);
  }

  const s32 type = building->getBuildingType();
  if (type >= static_cast<s32>(BuildingType::SunStation) && type <= static_cast<s32>(BuildingType::LightningStation)) {
    static const char* const kStationIcons[] = {"sun", "wind", "lightning"};
    // type minus SunStation picks sun, wind or lightning in that order, and the station shows that
    // single icon at slot 0.
    row.showAtFirst(kStationIcons[type - BuildingType::SunStation]);
    return;
  }
  // Any other type outside the crop range leaves the panel cleared.
  if (type < 0 || type >= static_cast<s32>(BuildingType::kCropCount)) return;
  const array<stringc>& list = GameConfig->getCropWeather(static_cast<u32>(type));
  const u32 size = list.size();
  // Entries past the end of the list are ignored, so a short configuration list only loses marks.
  auto markWhen = [&](u32 entry, bool met) {
    if (met && entry < size) row.mark(list[entry]);
  };
  if (type == static_cast<s32>(BuildingType::CornFarm)) {
    // Corn shows entries 0 and 2 unpacked, so they sit at slots 0 and 1 with the fixed spacing of
    // 50.
    if (size > 0) row.show(list[0], false);
    if (size > 2) row.show(list[2], false);
    // Corn marks its steps by the icons' own names.
    if (need > 1) row.mark("rain");
    if (need > 3) row.mark("sun");
  } else if (type == static_cast<s32>(BuildingType::GrapeFarm)) {
    // Grape shows every entry packed, and need above n marks entry n; a need of 2 marks entries 0
    // and 1.
    for (u32 i = 0; i < size; ++i) row.show(list[i], true);
    markWhen(0, need > 0);
    markWhen(1, need > 1);
    markWhen(2, need > 2);
  } else {
    // Other crops leave entry 0 out of the row but can still mark it; with a need of 3, entries 0
    // and 2 get their marks.
    for (u32 i = 1; i < size; ++i) row.show(list[i], true);
    markWhen(0, need > 1);
    markWhen(2, need > 2);
    markWhen(3, need > 3);
  }
}

bool GMainGameScene::showCombineBubble(GWeatherNode* held, GWeatherNode* target) {
  if (!held || !target || !CombineBubble) return false;
  CSceneManager* manager = level::levelSceneManager();
  const vector3df p = manager ? manager->getPosition() : vector3df(0, 0, 0);
  const vector3df s = manager ? manager->getScale() : vector3df(1, 1, 1);
  const vector3df w = held->getSpriteNode() ? held->getSpriteNode()->getWorldPosition() : vector3df(0, 0, 0);
  // x is the held sprite's world x taken back through the level manager's scale and offset, while
  // y is only unscaled; world x 600 with scale 1.5 and offset 150 gives 600/1.5 - 150/1.5 = 300.
  // The bubble stands at depth 2000.
  const vector3df where(w.x / s.x - p.x / s.x, w.y / s.y, 2000.0f);
  // Once the bubble is filled, later calls only move it and return false, so true marks the fill
  // alone.
  if (CombineBubbleShown) {
    CombineBubble->setPosition(where);
    return false;
  }
  const s32 a = held->getKind();
  const s32 b = target->getKind();
  const u32 index = level::levelIndex();
  for (const Combination& c : kCombinations) {
    // A pair matches in either order but is skipped below its level index; the first matching
    // entry wins.
    if (!((a == c.a && b == c.b) || (a == c.b && b == c.a)) || index < c.fromLevelIndex) continue;
    CBaseNode* hint = level::findTemplate(sceneName(c.hint));
    // A missing template only warns and leaves the bubble unfilled, so the next call tries again.
    if (!hint) {
      level::warnMissing("template", c.hint);
      return false;
    }
    hint->cloneChildrenAndStatesInto(CombineBubble);
    CombineBubble->setPosition(where);
    CombineBubbleShown = true;
    return true;
  }
  return false;
}

void GMainGameScene::splitWeather() {
  if (!WeatherToSplit) return;
  const Split* split = nullptr;
  for (const Split& s : kSplits)
    if (s.kind == WeatherToSplit->getKind()) split = &s;
  if (!split) return;

  GWeatherNode* weather = WeatherToSplit;
  weather->setKind(split->becomes);
  weather->setFree(true);
  const vector2di p = weather->getPosition();
  weather->setAnchor(p);
  // The kept part takes the next depth and the counter steps on, so weathers added later stand
  // above it.
  weather->setDepth(WeatherDepth);
  WeatherDepth += kWeatherDepthStep;
  weather->launchDownLeft();
  // The kept part is made hittable again so that it can be picked up.
  if (CControlNode* sprite = weather->getSpriteNode()) sprite->setCanBeHit(true);
  WeatherToSplit = nullptr;

  // The released part starts from the same anchor and is launched down-right while the kept part
  // goes down-left, so the two drift apart.
  GWeatherNode* released = addWeather(split->released);
  released->setAnchor(p);
  released->launchDownRight();

  if (CombiEffect) {
    CombiEffect->setPosition(vector3df(static_cast<f32>(p.x), static_cast<f32>(p.y), 0.0f));
    static const NameId run = sceneName("run");
    // The effect plays at the split point once its back and front children are put into the run
    // state.
    for (const char* part : {"back", "front"}) level::setNodeState(namedChild(CombiEffect, sceneName(part)), run);
  }
}

}  // namespace game
