// The game's own level content in the real engine: the game started over its built data folder
// with the OpenGL driver, level 1's field with its farms built by the building classes from the
// Euro templates, the interface over it and weather in the sky, drawn and read back. Chosen
// pixels show each part where the layout puts it; the picture is kept as
// screenshots/level1_content.png beside this test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/platform/FileSystem.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameConfiguration.h"
#include "game/buildings/CropFarmNode.h"
#include "tests/game/scenes/StartedGame.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// The level file's root class is the level scene's; a plain scene of its id stands in, so the
// content is drawn without the level's own build.
using LevelStandIn = StandInScene<GameSceneClassId::MainGameScene>;
void installLevelStandIn() { installGameSceneCreator(u"GMainGameScene", &createGameScene<LevelStandIn>); }

struct Probe {
  const char* what;
  s32 x, y;
  u32 rgb;  // the colour of the art's SVG source there
};

std::string describe(const SColor& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.getRed(), c.getGreen(), c.getBlue());
  return text;
}

// Builds what the level build makes of the field's groups, for the two groups of level 1.
void buildFarms(scene::CBaseNode* field, scene::CSceneManager* levelScenes, const GGameConfiguration& config,
                std::vector<scene::CBaseNode*>& made) {
  const ContentKey empty;
  struct Group {
    const char* name;
    GCropFarmNode* (*make)(const ContentKey*, scene::CBaseNode*, scene::CSceneManager*);
  } groups[] = {{"cornFarms", [](const ContentKey* k, scene::CBaseNode* p, scene::CSceneManager* m) -> GCropFarmNode* {
                   return new GCornFarmNode(k, p, m);
                 }},
                {"grapeFarms", [](const ContentKey* k, scene::CBaseNode* p, scene::CSceneManager* m) -> GCropFarmNode* {
                   return new GGrapeFarmNode(k, p, m);
                 }}};
  for (const Group& g : groups) {
    scene::CBaseNode* group = field->findChild(NameId(stringc(g.name)), 1);
    ASSERT_NE(group, nullptr) << g.name;
    ASSERT_EQ(group->getChildCount(), 1u) << g.name;
    GCropFarmNode* farm = g.make(&empty, field, levelScenes);
    farm->setupForLevel(scene::castToControlNode(group->getChild(0)), config);
    made.push_back(farm);
  }
}

TEST(LevelContent, LevelOneDrawsItsFieldFarmsWeatherAndInterface) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The game goes full screen on the 1366 x 768 screen, which shows the canvas 1:1.
  if (!quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager())
    GTEST_SKIP() << "no private display with a window manager";
  GameEnvironment environment(nullptr);
  std::filesystem::create_directories("screenshots");
  const std::string shot = std::filesystem::absolute("screenshots/level1_content.png").string();
  const int code = runStartedGame(RAINHOLM_DATA_DIR, [&](GGameController* controller) {
    video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
    if (!driver || driver->getDriverType() != 3) return 2;
    // What the loading screen keeps for the level, then what the level build loads.
    for (const char16_t* path : {u"atlasCollection/animation.xml", u"atlasCollection/other.xml"}) {
      auto* collection = content::createContent<content::CAtlasTextureCollection>(controller->getContentManager(), stringw(path));
      EXPECT_NE(collection, nullptr);
      if (!collection) return 1;
      controller->addAtlasCollection(collection);
      collection->drop();
    }
    scene::CSceneManager* levelScenes = controller->getLevelSceneManager();
    IContentObject* loaded =
        controller->getContentManager()->getContent(ContentTypes::SceneNode, stringw(u"scenes/TemplateCollectionEuro.qscn"), true);
    scene::CBaseNode* templates = scene::contentToNode(loaded);
    EXPECT_NE(templates, nullptr);
    if (!templates) return 1;
    levelScenes->setTemplateCollection(templates);
    templates->drop();
    scene::CSceneNode* level = loadScene(controller, u"scenes/Scene1.qscn");
    scene::CSceneNode* hud = loadScene(controller, u"scenes/GameInterfaceScene.qscn");
    EXPECT_TRUE(level && hud);
    if (!level || !hud) return 1;
    scene::CBaseNode* field = level->findChild(NameId(stringc("Scene")), 1);
    EXPECT_NE(field, nullptr);
    if (!field) return 1;
    hud->setParent(field);
    hud->drop();

    GGameConfiguration config;
    io::IXMLReader* reader = controller->getDevice()->getFileSystem()->createXMLReader(stringw(u"scenes/GameConfiguration.xml"));
    EXPECT_NE(reader, nullptr);
    if (!reader) return 1;
    config.load(reader);
    reader->drop();

    std::vector<scene::CBaseNode*> made;
    buildFarms(field, levelScenes, config, made);
    // The shop as the level lays it out for level 1: cloud, rain and sun on the first slots.
    const char* shop[] = {"buy_cloud", "buy_rain", "buy_sun"};
    for (int k = 0; k < 3; ++k) {
      scene::CBaseNode* button = hud->findChild(NameId(stringc(shop[k])), 1);
      EXPECT_NE(button, nullptr) << shop[k];
      if (button) {
        vector3df at = button->getPosition();
        at.x = 205.0f + 75.0f * static_cast<f32>(k);
        button->setPosition(at);
      }
    }
    if (scene::CBaseNode* panel = nodeAt(hud, "panel/panel3")) panel->setVisible(true);

    scene::CSceneManager* scenes = controller->getSceneManager();
    scenes->setScene(level);
    level->drop();
    // The frame is drawn once the game itself is there, however long a loaded machine takes: the
    // window is active and full screen with the canvas fitted 1:1, and the level has arrived (the
    // logo scene under it removed) and run its update. A wall-clock limit is only the last guard.
    const auto arrived = [&] {
      const dimension2d<u32> screen = driver->getScreenSize();
      return controller->getDevice()->isWindowActive() && screen.width == 1366 && screen.height == 768 &&
             scenes->getScale().x == 1.0f && scenes->getScale().y == 1.0f && scenes->getPosition().x == 0.0f &&
             scenes->getChildCount() == 1 && !scenes->isInTransition(level) && LevelStandIn::runs > 0;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!arrived() && std::chrono::steady_clock::now() < limit) controller->run();
    EXPECT_TRUE(arrived()) << "the level never arrived in an active full-screen window";
    // A frame drawn as the controller draws one, read back before it is shown.
    EXPECT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0), nullptr, nullptr));
    controller->getSceneManager()->render(driver);
    if (video::IQuadBatch* batch = driver->getQuadBatch()) batch->flush();
    video::CImage* image = driver->takeScreenshot();
    driver->endScene();
    EXPECT_NE(image, nullptr);
    if (!image) return 1;
    controller->getContentManager()->saveContent(ContentTypes::Image, image, stringw(shot.c_str()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
    // Level 1 at 1366 x 768 shows the canvas 1:1.
    const Probe probes[] = {
        {"the spring sky", 683, 150, 0x82b4e1},
        {"the corn farm's bare soil (stage 1 of 5)", 460, 400, 0x8a5a3c},
        {"the corn farm's house roof", 572, 312, 0xc8423b},
        // Its need bubble stands on the roof, drawn over the farm, and hides neither.
        {"the corn farm's need bubble over its house", 548, 262, 0xffffff},
        {"the locked grape farm's lock", 804, 372, 0xf4c542},
        {"the locked grape farm's fence", 792, 430, 0xf7f1e1},
        // Its bare meadow, fenced, where the harvest would show.
        {"no harvest over the locked grape farm", 836, 400, 0xa9cf74},
        {"the cloud button under the tutorial's arrow", 240, 14, 0xdcdcdc},
        {"the sun button under the tutorial's arrow", 390, 14, 0xdcdcdc},
        {"the shop's board", 120, 60, 0xf7f1e1},
        {"the bottom board", 683, 740, 0xf7f1e1},
        {"the basket", 1112, 600, 0xc89a5a},
    };
    for (const Probe& p : probes) {
      const SColor c = image->getPixel(static_cast<u32>(p.x), static_cast<u32>(p.y));
      const u32 got = (static_cast<u32>(c.getRed()) << 16) | (static_cast<u32>(c.getGreen()) << 8) | c.getBlue();
      const int dr = static_cast<int>((got >> 16) & 0xff) - static_cast<int>((p.rgb >> 16) & 0xff);
      const int dg = static_cast<int>((got >> 8) & 0xff) - static_cast<int>((p.rgb >> 8) & 0xff);
      const int db = static_cast<int>(got & 0xff) - static_cast<int>(p.rgb & 0xff);
      EXPECT_TRUE(std::abs(dr) <= 12 && std::abs(dg) <= 12 && std::abs(db) <= 12)
          << p.what << " at " << p.x << "," << p.y << ": " << describe(c);
    }
    image->drop();
    controller->getSceneManager()->setScene(nullptr);
    for (scene::CBaseNode* node : made) node->drop();
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, installLevelStandIn);
  EXPECT_EQ(code, 0) << "the level's content checks failed (see above; 2: no OpenGL driver)";
}

}  // namespace
}  // namespace game
