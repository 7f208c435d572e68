// The city and the volcano.
#include "game/world/QuestCityNode.h"

#include <algorithm>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WeatherNode.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;

namespace {

struct CityNames {
  // Slot 0 of smileOf and moodCue is empty so both can be indexed directly by mood 1 to 3.
  NameId smile, smileOf[4], moodCue[4], upgrade, object_name, icon, progress, progress_full, upgrading_text;
};
const CityNames& cityNames() {
  static const CityNames n{NameId("smile"),
                           {NameId(), NameId("smile1"), NameId("smile2"), NameId("smile3")},
                           {NameId(), NameId("Bad_mood"), NameId("Normal_mood"), NameId("Good_mood")},
                           NameId("upgrade"),
                           NameId("object_name"),
                           NameId("icon"),
                           NameId("progress"),
                           NameId("progress_full"),
                           NameId("upgrading_text")};
  return n;
}

constexpr CityMood kBadMood = 1;
constexpr CityMood kNormalMood = 2;
constexpr CityMood kGoodMood = 3;
// The look is drawn for a bar 100 wide; a full bar empties in three minutes.
constexpr f32 kBarDrawnWidth = 100.0f;
constexpr f64 kFullBarMs = 180000.0;

struct Wish {
  const char* name;
  WeatherKind kind;
};
// Maps each wish name a city can show to the weather kind that satisfies it.
constexpr Wish kWishes[] = {{"sun", WeatherSun},
                            {"rain", WeatherRainCloud},
                            {"emptyCloud", WeatherEmptyCloud},
                            {"partlyCloudy", WeatherPartlyCloudy}};

struct Variant {
  const char* site;
  f32 width;
  f32 height;
  const char* nameSuffix;
  const char* look;
  const char* title;
  f32 anchorDrop;
  const char* wishes[4];
};
// The city wishes among four weathers and anchors 80 below its top; the volcano has two wishes and
// 30.
const Variant kCity{"city", hit::kCity.width, hit::kCity.height, "_city", "City", "City", 80.0f,
                    {"sun", "rain", "emptyCloud", "partlyCloudy"}};
const Variant kVolcano{"volcano", hit::kVolcano.width, hit::kVolcano.height, "_volcano", "Volcano", "Volcano", 30.0f,
                       {"rain", "emptyCloud", nullptr, nullptr}};

void showOnly(CBaseNode* node, bool visible) {
  if (node) node->setVisible(visible);
}

}  // namespace

u32 wishIndexOf(f32 drawn, u32 count) {
  // A count of 0, a draw at or below zero, or a NaN draw all give index 0.
  if (count == 0 || !(drawn > 0.0f)) return 0;
  // The draw is truncated and clamped: 3.7 with count 4 gives 3, and a draw of exactly 4.0 also
  // gives 3.
  return std::min(truncateToUnsigned(drawn), count - 1);
}

GQuestCityNode::GQuestCityNode(const ContentKey* key, CBaseNode* parentNode, scene::CSceneManager* manager,
                               CControlNode* levelNode)
    : GQuestObjectNode(key, parentNode, manager),
      goodMood(false),
      moodRising(false),
      weatherRunning(false),
      risingWidth(0.0f),
      riseTarget(0.0f),
      announcedMood(kBadMood),
      mood(kBadMood),
      volcano(false),
      barEmpty(nullptr),
      barFull(nullptr),
      smile(nullptr) {
  const BuildingNames& n = names();
  questKind = kCityQuestKind;
  const ContentKey empty;
  buildingNode = new CControlNode(&empty, parentNode, manager);
  if (levelNode) buildingNode->setPosition(levelNode->getPosition());
  // Any template but "City", including no level node, makes a volcano.
  volcano = !levelNode || levelNode->getTemplateNameText() != "City";
  const Variant& v = volcano ? kVolcano : kCity;
  cropId = v.site;
  buildingNode->setBounds(vector3df(v.width, v.height, 0.0f));
  buildingNode->setName(NameId(nodeName + v.nameSuffix));
  lookName = v.look;
  fillFromTemplate(v.look, buildingNode);
  // The null slots are skipped, so the volcano gets two wishes and the city four.
  for (const char* wish : v.wishes)
    if (wish) wantedWeathers.push_back(stringc(wish));
  displayName += dictionaryText(v.title);
  barEmpty = lookPart(n.timing_empty);
  barFull = lookPart(n.timing_full);
  smile = lookPart(cityNames().smile);
}

vector2d<s32> GQuestCityNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  const f32 drop = volcano ? kVolcano.anchorDrop : kCity.anchorDrop;
  // The anchor is the horizontal centre dropped from the top. A city at (100, 50) with width 280
  // gives (240, 130).
  return {truncateToCoordinate(p.x + b.x / 2.0f), truncateToCoordinate(p.y + drop)};
}

bool GQuestCityNode::acceptsWeather(const GWeatherNode* weather) const {
  // Without a current wish in range, or with the bubble hidden, no weather is accepted.
  if (!weather || needIndex < 0 || static_cast<u32>(needIndex) >= wantedWeathers.size()) return false;
  CBaseNode* bubble = lookPart(names().bubble);
  if (!bubble || !bubble->isVisible()) return false;
  for (const Wish& wish : kWishes)
    if (wantedWeathers[static_cast<u32>(needIndex)] == wish.name) return weather->getKind() == wish.kind;
  return false;
}

bool GQuestCityNode::readBar(f32& full, f32& filled) const {
  if (!barEmpty || !barFull) return false;
  // full is the empty bar's width and filled is the full bar's width, the two values every mood
  // threshold compares.
  full = barEmpty->getBounds().x;
  filled = barFull->getBounds().x;
  return true;
}

void GQuestCityNode::setBarShare(f32 share) {
  if (!barEmpty || !barFull) return;
  vector3df bounds = barEmpty->getBounds();
  // Share 0.4 of an empty bar 100 wide draws the full bar 40 wide.
  bounds.x *= share;
  barFull->setBounds(bounds);
  barFull->refreshWorldTransform();
}

void GQuestCityNode::setBarWidth(f32 width) {
  if (!barEmpty || !barFull) return;
  vector3df bounds = barEmpty->getBounds();
  bounds.x = width;
  barFull->setBounds(bounds);
  barFull->refreshWorldTransform();
}

void GQuestCityNode::playMoodCue(CityMood value, bool onlyIfNotPlaying) const {
  // The volcano stays silent, as does any mood outside 1 to 3.
  if (volcano || value < kBadMood || value > kGoodMood) return;
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(cityNames().moodCue[value], onlyIfNotPlaying, 0);
}

void GQuestCityNode::update(u32 elapsedMs) {
  // Frozen while weather is being applied, between updateWeatherHint and collectHarvest, and once
  // the bar has run out.
  if (weatherRunning || upgradeElapsed <= 0.0f) return;
  // A change of mood is announced one update late, at the start of the next running update.
  if (mood != announcedMood) {
    announcedMood = mood;
    playMoodCue(mood, false);
  }
  if (moodRising)
    riseMood(elapsedMs);
  else
    decayMood(elapsedMs);
}

void GQuestCityNode::decayMood(u32 elapsedMs) {
  upgradeElapsed -= static_cast<f32>(elapsedMs);
  if (upgradeElapsed <= 0.0f) {
    // The look keeps its last state until the next application.
    upgradeElapsed = 0.0f;
    return;
  }
  // The remaining time over the duration is the bar's share.
  upgradeProgress = upgradeElapsed / upgradeDuration;
  setBarShare(upgradeProgress);
  f32 e = 0.0f, f = 0.0f;
  if (!readBar(e, f)) return;
  const CityNames& c = cityNames();
  CBaseNode* bubble = lookPart(names().bubble);
  CBaseNode* smile1 = part(smile, lookName.c_str(), c.smileOf[1]);
  CBaseNode* smile2 = part(smile, lookName.c_str(), c.smileOf[2]);
  CBaseNode* smile3 = part(smile, lookName.c_str(), c.smileOf[3]);
  // The wish shows only below two thirds, so the city takes weather only then.
  const bool wishing = f < (e + e) / 3.0f;
  showOnly(bubble, wishing);
  showOnly(smile3, !wishing);
  showOnly(smile2, wishing);
  showOnly(smile1, false);
  // With an empty width of 100, a filled width of 66.67 or more is good, below that normal, and
  // below 33.33 bad.
  mood = wishing ? kNormalMood : kGoodMood;
  if (f < e / 3.0f) {
    showOnly(smile2, false);
    showOnly(smile1, true);
    mood = kBadMood;
  }
  // goodMood uses its own half-way threshold, so it is true from a filled width of 50 in a bar 100
  // wide.
  goodMood = !(f < e / 2.0f);
}

void GQuestCityNode::updateWeatherHint() {
  // Setting this stops update until collectHarvest clears it.
  weatherRunning = true;
  setLookPartVisible(names().bubble, false);
  f32 e = 0.0f, f = 0.0f;
  readBar(e, f);
  if (f < 0.01f || upgradeElapsed == 0.0f) {
    // The bar fills from empty: a full bar in one second.
    upgradeElapsed = 1.0f;
    upgradeDuration = 1000.0f;
  } else {
    // Same ratio, so the bar stays; the rise runs sixty times faster than the sinking.
    upgradeElapsed /= 60.0f;
    upgradeDuration /= 60.0f;
  }
  // The rise aims one third of the bar higher, capped at the drawn width. With e 100 and f 40 the
  // target is 73.33.
  riseTarget = std::min(e / 3.0f + f, kBarDrawnWidth);
}

void GQuestCityNode::collectHarvest() {
  weatherRunning = false;
  const u32 count = wantedWeathers.size();
  // The draw picks the next wish among this variant's wishes.
  const f32 drawn = EngineServices::get()->getRandom()->randomFloat(0.0f, static_cast<f32>(count));
  const u32 next = wishIndexOf(drawn, count);
  if (CBaseNode* bubble = lookPart(names().bubble)) {
    // The bubble's children follow the wish order, so the old wish's child is hidden and the new
    // one's shown.
    if (needIndex >= 0 && static_cast<u32>(needIndex) < bubble->getChildCount())
      bubble->getChild(static_cast<u32>(needIndex))->setVisible(false);
    if (next < bubble->getChildCount()) bubble->getChild(next)->setVisible(true);
  }
  needIndex = static_cast<s32>(next);
  // The next running update fills the bar towards riseTarget instead of draining it.
  moodRising = true;
}

void GQuestCityNode::riseMood(u32 elapsedMs) {
  upgradeElapsed += static_cast<f32>(elapsedMs);
  upgradeProgress = upgradeElapsed / upgradeDuration;
  setBarShare(upgradeProgress);
  if (barFull) risingWidth = barFull->getBounds().x;
  // Once the growing bar reaches the target it is trimmed to exactly the target and the slow decay
  // restarts from there.
  if (riseTarget <= risingWidth) {
    setBarWidth(riseTarget);
    moodRising = false;
    restartDecay();
  }
}

void GQuestCityNode::restartDecay() {
  f32 e = 0.0f, f = 0.0f;
  readBar(e, f);
  // The remaining time is set so the decay keeps the full-bar rate. A width of 73.33 gives 132000
  // of the 180000 ms.
  upgradeElapsed = static_cast<f32>(kFullBarMs / (static_cast<f64>(kBarDrawnWidth) / static_cast<f64>(f)));
  upgradeDuration = static_cast<f32>(kFullBarMs);
}

// The panel's bar as full as the city's own: the level's update redraws it only while the mood
// moves, so before the first feeding it would keep whatever width it last had.
void GQuestCityNode::showMoodInPanel(CBaseNode* upgrade) const {
  const CityNames& c = cityNames();
  CBaseNode* bar = part(upgrade, "upgrade", c.progress);
  CBaseNode* full = part(upgrade, "upgrade", c.progress_full);
  f32 e = 0.0f, f = 0.0f;
  if (!bar || !full) return;
  vector3df bounds = bar->getBounds();
  // The panel bar copies the city's ratio. A panel bar 200 wide with f 50 and e 100 gets 100; with
  // no bar or e at 0 it gets 0.
  bounds.x = readBar(e, f) && e > 0.0f ? bounds.x * f / e : 0.0f;
  full->setBounds(bounds);
  full->refreshWorldTransform();
}

void GQuestCityNode::fillUpgradePanel(bool /*flag*/, CBaseNode* interfaceNode) {
  const CityNames& c = cityNames();
  CBaseNode* upgrade = part(interfaceNode, "interface", c.upgrade);
  if (!upgrade) return;
  if (CBaseNode* title = part(upgrade, "upgrade", c.object_name)) {
    setText(title, displayName);
    title->setVisible(true);
  }
  if (CBaseNode* icon = part(upgrade, "upgrade", c.icon)) {
    icon->setVisible(true);
    for (u32 i = 0; i < icon->getChildCount(); ++i) icon->getChild(i)->setVisible(false);
    // The icon shows only the child named after the site, "city" or "volcano".
    setPartVisible(icon, "upgrade", NameId(cropId), true);
  }
  setPartVisible(upgrade, "upgrade", c.progress, true);
  setPartVisible(upgrade, "upgrade", c.progress_full, true);
  showMoodInPanel(upgrade);
  if (CBaseNode* text = part(upgrade, "upgrade", c.upgrading_text)) {
    text->setVisible(true);
    setText(text, dictionaryText("MoodText"));
  }
  // Plays the already announced mood without restarting a cue that is still playing; a change not
  // yet announced is not heard here.
  playMoodCue(announcedMood, true);
}

}  // namespace game
