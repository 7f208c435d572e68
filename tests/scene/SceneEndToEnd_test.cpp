// The scene graph from files to pixels: scene files on disk, loaded through a content manager
// and the node registry, shown by a scene manager registered with a device, moved between with
// key-frame transitions over update events, drawn by the OpenGL driver on a real window (a
// private Xvfb with Mesa), and a control pressed with a mouse click sent through the device.
#include <GL/gl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/os/Window.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatch.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

constexpr u32 kWidth = 256;
constexpr u32 kHeight = 192;
constexpr u32 kRed = 0xFFFF0000u;
constexpr u32 kGreen = 0xFF00FF00u;
constexpr u32 kBlue = 0xFF0000FFu;
constexpr u32 kBlack = 0xFF000000u;

// A node that draws its bounds filled with its world colour through the 2D batch, and is hit
// inside them: what the game's sprites will do, without textures.
class RectNode : public CBaseNode {
public:
  RectNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager) : CBaseNode(key, parent, manager) {
    material.materialType = video::EMT_SOLID;
    material.lighting = false;
    material.backFaceCulling = false;
  }

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override {
    if (!manager) manager = sceneManager;
    RectNode* copy = new RectNode(&getContentKey(), newParent, manager);
    copy->copyFrom(this, manager);
    copy->onLoaded();
    if (newParent) copy->drop();
    return copy;
  }

  void collectRenderItems(array<SRenderItem>& items) override {
    if (!visible) return;
    if (transformDirty) updateWorldTransform();
    if (colorDirty) updateWorldColor();
    SRenderItem item;
    item.node = this;
    item.depth = worldMatrix[14];
    items.push_back(item);
    for (u32 i = 0; i < children.size(); ++i) children[i]->collectRenderItems(items);
  }

  void render(video::IVideoDriver* driver, u32 /*flag*/) override {
    const f32 x = worldMatrix[12];
    const f32 y = worldMatrix[13];
    const vector2df corners[4] = {{x, y}, {x + bounds.x, y}, {x + bounds.x, y + bounds.y}, {x, y + bounds.y}};
    const vector2df coords[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    driver->getQuadBatch()->addQuad(&material, corners, coords, 0.0f, worldColor);
  }

  bool hitTest(const vector3df& point) override { return isPointInside(point); }

private:
  video::SMaterial material;
};

// A scene holding one full-screen background of the given tint whose state moves it from one
// position to another in 300 ms, followed by the extra child elements.
std::string slidingBackgroundScene(const char* sceneName, const char* tint, const char* stateName, const char* from,
                                   const char* to, const char* extraChildren = "") {
  return std::string(R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Properties><string Name="Name" Value=")") +
         sceneName + R"("/></Properties>
  <SceneNode Type="TestRectNode">
    <Properties>
      <string Name="Name" Value="Background"/>
      <vector3d Name="Bounds" Value="256;192;0"/>
      <color Name="TintColor" Value=")" +
         tint + R"("/>
    </Properties>
    <States>
      <State Name=")" +
         stateName + R"(">
        <Animator Type="KeyFrame">
          <Properties><vector3d Name="Position" Value=")" +
         from + R"("/></Properties>
          <KeyFrame t="0" Value0=")" +
         from + R"("/>
          <KeyFrame t="300" i="0" Value0=")" +
         to + R"("/>
        </Animator>
      </State>
    </States>
  </SceneNode>
)" + extraChildren +
         "</SceneNode>\n";
}

// A red background that slides out to the left when the scene leaves.
const std::string kFirstScene = slidingBackgroundScene("First", "ffff0000", "NavFrom", "0;0;0", "-256;0;0");

// A blue background that slides in from the right, and a button kept in a file of its own.
const std::string kSecondScene =
    slidingBackgroundScene("Second", "ff0000ff", "NavTo", "256;0;0", "0;0;0", "  <SceneNode File=\"button.qscn\"/>\n");

// A green square button above the background that pulses while pressed.
const char* const kButton = R"(<?xml version="1.0"?>
<SceneNode Type="ControlNode">
  <Properties>
    <string Name="Name" Value="OkButton"/>
    <vector3d Name="Position" Value="96;64;1"/>
    <vector3d Name="Bounds" Value="64;64;0"/>
  </Properties>
  <SceneNode Type="TestRectNode">
    <Properties>
      <string Name="Name" Value="Face"/>
      <vector3d Name="Bounds" Value="64;64;0"/>
      <color Name="TintColor" Value="ff00ff00"/>
    </Properties>
    <States>
      <State Name="Press">
        <Animator Type="KeyFrame">
          <Properties><vector3d Name="Scale" Value="1;1;1"/></Properties>
          <KeyFrame t="0" Value0="1;1;1"/>
          <KeyFrame t="60" i="0" Value0="1.2;1.2;1"/>
          <KeyFrame t="60" i="0" Value0="1;1;1"/>
        </Animator>
      </State>
    </States>
  </SceneNode>
</SceneNode>
)";

// Red, green, blue as the back buffer holds them.
struct RGB {
  u32 r, g, b;
  bool operator==(const RGB&) const = default;
};

void PrintTo(const RGB& c, std::ostream* out) { *out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

RGB rgbOf(u32 argb) { return RGB{(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}; }

// A back-buffer pixel before the swap, counted from the top like the 2D coordinates.
RGB backBufferPixel(u32 x, u32 yFromTop) {
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  u8 pixel[3] = {0, 0, 0};
  glReadPixels(static_cast<GLint>(x), static_cast<GLint>(kHeight - 1 - yFromTop), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  return RGB{pixel[0], pixel[1], pixel[2]};
}

// Sees the presses that reach a scene.
class PressRecorder : public IEventHandler {
public:
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventNodePressedNotify)
      pressed.push_back(static_cast<CEventNodePressedNotify*>(event)->getNode());
    if (event->getType() == EventTypeId::CEventNodeClickNotify)
      clicked.push_back(static_cast<CEventNodeClickNotify*>(event)->getNode());
    return false;
  }

  std::vector<CBaseNode*> pressed;
  std::vector<CBaseNode*> clicked;
};

class SceneEndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowWidth = kWidth;
    parameters.windowHeight = kHeight;
    parameters.bits = 32;
    os::WindowParams windowParams;
    windowParams.caption = u"scene end to end";
    windowParams.width = kWidth;
    windowParams.height = kHeight;
    windowParams.openGL = true;
    windowParams.gl = video::makeOpenGLRequest(parameters);
    window = os::Window::create(windowParams);
    if (!window) GTEST_SKIP() << "no OpenGL window";
    parameters.windowHandle = window.get();
    driver = video::createOpenGLDriver(parameters, nullptr);
    ASSERT_NE(driver, nullptr);

    std::filesystem::create_directories(folder.file("scenes"));
    ASSERT_TRUE(test::writeFileBytes(folder.file("scenes/first.qscn"), kFirstScene));
    ASSERT_TRUE(test::writeFileBytes(folder.file("scenes/second.qscn"), kSecondScene));
    ASSERT_TRUE(test::writeFileBytes(folder.file("scenes/button.qscn"), kButton));

    installSceneServices();
    factory = new CNodeFactory();
    factory->registerNodeType(u"TestRectNode", &CNodeFactory::createNodeOf<RectNode>);
    // Scene files load through the real manager, relative to the test's folder.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    content::installContentServices();
    fileSystem = io::createFileSystem(nullptr);
    processors = new content::CContentProcessorsManager(driver, nullptr, fileSystem, factory);
    content = new content::CContentManager(driver, fileSystem, processors);

    // Registered as the game registers its handlers: its scheduler and its first manager at 2.
    device = new CQuarlDeviceStub(parameters);
    setDevice(device);
    scheduler = device->createTaskScheduler();
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    ASSERT_NE(manager, nullptr);
    manager->setTaskScheduler(scheduler);
    manager->setSortDrawList(true);
    device->addEventHandler(manager, 2);
  }

  void TearDown() override {
    if (manager) {
      device->removeEventHandler(manager);
      manager->setTaskScheduler(nullptr);
      manager->drop();
    }
    if (scheduler) {
      device->removeEventHandler(scheduler);
      scheduler->drop();
    }
    if (device) device->drop();
    if (content) content->drop();
    if (processors) processors->drop();
    if (fileSystem) fileSystem->drop();
    if (factory) factory->drop();
    if (driver) driver->drop();
    window.reset();
  }

  void update(u32 ms = 50) {
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }

  void send(IEvent* event) {
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }

  void click(s32 x, s32 y) {
    send(new CEventMouseInputLMouseDown(x, y));
    send(new CEventMouseInputLMouseUp(x, y));
  }

  bool settle() {
    for (u32 i = 0; i < 100 && !manager->getTransitions().empty(); ++i) update();
    if (!manager->getTransitions().empty()) return false;
    update();
    return true;
  }

  // Draws one frame on black and reads the pixels before the swap.
  std::vector<RGB> frame(const std::vector<std::pair<u32, u32>>& points) {
    std::vector<RGB> pixels;
    EXPECT_TRUE(driver->beginScene(true, true, SColor(kBlack), nullptr, nullptr));
    manager->render(driver);
    for (const auto& point : points) pixels.push_back(backBufferPixel(point.first, point.second));
    EXPECT_TRUE(driver->endScene());
    return pixels;
  }

  test::TempDir folder;
  SQuarlCreationParameters parameters;
  std::unique_ptr<os::Window> window;
  video::IVideoDriver* driver = nullptr;
  CNodeFactory* factory = nullptr;
  test::WorkingDirectoryGuard workingDirectory;
  io::IFileSystem* fileSystem = nullptr;
  content::CContentProcessorsManager* processors = nullptr;
  content::CContentManager* content = nullptr;
  CQuarlDeviceStub* device = nullptr;
  core::ITaskScheduler* scheduler = nullptr;
  CSceneManager* manager = nullptr;
};

TEST_F(SceneEndToEndTest, NavigatesBetweenTwoSceneFilesAndPressesAButton) {
  const RGB red = rgbOf(kRed);
  const RGB green = rgbOf(kGreen);
  const RGB blue = rgbOf(kBlue);

  IContentObject* loaded = content->getContent(ContentTypes::SceneNode, u"scenes/first.qscn", false);
  CSceneNode* first = castToSceneNode(contentToNode(loaded));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(manager->setScene(first, NameId()));
  first->drop();
  ASSERT_TRUE(settle());
  EXPECT_EQ(frame({{10, 10}, {128, 96}, {250, 180}}), (std::vector<RGB>{red, red, red}));

  // Opened by path from the shown scene; the button comes from its own file beside it.
  CSceneNode* second = first->navigateTo(u"scenes/second.qscn");
  ASSERT_NE(second, nullptr);
  CBaseNode* button = second->findChild(NameId(stringc("OkButton")), 1);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isKindOf(NodeClassId::Control));
  RefHolder<PressRecorder> presses(new PressRecorder());
  second->addPreHandler(presses.get());

  // Half way: the old scene has slid half out to the left, the new one half in from the right.
  update();
  update();
  update();
  ASSERT_TRUE(manager->isInTransition(second));
  EXPECT_EQ(frame({{48, 96}, {240, 96}}), (std::vector<RGB>{red, blue}));
  // Clicks during the transition reach nobody.
  click(128, 96);

  ASSERT_TRUE(settle());
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(manager->getCurrentScene(), second);
  EXPECT_EQ(frame({{10, 10}, {128, 96}, {250, 180}}), (std::vector<RGB>{blue, green, blue}));
  EXPECT_TRUE(presses->clicked.empty());
  EXPECT_TRUE(presses->pressed.empty());

  // A click beside the button does not press it (the scene under it is a control of its own);
  // one on it fires once the button's "Press" has played.
  auto count = [&](const std::vector<CBaseNode*>& nodes) {
    return static_cast<u32>(std::count(nodes.begin(), nodes.end(), button));
  };
  click(20, 20);
  for (u32 i = 0; i < 5; ++i) update();
  EXPECT_EQ(count(presses->clicked), 0u);
  click(128, 96);
  update();
  EXPECT_EQ(count(presses->clicked), 1u);
  EXPECT_EQ(count(presses->pressed), 0u);  // the press plays first
  for (u32 i = 0; i < 20 && count(presses->pressed) == 0; ++i) update();
  EXPECT_EQ(count(presses->pressed), 1u);
  EXPECT_EQ(frame({{128, 96}}), (std::vector<RGB>{green}));
  second->removePreHandler(presses.get());
}

}  // namespace
