// The site fixture with what a tutorial meets in a level: a fake level that answers the level's
// queries from real buildings and sites, the interface scene and arrow templates read from the
// fixture files, and a dictionary with a text for every tutorial key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/Utf.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/TutorialLevels.h"
#include "tests/game/world/SiteFixture.h"
#include "tests/support/TestSupport.h"

namespace quarl::test {

// Answers the tutorials' queries from what the test puts in; records the switches they flip.
class FakeLevel : public game::GMainGameScene {
public:
  FakeLevel() : GMainGameScene(nullptr, nullptr, nullptr) {}

  u32 getMoney() const override { return money; }
  u32 getEnergy() const override { return energy; }
  scene::CSceneNode* getInterfaceScene() const override { return interface; }
  game::GFarmNode* findBuildingByType(s32 type) const override { return firstOf(buildings, type); }
  game::GQuestObjectNode* findQuestSiteByType(s32 type) const override {
    return static_cast<game::GQuestObjectNode*>(firstOf(sites, type));
  }
  void getWeatherPosition(vector3df& out, s32 kind, bool first) const override {
    out = vector3df(-100.0f, 100.0f, 100.0f);
    for (const auto& [weatherKind, position] : weathers) {
      if (weatherKind != kind) continue;
      out = position;
      if (first) return;
    }
  }
  void setUpgradesDisabled(bool disabled) override { calls.push_back(disabled ? "upgrades off" : "upgrades on"); }
  void showBuildingBubbles(bool show) override { calls.push_back(show ? "bubbles on" : "bubbles off"); }

  u32 money = 0;
  u32 energy = 0;
  scene::CSceneNode* interface = nullptr;
  std::vector<game::GFarmNode*> buildings;
  std::vector<game::GFarmNode*> sites;
  // The weather field in list order: (kind, sprite position).
  std::vector<std::pair<s32, vector3df>> weathers;
  std::vector<std::string> calls;

private:
  static game::GFarmNode* firstOf(const std::vector<game::GFarmNode*>& list, s32 type) {
    for (game::GFarmNode* node : list)
      if (node->getBuildingType() == type) return node;
    return nullptr;
  }
};

class TutorialFixture : public SiteFixture {
protected:
  void SetUp() override {
    SiteFixture::SetUp();
    // The arrow templates join the level's template collection.
    scene::CBaseNode* arrows = load("tutorial/TutorialTemplates.qscn");
    ASSERT_NE(arrows, nullptr);
    while (arrows->getChildCount() > 0) templates->addChild(arrows->getChild(0));
    arrows->drop();
    interface = scene::castToSceneNode(load("tutorial/TutorialInterface.qscn"));
    ASSERT_NE(interface, nullptr);
    sceneNode->addChild(interface);
    tutor = scene::castToSpriteNode(interface->findChild(NameId("mr_tutorial"), 1));
    ASSERT_NE(tutor, nullptr);
    level = new FakeLevel();
    level->interface = interface;

    content::CDictionary* dictionary = EngineServices::get()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->clear();
    for (const char* key :
         {"ttr_start", "ttr_buy1_cloud", "ttr_buy2_cloud", "ttr_cloud_combi", "ttr_rain_cloud_complete",
          "ttr_rain_farm", "ttr_buy_sun", "ttr_sun_complete", "ttr_repeat_corn", "ttr_buy_grape_farm",
          "ttr_after_buying", "ttr_break_weather", "ttr_partly_cloudy_combi", "ttr_end_level1", "ttr2_start",
          "ttr2_buy_station", "ttr2_sun_station", "ttr2_collect_station", "ttr2_after_collect_station",
          "ttr2_upgrade_grape", "ttr2_after_upgrade_grape", "ttr2_end_level2", "ttr3_start", "ttr3_buy_orange",
          "ttr3_swamp", "ttr4_start", "ttr4_stone", "ttr4_lightning", "ttr5_start", "ttr5_new_station",
          "ttr7_start", "ttr7_energy", "ttr7_harv", "ttr7_factory", "ttr9_blind_rain", "ttr15_num1", "ttr15_num2"})
      // The marker stands where the game's texts take arguments; the tutor passes empty ones.
      dictionary->set(stringc(key), wide(std::string("<") + key + ">#p"));
  }

  void TearDown() override {
    for (game::MVTutorial* tutorial : tutorials) tutorial->drop();
    tutorials.clear();
    if (level) level->drop();
    if (interface) interface->drop();
    SiteFixture::TearDown();
  }

  scene::CBaseNode* load(const std::string& relative) {
    io::IReadFile* file = io::createReadFile(wide(fixturePath(relative)));
    if (!file) return nullptr;
    scene::CBaseNode* root = scene::loadSceneFile(file, nullptr, wide(relative), nullptr);
    file->drop();
    return root;
  }

  // A script as the level makes it: under "Scene", with the tutor and the level.
  template <typename T>
  T* make() {
    T* tutorial = new T(nullptr, sceneNode, manager);
    tutorial->setTutorNode(tutor);
    tutorial->setScene(level);
    tutorials.push_back(tutorial);
    return tutorial;
  }

  // Real buildings and sites on the level's map, known to the fake level.
  game::GFarmNode* addBuilding(s32 type, const char* templateName, const vector3df& position) {
    game::GFarmNode* made = type >= 8 ? static_cast<game::GFarmNode*>(station(type, templateName, position))
                                      : farm(type, templateName, position);
    level->buildings.push_back(made);
    return made;
  }
  template <typename T>
  game::GFarmNode* addSite(const char* templateName, const vector3df& position) {
    game::GFarmNode* made = site<T>(templateName, position);
    level->sites.push_back(made);
    return made;
  }

  game::GFarmNode* mineSite() {
    game::GFarmNode* made = mine("mine");
    level->sites.push_back(made);
    return made;
  }

  // The tutor's message as the dictionary gave it, "hidden" when the tutor is not shown.
  std::string message() const {
    if (!tutor->isVisible()) return "hidden";
    return utf16ToUtf8(text()->getText().c_str());
  }
  scene::CTextNode* text() const { return scene::castToTextNode(tutor->findChild(NameId("text"), 1)); }
  scene::CBaseNode* hud(const char* name) const { return interface->findChild(NameId(name), 1); }
  scene::CBaseNode* tutorChild(const char* name) const { return tutor->findChild(NameId(name), 1); }
  static bool shown(const scene::CBaseNode* node) { return node && node->isVisible(); }
  static vector3df at(const scene::CBaseNode* node) { return node->getPosition(); }

  scene::CSceneNode* interface = nullptr;
  scene::CSpriteNode* tutor = nullptr;
  FakeLevel* level = nullptr;
  std::vector<game::MVTutorial*> tutorials;
};

// "<key>" as the tutor shows the key's text.
inline std::string said(const char* key) { return std::string("<") + key + ">"; }

}  // namespace quarl::test
