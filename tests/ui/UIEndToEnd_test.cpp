// The UI nodes from files to pixels: an atlas collection and its page, a bitmap font with its
// glyph page (both PNGs made by the test), dictionary texts, a template collection and a scene
// file with sprites, wrapped text and a button, loaded through the real content manager, shown
// by a scene manager on a device and drawn by the OpenGL driver on a real window (a private
// Xvfb with Mesa). Chosen pixels are checked, and the frame is written as a PNG into the build
// folder for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/platform/os/XSession.h"
#include "tests/video/opengl/GLTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::RGB;

namespace {

// Window size in pixels. Both scene files give their root these bounds, and the pixel checks below
// count one scene unit as one pixel, so the Red sprite at 10;10 covers x 10 to 41.
constexpr u32 kWidth = 256;
constexpr u32 kHeight = 192;

// Red and green frames side by side on one page.
const char* const kAtlas = R"(<?xml version="1.0"?>
<AtlasTextureCollection>
  <a f="pages/ui.png"/>
  <t n="scenes/ui/red.png" r="0,0,32,32"/>
  <t n="scenes/ui/green.png" r="32,0,64,32"/>
</AtlasTextureCollection>
)";

// 'a' is a solid block 8 x 10 with 4 after it; the space is 4 wide and empty.
const char* const kSmallFont = R"(<?xml version="1.0"?>
<Font Type="Bitmap">
  <Texture Filename="glyphs.png"/>
  <c c="a" r="0,0,8,10" a="4 0"/>
  <c c=" " r="8,0,12,10"/>
</Font>
)";

// The PushButton entry builds a button from two children: a sprite named Image stretched over 64
// by 32, and a text named Text inset 4 units that uses the small font. The scene's button takes
// this entry through TemplateName. The font path is relative to the scenes folder the file is
// written into.
const char* const kTemplates = R"(<?xml version="1.0"?>
<SceneNode Type="TemplateCollectionNode">
  <SceneNode Type="BaseNode">
    <Properties>
      <string Name="Name" Value="PushButton"/>
      <vector3d Name="Bounds" Value="64;32;0"/>
    </Properties>
    <SceneNode Type="SpriteNode">
      <Properties>
        <string Name="Name" Value="Image"/>
        <int Name="ImageStretchX" Value="1"/>
        <vector3d Name="Bounds" Value="64;32;0"/>
      </Properties>
    </SceneNode>
    <SceneNode Type="TextNode">
      <Properties>
        <string Name="Name" Value="Text"/>
        <vector3d Name="Position" Value="4;4;1"/>
        <vector3d Name="Bounds" Value="56;24;0"/>
        <font Name="Font" Value="../fonts/small.qfnt"/>
      </Properties>
    </SceneNode>
  </SceneNode>
</SceneNode>
)";

// Red sets no bounds and takes its frame's 32 by 32. Bar stretches the green frame over 80 by 16.
// Greeting wraps its dictionary text in a 30-unit box at a fractional position. OkButton uses the
// PushButton template with the green frame as its image.
const char* const kScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="../atlases/ui.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="Main"/>
    <vector3d Name="Bounds" Value="256;192;0"/>
  </Properties>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Red"/>
      <vector3d Name="Position" Value="10;10;0"/>
      <atlasTexture Name="AtlasTexture" Value="ui/red.png"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Bar"/>
      <vector3d Name="Position" Value="10;50;0"/>
      <vector3d Name="Bounds" Value="80;16;0"/>
      <int Name="ImageStretchX" Value="1"/>
      <int Name="ImageStretchY" Value="1"/>
      <atlasTexture Name="AtlasTexture" Value="ui/green.png"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="TextNode">
    <Properties>
      <string Name="Name" Value="Greeting"/>
      <vector3d Name="Position" Value="120.3;20.4;0"/>
      <vector3d Name="Bounds" Value="30;40;0"/>
      <color Name="TintColor" Value="ff0000ff"/>
      <bool Name="WordWrap" Value="true"/>
      <font Name="Font" Value="../fonts/small.qfnt"/>
      <stringw Name="Text" Value="%Greeting%"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="ButtonNode">
    <Properties>
      <string Name="Name" Value="OkButton"/>
      <vector3d Name="Position" Value="40;100;1"/>
      <vector3d Name="Bounds" Value="64;32;0"/>
      <string Name="TemplateName" Value="PushButton"/>
      <stringw Name="Text" Value="aa"/>
      <atlasTexture Name="Image" Value="ui/green.png"/>
    </Properties>
  </SceneNode>
</SceneNode>
)";

// A 16 x 16 panel whose 4 x 4 corners are red and everything else green, stretched over a
// 96 x 64 box with 4-texel borders.
const char* const kGridAtlas = R"(<?xml version="1.0"?>
<AtlasTextureCollection>
  <a f="pages/grid.png"/>
  <t n="scenes/ui/grid.png" r="0,0,16,16"/>
</AtlasTextureCollection>
)";

// The 4;4 deltas match the 4-texel red corners on the page, so each corner should land on screen
// as 4 by 4 pixels while the edges and the centre stretch.
const char* const kGridScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="../atlases/grid.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="Main"/>
    <vector3d Name="Bounds" Value="256;192;0"/>
  </Properties>
  <SceneNode Type="NineGridSpriteNode">
    <Properties>
      <string Name="Name" Value="Panel"/>
      <vector3d Name="Position" Value="16;16;0"/>
      <vector3d Name="Bounds" Value="96;64;0"/>
      <vector2d Name="TopLeftDelta" Value="4;4"/>
      <vector2d Name="BottomRightDelta" Value="4;4"/>
      <atlasTexture Name="AtlasTexture" Value="ui/grid.png"/>
    </Properties>
  </SceneNode>
</SceneNode>
)";

// Each test gets a GL window from the base fixture, a content bed holding the shared files, a
// device stub, a task scheduler and a scene manager; TearDown releases them in reverse.
class UIEndToEndTest : public test::GLWindowTest {
protected:
  UIEndToEndTest() : GLWindowTest(kWidth, kHeight, u"UI end to end") {}

  // Runs once before any SetUp; SetUp relies on the services installed here when it takes the
  // dictionary and the node factory from EngineServices.
  static void SetUpTestSuite() {
    video::installVideoServices();
    installUIServices();
    content::installContentServices();
  }

  void SetUp() override {
    // Checked before the base SetUp, so no window is attempted without a display.
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
    buildFolder = std::filesystem::current_path().string();
    GLWindowTest::SetUp();
    // Without a driver, the bed, device, scheduler and manager stay null, and TearDown's null
    // checks skip them.
    if (!driver) return;

    dictionary = EngineServices::get()->getDictionary();
    // Greeting is what the scene's %Greeting% text expands to.
    dictionary->set("Greeting", u"aa aa aa");
    bed = new test::ContentBed(driver, EngineServices::get()->getNodeFactory());
    bed->write("atlases/ui.xml", kAtlas);
    bed->write("fonts/small.qfnt", kSmallFont);
    bed->write("scenes/templates.qscn", kTemplates);
    bed->write("scenes/ui.qscn", kScene);
    // Left half red and right half green, matching the atlas rectangles 0-32 and 32-64.
    makePng("atlases/pages/ui.png", "-size 64x32 xc:'#FF0000' -fill '#00FF00' -draw 'rectangle 32,0 63,31'");
    // A transparent 16 by 16 page with an opaque white block over texels 0-7 by 0-9, exactly glyph
    // a's 8 by 10 rectangle; the space's rectangle 8-12 stays transparent.
    makePng("fonts/glyphs.png", "-size 16x16 xc:none -fill white -draw 'rectangle 0,0 7,9'");

    device = new CQuarlDeviceStub(parameters);
    setDevice(device);
    scheduler = device->createTaskScheduler();
    // The scheduler and, below, the manager become device event handlers, so update() reaches them
    // through the device.
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    ASSERT_NE(manager, nullptr);
    manager->setTaskScheduler(scheduler);
    manager->setSortDrawList(true);
    device->addEventHandler(manager, 2);
  }

  // The manager is detached from the device and lets go of its scheduler and template collection
  // before its last drop. The dictionary is cleared because it is shared through EngineServices,
  // and Greeting would otherwise stay set for later tests.
  void TearDown() override {
    if (manager) {
      device->removeEventHandler(manager);
      manager->setTaskScheduler(nullptr);
      manager->setTemplateCollection(nullptr);
      manager->drop();
    }
    if (scheduler) {
      device->removeEventHandler(scheduler);
      scheduler->drop();
    }
    if (device) device->drop();
    delete bed;
    if (dictionary) dictionary->clear();
    GLWindowTest::TearDown();
  }

  // An RGBA PNG drawn by ImageMagick.
  void makePng(const std::string& path, const std::string& drawing) {
    // The empty file goes through the bed first, and convert then overwrites it at its disk path;
    // PNG32: makes ImageMagick write 8-bit RGBA whatever colours the drawing uses.
    bed->write(path, "");
    const std::string command = "convert " + drawing + " PNG32:" + bed->dir.file(path);
    ASSERT_EQ(test::runCommand(command), 0) << command;
  }

  // Sends one flow update of ms milliseconds to the device and, through it, to its child handlers.
  void update(u32 ms = 50) {
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }

  // Loads the file through the bed's content manager and converts it to a node; the caller holds
  // the reference and drops it once the manager keeps the node.
  CBaseNode* load(const char* path) {
    return contentToNode(bed->manager->getContent(ContentTypes::SceneNode, stringw(path), false));
  }

  std::string buildFolder;
  content::CDictionary* dictionary = nullptr;
  test::ContentBed* bed = nullptr;
  CQuarlDeviceStub* device = nullptr;
  core::ITaskScheduler* scheduler = nullptr;
  CSceneManager* manager = nullptr;
};

TEST_F(UIEndToEndTest, SpritesWrappedTextAndAButtonFromFiles) {
  CBaseNode* templates = load("scenes/templates.qscn");
  ASSERT_NE(templates, nullptr);
  // Set before ui.qscn loads, since that scene's button names the PushButton template.
  manager->setTemplateCollection(templates);
  templates->drop();

  CSceneNode* scene = castToSceneNode(load("scenes/ui.qscn"));
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(manager->setScene(scene, NameId()));
  // The manager now holds the scene, so the pointer stays valid for the lookups below.
  scene->drop();
  for (u32 i = 0; i < 5; ++i) update();

  CTextNode* text = castToTextNode(scene->findChild(NameId(stringc("Greeting")), 1));
  ASSERT_NE(text, nullptr);
  // 'aa' ends its ink at 20 units (blocks at 0-8 and 12-20, an advance of 12 each). 'aa aa' would
  // need 48, more than the 30-unit box, so each of the three words takes its own line.
  ASSERT_EQ(text->getLines().size(), 3u);
  EXPECT_EQ(test::narrow(text->getLines()[2]), "aa");
  CSpriteNode* red = castToSpriteNode(scene->findChild(NameId(stringc("Red")), 1));
  ASSERT_NE(red, nullptr);
  // Red sets no bounds in the file and takes the 32 by 32 size of its atlas frame.
  EXPECT_EQ(red->getBounds(), vector3df(32.0f, 32.0f, 0.0f));
  CButtonNode* button = castToButtonNode(scene->findChild(NameId(stringc("OkButton")), 1));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->getTextChild(), nullptr);
  ASSERT_NE(button->getImageChild(), nullptr);
  // The template's Image child shows the frame the button names as its Image.
  EXPECT_EQ(button->getImageChild()->getAtlasTexture(), button->getImage());

  const RGB black = test::rgbOf(test::kBlack);
  const RGB redColour = test::rgbOf(test::kRed);
  const RGB green = test::rgbOf(test::kGreen);
  const RGB blue = test::rgbOf(test::kBlue);
  const RGB white = test::rgbOf(test::kWhite);

  // Pixels are read from the frame being drawn, before endScene.
  ASSERT_TRUE(driver->beginScene(true, true, SColor(test::kBlack), nullptr, nullptr));
  manager->render(driver);
  // Red covers x 10-41, so 9 and 43 lie just outside. Bar covers x 10-89 and y 50-65. The button
  // covers x 40-103 and y 100-131, and its label starts at 44;104 from the template's 4;4 inset.
  // Text points expect blue from Greeting's TintColor, and the label expects the white of the
  // glyph page.
  const struct {
    u32 x, y;
    RGB colour;
    const char* what;
  } points[] = {
      {26, 26, redColour, "red frame"},
      {9, 26, black, "left of the red frame"},
      {43, 26, black, "right of the red frame"},
      {14, 58, green, "stretched bar, left"},
      {85, 58, green, "stretched bar, right"},
      {95, 58, black, "past the bar"},
      // The text sits on whole pixels at (120, 20): blocks at x 0-8 and 12-20 of each line.
      {124, 25, blue, "text, line 1, first block"},
      {136, 25, blue, "text, line 1, second block"},
      {130, 25, black, "text, gap between blocks"},
      {124, 35, blue, "text, line 2"},
      {136, 45, blue, "text, line 3"},
      {124, 55, black, "text, no fourth line"},
      {70, 125, green, "button picture"},
      {48, 109, white, "button label"},
      {110, 115, black, "beside the button"},
  };
  // Colours are gathered while the frame is open and compared only after endScene, below.
  std::vector<RGB> seen;
  for (const auto& point : points) seen.push_back(screenPixel(point.x, point.y));

  video::CImage* shot = driver->takeScreenshot();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(content::saveImage(bed->manager, shot, test::wide(buildFolder + "/ui_end_to_end.png")));
  shot->drop();
  EXPECT_TRUE(driver->endScene());

  // seen and points share one order, so index i names the point.
  for (u32 i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], points[i].colour) << points[i].what;
}

// Bilinear filtering must not carry the corners' colour into the stretched edges and centre,
// nor the edges' into the corners, which keep their texels one to one.
TEST_F(UIEndToEndTest, NineGridEdgesTakeNoColourFromTheCorners) {
  bed->write("atlases/grid.xml", kGridAtlas);
  bed->write("scenes/grid.qscn", kGridScene);
  // A green 16 by 16 page with red 4 by 4 squares in all four corners, texels 0-3 and 12-15 on
  // each axis.
  makePng("atlases/pages/grid.png",
          "-size 16x16 xc:'#00FF00' -fill '#FF0000' -draw 'rectangle 0,0 3,3' -draw 'rectangle 12,0 15,3' "
          "-draw 'rectangle 0,12 3,15' -draw 'rectangle 12,12 15,15'");
  CSceneNode* scene = castToSceneNode(load("scenes/grid.qscn"));
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(manager->setScene(scene, NameId()));
  scene->drop();
  CNineGridSpriteNode* panel = castToNineGridSpriteNode(scene->findChild(NameId(stringc("Panel")), 1));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->getAtlasTexture(), nullptr);
  // One update before the panel is drawn.
  update();

  ASSERT_TRUE(driver->beginScene(true, true, SColor(test::kBlack), nullptr, nullptr));
  manager->render(driver);
  // The box covers x 16 to 112 and y 16 to 80; corners are 4 pixels square.
  constexpr u32 left = 16, top = 16, right = 112, bottom = 80, border = 4;
  const RGB red = test::rgbOf(test::kRed);
  const RGB green = test::rgbOf(test::kGreen);
  u32 wrong = 0;
  std::string first;
  // Every pixel of the box is checked. It should be red only where both its column and its row lie
  // within 4 of an edge: 18,18 and 108,76 are red, while 20,18 on the top edge and 60,40 in the
  // centre are green.
  for (u32 y = top; y < bottom; ++y) {
    for (u32 x = left; x < right; ++x) {
      const bool cornerColumn = x < left + border || x >= right - border;
      const bool cornerRow = y < top + border || y >= bottom - border;
      const RGB want = cornerColumn && cornerRow ? red : green;
      const RGB seen = screenPixel(x, y);
      if (seen == want) continue;
      // Counts mismatches and keeps the first position for the failure message.
      if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  }
  // x 112 is the first column past the box's exclusive right edge, so it must stay black.
  const RGB outside = screenPixel(right, top + 10);
  video::CImage* shot = driver->takeScreenshot();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(content::saveImage(bed->manager, shot, test::wide(buildFolder + "/ui_nine_grid.png")));
  shot->drop();
  EXPECT_TRUE(driver->endScene());

  EXPECT_EQ(wrong, 0u) << "pixels of the wrong colour, the first at " << first;
  EXPECT_EQ(outside, test::rgbOf(test::kBlack));
}


// A frame that no atlas holds: the scene still loads, that sprite draws nothing, and one line
// names the scene file and the frame.
const char* const kMissingFrameScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="../atlases/ui.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="Main"/>
    <vector3d Name="Bounds" Value="256;192;0"/>
  </Properties>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Gone"/>
      <vector3d Name="Position" Value="10;10;0"/>
      <vector3d Name="Bounds" Value="32;32;0"/>
      <atlasTexture Name="AtlasTexture" Value="ui/blue.png"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Red"/>
      <vector3d Name="Position" Value="60;10;0"/>
      <atlasTexture Name="AtlasTexture" Value="ui/red.png"/>
    </Properties>
  </SceneNode>
</SceneNode>
)";

// The lines about atlas frames, of any level.
void collectFrameLines(void* context, s32, const stringw& text) {
  // Observer for CLogger: context is the vector the test passes, and the level is ignored, so a
  // line is kept whatever its level if it mentions an atlas frame.
  const std::string line = test::narrow(text);
  if (line.find("atlas frame") != std::string::npos) static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST_F(UIEndToEndTest, AFrameNoAtlasHoldsDrawsNothingAndNamesTheSceneFileOnce) {
  bed->write("scenes/missing.qscn", kMissingFrameScene);
  std::vector<std::string> warnings;
  // The observer is set only around the load and cleared at once, so only lines from loading are
  // kept and the logger holds no pointer to the local vector afterwards.
  CLogger::setObserver(&collectFrameLines, &warnings);
  CSceneNode* scene = castToSceneNode(load("scenes/missing.qscn"));
  CLogger::setObserver(nullptr, nullptr);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(manager->setScene(scene, NameId()));
  scene->drop();
  CSpriteNode* gone = castToSpriteNode(scene->findChild(NameId(stringc("Gone")), 1));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->getAtlasTexture(), nullptr);
  update();

  ASSERT_TRUE(driver->beginScene(true, true, SColor(test::kBlack), nullptr, nullptr));
  manager->render(driver);
  // 26,26 lies inside Gone's 32 by 32 box at 10;10, and 76,26 inside Red's frame at 60;10.
  const RGB inGone = screenPixel(26, 26);
  const RGB inRed = screenPixel(76, 26);
  EXPECT_TRUE(driver->endScene());
  EXPECT_EQ(inGone, test::rgbOf(test::kBlack));
  EXPECT_EQ(inRed, test::rgbOf(test::kRed));

  // Exactly one matching line is expected; if several come, the message shows the first.
  ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0] + " ...");
  const std::string tail = "scenes/missing.qscn: no atlas frame \"ui/blue.png\"";
  EXPECT_GE(warnings[0].size(), tail.size());
  // The line must end with the tail. min keeps substr's start at 0 when the line is shorter, and
  // the EXPECT_GE above then reports that case.
  EXPECT_EQ(warnings[0].substr(warnings[0].size() - std::min(warnings[0].size(), tail.size())), tail) << warnings[0];
}

}  // namespace
