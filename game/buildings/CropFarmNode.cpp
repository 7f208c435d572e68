// The crop farms and their profiles.
#include "game/buildings/CropFarmNode.h"

#include <string>
#include <string_view>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Random.h"
#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/ContentProblems.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/app/HudLayout.h"
#include "game/buildings/BuildingNames.h"
#include "game/world/HitBounds.h"
#include "game/world/NodeHelpers_internal.h"
#include "game/world/WeatherNode.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;
using scene::CSceneManager;

namespace {

// Indexed by NeedWord, in the same order as kNeedWordKinds and the icons in needIcon, which is
// what lets one index move between word, kind and icon; the texts are the words as a need list
// spells them.
constexpr const char* kNeedWordTexts[kNeedWordCount] = {"rain", "sun",          "emptyCloud",
                                                        "wind", "partlyCloudy", "slepRain"};
// The weather kind that meets each word; "slepRain" is met by WeatherBlindRain.
constexpr WeatherKind kNeedWordKinds[kNeedWordCount] = {WeatherRainCloud, WeatherSun,          WeatherEmptyCloud,
                                                        WeatherWind,      WeatherPartlyCloudy, WeatherBlindRain};

// The icons of the need words in the bubble, interned once.
const NameId& needIcon(u32 word) {
  // Interned on the first call; word is not checked and must be below kNeedWordCount.
  static const NameId icons[kNeedWordCount] = {NameId("rain"), NameId("sun"), NameId("emptyCloud"),
                                               NameId("wind"), NameId("partlyCloudy"), NameId("slepRain")};
  return icons[word];
}

// Where the collected money flies: the money counter.
const vector3df kMoneyTarget(hud::kMoneyTargetX, hud::kMoneyTargetY, 0.0f);

// Each entry names a worker state, an animator index and the bounds that prepareWorkers draws the
// time of that animator's second key frame from.
constexpr WorkerTime kCropWorkerTimes[] = {{"work1", 1, 3000, 8000}, {"work2", 1, 3000, 8000}};
constexpr WorkerTime kGrapeWorkerTimes[] = {
    {"left", 1, 3000, 5000}, {"right", 1, 3000, 5000}, {"work1", 0, 2000, 4000}};

// Corn accepts every word but "slepRain", shows hints for rain, sun and emptyCloud, but only rain
// and sun advance it on application.
constexpr u32 kCornAcceptWords = kNeedWordsButSlepRain;
constexpr u32 kCornHintWords = needBit(NeedRain) | needBit(NeedSun) | needBit(NeedEmptyCloud);
constexpr u32 kCornApplyWords = needBit(NeedRain) | needBit(NeedSun);

// Profiles with the values every crop shares: four steps, growth at a release at need index 0,
// the crop's own words for every operation.
CropProfile cropProfile(s32 type, const char* crop, const char* nameKey, f32 startValue, vector2df harvest,
                        vector2df scaffold, hit::Size bounds, u32 words, bool randomWorkers, bool reshown) {
  // Value-initialised, so any field not set below starts at zero.
  CropProfile p{};
  p.type = type;
  p.crop = crop;
  p.nameKey = nameKey;
  p.startIncome = startValue;
  // One value serves as the income and both start prices; 150.0f gives prices of 150 after the
  // conversion to u32.
  p.startMoney = p.startEnergy = static_cast<u32>(startValue);
  p.harvestOffset = harvest;
  p.scaffoldOffset = scaffold;
  p.bounds = vector3df(bounds.width, bounds.height, 0.0f);
  p.anchorDrop = 0;
  p.acceptWords = p.hintWords = p.applyWords = words;
  // Bit 0 lets updateWeatherHint advance growth while needIndex is 0.
  p.releaseGrowth = 1u;
  p.steps = 4;
  // Without worker times prepareWorkers stops after cloning the workers.
  p.workerTimes = randomWorkers ? kCropWorkerTimes : nullptr;
  p.workerTimeCount = randomWorkers ? 2 : 0;
  p.workersReshown = reshown;
  return p;
}

// The crop's rectangle from the shared table; a crop missing there does not compile.
consteval hit::Size farmSize(std::string_view crop) {
  for (const hit::CropFarm& farm : hit::kCropFarms)
    if (crop == farm.crop) return farm.size;
  throw "no farm rectangle for this crop";
}

const CropProfile& cornProfile() {
  static const CropProfile p = [] {
    CropProfile c = cropProfile(0, "corn", "CornFarm", 100.0f, {62, 43}, {0, 0}, farmSize("corn"), 0, true, false);
    c.acceptWords = kCornAcceptWords;
    c.hintWords = kCornHintWords;
    c.applyWords = kCornApplyWords;
    // The words come in pairs: the release meets the first of a pair, the end of the same
    // application the second.
    c.releaseGrowth = (1u << 0) | (1u << 2);
    return c;
  }();
  return p;
}

const CropProfile& grapeProfile() {
  static const CropProfile p = [] {
    CropProfile c = cropProfile(1, "grape", "GrapeFarm", 200.0f, {50, 60}, {0, 0}, farmSize("grape"),
                                kNeedWordsButSlepRain, true, false);
    // No release bits: only applyWeather advances the grape, through three steps.
    c.releaseGrowth = 0;
    c.steps = 3;
    // The grape has three worker entries; the third drives animator 0 of "work1".
    c.workerTimes = kGrapeWorkerTimes;
    c.workerTimeCount = 3;
    return c;
  }();
  return p;
}

const CropProfile& orangeProfile() {
  static const CropProfile p = cropProfile(2, "orange", "OrangeFarm", 150.0f, {50, 60}, {0, 0}, farmSize("orange"),
                                           kNeedWordsButSlepRain, false, true);
  return p;
}
const CropProfile& wheatProfile() {
  static const CropProfile p =
      cropProfile(3, "wheat", "WheatFarm", 150.0f, {50, 80}, {12, 23}, farmSize("wheat"), kAllNeedWords, true, false);
  return p;
}
const CropProfile& melonProfile() {
  static const CropProfile p =
      cropProfile(4, "melon", "MelonFarm", 150.0f, {50, 60}, {20, 10}, farmSize("melon"), kAllNeedWords, false, true);
  return p;
}
const CropProfile& bananaProfile() {
  static const CropProfile p = [] {
    CropProfile c =
        cropProfile(5, "banana", "BananaFarm", 150.0f, {50, 60}, {12, 35}, farmSize("banana"), kAllNeedWords, true,
                    true);
    // A weather object stands lower on the banana farm's look.
    c.anchorDrop = 30;
    return c;
  }();
  return p;
}
const CropProfile& ananasProfile() {
  static const CropProfile p =
      cropProfile(6, "ananas", "AnanasFarm", 150.0f, {50, 60}, {0, 0}, farmSize("ananas"), kAllNeedWords, true, false);
  return p;
}
const CropProfile& coffeProfile() {
  static const CropProfile p =
      cropProfile(7, "coffe", "CoffeFarm", 150.0f, {60, 70}, {15, 35}, farmSize("coffe"), kAllNeedWords, true, true);
  return p;
}

}  // namespace

// Neither lookup checks word; it must be below kNeedWordCount.
const char* needWordText(NeedWord word) { return kNeedWordTexts[word]; }
WeatherKind needWordKind(NeedWord word) { return kNeedWordKinds[word]; }

// The crop's name, type and start values come from the profile; harvestNode cannot be hit until
// showRipeHarvest makes it the target, and its reference is released in the destructor.
GCropFarmNode::GCropFarmNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager,
                             const CropProfile& cropProfile)
    : GFarmNode(key, parentNode, manager), profile(cropProfile), harvestNode(nullptr), overworkEnergyPrice(0) {
  CLogger::getInstance()->logTrace("child constructor", ELL_INFORMATION);
  buildingType = profile.type;
  income = profile.startIncome;
  nextMoneyPrice = profile.startMoney;
  nextEnergyPrice = profile.startEnergy;
  displayName = dictionaryText(profile.nameKey);
  cropId = profile.crop;
  const ContentKey empty;
  buildingNode = new CControlNode(&empty, parentNode, manager);
  harvestNode = new CControlNode(&empty, parentNode, manager);
  harvestNode->setCanBeHit(false);
}

GCropFarmNode::~GCropFarmNode() {
  if (harvestNode) harvestNode->drop();
}

// The crop farm does nothing per update here and always reports true.
bool GCropFarmNode::run(u32 /*elapsedMs*/) { return true; }

CBaseNode* GCropFarmNode::getHitNode() const { return harvestNode; }

// A negative or out-of-range index gives a static empty string, which callers treat as no need and
// can hold by reference.
const stringc& GCropFarmNode::needWordAt(s32 index) const {
  static const stringc none;
  return index >= 0 && static_cast<u32>(index) < needList.size() ? needList[static_cast<u32>(index)] : none;
}

// The crop's name, "farm" and the level, such as "cornfarm2" for corn at level 2.
stringc GCropFarmNode::lookOf(u32 lookLevel) const {
  stringc name(profile.crop);
  name += "farm";
  name.append(lookLevel);
  return name;
}

// Clones into buildingNode without removing what it already holds; a missing template returns
// false and leaves lookName unchanged.
bool GCropFarmNode::copyLook(const stringc& name) {
  CBaseNode* source = findTemplate(name.c_str());
  if (!source) return false;
  source->cloneChildrenAndStatesInto(buildingNode);
  lookName = name;
  return true;
}

// The income is truncated to an integer and grouped with ',' before it is shown.
void GCropFarmNode::showIncome() {
  if (scene::CTextNode* text = scene::castToTextNode(part(harvestNode, "MoneyBurst", names().moneyText)))
    text->setText(formatThousands(truncateToIntHeld(income), u','));
}

// After the text is set, the burst takes over the atlas texture of the child named after the crop,
// and every child is then removed, so the burst draws that crop's picture alone.
void GCropFarmNode::prepareMoneyBurst() {
  const BuildingNames& n = names();
  fillFromTemplate("MoneyBurst", harvestNode);
  showIncome();
  scene::CSpriteNode* burst = scene::castToSpriteNode(part(harvestNode, "MoneyBurst", n.MoneyBurst));
  if (!burst) return;
  // The burst shows the crop's picture; the pictures of the other crops go.
  if (CBaseNode* picture = part(burst, "MoneyBurst", NameId(profile.crop)))
    if (scene::CSpriteNode* sprite = scene::castToSpriteNode(picture))
      burst->setAtlasTexture(sprite->getAtlasTexture());
  // Runs even when the crop has no picture, leaving the burst with its own texture.
  burst->removeAllChildren();
}

void GCropFarmNode::fillBubble() {
  if (CBaseNode* bubble = lookPart(names().bubble)) fillFromTemplate("bubble", bubble);
}

void GCropFarmNode::showNeedIcon(s32 index) {
  const stringc& word = needWordAt(index);
  // A missing need asks for nothing: no icon.
  if (word.empty()) return;
  setPartVisible(lookPart(names().bubble), "bubble", NameId(word), true);
}

// Clones this crop's workers from the "workers" template, then randomises the timing of the first
// worker only.
void GCropFarmNode::prepareWorkers() {
  CBaseNode* workers = lookPart(names().workers);
  CBaseNode* source = findTemplate("workers");
  if (!workers || !source) return;
  CBaseNode* crop = part(source, "workers", NameId(profile.crop));
  if (!crop) return;
  crop->cloneChildrenAndStatesInto(workers);
  if (profile.workerTimeCount == 0) return;
  if (workers->getChildCount() == 0) {
    reportMissing(profile.crop, NameId("worker"));
    return;
  }
  CBaseNode* worker = workers->getChild(0);
  CMersenneTwister* random = EngineServices::get()->getRandom();
  for (u32 i = 0; i < profile.workerTimeCount; ++i) {
    const WorkerTime& time = profile.workerTimes[i];
    // Drawn once per entry and per farm, so farms of the same crop do not move in step.
    const u32 drawn = random->randomInt(time.lowMs, time.highMs);
    scene::CNodeState* state = worker->getState(NameId(time.state));
    scene::CKeyFrameAnimator* animator =
        state ? scene::animatorCast<scene::CKeyFrameAnimator>(state->getAnimator(time.animator)) : nullptr;
    if (!animator || animator->getKeyFrames().size() < 2) {
      // Logged once, like a missing child: the state, animator or key frame is not there.
      reportMissing(profile.crop, NameId(time.state));
      continue;
    }
    // Key frame 1 is the one retimed, which is why fewer than two key frames is reported above.
    animator->getKeyFrames()[1].t = drawn;
  }
}

// Shown only with a factory: the processing price times the level, for example 5 at level 3 shows
// "15".
void GCropFarmNode::showEnergyCost() {
  if (!withFactory) return;
  const BuildingNames& n = names();
  CBaseNode* bubble = part(getOverworkButton(), "overwork_bubble", n.overwork_bubble);
  if (scene::CTextNode* text = scene::castToTextNode(part(bubble, "overwork_bubble", n.energy_text)))
    text->setText(stringw(overworkEnergyPrice * static_cast<s32>(level)));
}

void GCropFarmNode::setupForLevel(CControlNode* levelNode, const GGameConfiguration& config) {
  if (!levelNode) return;
  const BuildingNames& n = names();
  needList = config.getCropWeather(static_cast<u32>(buildingType));
  if (needList.size() < profile.steps) {
    // The cycle reads one word per step; the missing ones count as no need.
    stringc text(nodeName);
    text += ": the need list of ";
    text += profile.crop;
    text += " holds ";
    text.append(needList.size());
    text += " words, the farm reads ";
    text.append(profile.steps);
    CLogger::getInstance()->log(text, ELL_WARNING);
  }
  // A word that names no weather is never met: the crop would stop at that step for good.
  for (const stringc& word : needList) {
    bool known = false;
    for (const char* need : kNeedWordTexts) known = known || word == need;
    if (!known)
      reportContentProblem(config.getSourceName(), std::string(profile.crop) + " asks for \"" + word.c_str() +
                                                       "\", which is no weather: no weather meets that step");
  }
  overworkEnergyPrice = config.getProcessingPrice();

  // With a factory the overwork bubble shows this crop's harvest and overwork pictures and starts
  // hidden and unhittable; without one the overwork button is hidden.
  if (optionalPart(levelNode, n.withFactory)) {
    withFactory = true;
    CBaseNode* overworkButton = getOverworkButton();
    fillFromTemplate("overwork_bubble", overworkButton);
    if (CBaseNode* bubble = part(overworkButton, "overwork_bubble", n.overwork_bubble)) {
      const NameId crop(profile.crop);
      setPartVisible(part(bubble, "overwork_bubble", n.harv), "overwork_bubble", crop, true);
      setPartVisible(part(bubble, "overwork_bubble", n.overwork), "overwork_bubble", crop, true);
      bubble->setCanBeHit(false);
      bubble->setVisible(false);
    }
  } else if (CBaseNode* overworkButton = getOverworkButton()) {
    overworkButton->setVisible(false);
  }
  const vector3df& place = levelNode->getPosition();
  if (optionalPart(levelNode, n.withCity)) {
    withCity = true;
    fillFromTemplate("farmSmile", moodMark);
    moodMark->setPosition(place);
  }
  // Without "withTruck" the second child of the button panel is hidden.
  if (!optionalPart(levelNode, n.withTruck))
    if (buttonPanel->getChildCount() > 1) buttonPanel->getChild(1)->setVisible(false);

  buildingNode->setName(NameId(nodeName));
  // The harvest node is named "money" followed by the node's name, keeping the two names apart.
  harvestNode->setName(NameId(stringc("money") + nodeName));

  buildingNode->setPosition(place);
  timerBar->setPosition(place);
  lockNode->setPosition(place);
  scaffoldNode->setPosition(offsetBy(place, profile.scaffoldOffset));
  harvestNode->setPosition(offsetBy(place, profile.harvestOffset));
  textNode->setPosition(offsetBy(place, profile.harvestOffset));
  attachButtonPanel();
  buildingNode->setBounds(profile.bounds);

  stringc look = levelNode->getTemplateNameText();
  // The name is the look of the start level 0 .. 4; anything else starts as a plain farm.
  s32 startLevel = -1;
  // Example: a template named "grapefarm3" gives startLevel 3; no match leaves -1.
  for (u32 l = 0; l <= 4 && startLevel < 0; ++l)
    if (lookOf(l) == look) startLevel = static_cast<s32>(l);
  // Level 0 is built with the level 1 look and row 0 values but locked: lock shown, num1 and the
  // bubble hidden, "close" shown, and the workers hidden after being prepared.
  if (startLevel == 0) {
    copyLook(lookOf(1));
    prepareMoneyBurst();
    takeRowValues(config, 0);
    fillBubble();
    lockNode->setVisible(true);
    locked = true;
    setLookPartVisible(n.num[1], false);
    setLookPartVisible(n.close, true);
    setLookPartVisible(n.bubble, false);
    showNeedIcon(0);
    prepareWorkers();
    if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(false);
    return;
  }
  if (startLevel >= 1) {
    // Level 4 has no next level: its prices are never read.
    takeRowValues(config, static_cast<u32>(startLevel));
  } else {
    // An unknown template takes no row values, so the profile's start values stay, and the farm is
    // built with the level 1 look.
    GGameController* game = getGameController();
    reportContentProblem(levelScenePath(game ? game->getLevelIndex() : 0),
                         std::string(nodeName.c_str()) + ": the template \"" + look.c_str() + "\" is none of " +
                             lookOf(0).c_str() + " to " + lookOf(4).c_str() + ": built as " + lookOf(1).c_str());
    look = lookOf(1);
  }
  CBaseNode* templates = templateManager ? templateManager->getTemplateCollection() : nullptr;
  // Even a matched look falls back to level 1 when the template collection lacks it.
  if (!optionalPart(templates, NameId(look))) look = lookOf(1);
  copyLook(look);
  prepareMoneyBurst();
  fillBubble();
  showNeedIcon(0);
  prepareWorkers();
  showEnergyCost();
}

// Returns the first word in the mask whose kind matches, or kNeedWordCount for none.
NeedWord GCropFarmNode::wordOfKind(WeatherKind kind, u32 words) const {
  for (u32 w = 0; w < kNeedWordCount; ++w)
    if ((words & (1u << w)) && kNeedWordKinds[w] == kind) return static_cast<NeedWord>(w);
  return kNeedWordCount;
}

// Only while the bubble shows and the weather's word is the current need.
bool GCropFarmNode::acceptsWeather(const GWeatherNode* weather) const {
  CBaseNode* bubble = lookPart(names().bubble);
  if (!weather || !bubble || !bubble->isVisible()) return false;
  const NeedWord word = wordOfKind(weather->getKind(), profile.acceptWords);
  return word != kNeedWordCount && needWordAt(needIndex) == kNeedWordTexts[word];
}

// Resets needTimer, hides the matching icon and the workers, and advances growth when the current
// step has a release bit.
void GCropFarmNode::updateWeatherHint() {
  if (!appliedWeather) return;
  needTimer = 0.0f;
  const BuildingNames& n = names();
  // Each word asks for its own kind, so the first visible icon of the weather's kind is the one.
  const NeedWord word = wordOfKind(appliedWeather->getKind(), profile.hintWords);
  if (word == kNeedWordCount) return;
  CBaseNode* icon = optionalPart(lookPart(n.bubble), needIcon(word));
  // An icon already hidden ends here, so a need's release can advance growth only once while its
  // icon shows.
  if (!icon || !icon->isVisible()) return;
  icon->setVisible(false);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(false);
  if (profile.releaseGrowth & (1u << needIndex)) advanceGrowth();
}

// Returns 1.0 when this application ripens the crop and 0.0 otherwise, including when the weather
// is not the current need.
f32 GCropFarmNode::applyWeather() {
  if (!appliedWeather) return 0.0f;
  const BuildingNames& n = names();
  if (profile.workersReshown)
    if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(true);
  // One weather has one kind and each word asks for another kind: it meets at most one word,
  // so a step never follows a step.
  const NeedWord word = wordOfKind(appliedWeather->getKind(), profile.applyWords);
  if (word == kNeedWordCount || needWordAt(needIndex) != kNeedWordTexts[word]) return 0.0f;
  if (advanceGrowth()) {
    showRipeHarvest();
    return 1.0f;
  }
  // Not ripe yet: the next need's icon shows and the bubble re-enters its visible state.
  showNeedIcon(needIndex);
  enterState(lookPart(n.bubble), n.visibleState);
  return 0.0f;
}

// Swaps the step pictures num[k]; with four steps, index 0 hides num1 and shows num2, and index 3
// hides num4, shows num5, resets to 0 and returns true. num has six entries, so steps can be at
// most 4.
bool GCropFarmNode::advanceGrowth() {
  const BuildingNames& n = names();
  const s32 last = static_cast<s32>(profile.steps) - 1;
  if (needIndex >= last) {
    setLookPartVisible(n.num[profile.steps], false);
    setLookPartVisible(n.num[profile.steps + 1], true);
    needIndex = 0;
    return true;
  }
  setLookPartVisible(n.num[needIndex + 1], false);
  setLookPartVisible(n.num[needIndex + 2], true);
  ++needIndex;
  return false;
}

// Above level 1 the burst also shows "x" and the level, such as "x3"; hit testing moves from the
// building to the harvest so the next click collects.
void GCropFarmNode::showRipeHarvest() {
  const BuildingNames& n = names();
  if (harvestNode->getChildCount() > 0) enterState(harvestNode->getChild(0), n.MoneyBurst);
  if (level > 1)
    if (CBaseNode* text = part(harvestNode, "MoneyBurst", n.text)) {
      stringw label(u"x");
      label += stringw(level);
      if (scene::CTextNode* textNode = scene::castToTextNode(text)) textNode->setText(label);
      enterState(text, n.MoneyBurst);
    }
  setLookPartVisible(n.bubble, false);
  harvestNode->setCanBeHit(true);
  buildingNode->setCanBeHit(false);
  harvestReady = true;
  buttonPanel->setVisible(true);
}

// The first harvest child flies to target; a collection also plays "moneyText" on children 1 and
// 2, then the farm returns to its first step picture and need.
void GCropFarmNode::restartCycle(const vector3df& target, bool collected) {
  const BuildingNames& n = names();
  CBaseNode* flyer = harvestNode->getChildCount() > 0 ? harvestNode->getChild(0) : nullptr;
  aimBurst(flyer, target);
  enterState(flyer, n.moneyAnim);
  if (collected)
    for (u32 i = 1; i < 3 && i < harvestNode->getChildCount(); ++i) enterState(harvestNode->getChild(i), n.moneyText);
  setPartVisible(harvestNode, "MoneyBurst", n.text, false);

  buildingNode->setCanBeHit(true);
  harvestNode->setCanBeHit(false);
  harvestReady = false;

  CBaseNode* bubble = lookPart(n.bubble);
  if (bubble) bubble->setVisible(true);
  enterState(bubble, n.visibleState);
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(true);
  showNeedIcon(0);
  setLookPartVisible(n.num[profile.steps + 1], false);
  setLookPartVisible(n.num[1], true);
  needIndex = 0;
  buttonPanel->setVisible(false);
}

// Collected money flies to the money counter.
void GCropFarmNode::collectHarvest() { restartCycle(kMoneyTarget, true); }

void GCropFarmNode::sendHarvestTo(const vector3df& target) { restartCycle(target, false); }

// Example: building x 100 with bounds width 120 gives x 155; banana farms sit 30 lower.
vector2d<s32> GCropFarmNode::getAnchorPosition() const {
  if (!buildingNode) return {0, 0};
  const vector3df& p = buildingNode->getPosition();
  const vector3df& b = buildingNode->getBounds();
  return {truncateToCoordinate(p.x + b.x - 65.0f), truncateToCoordinate(p.y + static_cast<f32>(profile.anchorDrop))};
}

void GCropFarmNode::upgradeLevel(const GGameConfiguration& config) {
  // Level 4 is the last row, so no further upgrade is taken.
  if (level >= 4) return;
  takeRowValues(config, level + 1);
  showIncome();
  if (profile.workersReshown)
    if (CBaseNode* workers = optionalPart(buildingNode, names().workers)) workers->setVisible(true);
  showEnergyCost();
}

bool GCropFarmNode::hasVisibleNeed() const {
  return needIconShown();
}

// Rebuilds the look for the next level while keeping the step picture, the shown need icon and the
// hover state; a missing template changes nothing.
void GCropFarmNode::showNextLevelLook() {
  if (level >= 4) return;
  const BuildingNames& n = names();
  const stringc look = lookOf(level + 1);
  CBaseNode* source = findTemplate(look.c_str());
  // Without the next look the farm keeps its present one.
  if (!source) return;

  // The last visible child's index, restored on the new bubble below.
  s32 shownIcon = -1;
  if (CBaseNode* bubble = optionalPart(buildingNode, n.bubble))
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
      if (bubble->getChild(i)->isVisible()) shownIcon = static_cast<s32>(i);
  const NameId hoverState = hoverStateToKeep(false);

  buildingNode->removeAllChildren();
  source->cloneChildrenAndStatesInto(buildingNode);
  lookName = look;
  // A ripe harvest keeps its picture: its weather is met and it waits to be collected.
  const u32 picture = harvestReady ? profile.steps : static_cast<u32>(needIndex);
  if (buildingNode->getChildCount() > picture) {
    buildingNode->getChild(0)->setVisible(false);
    buildingNode->getChild(picture)->setVisible(true);
  }

  CBaseNode* bubble = lookPart(n.bubble);
  if (bubble) {
    fillFromTemplate("bubble", bubble);
    if (shownIcon >= 0 && static_cast<u32>(shownIcon) < bubble->getChildCount())
      bubble->getChild(static_cast<u32>(shownIcon))->setVisible(true);
  }
  if (hoverState != NameId()) enterState(lookPart(n.hover), hoverState);
  // The bubble ends hidden even after its icon is restored.
  if (bubble) bubble->setVisible(false);

  attachButtonPanel();
  prepareWorkers();
  if (CBaseNode* workers = optionalPart(buildingNode, n.workers)) workers->setVisible(false);
}

// --- the eight crops ---

GCornFarmNode::GCornFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, cornProfile()) {}
GGrapeFarmNode::GGrapeFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, grapeProfile()) {}
GOrangeFarmNode::GOrangeFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, orangeProfile()) {}
GWheatFarmNode::GWheatFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, wheatProfile()) {}
GMelonFarmNode::GMelonFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, melonProfile()) {}
GBananaFarmNode::GBananaFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, bananaProfile()) {}
GAnanasFarmNode::GAnanasFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, ananasProfile()) {}
GCoffeFarmNode::GCoffeFarmNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager)
    : GCropFarmNode(key, parent, manager, coffeProfile()) {}

// Types 0 to 7 match the profiles' type values; any other gives null.
GCropFarmNode* createCropFarm(s32 buildingType, CBaseNode* parent, CSceneManager* manager) {
  const ContentKey empty;
  switch (buildingType) {
    case 0: return new GCornFarmNode(&empty, parent, manager);
    case 1: return new GGrapeFarmNode(&empty, parent, manager);
    case 2: return new GOrangeFarmNode(&empty, parent, manager);
    case 3: return new GWheatFarmNode(&empty, parent, manager);
    case 4: return new GMelonFarmNode(&empty, parent, manager);
    case 5: return new GBananaFarmNode(&empty, parent, manager);
    case 6: return new GAnanasFarmNode(&empty, parent, manager);
    case 7: return new GCoffeFarmNode(&empty, parent, manager);
    default: return nullptr;
  }
}

}  // namespace game
