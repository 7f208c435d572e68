// The building fixture with what the weather-cleared sites and the city need besides: the level
// interface's shared upgrade panel (as the interface scene holds it, beside other HUD nodes), a
// truck for the level statistics, and the level scene's calls around a weather application.
#pragma once

#include <string>

#include "engine/content/AtlasTexture.h"
#include "engine/ui/SpriteNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/TruckNode.h"
#include "tests/game/buildings/BuildingFixture.h"

namespace quarl::test {

class WeatherSiteFixture : public BuildingFixture {
protected:
  void SetUp() override {
    BuildingFixture::SetUp();
    truck = new game::GTruckNode(nullptr, sceneNode, manager, levelNode("truck", vector3df()), nullptr, nullptr);
    owned.push_back(truck);
    buildInterface();
  }

  void TearDown() override {
    if (interfaceRoot) interfaceRoot->drop();
    for (scene::SAtlasTexture* frame : frames) frame->drop();
    BuildingFixture::TearDown();
  }

  // A site of class T at its "roadQuest" level node, registered in the statistics as the level
  // scene does at build time; dropped at the end.
  template <typename T>
  T* site(const char* templateName, const vector3df& position = vector3df(500.0f, 300.0f, 4.0f)) {
    T* made = new T(nullptr, sceneNode, manager, levelNode(templateName, position));
    owned.push_back(made);
    truck->onQuestAdded(made->getQuestKind());
    return made;
  }

  // The level scene's end of a weather application on a site: step, free the weather, and on
  // removal hide a selected site's panel and report the kind. Returns whether it was removed.
  bool endApplication(game::GQuestObjectNode* s) {
    s->advanceStep(interfaceRoot);
    s->setAppliedWeather(nullptr);
    if (!game::isRemovedStep(s->getStep())) return false;
    if (s->isSelected()) {
      s->hideWeatherPanel(interfaceRoot);
      s->setSelected(false);
    }
    truck->onQuestRemoved(s->getQuestKind());
    return true;
  }
  // A drop the level scene lets through (its tests), then the end of the application.
  bool applyOnce(game::GQuestObjectNode* s, game::WeatherKind kind) {
    game::GWeatherNode* w = weather(kind);
    EXPECT_TRUE(s->acceptsWeather(w)) << kind;
    release(s, w);
    return endApplication(s);
  }
  // The level scene's selection of a site.
  void select(game::GQuestObjectNode* s) {
    s->setSelected(true);
    s->fillUpgradePanel(true, interfaceRoot);
  }

  u32 countOf(game::QuestKind kind) const { return truck->questCounts.values[game::questEntryOf(kind)]; }
  bool flagOf(game::QuestKind kind) const { return truck->questFlags.values[game::questEntryOf(kind)] != 0; }

  scene::CBaseNode* upgrade() const { return child(interfaceRoot, "upgrade"); }
  scene::CBaseNode* area() const { return child(upgrade(), "podl_weather"); }
  scene::CBaseNode* place(int i) const { return child(area(), ("tmp" + std::to_string(i)).c_str()); }
  // "1" per ticked place, "0" per unticked one, "-" where the place has no tick.
  std::string ticks() const {
    std::string text;
    for (int i = 1; i <= 3; ++i) {
      scene::CBaseNode* yes = child(place(i), "yes");
      text += yes ? (yes->isVisible() ? "1" : "0") : "-";
    }
    return text;
  }
  // The visible children of upgrade/icon, in order.
  std::string siteIcons() const {
    std::string text;
    scene::CBaseNode* icons = child(upgrade(), "icon");
    for (u32 i = 0; icons && i < icons->getChildCount(); ++i)
      if (icons->getChild(i)->isVisible())
        text += (text.empty() ? "" : ",") + std::string(icons->getChild(i)->getName().getName().c_str());
    return text;
  }

  scene::CBaseNode* interfaceRoot = nullptr;
  game::GTruckNode* truck = nullptr;
  scene::SAtlasTexture* sunFrame = nullptr;
  scene::SAtlasTexture* rainFrame = nullptr;

private:
  template <typename T = scene::CBaseNode>
  T* add(scene::CBaseNode* parent, const char* name, bool visible = true,
         const vector3df& position = vector3df()) {
    T* node = new T(nullptr, parent, manager);
    node->setName(NameId(name));
    node->setVisible(visible);
    node->setPosition(position);
    node->drop();
    return node;
  }

  scene::SAtlasTexture* frame() {
    frames.push_back(new scene::SAtlasTexture(ContentKey(), nullptr, rectf(0.0f, 0.0f, 1.0f, 1.0f), vector2df(),
                                              vector2df()));
    return frames.back();
  }

  void buildInterface() {
    interfaceRoot = new scene::CBaseNode(nullptr, nullptr, manager);
    add(interfaceRoot, "money");
    add(interfaceRoot, "energy");
    scene::CBaseNode* panel = add(interfaceRoot, "upgrade");
    add(interfaceRoot, "menu_button");
    scene::CBaseNode* weatherArea = add(panel, "podl_weather", false);
    add(weatherArea, "temp", true, vector3df(200.0f, 10.0f, 0.0f));
    for (const char* name : {"tmp1", "tmp2", "tmp3"})
      add<scene::CSpriteNode>(weatherArea, name, false, vector3df(17.0f, 30.0f, 5.0f));
    for (const char* name : {"sun", "rain"}) {
      scene::CSpriteNode* icon = add<scene::CSpriteNode>(weatherArea, name, true, vector3df(400.0f, 30.0f, 5.0f));
      icon->setAtlasTexture(name[0] == 's' ? (sunFrame = frame()) : (rainFrame = frame()));
      add<scene::CSpriteNode>(icon, "yes");
      add<scene::CSpriteNode>(icon, name[0] == 's' ? "rays" : "drops");
    }
    add<scene::CTextNode>(panel, "object_name", false);
    scene::CBaseNode* icons = add(panel, "icon", false);
    for (const char* name : {"swamp", "fire", "corn0", "city", "volcano", "factory"}) add(icons, name, false);
    // A picture without a name, as interface scenes hold them.
    add(icons, "", true);
    add<scene::CSpriteNode>(panel, "progress", false)->setBounds(vector3df(150.0f, 10.0f, 0.0f));
    add<scene::CSpriteNode>(panel, "progress_full", false);
    add<scene::CTextNode>(panel, "upgrading_text", false);
    add(panel, "upgr_button", false);
  }

  std::vector<scene::SAtlasTexture*> frames;
};

}  // namespace quarl::test
