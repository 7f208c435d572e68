// A level in a started game: the test pack's level (or a test's own files over it), loaded as
// the controller loads levels, with objectives of the test's own kinds and the cues recorded.
// The checks run in the child that holds the game; the parent fails when any of them failed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/IXMLReader.h"
#include "engine/core/Logger.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "game/app/LevelObjectives.h"
#include "game/buildings/FarmNode.h"
#include "game/level/LevelScene.h"
#include "game/level/MainGameScene.h"
#include "tests/game/scenes/StartedGame.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/FileTestSupport.h"

namespace game::test {

// Objectives of two kinds: "Money" is met from Target money on; "Switch" is met while its
// switch (Target is its index) is on. Both answer their Text and Line attributes.
inline bool objectiveSwitches[8] = {};

class TestObjective : public ILevelObjective {
public:
  TestObjective(bool money, quarl::u32 target, quarl::stringw text, quarl::stringw line)
      : money(money), target(target), text(std::move(text)), line(std::move(line)) {}
  bool isCompleted(GMainGameScene* scene) override {
    return money ? scene->getMoney() >= target : objectiveSwitches[target % 8];
  }
  quarl::stringw getTaskText() override { return text; }
  // Made again only when the money changed, as the game's own objectives do: a run of the level
  // that changes nothing allocates nothing.
  const quarl::stringw& getProgressText(GMainGameScene* scene) override {
    if (!money || (shownMoney == scene->getMoney() && !progress.empty())) return progress;
    shownMoney = scene->getMoney();
    progress = quarl::stringw(shownMoney) + quarl::stringw(u" / ") + quarl::stringw(target);
    return progress;
  }
  quarl::stringw getTaskLineText() override { return line; }

private:
  bool money;
  quarl::u32 target;
  quarl::u32 shownMoney = 0;
  quarl::stringw progress;
  quarl::stringw text;
  quarl::stringw line;
};

inline ILevelObjective* createTestObjective(const quarl::stringw& type, quarl::io::IXMLReader& reader, std::string&) {
  const bool money = type == quarl::stringw(u"Money");
  if (!money && type != quarl::stringw(u"Switch")) return nullptr;
  const quarl::stringw target = reader.getAttributeValue(quarl::stringw(u"Target"));
  quarl::u32 value = 0;
  for (quarl::u32 i = 0; i < target.size(); ++i) value = value * 10 + static_cast<quarl::u32>(target[i] - u'0');
  return new TestObjective(money, value, reader.getAttributeValue(quarl::stringw(u"Text")),
                           reader.getAttributeValue(quarl::stringw(u"Line")));
}

// Every cue played, with ":once" when it was asked only if not playing.
class CueLog : public quarl::ISoundCuePlayer {
public:
  quarl::ISoundCueInstance* play(const quarl::NameId& name, bool onlyIfNotPlaying, quarl::s32) override {
    played.push_back(std::string(name.getName().c_str()) + (onlyIfNotPlaying ? ":once" : ""));
    return nullptr;
  }
  int count(const std::string& cue) const {
    int n = 0;
    for (const std::string& p : played) n += p == cue ? 1 : 0;
    return n;
  }
  std::vector<std::string> played;
};

inline CueLog* cueLog = nullptr;

// Warnings and errors the game logs, one line each.
inline void collectWarnings(void* context, quarl::s32 level, const quarl::stringw& text) {
  if (level >= quarl::ELL_WARNING) *static_cast<std::string*>(context) += quarl::test::narrow(text) + "\n";
}

// The test pack with the test's files over it.
class LevelData : public GameData {
public:
  // The pack's level configuration with the Properties element's values replaced or added.
  void putLevelConfig(u32 levelNumber, const std::string& properties, const std::string& objectives = "") const {
    put("scenes/LevelConfiguration" + std::to_string(levelNumber) + ".xml",
        "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n" + properties + "</Properties>\n<Objectives>\n" + objectives +
            "</Objectives>\n</Level>\n");
  }
  // A level scene file whose field holds the groups given as XML.
  void putLevelScene(u32 levelNumber, const std::string& groups) const {
    put("scenes/Scene" + std::to_string(levelNumber) + ".qscn",
        sceneOfType("GMainGameScene", "Level", "<SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n" +
                                                   groups + "</SceneNode>\n"));
  }
};

// A group of placeholders as a level scene file holds them: (name, template, "x;y;z").
inline std::string placeholderGroup(const std::string& group, const std::vector<std::vector<std::string>>& items) {
  std::string xml = "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + group + "\" /></Properties>\n";
  for (const auto& item : items)
    xml += "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" + item[0] +
           "\" /><vector3d Name=\"Position\" Value=\"" + item[2] + "\" /><string Name=\"TemplateName\" Value=\"" + item[1] +
           "\" /></Properties></SceneNode>\n";
  return xml + "</SceneNode>\n";
}

// Runs body in a started game over the folder with the level scene, the test objectives and
// the cue log installed. prepare runs in the child before the game starts. The null video
// driver by default; "3" (OpenGL) gives the game a real window with a pointer.
inline void inLevelGame(const std::string& folder, const std::function<void(GGameController*)>& body,
                        const std::function<void()>& prepare = {}, const char* videoDriver = "0") {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment(videoDriver);
  const int code = runStartedGame(
      folder,
      [&](GGameController* controller) {
        CueLog cues;
        cueLog = &cues;
        installSoundCuePlayerLocator([]() -> quarl::ISoundCuePlayer* { return cueLog; });
        body(controller);
        installSoundCuePlayerLocator(nullptr);
        cueLog = nullptr;
        return ::testing::Test::HasFailure() ? 1 : 0;
      },
      [&] {
        installLevelScene();
        GLevelObjectives::installCreator(&createTestObjective);
        if (prepare) prepare();
      });
  EXPECT_EQ(code, 0) << "the started game's checks failed (see above)";
}

// Loads and keeps what the loading screen keeps for every level (the pointer hits the pictures'
// pixels); false when a collection cannot be loaded.
inline bool keepLevelCollections(GGameController* controller) {
  for (const char16_t* path : {u"atlasCollection/animation.xml", u"atlasCollection/other.xml"}) {
    auto* collection = quarl::content::createContent<quarl::content::CAtlasTextureCollection>(controller->getContentManager(),
                                                                                              quarl::stringw(path));
    if (!collection) return false;
    controller->addAtlasCollection(collection);
    collection->drop();
  }
  return true;
}

// The name of the node's current state; "none" without one, "missing" without the node.
inline std::string stateName(quarl::scene::CBaseNode* node) {
  if (!node) return "missing";
  return node->getCurrentState() ? node->getCurrentState()->getNameString().c_str() : "none";
}

// A crop farm of a type at a growth step, for the building panel alone.
class StepBuilding : public GFarmNode {
public:
  StepBuilding(quarl::s32 type, quarl::s32 need) : GFarmNode(nullptr, nullptr, nullptr) {
    buildingType = type;
    needIndex = need;
  }
};

// Shows level index as the only scene of the main scene manager, which builds it.
inline GMainGameScene* showLevel(GGameController* controller, u32 index) {
  controller->setLevelIndex(index);
  const std::string path = "scenes/Scene" + std::to_string(index + 1) + ".qscn";
  scene::CSceneNode* scene = loadScene(controller, quarl::test::wide(path).c_str());
  GMainGameScene* level = scene && scene->isKindOf(GameSceneClassId::MainGameScene) ? static_cast<GMainGameScene*>(scene) : nullptr;
  if (!level) {
    if (scene) scene->drop();
    return nullptr;
  }
  controller->getSceneManager()->setScene(level);
  level->drop();
  settle(controller);
  return level;
}

}  // namespace game::test
