// A level as the player plays it, in a started game: a level file of the tests' own with every
// kind of object the presses and drops reach, a tutorial that records the codes the level tells
// it, and the pointer moved, pressed and released through the controller, as the window's
// input arrives.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/buildings/CropFarmNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/level/LevelTutorial.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelGame.h"

namespace game::test {

// One frame of play, in milliseconds of level time.
inline constexpr quarl::u32 kFrameMs = 30;

// Tells back the codes it was told; it consumes only those of accepted.
class RecordingTutorial : public ILevelTutorial {
public:
  bool update(quarl::u32) override {
    ++updates;
    return true;
  }
  bool onGameEvent(quarl::s32 code) override {
    codes.push_back(code);
    return accepted.count(code) > 0;
  }
  void setTutorNode(quarl::scene::CSpriteNode*) override {}
  void setScene(GMainGameScene*) override {}

  std::vector<quarl::s32> codes;
  std::set<quarl::s32> accepted;
  int updates = 0;
};

// The tutorial of the level shown last; the level owns it.
inline RecordingTutorial* tutorial = nullptr;

inline ILevelTutorial* createRecordingTutorial(quarl::u32, quarl::scene::CBaseNode*, quarl::scene::CSceneManager*) {
  tutorial = new RecordingTutorial();
  return tutorial;
}

// The codes told since the last call, as "a,b,c".
inline std::string takeCodes() {
  std::string text;
  if (!tutorial) return text;
  for (quarl::s32 code : tutorial->codes) text += (text.empty() ? "" : ",") + std::to_string(code);
  tutorial->codes.clear();
  return text;
}

// The tests' level: every building kind the presses tell apart, the factory, the truck and the
// sites of the building panel, on a field wide enough to keep them apart. Its one objective
// never completes unless a test switches it on (objectiveSwitches[7]).
inline void putPlayLevel(const LevelData& data, const std::string& money = "5000", const std::string& energy = "5000",
                         const std::string& extra = "") {
  data.putLevelScene(
      1, placeholderGroup("cornFarms", {{"cornA", "cornfarm0", "100;150;2"}, {"cornB", "cornfarm3", "300;150;2"}}) +
             placeholderGroup("grapeFarms", {{"grapeA", "grapefarm0", "500;150;2"}}) +
             placeholderGroup("melonFarms", {{"melonA", "melonfarm2", "700;150;2"}}) +
             placeholderGroup("sunStations", {{"sunA", "sunstation1", "900;150;2"}}) +
             placeholderGroup("factory", {{"factoryA", "Factory", "1100;150;3"}}) +
             placeholderGroup("truck", {{"truckA", "Truck", "1150;450;4"}}) +
             placeholderGroup("roadQuest", {{"roadA", "broken_road", "100;420;3"},
                                            {"bridgeA", "broken_bridge", "250;420;3"},
                                            {"portA", "port", "450;420;3"},
                                            {"lightA", "lighthouse01", "700;420;3"},
                                            {"swampA", "swamp", "850;420;3"},
                                            {"cowA", "cow", "1000;420;3"}}) +
             placeholderGroup("buildResource", {{"forestA", "forest", "950;300;3"}, {"mineA", "mine0", "500;300;3"}}));
  // Corn grows by pairs of the same weather: a drop grows it and the end of the same weather's
  // work grows it again.
  std::string game = quarl::test::readFileBytes(std::string(QUARL_TEST_DATA_DIR) + "/scenes/GameConfiguration.xml");
  const std::string corn = "<stringwArray Name=\"CornFarmWeather\">";
  const size_t from = game.find(corn);
  const size_t to = game.find("</stringwArray>", from);
  game.replace(from, to - from,
               corn + "<stringw Value=\"rain\" /><stringw Value=\"rain\" /><stringw Value=\"sun\" /><stringw Value=\"sun\" />");
  data.put("scenes/GameConfiguration.xml", game);
  data.putLevelConfig(1,
                      "<float Name=\"StartMoney\" Value=\"" + money + "\" />\n<float Name=\"StartEnergy\" Value=\"" + energy +
                          "\" />\n<int Name=\"rainButton\" Value=\"1\" />\n<int Name=\"sunButton\" Value=\"1\" />\n" + extra,
                      "<Objective Type=\"Switch\" Target=\"7\" />\n");
}

// Runs body on the tests' level (or the files the test put), shown and built, with the
// recording tutorial installed. The pointer tests need a real window ("3", OpenGL), whose
// pointer is warped and read back; the null driver ("0") keeps no pointer.
inline void inPlayedLevel(const LevelData& data, const std::function<void(GGameController*, GMainGameScene*)>& body,
                          const char* videoDriver = "0") {
  inLevelGame(
      data.path(),
      [&](GGameController* controller) {
        objectiveSwitches[7] = false;
        GMainGameScene* level = showLevel(controller, 0);
        ASSERT_NE(level, nullptr);
        ASSERT_FALSE(level->NeedsBuild);
        takeCodes();
        body(controller, level);
      },
      [] { installTutorialCreator(&createRecordingTutorial); }, videoDriver);
}

inline std::string textOf(quarl::scene::CBaseNode* node) {
  quarl::scene::CTextNode* text = quarl::scene::castToTextNode(node);
  return text ? quarl::test::narrow(text->getText()) : std::string("?");
}

// A node's box in world (window design) coordinates.
struct WorldRect {
  quarl::f32 left, top, right, bottom;
  bool overlaps(const WorldRect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool holds(quarl::f32 x, quarl::f32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline WorldRect worldRect(quarl::scene::CBaseNode* node) {
  const quarl::vector3df p = node->getWorldPosition();
  const quarl::vector3df& b = node->getBounds();
  return {p.x, p.y, p.x + b.x, p.y + b.y};
}

// The press of a node as the level receives it; whether it was handled.
inline bool pressNode(GMainGameScene* level, quarl::scene::CBaseNode* node) {
  return level->onEvent(quarl::PooledEvent<quarl::CEventNodePressedNotify>(node).get());
}

inline bool pressName(GMainGameScene* level, const char* name) { return pressNamed(level, name); }

// The building made from the level file's placeholder of that name: its building node stands
// where the placeholder stood.
inline GFarmNode* building(GMainGameScene* level, const char* name) {
  quarl::scene::CBaseNode* placeholder = level->findChild(quarl::NameId(quarl::stringc(name)), 0);
  if (!placeholder) return nullptr;
  for (quarl::u32 i = 0; i < level->Buildings.size(); ++i) {
    quarl::scene::CBaseNode* look = level->Buildings[i]->getBuildingNode();
    if (look && look->getPosition().x == placeholder->getPosition().x &&
        look->getPosition().y == placeholder->getPosition().y)
      return level->Buildings[i];
  }
  return nullptr;
}
inline GQuestObjectNode* site(GMainGameScene* level, quarl::s32 buildingType) {
  return level->findQuestSiteByType(buildingType);
}

// Where a design point of the level lies in the window, through the level scene manager's fit.
inline quarl::vector2di windowOf(GGameController* controller, quarl::f32 x, quarl::f32 y) {
  const quarl::scene::CSceneManager* manager = controller->getLevelSceneManager();
  const quarl::vector3df& position = manager->getPosition();
  const quarl::vector3df& scale = manager->getScale();
  return quarl::vector2di(static_cast<quarl::s32>(x * scale.x + position.x + 0.5f),
                          static_cast<quarl::s32>(y * scale.y + 0.5f));
}

// The design point of a node's centre (its Position plus half its Bounds).
inline quarl::vector2df centreIn(quarl::scene::CBaseNode* node) {
  const quarl::vector3df& p = node->getPosition();
  const quarl::vector3df& b = node->getBounds();
  return quarl::vector2df(p.x + b.x / 2, p.y + b.y / 2);
}

// Grows a crop farm as the drops and the ends of the applications grow it, each time with the
// weather it asks for, until it has grown the given number of steps or is ripe; whether it got
// there.
inline bool grow(GMainGameScene* level, GFarmNode* farm, int steps) {
  auto* crop = dynamic_cast<GCropFarmNode*>(farm);
  if (!crop) return false;
  GWeatherNode* weather = level->addWeather(WeatherEmptyCloud);
  const quarl::s32 target = crop->getWeatherNeedIndex() + steps;
  for (int i = 0; i < 10 && !farm->isHarvestReady() && crop->getWeatherNeedIndex() < target; ++i) {
    const quarl::stringc& need = crop->needWordAt(crop->getWeatherNeedIndex());
    for (quarl::u32 w = 0; w < kNeedWordCount; ++w)
      if (need == quarl::stringc(needWordText(static_cast<NeedWord>(w)))) weather->setKind(needWordKind(static_cast<NeedWord>(w)));
    farm->setAppliedWeather(weather);
    farm->updateWeatherHint();
    if (crop->getWeatherNeedIndex() < target) farm->applyWeather();
    farm->setAppliedWeather(nullptr);
  }
  for (quarl::u32 i = 0; i < level->Weathers.size(); ++i)
    if (level->Weathers[i] == weather) level->discardWeather(i);
  return farm->isHarvestReady() || crop->getWeatherNeedIndex() == target;
}

// A ripe harvest on a crop farm.
inline bool ripen(GMainGameScene* level, GFarmNode* farm) { return grow(level, farm, 100) && farm->isHarvestReady(); }

inline quarl::u32& cargo(GMainGameScene* level, GCargoCounters::Index index) { return level->Truck->cargo.values[index]; }

}  // namespace game::test
