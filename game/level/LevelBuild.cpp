// The level build of the first arrival: the template collection, the interface scene, the
// buildings, sites, truck, tutorial and starting weather from the level's node groups.
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/app/HudLayout.h"
#include "game/app/LevelConfiguration.h"
#include "game/buildings/CropFarmNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/StationNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/LevelTutorial.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/RepairSiteNodes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/ThreeStepObstacleNodes.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"
#include "game/world/WeatherObstacleNodes.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Builds a level's scene the first time the main game scene is entered with a build pending. It
// installs the setting's template collection, loads the interface scene under the field node, and
// wires the cursor, breaker, shop, timing bar and panel nodes. It then creates farms, stations,
// factory, city, truck, quest and resource sites from the field's named child groups. Tables drive
// the repetitive parts: each group or template name maps to a creator function for the right node
// type, and each road quest row names the truck entries it adds. The built objects go into
// Buildings and Quests, which the drag and HUD code walk by index, and the build ends with the
// starting weather, the task panel and the level's looping music.
const ContentKey& noKey() {
  static const ContentKey key;
  return key;
}

using FarmCreator = GFarmNode* (*)(CBaseNode* field, CSceneManager* manager);

// A template so that each table row can hold a plain function pointer of FarmCreator's signature
// while still constructing its own farm type with the shared empty key.
template <typename T>
GFarmNode* createFarm(CBaseNode* field, CSceneManager* manager) {
  return new T(&noKey(), field, manager);
}

// Pairs a child group name under the field with the creator used for every child of that group.
struct FarmGroup {
  const char* group;
  FarmCreator create;
};

// The crop farms in build order, which is not the building-type order.
constexpr FarmGroup kFarmGroups[] = {
    {"cornFarms", &createFarm<GCornFarmNode>},     {"orangeFarms", &createFarm<GOrangeFarmNode>},
    {"grapeFarms", &createFarm<GGrapeFarmNode>},   {"wheatFarms", &createFarm<GWheatFarmNode>},
    {"melonFarms", &createFarm<GMelonFarmNode>},   {"bananaFarms", &createFarm<GBananaFarmNode>},
    {"ananasFarms", &createFarm<GAnanasFarmNode>}, {"coffeFarms", &createFarm<GCoffeFarmNode>},
};

// All station groups build the same GStantionNode class; only the building type passed to it
// differs.
struct StationGroup {
  const char* group;
  s32 buildingType;
};

// Stations are built after every farm group, so in Buildings their entries follow all the farms.
constexpr StationGroup kStationGroups[] = {
    {"sunStations", BuildingType::SunStation},
    {"windStations", BuildingType::WindStation},
    {"lightningStations", BuildingType::LightningStation},
};

using SiteCreator = GQuestObjectNode* (*)(CBaseNode* field, CSceneManager* manager, CControlNode* levelNode);

// Same pattern as createFarm, except that a site also receives the control node it was placed from
// in the level.
template <typename T>
GQuestObjectNode* createSite(CBaseNode* field, CSceneManager* manager, CControlNode* levelNode) {
  return new T(&noKey(), field, manager, levelNode);
}

// Marks a road quest row that sets no truck entry; addQuestEntry ignores any negative value.
constexpr s32 kNoEntry = -1;

// Matched against a roadQuest child's template name by exact string comparison; the first matching
// row wins.
struct RoadQuest {
  const char* templateName;
  SiteCreator create;
  // Truck quest entries the site sets; kNoEntry for none.
  s32 entry;
  s32 secondEntry;
};

// "lighthouse01" is a broken lighthouse that must also be started: it counts as both, so its
// repair, which takes the broken entry, has one to take.
constexpr RoadQuest kRoadQuests[] = {
    {"swamp", &createSite<GQuestSwarmNode>, 0, kNoEntry},
    {"dam", &createSite<GQuestDamNode>, 1, kNoEntry},
    {"dam_of_stones", &createSite<GQuestDamOfStonesNode>, 2, kNoEntry},
    {"broken_road", &createSite<GQuestBrokenRoadNode>, 3, kNoEntry},
    {"broken_bridge", &createSite<GQuestBrokenBridgeNode>, 4, kNoEntry},
    {"port", &createSite<GQuestPortNode>, 5, kNoEntry},
    {"water_level", &createSite<GQuestWaterLevelNode>, 6, kNoEntry},
    {"storm_at_sea", &createSite<GQuestStormAtSeaNode>, 7, kNoEntry},
    {"hurricane_on_the_road", &createSite<GQuestHurricaneOnTheRoadNode>, 8, kNoEntry},
    {"fire_on_the_road", &createSite<GQuestFireOnTheRoadNode>, 9, kNoEntry},
    {"baking_sun", &createSite<GQuestBakingSunNode>, 10, kNoEntry},
    {"cow", &createSite<GQuestCowNode>, kNoEntry, kNoEntry},
    {"lighthouse0", &createSite<GQuestLighthouseNode>, 11, kNoEntry},
    {"lighthouse", &createSite<GQuestLighthouseNode>, 12, kNoEntry},
    {"lighthouse01", &createSite<GQuestLighthouseNode>, 11, 12},
};

// The truck's record of one more site of an entry.
void addQuestEntry(GTruckNode* truck, s32 entry) {
  // Out-of-range values, kNoEntry included, are skipped, so rows with a single entry can pass
  // secondEntry without a check.
  if (entry < 0 || static_cast<u32>(entry) >= kQuestEntryCount) return;
  truck->questFlags.values[entry] = 1;
  // The flag records that the entry occurs at all; the count grows once per site. For example, two
  // swamp sites leave entry 0 with a count of 2, and lighthouse01 raises the counts of both 11 and
  // 12.
  ++truck->questCounts.values[entry];
}

// Cue names for the looping music and ambience that buildLevel starts at the end of the build.
struct LevelMusic {
  const char* music;
  const char* ambience;
};

// Picks the setting first, then alternates by index parity: an even index in the euro range plays
// Music_Game_Euro1 with ambient_eu_01, and an odd one plays the second pair.
LevelMusic musicOfLevel(u32 index) {
  const bool euro = index <= kLastEuroLevelIndex;
  const bool odd = (index & 1u) != 0;
  if (euro) return odd ? LevelMusic{"Music_Game_Euro2", "ambient_eu_02"} : LevelMusic{"Music_Game_Euro1", "ambient_eu_01"};
  return odd ? LevelMusic{"Music_Game_Tropic2", "ambient_trop_02"} : LevelMusic{"Music_Game_Tropic1", "ambient_trop_01"};
}

// The interface node at the path, warned about once when missing.
CBaseNode* interfaceNode(CBaseNode* ui, const char* path) {
  CBaseNode* node = level::nodeAtPath(ui, path);
  // The warning is given only when ui exists, so a missing interface scene does not also produce
  // one warning per lookup; the result is null either way.
  if (!node && ui) level::warnMissing("interface node", path);
  return node;
}

// Copies the named template into target; warned about once and skipped when missing.
void fillFromTemplate(const char* name, CBaseNode* target) {
  CBaseNode* source = level::findTemplate(sceneName(name));
  // The target node stays where the caller put it, only without children or states, so callers can
  // still position and use it.
  if (!source) {
    level::warnMissing("template", name);
    return;
  }
  source->cloneChildrenAndStatesInto(target);
}

CSpriteNode* interfaceSprite(CBaseNode* ui, const char* path) { return castToSpriteNode(interfaceNode(ui, path)); }

}  // namespace

// Handles transitions both into and away from this scene, after the base handler has had the
// chance to consume the event.
bool GMainGameScene::OnEventSceneTransitionStarted(CEventSceneTransitionStarted* event) {
  level::logInfo("navigateprev");
  if (GBaseScene::OnEventSceneTransitionStarted(event)) return true;
  if (event->getFrom() == this) {
    stopSoundGroup(0);
    stopSoundGroup(2);
  }
  if (event->getTo() == this) {
    updateFieldBounds();
    content::CProfileManager* profiles = playerProfiles();
    content::CProfile* common = profiles ? profiles->getCommonProfile() : nullptr;
    // The scene draws its own cursor only when a common profile exists and its WindowsCursor flag
    // is off; without a profile the system cursor stays.
    UseOwnCursor = common && !common->getBool("WindowsCursor");
    // buildLevel clears NeedsBuild, so later arrivals reuse the level already built.
    if (NeedsBuild) buildLevel();
    return true;
  }
  // Reached only when leaving, since the arrival branch has already returned: the drawn pointer is
  // hidden and the system cursor shown again.
  if (event->getFrom() == this) {
    if (PointerSprite) PointerSprite->setVisible(false);
    CQuarlDeviceWin32* device = level::device();
    if (ICursorControl* cursor = device ? device->getCursorControl() : nullptr) cursor->setVisible(true);
  }
  return false;
}

// Each new weather is placed one kWeatherDepthStep deeper than the last, so overlapping weathers
// draw in creation order. The drop handler advances the same WeatherDepth counter.
GWeatherNode* GMainGameScene::addWeather(s32 weatherKind) {
  CBaseNode* field = namedChild(this, sceneChildName());
  GWeatherNode* weather = new GWeatherNode(&noKey(), field, level::levelSceneManager(), weatherKind);
  weather->setDepth(WeatherDepth);
  WeatherDepth += kWeatherDepthStep;
  Weathers.push_back(weather);
  return weather;
}

// Order matters here: the template collection must be installed before fillFromTemplate runs, the
// interface must exist before the panel, truck and text lookups, and the truck must exist before
// the road quests record their entries.
void GMainGameScene::buildLevel() {
  GGameController* game = level::controller();
  CSceneManager* levelManager = level::levelSceneManager();
  content::CContentManager* content = game ? game->getContentManager() : nullptr;
  const u32 index = level::levelIndex();
  const bool euro = index <= kLastEuroLevelIndex;
  setPositionZ(kLevelDepth);

  // 1. The setting's templates.
  if (levelManager) {
    // Cleared first, so a failed load leaves no collection from an earlier level in place.
    levelManager->setTemplateCollection(nullptr);
    const stringw path(levelTemplatesPath(index).c_str());
    IContentObject* object = content ? content->getContent(ContentTypes::SceneNode, path, true) : nullptr;
    CBaseNode* node = contentToNode(object);
    // Only a template collection is installed; any other loaded scene node is simply released.
    if (node && node->isKindOf(NodeClassId::TemplateCollection)) {
      level::holdCoordinates(node, stringc(path).c_str());
      levelManager->setTemplateCollection(node);
    }
    // The loaded object carries a reference this code must release: the node is dropped if the
    // conversion succeeded, otherwise the raw object.
    if (node) {
      node->drop();
    } else if (object) {
      object->drop();
    }
  }
  // Cleared before the field check, so a level without a field node is not rebuilt on the next
  // arrival.
  NeedsBuild = false;
  stopSceneSound(menuMusic());
  level::holdCoordinates(this, levelScenePath(index));

  CBaseNode* field = namedChild(this, sceneChildName());
  if (!field) {
    // Every object hangs below the field: without it the level stays empty.
    level::warnMissing("node", "Scene");
    return;
  }

  // 4. The interface scene over the field.
  level::logInfo("bef");
  // Garbage is collected both before and after the large interface load.
  if (content) content->collectGarbage();
  CSceneNode* ui = content ? game::loadSceneOfClass(content, stringw(kLevelInterfacePath), NodeClassId::Scene) : nullptr;
  level::logInfo("aft");
  if (ui) {
    level::holdCoordinates(ui, kLevelInterfacePath);
    Interface = ui;
    // The interface is parented to the field first, and only then is the load's own reference
    // dropped.
    ui->setParent(field);
    ui->drop();
  } else {
    level::warnMissing("interface scene", kLevelInterfacePath);
  }
  if (game) game->collectGarbage();

  // 5 - 8. The cursor sprite, the breaker and the split effect.
  if (Interface) {
    PointerSprite = new CSpriteNode(&noKey(), Interface, sceneManager);
    fillFromTemplate("animCur", PointerSprite);
    // Parked far off-screen until the first move, and made unhittable so it never takes the
    // presses it follows.
    PointerSprite->setPosition(vector3df(-1000, -1000, 5000));
    PointerSprite->setCanBeHit(false);
    BasketSprite = interfaceSprite(Interface, "korzina");
    Breaker = new CBaseNode(&noKey(), Interface, sceneManager);
    Breaker->setName(sceneName("hummer"));
    fillFromTemplate("hummer", Breaker);
    Breaker->setPosition(vector3df(kBreakerX, kBreakerY, kBreakerZ));
    Breaker->setBounds(vector3df(90, 80, 0));
    CombiEffect = new CBaseNode(&noKey(), Interface, sceneManager);
    fillFromTemplate("combiEffect", CombiEffect);
    // The combination effect starts on the breaker's position; a merge later moves it to the drop
    // point.
    CombiEffect->setPosition(vector3df(kBreakerX, kBreakerY, kBreakerZ));

    // Appends the one-based level number to the label's existing text, so index 4 shows as 5.
    if (CTextNode* levelText = castToTextNode(interfaceNode(Interface, "level_text")))
      levelText->setText(levelText->getText() + stringw(index + 1));
  }

  // 10 - 13. Shop, timing bar and building panel.
  setupWeatherShop();
  // The bar starts on the gold segment; MedalSpan keeps the segment's full length so that
  // updateTimingBar can scale the bar.
  MedalTimeLeft = MedalSpan = LevelConfig->getLevelTimingGold();
  MedalBar = interfaceSprite(Interface, "timing_full/gold");
  BronzeMark = interfaceSprite(Interface, "timing_full/bronze");
  static const char* const kPanelNodes[] = {
      "upgr_button",         "upgrade/icon",         "upgrade/upgr_money",        "upgrade/upgr_energy",
      "upgrade/object_name", "upgrade/podl_weather", "upgrade/harv_price",        "upgrade/income_count_text",
      "upgrade/income_text", "upgrade/harv_text",    "upgrade/type_harv_text",    "upgrade/harv_image"};
  // Each path is pushed, null results included, so the vector's order matches kPanelNodes exactly.
  UpgradePanelNodes.clear();
  for (const char* path : kPanelNodes) {
    CBaseNode* node = interfaceNode(Interface, path);
    UpgradePanelNodes.push_back(node);
    setNodeVisible(node, false);
  }

  // 14 - 16. The combination hint and the tutorial.
  CombineBubble = new CBaseNode(&noKey(), field, levelManager);
  CombineBubbleShown = false;
  TutorNode = interfaceNode(Interface, "mr_tutorial");
  // Without a creator, or when it returns null, no tutor node or scene is handed over.
  if (LevelTutorialCreator create = tutorialCreator()) {
    Tutorial = create(index, field, levelManager);
    if (Tutorial) {
      Tutorial->setTutorNode(castToSpriteNode(TutorNode));
      Tutorial->setScene(this);
    }
  }

  // 17. Farms, then stations, by group, each group in child order.
  for (const FarmGroup& group : kFarmGroups) {
    // A missing group is skipped; every child of the group becomes one farm, set up from that
    // child.
    CBaseNode* nodes = namedChild(field, sceneName(group.group));
    if (!nodes) continue;
    for (u32 i = 0; i < nodes->getChildCount(); ++i) {
      GFarmNode* farm = group.create(field, levelManager);
      farm->setupForLevel(castToControlNode(nodes->getChild(i)), *GameConfig);
      Buildings.push_back(farm);
    }
  }
  for (const StationGroup& group : kStationGroups) {
    CBaseNode* nodes = namedChild(field, sceneName(group.group));
    if (!nodes) continue;
    for (u32 i = 0; i < nodes->getChildCount(); ++i)
      Buildings.push_back(new GStantionNode(&noKey(), field, levelManager, group.buildingType, 1,
                                            castToControlNode(nodes->getChild(i)), *GameConfig));
  }

  // 18 - 20. Factory, city and truck from child 0 of their groups.
  CBaseNode* group = namedChild(field, sceneName("factory"));
  // Only child 0 is used, so any further children of the factory, city or truck groups are
  // ignored.
  if (group && group->getChildCount() > 0) {
    Factory = new GFactoryNode(&noKey(), field, levelManager, castToControlNode(group->getChild(0)));
    Quests.push_back(Factory);
    // Outside the euro range the factory panel swaps the European crop icons for the tropical
    // ones.
    if (!euro) {
      CBaseNode* icons = interfaceNode(Interface, "upgrade/icon/factory");
      for (const char* crop : {"corn", "grape", "orange", "wheat"}) setNodeVisible(namedChild(icons, sceneName(crop)), false);
      for (const char* crop : {"ananas", "banana", "melon", "coffe"}) setNodeVisible(namedChild(icons, sceneName(crop)), true);
    }
  }
  group = namedChild(field, sceneName("city"));
  if (group && group->getChildCount() > 0) {
    City = new GQuestCityNode(&noKey(), field, levelManager, castToControlNode(group->getChild(0)));
    Quests.push_back(City);
  }
  group = namedChild(field, sceneName("truck"));
  if (group && group->getChildCount() > 0)
    Truck = new GTruckNode(&noKey(), field, levelManager, group->getChild(0), interfaceNode(Interface, "upgrade/cargo_text"),
                           TutorNode);

  // 21. Quest sites by their template name; each sets its truck entries.
  group = namedChild(field, sceneName("roadQuest"));
  // The loop condition also covers a missing roadQuest group.
  for (u32 i = 0; group && i < group->getChildCount(); ++i) {
    CControlNode* node = castToControlNode(group->getChild(i));
    const stringc name = node ? node->getTemplateNameText() : stringc();
    for (const RoadQuest& quest : kRoadQuests) {
      // Template names that appear in no row of kRoadQuests create nothing.
      if (name != quest.templateName) continue;
      GQuestObjectNode* site = quest.create(field, levelManager, node);
      Quests.push_back(site);
      // Only the cow row has no entry, so a kNoEntry row is treated as the cow. A second cow
      // replaces the pointer, but both stay in Quests.
      if (quest.entry == kNoEntry) {
        Cow = static_cast<GQuestCowNode*>(site);
      } else if (!Truck) {
        level::warnMissing("truck for the quest site", quest.templateName);
      } else {
        addQuestEntry(Truck, quest.entry);
        addQuestEntry(Truck, quest.secondEntry);
      }
      break;
    }
  }

  // 22. Resource sites.
  group = namedChild(field, sceneName("buildResource"));
  for (u32 i = 0; group && i < group->getChildCount(); ++i) {
    CControlNode* node = castToControlNode(group->getChild(i));
    const stringc name = node ? node->getTemplateNameText() : stringc();
    // Both mine and mine0 build the mine. A later match replaces the Forest or Mine pointer, while
    // earlier sites stay in Quests.
    if (name == "forest") {
      Forest = new GQuestForestNode(&noKey(), field, levelManager, node);
      Quests.push_back(Forest);
    } else if (name == "mine" || name == "mine0") {
      Mine = new GQuestMineNode(&noKey(), field, levelManager, node, *GameConfig);
      Quests.push_back(Mine);
    }
  }

  // 23 - 25. Texts, the starting weather, the task panel.
  MoneyText = castToTextNode(interfaceNode(Interface, "money_text"));
  EnergyText = castToTextNode(interfaceNode(Interface, "energy_text"));
  // stock[kind] relies on WeatherEmptyCloud being 0 and the five kinds following in this order;
  // for example, a StartSuns of 2 adds two sun weathers.
  const s32 stock[] = {StartEmptyClouds, StartRainClouds, StartLightningClouds, StartSuns, StartWinds};
  for (s32 kind = WeatherEmptyCloud; kind <= WeatherWind; ++kind)
    for (s32 n = 0; n < stock[kind]; ++n) addWeather(kind);
  setupTaskPanel();

  // A panel flag of 0 hides the wood and stone counters.
  if (LevelConfig->getWoodStonePanel() == 0)
    for (const char* name : {"woodStonePanel", "mine_count", "wood_count"}) setNodeVisible(interfaceNode(Interface, name), false);

  level::logInfo("/-/-/-/-/-/-/-/-/-/-/-/-/-/-/-/-/-/-/");
  // Sound group 1 is stopped before the level's own music and ambience start looping.
  stopSoundGroup(1);
  const LevelMusic music = musicOfLevel(index);
  level::playCue(sceneName(music.music), true);
  level::playCue(sceneName(music.ambience), true);
}

}  // namespace game
