// The building fixture with what the quest sites meet besides: the level's truck with a cargo
// text, an interface root holding the shared upgrade panel, and the level scene's steps around
// a site (weather drop and end, end of the work timer).
#pragma once

#include "engine/ui/SpriteNode.h"
#include "game/world/MineNode.h"
#include "game/world/RepairSiteNodes.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/TruckNode.h"
#include "tests/game/buildings/BuildingFixture.h"

namespace quarl::test {

class SiteFixture : public BuildingFixture {
protected:
  void SetUp() override {
    BuildingFixture::SetUp();
    cargoText = keep(new scene::CBaseNode(nullptr, nullptr, manager));
    for (int i = 0; i < 2; ++i) add<scene::CTextNode>(cargoText, "line");
    truck = keep(new game::GTruckNode(nullptr, sceneNode, manager, levelNode("truck", vector3df()), cargoText, nullptr));
    ui = keep(new scene::CBaseNode(nullptr, nullptr, manager));
    scene::CBaseNode* upgrade = add<scene::CBaseNode>(ui, "upgrade");
    add<scene::CTextNode>(upgrade, "object_name");
    scene::CBaseNode* icon = add<scene::CBaseNode>(upgrade, "icon");
    for (const char* name : {"dam_of_stones", "tree", "road", "bridge", "lighthouse", "port", "mine", "factory"})
      add<scene::CSpriteNode>(icon, name);
    scene::CBaseNode* area = add<scene::CBaseNode>(upgrade, "podl_weather");
    add<scene::CSpriteNode>(area, "temp")->setPosition(vector3df(30.0f, 5.0f, 0.0f));
    add<scene::CSpriteNode>(area, "tmp1")->setPosition(vector3df(80.0f, 7.0f, 2.0f));
    for (const char* weatherIcon : {"lightning", "wind"}) {
      scene::CSpriteNode* sprite = add<scene::CSpriteNode>(area, weatherIcon);
      add<scene::CSpriteNode>(sprite, "glow");
    }
    for (const char* row : {"stone", "wood", "money", "energy"}) add<scene::CTextNode>(add<scene::CBaseNode>(area, row), "text");
    add<scene::CBaseNode>(upgrade, "upgr_money");
    add<scene::CBaseNode>(upgrade, "upgr_energy");
    scene::CBaseNode* button = add<scene::CControlNode>(ui, "upgr_button");
    for (const char* text : {"text_center", "text"}) add<scene::CTextNode>(button, text);
    for (const char* bg : {"bg", "bg_dark"}) add<scene::CSpriteNode>(button, bg);
  }

  template <typename T>
  T* keep(T* node) {
    owned.push_back(node);
    return node;
  }
  template <typename T>
  static T* add(scene::CBaseNode* parent, const char* name) {
    T* node = new T(nullptr, parent, parent->getSceneManager());
    node->setName(NameId(name));
    node->drop();
    return node;
  }

  // A site as the level scene builds it from a level node of the template name.
  template <typename T>
  T* site(const char* templateName, const vector3df& position = vector3df(500.5f, 300.7f, 4.0f),
          std::initializer_list<const char*> flags = {}) {
    return keep(new T(nullptr, sceneNode, manager, levelNode(templateName, position, flags)));
  }
  game::GQuestMineNode* mine(const char* templateName, u32 price = 100) {
    return keep(new game::GQuestMineNode(nullptr, sceneNode, manager, levelNode(templateName, vector3df(200.0f, 100.0f, 3.0f)),
                                         price));
  }

  // The end of a weather application on a site: true when the site was reported removed.
  bool endWeather(game::GQuestObjectNode* s) {
    s->advanceStep(ui);
    s->setAppliedWeather(nullptr);
    if (!game::isRemovedStep(s->getStep())) return false;
    truck->onQuestRemoved(s->getQuestKind());
    return true;
  }
  // One update of the work timer as the level scene runs it; true when the work ended (the
  // kind is then reported, a construction's 15 becomes 16 and the panel's site part hides).
  bool tick(game::GQuestObjectNode* s, u32 dt) {
    if (!s->isUpgrading() || !s->updateUpgrade(dt)) return false;
    s->finishUpgrade();
    truck->onQuestRemoved(s->getQuestKind());
    if (s->getQuestKind() == 15) s->setQuestKind(16);
    s->hideWeatherPanel(ui);
    return true;
  }
  // Ticks of dt until the work ends; the number of ticks, or -1 past the limit.
  int ticksToEnd(game::GQuestObjectNode* s, u32 dt, int limit = 100000) {
    for (int i = 1; i <= limit; ++i)
      if (tick(s, dt)) return i;
    return -1;
  }

  scene::CBaseNode* panel(const char* name) { return child(child(ui, "upgrade"), name); }
  scene::CBaseNode* area(const char* name) { return child(panel("podl_weather"), name); }
  scene::CBaseNode* button(const char* name) { return child(child(ui, "upgr_button"), name); }
  std::string rowText(const char* row) { return textOf(child(area(row), "text")); }
  // The names of the visible children of a node, in child order.
  static std::string shownChildren(scene::CBaseNode* node) {
    std::string text;
    for (u32 i = 0; node && i < node->getChildCount(); ++i)
      if (node->getChild(i)->isVisible())
        text += (text.empty() ? "" : ",") + std::string(node->getChild(i)->getName().getName().c_str());
    return text;
  }
  u32& stone() { return truck->cargo.values[game::GCargoCounters::Stone]; }
  u32& wood() { return truck->cargo.values[game::GCargoCounters::Wood]; }
  u32 questCount(game::QuestKind kind) { return truck->questCounts.values[game::questEntryOf(kind)]; }
  bool questFlag(game::QuestKind kind) { return truck->questFlags.values[game::questEntryOf(kind)] != 0; }

  scene::CBaseNode* cargoText = nullptr;
  game::GTruckNode* truck = nullptr;
  scene::CBaseNode* ui = nullptr;
};

}  // namespace quarl::test
