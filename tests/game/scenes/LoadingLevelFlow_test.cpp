// The loading scene in a started game (a child process over a data folder the test makes, the
// OpenGL driver on a private Xvfb): the levels' atlas collections on the first arrival only,
// kept by the controller, then the briefing after three seconds of updates, or the main menu
// when the level does not open.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/app/GameSceneRegistry.h"
#include "game/app/StartLevelBriefing.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/scenes/LoadingLevelScene.h"
#include "tests/game/app/GameEnvironment.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

using namespace quarl;

// The briefing's class without anything to show.
class Briefing : public scene::CSceneNode, public IStartLevelBriefing {
public:
  Briefing(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager) : CSceneNode(key, parent, manager) {}
  scene::CBaseNode* clone(scene::CBaseNode* newParent, scene::CSceneManager* manager) override {
    if (!manager) manager = getSceneManager();
    auto* copy = new Briefing(&getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }
  s32 getTypeId() const override { return GameSceneClassId::StartLevelScene; }
  bool isKindOf(s32 id) const override { return id == GameSceneClassId::StartLevelScene || CSceneNode::isKindOf(id); }
  void setHelpText(const stringw&) override {}
  void hideMedals(bool) override {}
  void setMedalTimes(f32, f32, f32) override {}
};

// A scene that says when the copy shown is destroyed (the content manager keeps the file's
// scene and hands out copies).
class LeftScene : public scene::CSceneNode {
public:
  LeftScene(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager) : CSceneNode(key, parent, manager) {}
  ~LeftScene() override {
    if (isCopy) CLogger::getInstance()->log("left scene gone", ELL_INFORMATION);
  }
  scene::CBaseNode* clone(scene::CBaseNode* newParent, scene::CSceneManager* manager) override {
    if (!manager) manager = getSceneManager();
    auto* copy = new LeftScene(&getContentKey(), newParent, manager);
    copy->isCopy = true;
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }

private:
  bool isCopy = false;
};

void put(const quarl::test::TempDir& data, const std::string& relative, const std::string& bytes) {
  const std::string path = data.file(relative);
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  ASSERT_TRUE(quarl::test::writeFileBytes(path, bytes)) << relative;
}

// A scene file whose root, a plain scene node, overrides its class with the type.
std::string sceneOfClass(const std::string& type, const std::string& children = "") {
  return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\" ClassOverride=\"" + type +
         "\">\n<Properties><string Name=\"Name\" Value=\"Root\" /></Properties>\n" + children + "</SceneNode>\n";
}

// One frame on a page of its own.
std::string collection(const std::string& frame) {
  return "<?xml version=\"1.0\"?>\n<AtlasTextureCollection>\n<a f=\"page.png\"/>\n<t n=\"" + frame +
         "\" r=\"0,0,4,4\"/>\n</AtlasTextureCollection>\n";
}

struct Data {
  bool animation;
  bool other;
  bool briefing;
};

void makeGameData(const quarl::test::TempDir& data, const Data& what) {
  put(data, "scenes/LogosScene.qscn", sceneOfClass("SceneNode"));
  put(data, "scenes/ChoiceLevelScene.qscn", sceneOfClass("GChoiceLevelScene"));
  put(data, "scenes/LoadingLevelScene.qscn",
      sceneOfClass("GLoadingLevelScene",
                   "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\" /></Properties>\n"
                   "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"ProgressEmpty\" />"
                   "<vector3d Name=\"Bounds\" Value=\"600;20;0\" /></Properties></SceneNode>\n"
                   "<SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Progress\" />"
                   "<vector3d Name=\"Bounds\" Value=\"0;20;0\" /></Properties></SceneNode>\n</SceneNode>\n"));
  if (what.briefing) put(data, "scenes/StartLevelScene.qscn", sceneOfClass("GStartLevelScene"));
  if (what.animation) put(data, "atlasCollection/animation.xml", collection("levels/anim.png"));
  if (what.other) put(data, "atlasCollection/other.xml", collection("levels/other.png"));
  ASSERT_EQ(quarl::test::runCommand("convert -size 4x4 xc:'#3080C0' '" + data.file("atlasCollection/page.png") + "'"), 0);
}

// Frame-loop updates of 50 ms until the loading scene is no longer shown; the time it took.
u32 updateUntilHandedOver(GGameController* controller) {
  u32 ms = 0;
  for (; ms < 10000; ms += 50) {
    scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
    if (!shown || !shown->isKindOf(GameSceneClassId::LoadingLevelScene)) break;
    CEventSystemFlowUpdate* update = new CEventSystemFlowUpdate(50);
    controller->getDevice()->sendEvent(SendMode::SelfThenChildren, update);
    update->drop();
  }
  return ms;
}

bool showLoadingScene(GGameController* controller) {
  IContentObject* object =
      controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/LoadingLevelScene.qscn"), true);
  auto* scene = castToLoadingLevelScene<scene::CSceneNode>(scene::contentToNode(object));
  const bool shown = scene && controller->getSceneManager()->setScene(scene);
  if (object) object->drop();
  return shown;
}

bool frameKept(GGameController* controller, const char16_t* name) {
  content::CContentManager* content = controller->getContentManager();
  return content->findCached(ContentTypes::AtlasTexture, ContentKey(content, stringw(name))) != nullptr;
}

// What one level start did: the collection lines logged, where it ended and when, which
// frames outlived a garbage collection, and the warnings.
std::string startLevel(GGameController* controller) {
  quarl::test::LogCapture log;
  if (!showLoadingScene(controller)) return "no loading scene";
  const u32 ms = updateUntilHandedOver(controller);
  controller->collectGarbage();
  scene::CSceneNode* shown = controller->getSceneManager()->getCurrentScene();
  std::string text = std::string("add3 ") + (log.contains("add3") ? "1" : "0") + " add5 " + (log.contains("add5") ? "1" : "0");
  text += " | " + std::string(!shown                                                    ? "nothing"
                              : shown->isKindOf(GameSceneClassId::StartLevelScene)       ? "briefing"
                              : shown->isKindOf(GameSceneClassId::ChoiceLevelScene)      ? "main menu"
                                                                                         : "other");
  text += ms < 3000 ? " early" : ms <= 3150 ? " at 3 s" : " late";
  text += " | kept" + std::string(frameKept(controller, u"levels/anim.png") ? " anim" : "") +
          (frameKept(controller, u"levels/other.png") ? " other" : "");
  text += " | warnings " + std::to_string(log.count(ELL_WARNING));
  text += GLoadingLevelScene::areLevelCollectionsPending() ? " | pending" : "";
  return text;
}

// A game started over the folder in a child process, the level started twice: both reports.
std::string startLevelTwice(const quarl::test::TempDir& data) {
  quarl::test::TempDir out;
  const std::string report = out.file("report.txt");
  const int code = quarl::test::runChild([&] {
    if (chdir(data.path().c_str()) != 0) return 10;
    installGameServices();
    installFrontEndScenes();
    installGameSceneCreator(u"GStartLevelScene", &createGameScene<Briefing>);
    GGameController* controller = new GGameController();
    std::string text = "init failed";
    if (controller->init()) {
      controller->setLevelIndex(4);
      text = startLevel(controller);
      // The second start in the same run loads nothing; the level stays what it was.
      text += " || " + startLevel(controller) + " | level " + std::to_string(controller->getLevelIndex());
    }
    controller->drop();
    return quarl::test::writeFileBytes(report, text) ? 0 : 11;
  });
  if (code != 0) return "child ended with " + std::to_string(code);
  return quarl::test::readFileBytes(report);
}

TEST(LoadingLevelFlow, CollectionsLoadOnTheFirstStartOnlyAndTheLevelOpensAfterThreeSeconds) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("3");
  const struct {
    const char* name;
    Data data;
    std::string expected;
  } cases[] = {
      {"both collections, the level opens", {true, true, true},
       "add3 1 add5 1 | briefing at 3 s | kept anim other | warnings 0 || "
       "add3 0 add5 0 | briefing at 3 s | kept anim other | warnings 0 | level 4"},
      {"only the second collection", {false, true, true},
       "add3 0 add5 1 | briefing at 3 s | kept other | warnings 0 || "
       "add3 0 add5 0 | briefing at 3 s | kept other | warnings 0 | level 4"},
      // Tried once each time, then the player is back in the main menu.
      {"the level does not open", {true, false, false},
       "add3 1 add5 0 | main menu at 3 s | kept anim | warnings 1 || "
       "add3 0 add5 0 | main menu at 3 s | kept anim | warnings 1 | level 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quarl::test::TempDir data;
    makeGameData(data, c.data);
    EXPECT_EQ(startLevelTwice(data), c.expected);
  }
}

// The scene shown before the loading scene (whose pages the collection frees) is gone before
// the levels' pages load, so the two never take memory at the same time.
TEST(LoadingLevelFlow, CollectionsLoadAfterTheSceneLeftIsGone) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  GameEnvironment environment("3");
  quarl::test::TempDir data;
  makeGameData(data, {true, true, true});
  put(data, "scenes/LeftScene.qscn", sceneOfClass("GAuthorsScene"));
  quarl::test::TempDir out;
  const std::string report = out.file("report.txt");
  const int code = quarl::test::runChild([&] {
    if (chdir(data.path().c_str()) != 0) return 10;
    installGameServices();
    installFrontEndScenes();
    installGameSceneCreator(u"GStartLevelScene", &createGameScene<Briefing>);
    // The left scene takes the place of a class this test does not otherwise show.
    installGameSceneCreator(u"GAuthorsScene", &createGameScene<LeftScene>);
    GGameController* controller = new GGameController();
    std::string text = "init failed";
    if (controller->init()) {
      controller->setLevelIndex(4);
      quarl::test::LogCapture log;
      IContentObject* object =
          controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/LeftScene.qscn"), true);
      scene::CSceneNode* left = scene::castToSceneNode(scene::contentToNode(object));
      const bool shown = left && controller->getSceneManager()->setScene(left);
      if (object) object->drop();
      text = !shown ? "left scene not shown" : !showLoadingScene(controller) ? "no loading scene" : "";
      if (text.empty()) {
        updateUntilHandedOver(controller);
        // Where the two lines are.
        for (const char* line : {"left scene gone", "add3"}) {
          size_t at = 0;
          while (at < log.lines.size() && log.lines[at].second != line) ++at;
          text += (text.empty() ? "" : ", ") + std::string(line) + " " + (at < log.lines.size() ? std::to_string(at) : "none");
        }
      }
    }
    controller->drop();
    return quarl::test::writeFileBytes(report, text) ? 0 : 11;
  });
  ASSERT_EQ(code, 0);
  // Line numbers: the scene is gone before the load.
  const std::string order = quarl::test::readFileBytes(report);
  unsigned gone = 0, loaded = 0;
  ASSERT_EQ(std::sscanf(order.c_str(), "left scene gone %u, add3 %u", &gone, &loaded), 2) << order;
  EXPECT_LT(gone, loaded) << order;
}

}  // namespace
}  // namespace game
