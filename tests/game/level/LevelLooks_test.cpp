// The game's own levels as the player sees and presses them, over the built data folder, full
// screen on a private 1366 x 768 screen: the building panel's done marks beside the next weather
// icon, a weather drifting over the tutor's bubble, a partly cloudy weather and a blind rain
// (drawn and read back), and every site, the factory and the farms answering the pointer where
// their pictures are, their need bubbles apart.
// Each frame looked at is kept as screenshots/looks_<name>.png beside the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/video/Image.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/opengl/GLTexture.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/FarmNode.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "game/world/HitBounds.h"
#include "game/world/MineNode.h"
#include "game/world/QuestCityNode.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/RepairSiteBounds.h"
#include "game/world/ResourceSiteNodes.h"
#include "game/world/WeatherNode.h"
#include "tests/game/level/LevelPlay.h"

namespace game {
namespace {

using namespace quarl;
using namespace game::test;

// Where the frames drawn are kept: the test's own folder (the game runs in its data folder).
std::string& shotFolder() {
  static std::string folder;
  return folder;
}

// The level's frame, drawn as the controller draws one and read back before it is shown.
video::CImage* readFrame(GGameController* controller) {
  video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
  if (!driver || driver->getDriverType() != 3) return nullptr;
  controller->getSceneManager()->refreshWorldTransform();
  if (!driver->beginScene(true, true, SColor(255, 0, 0, 0), nullptr, nullptr)) return nullptr;
  controller->getSceneManager()->render(driver);
  if (video::IQuadBatch* batch = driver->getQuadBatch()) batch->flush();
  video::CImage* image = driver->takeScreenshot();
  driver->endScene();
  return image;
}

bool drawsWholeScreen(GGameController* controller) {
  video::CImage* image = readFrame(controller);
  if (!image) return false;
  const SColor corner = image->getPixel(1360, 764);
  image->drop();
  return corner.getRed() + corner.getGreen() + corner.getBlue() > 0;
}

// Runs body on a level number of the game's data folder with the game's objectives and
// tutorials, and the atlases the loading screen keeps for a level (the pointer hits the
// pictures' pixels), once the game has gone full screen and shows the canvas 1:1.
void inGameLevel(u32 number, const std::function<void(GGameController*, GMainGameScene*)>& body) {
  if (!quarl::test::ensureDisplay() || !quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager())
    GTEST_SKIP() << "no private display with a window manager";
  shotFolder() = std::filesystem::absolute("screenshots").string();
  inLevelGame(
      RAINHOLM_DATA_DIR,
      [&](GGameController* controller) {
        ASSERT_TRUE(keepLevelCollections(controller));
        GMainGameScene* level = showLevel(controller, number - 1);
        ASSERT_NE(level, nullptr);
        ASSERT_FALSE(level->NeedsBuild);
        // However long a loaded machine takes; a wall-clock limit is only the last guard.
        video::IVideoDriver* driver = controller->getDevice()->getVideoDriver();
        ASSERT_TRUE(driver && driver->getDriverType() == 3) << "no OpenGL driver";
        const scene::CSceneManager* fit = controller->getLevelSceneManager();
        const auto fullScreen = [&] {
          const dimension2d<u32> screen = driver->getScreenSize();
          return controller->getDevice()->isWindowActive() && screen.width == 1366 && screen.height == 768 &&
                 fit->getScale().x == 1.0f && fit->getScale().y == 1.0f && fit->getPosition().x == 0.0f;
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fullScreen() && std::chrono::steady_clock::now() < limit) controller->run();
        ASSERT_TRUE(fullScreen()) << "the game never went full screen";
        // The window system grants the size a little after the game reports it: until then a
        // frame covers only the window's first size, and the bottom board's far corner stays
        // the cleared black.
        while (!drawsWholeScreen(controller) && std::chrono::steady_clock::now() < limit) controller->run();
        ASSERT_TRUE(drawsWholeScreen(controller)) << "the frames never covered the screen";
        body(controller, level);
      },
      [] {
        installObjectives();
        installTutorials();
      },
      "3");
}

// The level's frame, kept as screenshots/looks_<name>.png beside the test.
video::CImage* drawFrame(GGameController* controller, const char* name) {
  video::CImage* image = readFrame(controller);
  EXPECT_NE(image, nullptr) << "no frame from the OpenGL driver";
  if (!image) return nullptr;
  std::filesystem::create_directories(shotFolder());
  const std::string shot = shotFolder() + "/looks_" + name + ".png";
  controller->getContentManager()->saveContent(ContentTypes::Image, image, stringw(shot.c_str()), nullptr);
  return image;
}

// Whether the frame shows the colour (of the art's SVG source) at the design point.
bool shows(GGameController* controller, video::CImage* image, f32 x, f32 y, u32 rgb, std::string& seen) {
  const vector2di at = windowOf(controller, x, y);
  const SColor c = image->getPixel(static_cast<u32>(at.x), static_cast<u32>(at.y));
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.getRed(), c.getGreen(), c.getBlue());
  seen = text;
  return std::abs(static_cast<int>(c.getRed()) - static_cast<int>((rgb >> 16) & 0xff)) <= 12 &&
         std::abs(static_cast<int>(c.getGreen()) - static_cast<int>((rgb >> 8) & 0xff)) <= 12 &&
         std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(rgb & 0xff)) <= 12;
}

std::string text(const WorldRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// Whether the page of the named picture still waits to be decoded (nothing on it drawn yet).
bool pageWaits(GGameController* controller, const char16_t* name) {
  IContentObject* loaded = controller->getContentManager()->getContent(ContentTypes::AtlasTexture, stringw(name), false);
  auto* frame = static_cast<scene::SAtlasTexture*>(loaded);
  EXPECT_NE(frame, nullptr) << stringc(stringw(name)).c_str();
  const video::ITexture* page = frame ? frame->getDriverTexture() : nullptr;
  const bool waits = page && static_cast<const video::COpenGLTexture*>(page)->hasRowsPending();
  if (loaded) loaded->drop();
  return waits;
}

// Level 1 decodes the pages of what it shows, and none of the pictures of other crops, of the
// islands, of the sites or of the level's end: those pages take no memory in it.
TEST(LevelLooks, LevelOneDecodesOnlyThePagesOfWhatItShows) {
  inGameLevel(1, [](GGameController* controller, GMainGameScene*) {
    video::CImage* image = drawFrame(controller, "pages");
    if (image) image->drop();
    for (const char16_t* shown : {u"scenes/images/bg_level1_ground.png", u"scenes/images/f_corn1.png",
                                  u"scenes/images/hud_bottom.png"})
      EXPECT_FALSE(pageWaits(controller, shown)) << stringc(stringw(shown)).c_str();
    for (const char16_t* unseen : {u"scenes/images/f_wheat1.png", u"scenes/images/f_banana1.png",
                                   u"scenes/images/city_tropic.png", u"scenes/images/site_forest.png",
                                   u"scenes/images/site_forest_hover.png", u"scenes/images/medal_big_gold.png"})
      EXPECT_TRUE(pageWaits(controller, unseen)) << stringc(stringw(unseen)).c_str();
  });
}

// The panel packs a farm's weather icons edge to edge; every crop's need list of the game's
// configuration, at every step, keeps each shown mark off the other icons.
TEST(LevelLooks, NoDoneMarkOfTheBuildingPanelLiesOverAnotherIcon) {
  inGameLevel(1, [](GGameController* controller, GMainGameScene* level) {
    scene::CBaseNode* panel = nodeAt(level->Interface, "upgrade/podl_weather");
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    u32 marks = 0;
    for (s32 type = 0; type <= 7; ++type) {
      for (s32 need = 0; need <= 4; ++need) {
        StepBuilding building(type, need);
        level->showWeatherNeeds(&building);
        controller->getSceneManager()->refreshWorldTransform();
        std::vector<scene::CBaseNode*> icons;
        for (scene::CBaseNode* icon : panel->getChildren())
          if (icon->isVisible()) icons.push_back(icon);
        for (scene::CBaseNode* icon : icons) {
          scene::CBaseNode* yes = nodeAt(icon, "yes");
          if (!yes || !yes->isVisible()) continue;
          ++marks;
          const WorldRect mark = worldRect(yes);
          for (scene::CBaseNode* other : icons) {
            if (other == icon) continue;
            EXPECT_FALSE(mark.overlaps(worldRect(other)))
                << "type " << type << " step " << need << ": the mark of \"" << icon->getName().getName().c_str() << "\" at "
                << text(mark) << " lies over \"" << other->getName().getName().c_str() << "\" at " << text(worldRect(other))
                << "; its icon at " << text(worldRect(icon));
          }
        }
        // The longest lists with every mark shown: the grape's and the melon's.
        if ((type == 1 && need == 3) || (type == 4 && need == 4)) {
          video::CImage* image = drawFrame(controller, type == 1 ? "panel_grape" : "panel_melon");
          if (image) image->drop();
        }
      }
    }
    // The melon's list (rain, rain, blind rain, partly cloudy) alone shows three marks at its last step.
    EXPECT_GE(marks, 20u);
  });
}

// The lesson of level 1 asks the player to drag the clouds that drift over the whole field, under
// the tutor's bubble too: a weather there is drawn over the bubble, never behind it.
TEST(LevelLooks, AWeatherOverTheTutorsBubbleIsDrawnOverIt) {
  inGameLevel(1, [](GGameController* controller, GMainGameScene* level) {
    update(controller, kFrameMs);
    scene::CBaseNode* tutor = nodeAt(level->Interface, "mr_tutorial");
    scene::CBaseNode* board = tutor ? nodeAt(tutor, "bubble_board") : nullptr;
    ASSERT_TRUE(board && tutor->isVisible()) << "the first step opens the tutor";
    controller->getSceneManager()->refreshWorldTransform();
    const WorldRect bubble = worldRect(board);
    // Rain clouds at the bubble's left, middle and right, where its text reads, each at the
    // depth the level gives a new weather.
    const f32 y = bubble.top + 60.0f;
    const f32 xs[] = {bubble.left + 80.0f, (bubble.left + bubble.right) / 2, bubble.right - 80.0f};
    for (f32 x : xs) {
      GWeatherNode* cloud = level->addWeather(WeatherRainCloud);
      ASSERT_NE(cloud, nullptr);
      cloud->getSpriteNode()->setPosition(vector3df(x, y, cloud->getSpriteNode()->getPosition().z));
    }
    video::CImage* image = drawFrame(controller, "tutor_weather");
    ASSERT_NE(image, nullptr);
    for (f32 x : xs) {
      // The rain cloud's body colour at its middle (its SVG source's fill).
      std::string seen;
      EXPECT_TRUE(shows(controller, image, x, y, 0xc9d6e3, seen)) << "at " << x << "," << y << " the bubble shows " << seen;
    }
    image->drop();
  });
}

// The interface's large boards are drawn from small frames stretched where they are flat: each
// keeps its glare, its fill and its outline where its full picture has them, the glare ending
// on its own row and the outline at the box's far edges.
TEST(LevelLooks, TheLargeBoardsShowTheirGlareFillAndOutlineInPlace) {
  inGameLevel(1, [](GGameController* controller, GMainGameScene* level) {
    update(controller, kFrameMs);
    scene::CBaseNode* ui = level->Interface;
    // The help board where it opens, the widest shop board alone.
    scene::CBaseNode* help = nodeAt(ui, "helpPanel");
    ASSERT_NE(help, nullptr);
    help->setPosition(vector3df(323, 140, help->getPosition().z));
    help->setVisible(true);
    for (const char* panel : {"panel/panel3", "panel/panel4", "panel/panel5", "panel/panel6"}) {
      scene::CBaseNode* node = nodeAt(ui, panel);
      ASSERT_NE(node, nullptr) << panel;
      node->setVisible(std::string(panel) == "panel/panel6");
    }
    scene::CBaseNode* tutor = nodeAt(ui, "mr_tutorial");
    ASSERT_TRUE(tutor && tutor->isVisible()) << "the first step opens the tutor";
    // The SVG sources' colours: the cream fill, the glare over it (white at half, along the
    // bottom at 0.4), the navy outline, the bubble's white.
    constexpr u32 kCream = 0xf7f1e1, kGlare = 0xfbf8f0, kBandGlare = 0xfaf7ed, kNavy = 0x1e3a5f, kWhite = 0xffffff;
    struct Probe {
      const char* board;
      f32 dx, dy;  // from the board's top-left corner
      u32 rgb;
    };
    const Probe probes[] = {
        // The help board's glare ends 115 down, left and right of the text; its outline all round.
        {"helpPanel/board", 30, 112, kGlare},
        {"helpPanel/board", 690, 112, kGlare},
        {"helpPanel/board", 30, 118, kCream},
        {"helpPanel/board", 690, 300, kCream},
        {"helpPanel/board", 360, 417, kNavy},
        {"helpPanel/board", 3, 210, kNavy},
        {"helpPanel/board", 717, 210, kNavy},
        // The shop's board: glare and fill left of the buttons, its outline under them and at its right end.
        {"panel/panel6", 30, 34, kGlare},
        {"panel/panel6", 30, 40, kCream},
        {"panel/panel6", 300, 102, kCream},
        {"panel/panel6", 300, 107, kNavy},
        {"panel/panel6", 552, 55, kNavy},
        // The bottom board's glare row and outline at both ends of the screen.
        {"bottom_board", 3, 20, kBandGlare},
        {"bottom_board", 1362, 20, kBandGlare},
        {"bottom_board", 1362, 40, kCream},
        {"bottom_board", 1362, 4, kNavy},
        // The bubble: its body, its tail's middle, its outline right and along the bottom.
        {"mr_tutorial/bubble_board", 15, 100, kWhite},
        {"mr_tutorial/bubble_board", 38, 155, kWhite},
        {"mr_tutorial/bubble_board", 456, 80, kNavy},
        {"mr_tutorial/bubble_board", 250, 150, kNavy},
    };
    controller->getSceneManager()->refreshWorldTransform();
    video::CImage* image = drawFrame(controller, "boards");
    ASSERT_NE(image, nullptr);
    for (const Probe& p : probes) {
      scene::CBaseNode* board = nodeAt(ui, p.board);
      ASSERT_NE(board, nullptr) << p.board;
      const WorldRect r = worldRect(board);
      const vector2di at = windowOf(controller, r.left + p.dx, r.top + p.dy);
      const SColor c = image->getPixel(static_cast<u32>(at.x), static_cast<u32>(at.y));
      const auto near = [](u32 seen, u32 want) { return std::abs(static_cast<int>(seen) - static_cast<int>(want)) <= 2; };
      EXPECT_TRUE(near(c.getRed(), (p.rgb >> 16) & 0xff) && near(c.getGreen(), (p.rgb >> 8) & 0xff) && near(c.getBlue(), p.rgb & 0xff))
          << p.board << " at " << p.dx << "," << p.dy << " shows " << std::hex << ((c.getRed() << 16) | (c.getGreen() << 8) | c.getBlue())
          << ", not " << p.rgb;
    }
    image->drop();
  });
}

// A partly cloudy weather drifts as a sun half behind a cloud, a blind rain as rain from a cloud
// with the sun peeping out: each shows its sun at its top right, clear of the cloud, and its cloud
// (and drops) below and left of its centre, at the size the field draws it.
TEST(LevelLooks, WeathersWithASunShowItBesideTheirCloud) {
  struct Probe {
    const char* what;
    f32 dx, dy;
    u32 rgb;
  };
  const struct {
    s32 kind;
    const char* shot;
    f32 x;  // apart, so one weather's picture never reaches the other's probes
    std::vector<Probe> probes;
  } weathers[] = {
      {WeatherPartlyCloudy,
       "partly_cloudy",
       350.0f,
       {{"the sun's disc up right of the centre, out of the cloud", 32.0f, -24.0f, 0xf4c542},
        {"the cloud below and left of the centre", -20.0f, 20.0f, 0xffffff}}},
      {WeatherBlindRain,
       "blind_rain",
       750.0f,
       {{"the sun's disc up right of the centre, out of the cloud", 38.0f, -32.0f, 0xf4c542},
        {"the cloud below and left of the centre", -20.0f, 14.0f, 0xdfe7ef},
        {"a drop under the cloud", -41.0f, 36.0f, 0x3b7dd8}}},
  };
  inGameLevel(2, [&](GGameController* controller, GMainGameScene* level) {
    update(controller, kFrameMs);
    for (const auto& w : weathers) {
      SCOPED_TRACE(w.shot);
      GWeatherNode* weather = level->addWeather(w.kind);
      ASSERT_NE(weather, nullptr);
      const f32 x = w.x, y = 220.0f;
      weather->getSpriteNode()->setPosition(vector3df(x, y, weather->getSpriteNode()->getPosition().z));
      video::CImage* image = drawFrame(controller, w.shot);
      ASSERT_NE(image, nullptr);
      for (const Probe& p : w.probes) {
        std::string seen;
        EXPECT_TRUE(shows(controller, image, x + p.dx, y + p.dy, p.rgb, seen)) << p.what << ": " << seen;
      }
      image->drop();
    }
  });
}

// The weather of a kind the building asks for now, added to the level; null when it asks for
// none (the kinds are tried in turn, each refused one leaves again).
GWeatherNode* weatherAskedBy(GMainGameScene* level, GFarmNode* building) {
  for (WeatherKind kind : {WeatherRainCloud, WeatherSun, WeatherEmptyCloud, WeatherWind, WeatherPartlyCloudy,
                           WeatherLightningCloud}) {
    GWeatherNode* weather = level->addWeather(kind);
    if (weather && building->acceptsWeather(weather)) return weather;
    if (weather) level->discardWeather(level->Weathers.size() - 1);
  }
  return nullptr;
}

// The press of the button at a design point: down, then up.
void pressAt(GGameController* controller, f32 x, f32 y) {
  const vector2di at = windowOf(controller, x, y);
  controller->injectMouseMove(at.x, at.y);
  update(controller, kFrameMs);
  controller->injectMouseDown(at.x, at.y);
  update(controller, kFrameMs);
  controller->injectMouseUp(at.x, at.y);
  update(controller, kFrameMs);
}

// The weather held and let go at a design point, as a drag ends there.
void dropAt(GGameController* controller, GMainGameScene* level, GWeatherNode* weather, f32 x, f32 y) {
  weather->setFree(false);
  level->HeldWeather = weather;
  const vector2di at = windowOf(controller, x, y);
  controller->injectMouseMove(at.x, at.y);
  update(controller, kFrameMs);
  controller->injectMouseUp(at.x, at.y);
  update(controller, kFrameMs);
}

// A building or site takes presses on the pixels of its pictures, and lights up and takes the
// drop test by its bounds: both are its pictures' rectangle. Points 3 units inside each edge and
// its middle select it, light it and are over it; points 3 units outside do none of it. The lit building is
// kept as screenshots/looks_<shot>.png.
void answersThePointerAtItsEdges(GGameController* controller, GMainGameScene* level, GFarmNode* site,
                                 const repair_sites::SiteBounds& bounds, const char* shot) {
  scene::CBaseNode* look = site->getBuildingNode();
  ASSERT_NE(look, nullptr);
  update(controller, kFrameMs);
  controller->getSceneManager()->refreshWorldTransform();
  const WorldRect r = worldRect(look);
  ASSERT_EQ(r.right - r.left, bounds.width);
  ASSERT_EQ(r.bottom - r.top, bounds.height);
  const f32 midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  const struct {
    const char* where;
    f32 x, y;
    bool inside;
  } cases[] = {
      {"inside its left edge", r.left + 3, midY, true},     {"inside its right edge", r.right - 3, midY, true},
      {"inside its bottom edge", midX, r.bottom - 3, true}, {"inside its top edge", midX, r.top + 3, true},
      // Off the frame that lights it, which lies along its edges.
      {"in its middle", midX, midY, true},
      {"left of it", r.left - 3, midY, false},              {"right of it", r.right + 3, r.bottom - 8, false},
      {"below it", midX, r.bottom + 3, false},              {"above it", r.left + 12, r.top - 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(bounds.look) + ", " + c.where + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    level->SelectedBuilding = nullptr;
    const vector2di at = windowOf(controller, c.x, c.y);
    controller->injectMouseMove(at.x, at.y);
    update(controller, kFrameMs);
    EXPECT_EQ(level->isCursorOverNode(look), c.inside) << "hover and drop";
    EXPECT_EQ(stateName(nodeAt(look, "hover")), c.inside ? "Hit" : "AutoMove") << "highlight";
    controller->injectMouseDown(at.x, at.y);
    update(controller, kFrameMs);
    controller->injectMouseUp(at.x, at.y);
    update(controller, kFrameMs);
    EXPECT_EQ(level->SelectedBuilding == site, c.inside) << "press";
  }
  // Lit under the pointer: the frame on the pictures' edges.
  level->SelectedBuilding = nullptr;
  const vector2di middle = windowOf(controller, midX, midY);
  controller->injectMouseMove(middle.x, middle.y);
  update(controller, kFrameMs);
  video::CImage* image = drawFrame(controller, shot);
  if (image) image->drop();
}

// A need bubble stands out of its building's rectangle, up on its roof or at its corner: it tells
// what the building asks for and is no part of it. Pressed there, the building is neither lit
// nor selected; the weather it asks for, dropped there, is not taken, and dropped on the
// building itself it is.
void needBubbleIsNoPartOfIt(GGameController* controller, GMainGameScene* level, GFarmNode* building,
                            const char* what) {
  SCOPED_TRACE(std::string(what) + "'s need bubble");
  while (!level->Weathers.empty()) level->discardWeather(0);
  scene::CBaseNode* look = building->getBuildingNode();
  scene::CBaseNode* bubble = nodeAt(look, "bubble");
  ASSERT_TRUE(bubble && bubble->isVisible()) << "the building shows no bubble";
  scene::CBaseNode* shown = nullptr;
  for (scene::CBaseNode* icon : bubble->getChildren())
    if (icon->isVisible()) shown = icon;
  ASSERT_NE(shown, nullptr) << "the bubble shows no weather";
  controller->getSceneManager()->refreshWorldTransform();
  const WorldRect r = worldRect(look), b = worldRect(shown);
  // The middle of the bubble's body, above its tail.
  const f32 x = (b.left + b.right) / 2, y = b.top + (b.bottom - b.top) * 0.4f;
  ASSERT_FALSE(x > r.left && x < r.right && y > r.top && y < r.bottom) << "the point lies in the rectangle";
  GWeatherNode* weather = weatherAskedBy(level, building);
  ASSERT_NE(weather, nullptr) << "the building asks for no weather";

  level->SelectedBuilding = nullptr;
  pressAt(controller, x, y);
  EXPECT_NE(level->SelectedBuilding, building) << "press";
  EXPECT_FALSE(level->isCursorOverNode(look)) << "hover";
  EXPECT_EQ(stateName(nodeAt(look, "hover")), "AutoMove") << "highlight";

  dropAt(controller, level, weather, x, y);
  EXPECT_EQ(building->getAppliedWeather(), nullptr) << "the drop on the bubble was taken";
  EXPECT_FALSE(weather->isApplying());
  dropAt(controller, level, weather, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(building->getAppliedWeather(), weather) << "the drop on the building was refused";
}

GFarmNode* siteOfType(GMainGameScene* level, s32 type) { return level->findQuestSiteByType(type); }

GFarmNode* siteOfKind(GMainGameScene* level, QuestKind kind) {
  for (u32 i = 0; i < level->Quests.size(); ++i)
    if (level->Quests[i]->getQuestKind() == kind) return level->Quests[i];
  return nullptr;
}

GFarmNode* farmOfType(GMainGameScene* level, s32 type) {
  for (u32 i = 0; i < level->Buildings.size(); ++i)
    if (level->Buildings[i]->getBuildingType() == type) return level->Buildings[i];
  return nullptr;
}

constexpr repair_sites::SiteBounds kFactoryBounds{"Factory", hit::kFactory.width, hit::kFactory.height};
constexpr repair_sites::SiteBounds kTownBounds{"City", hit::kCity.width, hit::kCity.height};
constexpr repair_sites::SiteBounds kVolcanoBounds{"Volcano", hit::kVolcano.width, hit::kVolcano.height};
constexpr repair_sites::SiteBounds kSmallFarmBounds{"small farm", hit::kSmallFarm.width, hit::kSmallFarm.height};
constexpr repair_sites::SiteBounds kLargeFarmBounds{"large farm", hit::kLargeFarm.width, hit::kLargeFarm.height};

// Each site on a level that has it: the repair sites by their building type, the weather
// obstacles by their quest, the cow, the mine and the forest as the level keeps them; the
// factory, the town and the volcano; a small and a large farm, owned and locked (behind its
// fence). Those that ask for
// weather with a need bubble are pressed and dropped on there too.
TEST(LevelLooks, EachSiteAnswersThePointerAtItsPicturesEdges) {
  using Find = GFarmNode* (*)(GMainGameScene*);
  const struct {
    u32 level;
    Find find;
    const repair_sites::SiteBounds& bounds;
    const char* shot;
    bool bubble;
  } sites[] = {
      {4, [](GMainGameScene* l) { return siteOfType(l, 16); }, repair_sites::kBrokenRoad, "road", false},
      {18, [](GMainGameScene* l) { return siteOfType(l, 17); }, repair_sites::kBrokenBridge, "bridge", false},
      {16, [](GMainGameScene* l) { return siteOfType(l, 28); }, repair_sites::kLighthouse, "lighthouse_ruin", false},
      {17, [](GMainGameScene* l) { return siteOfType(l, 29); }, repair_sites::kLighthouse, "lighthouse", false},
      {14, [](GMainGameScene* l) { return siteOfType(l, 18); }, repair_sites::kPort, "port", false},
      {22, [](GMainGameScene* l) { return siteOfKind(l, 0); }, repair_sites::kSwamp, "swamp", true},
      {8, [](GMainGameScene* l) { return siteOfKind(l, 1); }, repair_sites::kDam, "dam", true},
      {9, [](GMainGameScene* l) { return siteOfKind(l, 2); }, repair_sites::kDamOfStones, "dam_of_stones", true},
      {10, [](GMainGameScene* l) { return siteOfKind(l, 6); }, repair_sites::kWaterLevel, "water_level", true},
      {14, [](GMainGameScene* l) { return siteOfKind(l, 7); }, repair_sites::kStormAtSea, "storm_at_sea", true},
      {12, [](GMainGameScene* l) { return siteOfKind(l, 8); }, repair_sites::kHurricane, "hurricane", true},
      {13, [](GMainGameScene* l) { return siteOfKind(l, 9); }, repair_sites::kFire, "fire", true},
      {11, [](GMainGameScene* l) { return siteOfKind(l, 10); }, repair_sites::kBakingSun, "baking_sun", true},
      {10, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->Cow); }, repair_sites::kCow, "cow", true},
      {9, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->Mine); }, repair_sites::kMine, "mine", false},
      {9, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->Forest); }, repair_sites::kForest, "forest", true},
      {7, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->Factory); }, kFactoryBounds, "factory", false},
      {8, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->City); }, kTownBounds, "town", true},
      {32, [](GMainGameScene* l) { return static_cast<GFarmNode*>(l->City); }, kVolcanoBounds, "volcano", true},
      {10, [](GMainGameScene* l) { return farmOfType(l, 0); }, kSmallFarmBounds, "corn_farm", true},
      {10, [](GMainGameScene* l) { return farmOfType(l, 3); }, kLargeFarmBounds, "wheat_farm", true},
      {12, [](GMainGameScene* l) { return farmOfType(l, 4); }, kLargeFarmBounds, "melon_farm_locked", false},
  };
  for (const auto& s : sites) {
    SCOPED_TRACE("level " + std::to_string(s.level) + ", " + s.shot);
    inGameLevel(s.level, [&](GGameController* controller, GMainGameScene* level) {
      GFarmNode* site = s.find(level);
      ASSERT_NE(site, nullptr);
      answersThePointerAtItsEdges(controller, level, site, s.bounds, s.shot);
      if (s.bubble) needBubbleIsNoPartOfIt(controller, level, site, s.shot);
    });
  }
}

// A run lighthouse shines its beam out past its tower; the light takes no press, so beside the
// tower, in the beam, the lighthouse is neither lit nor selected.
TEST(LevelLooks, ALitLighthousesBeamTakesNoPress) {
  inGameLevel(17, [](GGameController* controller, GMainGameScene* level) {
    GQuestObjectNode* lighthouse = level->findQuestSiteByType(29);
    ASSERT_NE(lighthouse, nullptr);
    scene::CBaseNode* look = lighthouse->getBuildingNode();
    ASSERT_NE(look, nullptr);
    lighthouse->startUpgrade(kFrameMs);
    update(controller, kFrameMs);
    update(controller, kFrameMs);
    ASSERT_FALSE(lighthouse->isUpgrading());
    scene::CBaseNode* light = nodeAt(look, "light");
    ASSERT_TRUE(light && light->isVisible()) << "the run's end lights the lamp";
    controller->getSceneManager()->refreshWorldTransform();
    const WorldRect r = worldRect(look), beam = worldRect(light);
    // Right of the tower, on the beam's middle line where it is widest drawn.
    const f32 x = r.right + 30, y = (beam.top + beam.bottom) / 2;
    ASSERT_LT(x, beam.right);
    level->SelectedBuilding = nullptr;
    const vector2di at = windowOf(controller, x, y);
    controller->injectMouseMove(at.x, at.y);
    update(controller, kFrameMs);
    // The point is in the beam: the frame there changes when the light goes out.
    const vector2di px = windowOf(controller, x, y);
    const auto colourAt = [&](const char* shot) {
      video::CImage* image = drawFrame(controller, shot);
      if (!image) return SColor(0, 0, 0, 0);
      const SColor c = image->getPixel(static_cast<u32>(px.x), static_cast<u32>(px.y));
      image->drop();
      return c;
    };
    light->setVisible(false);
    const SColor dark = colourAt("lighthouse_unlit");
    light->setVisible(true);
    const SColor shining = colourAt("lighthouse_lit");
    EXPECT_GT(shining.getRed() + shining.getGreen(), dark.getRed() + dark.getGreen() + 40) << "no beam at the point pressed";
    EXPECT_FALSE(level->isCursorOverNode(look));
    EXPECT_EQ(stateName(nodeAt(look, "hover")), "AutoMove");
    controller->injectMouseDown(at.x, at.y);
    update(controller, kFrameMs);
    controller->injectMouseUp(at.x, at.y);
    update(controller, kFrameMs);
    EXPECT_NE(level->SelectedBuilding, lighthouse) << "the beam took the press";
  });
}

}  // namespace
}  // namespace game
