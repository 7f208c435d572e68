// The world fixture with what the buildings need besides: a game configuration read from a real
// file, level nodes as a level's scene file places them, a recorder of the played sound cues and
// look-ups into a building's look.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SoundCuePlayer.h"
#include "engine/core/Utf.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/CropFarmNode.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/StationNode.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/game/world/WorldFixture.h"

namespace quarl::test {

// Records the cues played and the instances stopped ("stop:" + cue) in one list.
class CueRecorder : public ISoundCuePlayer {
public:
  class Instance : public ISoundCueInstance {
  public:
    Instance(CueRecorder& owner, std::string cue) : recorder(owner), name(std::move(cue)) {}
    s32 getState() override { return stopped ? 0 : 2; }
    s32 stop(s32 /*fadeOutMs*/) override {
      recorder.played.push_back("stop:" + name);
      stopped = true;
      return 0;
    }
    ISoundCueInstance* play(s32 /*fadeInMs*/) override { return nullptr; }

  private:
    CueRecorder& recorder;
    std::string name;
    bool stopped = false;
  };

  ~CueRecorder() {
    for (Instance* instance : instances) instance->drop();
  }
  ISoundCueInstance* play(const NameId& name, bool onlyIfNotPlaying, s32 /*fadeInMs*/) override {
    played.push_back(std::string(name.getName().c_str()) + (onlyIfNotPlaying ? ":once" : ""));
    // Owned here, as the sound manager owns its instances.
    instances.push_back(new Instance(*this, name.getName().c_str()));
    return instances.back();
  }
  std::vector<std::string> played;
  std::vector<Instance*> instances;
};

inline CueRecorder* activeRecorder = nullptr;

class BuildingFixture : public WorldFixture {
protected:
  void SetUp() override {
    WorldFixture::SetUp();
    resetConfig();
    activeRecorder = &cues;
    installSoundCuePlayerLocator([]() -> ISoundCuePlayer* { return activeRecorder; });
  }

  void TearDown() override {
    installSoundCuePlayerLocator(nullptr);
    activeRecorder = nullptr;
    for (scene::CBaseNode* node : owned) node->drop();
    owned.clear();
    WorldFixture::TearDown();
  }

  // Reads the configuration from a file holding these value elements.
  void loadConfig(const std::string& values) { files.load(*config, game::test::levelWith(values)); }
  // Starts over from the defaults: need lists grow with every file read.
  void resetConfig() {
    configs.push_back(std::make_unique<game::GGameConfiguration>());
    config = configs.back().get();
  }

  // The need list of a crop as the configuration file writes it.
  static std::string needs(const char* key, std::initializer_list<const char*> words) {
    std::string xml = std::string("<stringwArray Name=\"") + key + "\">";
    for (const char* word : words) xml += std::string("<stringw Value=\"") + word + "\"/>";
    return xml + "</stringwArray>\n";
  }

  // A placeholder as the level's scene file holds it: TemplateName, Position and flag children.
  scene::CControlNode* levelNode(const char* templateName, const vector3df& position,
                                 std::initializer_list<const char*> flags = {}) {
    scene::CControlNode* node = new scene::CControlNode(nullptr, nullptr, nullptr);
    node->setTemplateName(NameId(templateName));
    node->setPosition(position);
    for (const char* flag : flags) {
      scene::CBaseNode* child = new scene::CBaseNode(nullptr, node, nullptr);
      child->setName(NameId(flag));
      child->drop();
    }
    owned.push_back(node);
    return node;
  }

  // A farm of the type under the "Scene" node, set up from a level node; dropped at the end.
  template <typename T = game::GCropFarmNode>
  T* farm(s32 type, const char* templateName, const vector3df& position = vector3df(400.0f, 300.0f, 2.0f),
          std::initializer_list<const char*> flags = {}) {
    game::GCropFarmNode* made = game::createCropFarm(type, sceneNode, manager);
    owned.push_back(made);
    made->setupForLevel(levelNode(templateName, position, flags), *config);
    return static_cast<T*>(made);
  }

  // The level's factory at its level node's place; dropped at the end.
  game::GFactoryNode* factory(const vector3df& position = vector3df(700.0f, 200.0f, 3.0f)) {
    game::GFactoryNode* made = new game::GFactoryNode(nullptr, sceneNode, manager, levelNode("factory", position));
    owned.push_back(made);
    return made;
  }

  // A station as the level scene builds it: level argument 1, the look name decides.
  game::GStantionNode* station(s32 type, const char* templateName,
                               const vector3df& position = vector3df(300.0f, 400.0f, 2.0f),
                               std::initializer_list<const char*> flags = {}) {
    scene::CControlNode* place = levelNode(templateName, position, flags);
    game::GStantionNode* made = new game::GStantionNode(nullptr, sceneNode, manager, type, 1, place, *config);
    owned.push_back(made);
    return made;
  }

  static std::string textOf(scene::CBaseNode* node) {
    scene::CTextNode* text = scene::castToTextNode(node);
    return text ? utf16ToUtf8(text->getText().c_str()) : "<none>";
  }

  // Buys a locked farm as the level scene does.
  void buy(game::GFarmNode* building) {
    building->unlock();
    building->upgradeLevel(*config);
  }

  game::GWeatherNode* weather(game::WeatherKind kind) {
    game::GWeatherNode* made = new game::GWeatherNode(nullptr, sceneNode, manager, kind);
    owned.push_back(made);
    return made;
  }

  // Drops the weather on the building and ends its application, as the level scene does;
  // returns applyWeather's result.
  f32 applyWhole(game::GFarmNode* building, game::GWeatherNode* w) {
    release(building, w);
    return finish(building);
  }
  void release(game::GFarmNode* building, game::GWeatherNode* w) {
    building->setAppliedWeather(w);
    building->updateWeatherHint();
  }
  f32 finish(game::GFarmNode* building) {
    const f32 result = building->applyWeather();
    building->setAppliedWeather(nullptr);
    return result;
  }

  static scene::CBaseNode* child(scene::CBaseNode* node, const char* name) {
    return node ? node->findChild(NameId(name), 1) : nullptr;
  }
  static scene::CBaseNode* look(game::GFarmNode* building, const char* name) {
    return child(building->getBuildingNode(), name);
  }
  static bool shown(scene::CBaseNode* node) { return node && node->isVisible(); }
  static bool lookShown(game::GFarmNode* building, const char* name) { return shown(look(building, name)); }
  static bool iconShown(game::GFarmNode* building, const char* word) {
    return shown(child(look(building, "bubble"), word));
  }
  // The visible growth picture, 0 when none or several show.
  static int picture(game::GFarmNode* building) {
    int found = 0;
    for (int i = 1; i <= 5; ++i) {
      const std::string name = "num" + std::to_string(i);
      if (lookShown(building, name.c_str())) {
        if (found) return 0;
        found = i;
      }
    }
    return found;
  }
  // The visible icons of the bubble, in child order.
  static std::string icons(game::GFarmNode* building) {
    std::string text;
    scene::CBaseNode* bubble = look(building, "bubble");
    for (u32 i = 0; bubble && i < bubble->getChildCount(); ++i)
      if (bubble->getChild(i)->isVisible())
        text += (text.empty() ? "" : ",") + std::string(bubble->getChild(i)->getName().getName().c_str());
    return text;
  }
  static std::string stateOf(scene::CBaseNode* node) {
    scene::CNodeState* state = node ? node->getCurrentState() : nullptr;
    return state ? std::string(state->getNameString().c_str()) : std::string();
  }

  game::test::ConfigFiles files;
  std::vector<std::unique_ptr<game::GGameConfiguration>> configs;
  game::GGameConfiguration* config = nullptr;
  CueRecorder cues;
  std::vector<scene::CBaseNode*> owned;
};

}  // namespace quarl::test
