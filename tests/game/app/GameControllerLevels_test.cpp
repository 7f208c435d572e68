// The controller's level briefings and screenshots, on a started game over a data folder made
// by the test: briefings on the null drivers with a recording briefing scene, screenshots
// through the real OpenGL driver on a private Xvfb.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ContentKey.h"
#include "engine/core/Logger.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/platform/os/Window.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Image.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/LevelObjectives.h"
#include "game/app/StartLevelBriefing.h"
#include "game/objectives/Objectives.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/game/app/ObjectiveStandIn.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

using namespace quarl;

// Every call a briefing scene of the process received, in order.
std::string gBriefingCalls;

// A node class of the given id and base that keeps the briefing's contract and records its
// calls.
template <s32 ClassId, typename Base = scene::CSceneNode>
class RecordingBriefing : public Base, public IStartLevelBriefing {
public:
  RecordingBriefing(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager)
      : Base(key, parent, manager) {}

  scene::CBaseNode* clone(scene::CBaseNode* newParent, scene::CSceneManager* manager) override {
    if (!manager) manager = this->getSceneManager();
    auto* copy = new RecordingBriefing(&this->getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }
  s32 getTypeId() const override { return ClassId; }
  bool isKindOf(s32 id) const override { return id == ClassId || Base::isKindOf(id); }

  void setHelpText(const stringw& text) override { gBriefingCalls += "help:" + quarl::test::narrow(text) + " "; }
  void hideMedals(bool keep) override { gBriefingCalls += std::string("hide:") + (keep ? "1" : "0") + " "; }
  void setMedalTimes(f32 gold, f32 silver, f32 bronze) override {
    gBriefingCalls += "times:" + std::to_string(static_cast<s32>(gold)) + "," + std::to_string(static_cast<s32>(silver)) +
                      "," + std::to_string(static_cast<s32>(bronze)) + " ";
  }
};

// A scene of the briefing's class that lacks the contract.
class BriefingWithoutContract : public scene::CSceneNode {
public:
  using scene::CSceneNode::CSceneNode;
  scene::CBaseNode* clone(scene::CBaseNode* newParent, scene::CSceneManager* manager) override {
    if (!manager) manager = getSceneManager();
    auto* copy = new BriefingWithoutContract(&getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }
  s32 getTypeId() const override { return GameSceneClassId::StartLevelScene; }
  bool isKindOf(s32 id) const override { return id == GameSceneClassId::StartLevelScene || scene::CSceneNode::isKindOf(id); }
};

void makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

void put(const quarl::test::TempDir& data, const std::string& relative, const std::string& bytes) {
  makeFolders(data.file(relative));
  ASSERT_TRUE(quarl::test::writeFileBytes(data.file(relative), bytes)) << relative;
}

std::string sceneOfType(const std::string& type) {
  return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"" + type +
         "\">\n<Properties>\n<string Name=\"Name\" Value=\"Root\" />\n</Properties>\n</SceneNode>\n";
}

std::string medalTimes(int gold, int silver, int bronze) {
  return "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"LevelTimingGold\" Value=\"" + std::to_string(gold) + "\"/>\n" +
                               "<float Name=\"LevelTimingSilver\" Value=\"" + std::to_string(silver) + "\"/>\n" +
                               "<float Name=\"LevelTiming\" Value=\"" + std::to_string(bronze) + "\"/>\n</Properties>\n</Level>\n";
}

// The smallest game: an empty logo scene, a dictionary and, unless told otherwise, the
// briefing scene file.
void makeGameData(const quarl::test::TempDir& data, const std::string& briefingType = "GStartLevelScene") {
  put(data, "scenes/LogosScene.qscn", sceneOfType("SceneNode"));
  if (!briefingType.empty()) put(data, "scenes/StartLevelScene.qscn", sceneOfType(briefingType));
  put(data, "strings/GameDictionary.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionary>\n"
      "<s n=\"ttr1_first_meeting\">First fields</s>\n"
      "<s n=\"ttr2_first_meeting\">Second fields</s>\n"
      "<s n=\"ttr40_first_meeting\">Last #p fields #P</s>\n"
      "</Dictionary>\n");
  put(data, "scenes/LevelConfiguration1.xml", medalTimes(120000, 180000, 300000));
  put(data, "scenes/LevelConfiguration2.xml", medalTimes(45000, 90000, 300000));
  put(data, "scenes/LevelConfiguration40.xml", medalTimes(61000, 125000, 400000));
}

// Starts the game over the data folder in a child, with creator installed for the briefing
// class (and what prepare installs), runs body and hands back what body reported (or the
// failure of the start).
std::string inStartedGame(const quarl::test::TempDir& data, scene::NodeCreator creator,
                          const std::function<std::string(GGameController*)>& body,
                          const std::function<void()>& prepare = {}) {
  quarl::test::TempDir out;
  const std::string report = out.file("report.txt");
  const int code = quarl::test::runChild([&] {
    if (chdir(data.path().c_str()) != 0) return 10;
    installGameServices();
    if (creator) installGameSceneCreator(u"GStartLevelScene", creator);
    if (prepare) prepare();
    GGameController* controller = new GGameController();
    const std::string text = controller->init() ? body(controller) : std::string("init failed");
    controller->drop();
    return quarl::test::writeFileBytes(report, text) ? 0 : 11;
  });
  if (code != 0) return "child ended with " + std::to_string(code);
  return quarl::test::readFileBytes(report);
}

// What the game shows and knows after the steps.
std::string observe(GGameController* controller) {
  scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
  return gBriefingCalls + "| index " + std::to_string(controller->getLevelIndex()) + " shown " +
         (shown ? std::to_string(shown->getTypeId()) : std::string("none"));
}

struct BriefingCase {
  const char* name;
  // Whether the last load reported the briefing open.
  std::function<bool(GGameController*)> steps;
  std::string expected;
};

TEST(GameControllerLevels, BriefingsOpenWithTheLevelsHelpTextAndMedalTimes) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  quarl::test::TempDir data;
  makeGameData(data);
  const BriefingCase cases[] = {
      {"the last level reads its own configuration", [](GGameController* c) { return c->loadLevel(39); },
       "help:Last  fields  times:61000,125000,400000 | index 39 shown 1176 opened 1"},
      {"past the last level nothing happens",
       [](GGameController* c) {
         c->loadLevel(5);
         gBriefingCalls.clear();
         return c->loadLevel(40);
       },
       "| index 5 shown 1176 opened 0"},
      {"the last level has no next one",
       [](GGameController* c) {
         c->loadLevel(39);
         gBriefingCalls.clear();
         return c->loadNextLevel();
       },
       "| index 39 shown 1176 opened 0"},
      {"the next level after the first is the second, gold silver bronze in order",
       [](GGameController* c) { return c->loadNextLevel(); },
       "help:Second fields times:45000,90000,300000 | index 1 shown 1176 opened 1"},
      // Its results grade against them as every other level's do.
      {"the first level shows its medal times", [](GGameController* c) { return c->loadLevel(0); },
       "help:First fields times:120000,180000,300000 | index 0 shown 1176 opened 1"},
      {"a level without configuration file shows the default times", [](GGameController* c) { return c->loadLevel(6); },
       "help:%ttr7_first_meeting% times:60000,100000,360000 | index 6 shown 1176 opened 1"},
  };
  for (const BriefingCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string seen = inStartedGame(data, &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>,
                                           [&](GGameController* controller) {
                                             gBriefingCalls.clear();
                                             const bool opened = row.steps(controller);
                                             return observe(controller) + " opened " + std::to_string(opened);
                                           });
    EXPECT_EQ(seen, row.expected);
  }
}

// A briefing that cannot be had leaves the logo scene shown; the level index is the new one.
TEST(GameControllerLevels, ABriefingThatIsMissingOrOfAnotherKindShowsNothing) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  struct Row {
    const char* name;
    const char* briefingType;
    scene::NodeCreator creator;
  } rows[] = {
      {"no briefing scene file", "", &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>},
      {"a plain scene", "SceneNode", &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>},
      // The contract alone is not enough: the class decides.
      {"another class with the contract", "GStartLevelScene", &createGameScene<RecordingBriefing<GameSceneClassId::MapScene>>},
      {"the class without the contract", "GStartLevelScene", &createGameScene<BriefingWithoutContract>},
      {"the class with the contract but no scene", "GStartLevelScene",
       &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene, scene::CBaseNode>>},
  };
  const std::string logoShown = "| index 4 shown " + std::to_string(scene::NodeClassId::Scene);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    quarl::test::TempDir data;
    makeGameData(data, row.briefingType);
    const std::string seen = inStartedGame(data, row.creator, [](GGameController* controller) {
      gBriefingCalls.clear();
      const bool opened = controller->loadLevel(4);
      return observe(controller) + " opened " + std::to_string(opened);
    });
    EXPECT_EQ(seen, logoShown + " opened 0");
  }
}

// --- opening the level itself ---

// Warnings and errors, one line each.
void collectWarnings(void* context, s32 level, const stringw& text) {
  if (level >= ELL_WARNING) *static_cast<std::string*>(context) += quarl::test::narrow(text) + "\n";
}

std::string levelFile(const std::string& objectives) {
  return "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<float Name=\"StartMoney\" Value=\"10\"/>\n</Properties>\n" +
         objectives + "</Level>\n";
}

// The level opens only when its configuration reads whole with an objective the game knows and
// its scene file loads as a level; otherwise one line names the file and the level map takes
// the place of the briefing, whose Continue would else do nothing.
TEST(GameControllerLevels, ALevelThatCannotBePlayedDoesNotOpenAndTheMapIsShown) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  const std::string known = "<Objectives>\n<Objective Type=\"standIn\" Value=\"20\"/>\n</Objectives>\n";
  const std::string level = sceneOfType("GMainGameScene");
  const std::string random = "\x89PNG\x01\xfe<\x13\xc3(garbage&;\xff\x7f";
  const std::string config = "scenes/LevelConfiguration5.xml: ";
  const std::string scene = "scenes/Scene5.qscn: ";
  const std::string refused = ": level 5 does not open, back to the level map\n";
  struct Row {
    const char* name;
    // null: no file; "/": a folder.
    const char* configuration;
    const char* sceneFile;
    std::string expected;
    // The scene files every level shares (interface, templates, parts), by path.
    std::vector<std::pair<std::string, std::string>> shared = {};
  };
  const std::string knownFile = levelFile(known);
  const std::string shownLevel = "shown " + std::to_string(GameSceneClassId::MainGameScene) + " | ";
  const std::string shownMap = "shown " + std::to_string(GameSceneClassId::MapScene) + " | ";
  const std::string noObjective = shownMap + config + "no objective the game knows" + refused;
  const std::string badConfig = shownMap + config + "missing or not a whole level configuration file" + refused;
  const std::string badScene = shownMap + scene + "missing or not a scene file" + refused;
  const std::string otherRoot = shownMap + scene + "its root is not a GMainGameScene" + refused;
  const std::string emptyObjectives = levelFile("<Objectives>\n</Objectives>\n");
  const std::string closedObjectives = levelFile("<Objectives/>\n");
  const std::string noObjectives = levelFile("");
  const std::string unknownOnly = levelFile("<Objectives>\n<Objective Type=\"Money\"/>\n<Objective Type=\"noSuchObjective\"/>\n</Objectives>\n");
  const std::string knownAndUnknown = levelFile("<Objectives>\n<Objective Type=\"standIn\"/>\n<Objective Type=\"noSuchObjective\"/>\n</Objectives>\n");
  const std::string cut = knownFile.substr(0, knownFile.size() / 2);
  const std::string cutScene = level.substr(0, level.size() / 2);
  // A level whose root element ends but whose part, another scene file, is cut.
  const std::string cutPart = "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GMainGameScene\">\n<SceneNode File=\"Part5.qscn\"/>\n</SceneNode>\n";
  // A level whose node values hold no number their type can use: it opens, each named.
  const std::string strangeNumbers =
      "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GMainGameScene\">\n<Properties>\n<string Name=\"Name\" Value=\"Root\" />\n"
      "</Properties>\n<SceneNode Type=\"SceneNode\">\n<Properties>\n<vector3d Name=\"Position\" Value=\"nan;5;1\" />\n"
      "<vector3d Name=\"Bounds\" Value=\"1e39;5;0\" />\n<vector3d Name=\"Scale\" Value=\"-2.5;1e38;1\" />\n"
      "</Properties>\n</SceneNode>\n</SceneNode>\n";
  const std::string plainScene = sceneOfType("SceneNode");
  const std::string nodeScene = sceneOfType("BaseNode");
  const std::string interfacePath = "scenes/GameInterfaceScene.qscn";
  const std::string euroPath = "scenes/TemplateCollectionEuro.qscn";
  const std::string wholeInterface = plainScene;
  const std::string cutInterface = wholeInterface.substr(0, wholeInterface.size() / 2);
  const std::string interfaceWithPart =
      "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\">\n<SceneNode File=\"Part5.qscn\"/>\n</SceneNode>\n";
  const std::string wholeTemplates = sceneOfType("TemplateCollectionNode");
  const std::string cutTemplates = wholeTemplates.substr(0, wholeTemplates.size() / 2);
  const Row rows[] = {
      {"a level", knownFile.c_str(), level.c_str(), shownLevel},
      {"a known and an unknown objective", knownAndUnknown.c_str(), level.c_str(),
       shownLevel + config + "objective type \"noSuchObjective\" is unknown: passed over\n"},
      {"an empty Objectives element", emptyObjectives.c_str(), level.c_str(), noObjective},
      {"a self-closing Objectives element", closedObjectives.c_str(), level.c_str(), noObjective},
      {"no Objectives element", noObjectives.c_str(), level.c_str(), noObjective},
      {"only unknown objectives", unknownOnly.c_str(), level.c_str(),
       shownMap + config + "objective type \"Money\" is unknown: passed over\n" + config +
           "objective type \"noSuchObjective\" is unknown: passed over\n" + config + "no objective the game knows" + refused},
      {"no configuration file", nullptr, level.c_str(), badConfig},
      {"an empty configuration file", "", level.c_str(), badConfig},
      {"a configuration cut short", cut.c_str(), level.c_str(), badConfig},
      {"a configuration of random bytes", random.c_str(), level.c_str(), badConfig},
      {"a folder for the configuration", "/", level.c_str(), badConfig},
      {"no scene file", knownFile.c_str(), nullptr, badScene},
      {"an empty scene file", knownFile.c_str(), "", badScene},
      {"a scene file of random bytes", knownFile.c_str(), random.c_str(), badScene},
      {"a folder for the scene file", knownFile.c_str(), "/", badScene},
      {"node values that are no finite number", knownFile.c_str(), strangeNumbers.c_str(),
       shownLevel + scene + "Position \"nan;5;1\" is not a finite number\n" + scene +
           "Bounds \"1e39;5;0\" is not a finite number\n"},
      {"a plain scene", knownFile.c_str(), plainScene.c_str(), otherRoot},
      {"a plain node", knownFile.c_str(), nodeScene.c_str(), otherRoot},
      // What was read before the cut would open as a level without the rest of its field.
      {"a scene file cut in half", knownFile.c_str(), cutScene.c_str(), shownMap + scene + "not a whole scene file" + refused},
      {"a scene file whose part is cut", knownFile.c_str(), cutPart.c_str(),
       shownMap + scene + "its part " + "scenes/Part5.qscn is not a whole scene file" + refused},
      // The files the level reads beside its own: without the whole of them it would open
      // without its tutor, task list or templates.
      {"a whole interface scene and template collection", knownFile.c_str(), level.c_str(), shownLevel,
       {{interfacePath, wholeInterface}, {euroPath, wholeTemplates}}},
      {"an interface scene cut in half", knownFile.c_str(), level.c_str(),
       shownMap + interfacePath + ": not a whole scene file" + refused, {{interfacePath, cutInterface}}},
      {"a template collection cut in half", knownFile.c_str(), level.c_str(),
       shownMap + euroPath + ": not a whole scene file" + refused, {{interfacePath, wholeInterface}, {euroPath, cutTemplates}}},
      {"an interface scene whose part is cut", knownFile.c_str(), level.c_str(),
       shownMap + interfacePath + ": its part scenes/Part5.qscn is not a whole scene file" + refused,
       {{interfacePath, interfaceWithPart}}},
      // A level of the first setting never reads the second one's templates.
      {"the other setting's template collection cut", knownFile.c_str(), level.c_str(), shownLevel,
       {{"scenes/TemplateCollectionTropic.qscn", cutTemplates}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    quarl::test::TempDir data;
    makeGameData(data);
    put(data, "scenes/MapScene.qscn", sceneOfType("GMapScene"));
    put(data, "scenes/Part5.qscn", sceneOfType("SceneNode").substr(0, 60));
    for (const auto& [relative, bytes] : row.shared) put(data, relative, bytes);
    for (const auto& [relative, bytes] : {std::pair{"scenes/LevelConfiguration5.xml", row.configuration},
                                          std::pair{"scenes/Scene5.qscn", row.sceneFile}}) {
      if (!bytes) continue;
      if (std::string(bytes) == "/") {
        makeFolders(data.file(relative) + "/");
      } else {
        put(data, relative, bytes);
      }
    }
    const std::string seen = inStartedGame(data, &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>,
                                           [](GGameController* controller) {
                                             // The briefing reads the configuration first.
                                             std::string warnings;
                                             CLogger::setObserver(&collectWarnings, &warnings);
                                             const bool briefing = controller->loadLevel(4);
                                             controller->loadLevelScene();
                                             CLogger::setObserver(nullptr, nullptr);
                                             scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
                                             return std::string(briefing ? "" : "no briefing ") + "shown " +
                                                    (shown ? std::to_string(shown->getTypeId()) : std::string("none")) + " | " +
                                                    warnings;
                                           },
                                           [] {
                                             installGameSceneCreator(u"GMainGameScene",
                                                                     &createGameScene<RecordingBriefing<GameSceneClassId::MainGameScene>>);
                                             installGameSceneCreator(u"GMapScene",
                                                                     &createGameScene<RecordingBriefing<GameSceneClassId::MapScene>>);
                                             GLevelObjectives::installCreator(&createStandInObjective);
                                           });
    EXPECT_EQ(seen, row.expected);
  }
}

// A refused level leaves nothing in the content cache that would open it the next time it is
// asked for: the file is read again, and refused again, whichever of the level's scene files
// is cut; once the whole file is put back the level opens.
TEST(GameControllerLevels, ALevelCutShortIsRefusedEveryTimeItIsAskedFor) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  const std::string level = sceneOfType("GMainGameScene");
  const std::string part = "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GMainGameScene\">\n<SceneNode File=\"Part5.qscn\"/>\n</SceneNode>\n";
  const std::string interface = sceneOfType("SceneNode");
  const std::string templates = sceneOfType("TemplateCollectionNode");
  const struct {
    const char* name;
    std::string sceneFile;
    // The file cut, and its whole text.
    std::string cutPath;
    std::string whole;
  } cases[] = {
      {"the level's own file", level, "scenes/Scene5.qscn", level},
      {"its part", part, "scenes/Part5.qscn", interface},
      {"the interface scene", level, "scenes/GameInterfaceScene.qscn", interface},
      {"the template collection", level, "scenes/TemplateCollectionEuro.qscn", templates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quarl::test::TempDir data;
    makeGameData(data);
    put(data, "scenes/MapScene.qscn", sceneOfType("GMapScene"));
    put(data, "scenes/Part5.qscn", interface);
    put(data, "scenes/Scene5.qscn", c.sceneFile);
    put(data, "scenes/GameInterfaceScene.qscn", interface);
    put(data, "scenes/TemplateCollectionEuro.qscn", templates);
    put(data, c.cutPath, c.whole.substr(0, c.whole.size() / 2));
    put(data, "scenes/LevelConfiguration5.xml", levelFile("<Objectives>\n<Objective Type=\"standIn\"/>\n</Objectives>\n"));
    const std::string seen = inStartedGame(
        data, &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>,
        [&](GGameController* controller) {
          std::string shownEachTime;
          auto ask = [&] {
            controller->loadLevelScene();
            scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
            shownEachTime += (shown ? std::to_string(shown->getTypeId()) : std::string("none")) + " ";
          };
          // As a restart asks again, without the briefing between.
          controller->loadLevel(4);
          for (int i = 0; i < 3; ++i) ask();
          // The game runs in the data folder.
          if (!quarl::test::writeFileBytes(c.cutPath, c.whole)) return std::string("not written");
          ask();
          return shownEachTime;
        },
        [] {
          installGameSceneCreator(u"GMainGameScene", &createGameScene<RecordingBriefing<GameSceneClassId::MainGameScene>>);
          installGameSceneCreator(u"GMapScene", &createGameScene<RecordingBriefing<GameSceneClassId::MapScene>>);
          GLevelObjectives::installCreator(&createStandInObjective);
        });
    const std::string map = std::to_string(GameSceneClassId::MapScene) + " ";
    EXPECT_EQ(seen, map + map + map + std::to_string(GameSceneClassId::MainGameScene) + " ");
  }
}

// With the game's own objective kinds: a goal that is negative or no finite number is refused
// like an unknown type, so a level left without a usable objective does not open
// (it would be won at the first poll). Each line names the file, once however often the file
// is read.
TEST(GameControllerLevels, ObjectivesWithoutAUsableGoalAreRefusedAndALevelLeftWithoutOneDoesNotOpen) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("0");
  const std::string config = "scenes/LevelConfiguration5.xml: ";
  const std::string refused = config + "no objective the game knows: level 5 does not open, back to the level map\n";
  const std::string shownLevel = "shown " + std::to_string(GameSceneClassId::MainGameScene) + " | ";
  const std::string shownMap = "shown " + std::to_string(GameSceneClassId::MapScene) + " | ";
  auto objective = [](const char* type, const char* value) {
    return std::string("<Objective Type=\"") + type + "\" Value=\"" + value + "\" InfoStr=\"a\"/>\n";
  };
  auto goal = [&](const char* type, const char* value) {
    return config + "objective \"" + type + "\" Value \"" + value + "\" is no finite goal of 0 or more: passed over\n";
  };
  const struct {
    const char* name;
    std::string objectives;
    std::string expected;
  } rows[] = {
      {"a usable goal", objective("money", "20"), shownLevel},
      {"a negative goal", objective("money", "-5"), shownMap + goal("money", "-5") + refused},
      {"a goal that is no number", objective("money", "nan"), shownMap + goal("money", "nan") + refused},
      {"an infinite goal", objective("energy", "inf"), shownMap + goal("energy", "inf") + refused},
      {"a goal past every count", objective("energy", "3e38"),
       shownLevel + config + "objective \"energy\" can never be completed: no count reaches a goal above 4294967295\n"},
      {"a refused goal beside a usable one", objective("money", "-5") + objective("money", "20"),
       shownLevel + goal("money", "-5")},
      {"an objective that can never be completed", objective("upgradeWheat", "4"),
       shownLevel + config + "objective \"upgradeWheat\" can never be completed: it asks for an upgrade level above the highest, 4\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    quarl::test::TempDir data;
    makeGameData(data);
    put(data, "scenes/MapScene.qscn", sceneOfType("GMapScene"));
    put(data, "scenes/Scene5.qscn", sceneOfType("GMainGameScene"));
    put(data, "scenes/LevelConfiguration5.xml", levelFile("<Objectives>\n" + row.objectives + "</Objectives>\n"));
    const std::string seen = inStartedGame(
        data, &createGameScene<RecordingBriefing<GameSceneClassId::StartLevelScene>>,
        [](GGameController* controller) {
          std::string warnings;
          CLogger::setObserver(&collectWarnings, &warnings);
          controller->loadLevel(4);
          controller->loadLevelScene();
          CLogger::setObserver(nullptr, nullptr);
          scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
          return "shown " + (shown ? std::to_string(shown->getTypeId()) : std::string("none")) + " | " + warnings;
        },
        [] {
          installGameSceneCreator(u"GMainGameScene", &createGameScene<RecordingBriefing<GameSceneClassId::MainGameScene>>);
          installGameSceneCreator(u"GMapScene", &createGameScene<RecordingBriefing<GameSceneClassId::MapScene>>);
          installObjectives();
        });
    EXPECT_EQ(seen, row.expected);
  }
}

// --- screenshots ---

void key(GGameController* controller, char16_t character, u32 code, bool shift = false, bool control = false) {
  CEventKeyInputDown* event = new CEventKeyInputDown(character, code, shift, control, false);
  controller->onDebugKey(event);
  event->drop();
}

void typeWord(GGameController* controller, const char* word) {
  for (const char* c = word; *c; ++c) key(controller, static_cast<char16_t>(*c), static_cast<u32>(*c - 'a' + 'A'));
}

// A few frames, so a frame is drawn (the device skips frames closer than its minimum step, and
// a run that takes one of the window's records, as those of its first showing, draws none).
void runFrames(GGameController* controller) {
  for (int i = 0; i < 10; ++i) {
    ::usleep(20000);
    controller->run();
  }
}

// The key, then the frames of which the first drawn takes the picture.
void screenshotKey(GGameController* controller) {
  key(controller, 0, 83, true, true);
  runFrames(controller);
}
void driverKey(GGameController* controller) { key(controller, 0, 68, true, true); }

std::string screenshotsIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : quarl::test::filesIn(folder))
    if (name.rfind("screenshot", 0) == 0) names.push_back(name);
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += name + " ";
  return list;
}

struct GLGame : GameEnvironment {
  GLGame() : GameEnvironment(nullptr) { makeGameData(data); }
  quarl::test::TempDir data;
};

TEST(GameControllerScreenshots, EachPressWritesTheLowestFreeNumberOnlyAfterTheWord) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GLGame game;
  const std::string seen = inStartedGame(game.data, nullptr, [&](GGameController* controller) {
    if (!controller->getDevice()->getVideoDriver() || controller->getDevice()->getVideoDriver()->getDriverType() != 3)
      return std::string("no OpenGL driver");
    runFrames(controller);
    std::string steps;
    screenshotKey(controller);
    typeWord(controller, "quillbo");
    screenshotKey(controller);
    steps += "before: " + screenshotsIn(game.data.path()) + "| ";
    typeWord(controller, "quillbox");
    screenshotKey(controller);
    screenshotKey(controller);
    steps += "two: " + screenshotsIn(game.data.path()) + "| ";
    ::unlink(game.data.file("screenshot0.jpg").c_str());
    screenshotKey(controller);
    steps += "refill: " + screenshotsIn(game.data.path()) + "| ";
    screenshotKey(controller);
    steps += "next: " + screenshotsIn(game.data.path());
    return steps;
  });
  EXPECT_EQ(seen,
            "before: | two: screenshot0.jpg screenshot1.jpg | refill: screenshot0.jpg screenshot1.jpg | "
            "next: screenshot0.jpg screenshot1.jpg screenshot2.jpg ");
}

TEST(GameControllerScreenshots, TheJPEGHoldsTheWindowAtItsSizeInTheClearedColour) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The game runs full screen on the display's desktop, which needs a window manager.
  if (!quarl::test::ensureWindowManager()) GTEST_SKIP() << "no window manager";
  GLGame game;
  const std::string seen = inStartedGame(game.data, nullptr, [&](GGameController* controller) {
    video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
    if (!driver || driver->getDriverType() != 3) return std::string("no OpenGL driver");
    // The window is first shown with the first frame, and the window manager makes it full
    // screen after that: the picture is taken once the window system has granted the desktop's
    // size, however long a loaded machine takes. A wall-clock limit is only the last guard.
    auto* device = dynamic_cast<CQuarlDeviceWin32*>(controller->getDevice());
    const auto granted = [&] {
      u32 width = 0, height = 0;
      if (device && device->getWindow()) device->getWindow()->clientSize(width, height);
      const dimension2d<u32> screen = driver->getScreenSize();
      return width == screen.width && height == screen.height;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do runFrames(controller);
    while (!granted() && std::chrono::steady_clock::now() < limit);
    // The renderer takes the new size at its next frames.
    runFrames(controller);
    typeWord(controller, "quillbox");
    screenshotKey(controller);
    const dimension2d<u32> window = controller->getDevice()->getDeviceVideoDriver()->getScreenSize();
    return std::to_string(window.width) + "x" + std::to_string(window.height);
  });
  ASSERT_NE(seen.find('x'), std::string::npos) << seen;

  io::IReadFile* file = io::createReadFile(quarl::test::wide(game.data.file("screenshot0.jpg")));
  ASSERT_NE(file, nullptr);
  const ContentKey key(nullptr, stringw(u"screenshot0.jpg"));
  video::CImage* image = video::CImageLoaderJPG().loadImage(file, key);
  file->drop();
  ASSERT_NE(image, nullptr);
  const dimension2d<u32> size = image->getSize();
  EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height), seen);
  // The frame is the clear colour (white) everywhere: the logo scene is empty and the canvas
  // fills the window. JPEG is lossy; a flat field at quality 100 comes back within 2.
  u32 off = 0;
  for (u32 y = 0; y < size.height; ++y) {
    for (u32 x = 0; x < size.width; ++x) {
      const SColor c = image->getPixel(x, y);
      if (c.getRed() < 253 || c.getGreen() < 253 || c.getBlue() < 253) ++off;
    }
  }
  EXPECT_EQ(off, 0u);
  image->drop();
}

TEST(GameControllerScreenshots, WithoutAnImageFromTheDriverNothingIsWritten) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GLGame game;
  const std::string seen = inStartedGame(game.data, nullptr, [&](GGameController* controller) {
    CQuarlDeviceWin32* device = controller->getDevice();
    if (!device->getVideoDriver() || device->getVideoDriver()->getDriverType() != 3) return std::string("no OpenGL driver");
    runFrames(controller);
    typeWord(controller, "quillbox");
    std::string steps;
    // The driver switch goes to the null driver, which has no screen to read.
    driverKey(controller);
    runFrames(controller);
    steps += "null driver " + std::to_string(device->getVideoDriver() ? device->getVideoDriver()->getDriverType() : 99) + ": ";
    screenshotKey(controller);
    steps += screenshotsIn(game.data.path()) + "| ";
    // A driver type the device does not have leaves it without any driver.
    SQuarlCreationParameters parameters = device->getCreationParameters();
    parameters.driverType = 4;
    device->setParameters(parameters);
    steps += std::string("no driver ") + (device->getVideoDriver() ? "present" : "absent") + ": ";
    screenshotKey(controller);
    steps += screenshotsIn(game.data.path());
    return steps;
  });
  EXPECT_EQ(seen, "null driver 0: | no driver absent: ");
}

// A working folder where no file can be made (not even by root): the player's data folder
// takes the screenshot.
TEST(GameControllerScreenshots, AnUnwritableWorkingFolderSendsThemToThePlayersDataFolder) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GLGame game;
  const std::string own = game.home.path() + "/Rainholm/Rainholm";
  const std::string seen = inStartedGame(game.data, nullptr, [&](GGameController* controller) {
    if (!controller->getDevice()->getVideoDriver() || controller->getDevice()->getVideoDriver()->getDriverType() != 3)
      return std::string("no OpenGL driver");
    runFrames(controller);
    typeWord(controller, "quillbox");
    if (chdir("/proc") != 0) return std::string("no /proc");
    screenshotKey(controller);
    screenshotKey(controller);
    return "proc: " + screenshotsIn("/proc") + "| own: " + screenshotsIn(own);
  });
  EXPECT_EQ(seen, "proc: | own: screenshot0.jpg screenshot1.jpg ");
  EXPECT_EQ(screenshotsIn(game.data.path()), "");
}

}  // namespace
}  // namespace game
