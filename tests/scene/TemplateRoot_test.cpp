// Control template root: filled from the scene manager's template collection by name, rebuilt
// rather than added to, copied with the control, nested templates, drawing and hit testing,
// and kept out of the input the control passes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/Animator.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/scene/SceneTestSupport.h"

namespace quarl::scene {
namespace {

using namespace scenetest;

// Copies of template nodes must keep their test class.
template <typename T>
CBaseNode* cloneAs(T* self, CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = self->getSceneManager();
  T* copy = new T(nullptr, newParent, manager);
  copy->copyFrom(self, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

std::vector<std::string>* drawLog = nullptr;

// Hit inside its bounds; draws itself as one item and logs whether the scissor was on.
class DrawNode : public CBaseNode {
public:
  DrawNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager) : CBaseNode(key, parentNode, manager) {}
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override { return cloneAs(this, newParent, manager); }
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
  void collectRenderItems(array<SRenderItem>& items) override {
    if (!visible) return;
    SRenderItem item;
    item.node = this;
    items.push_back(item);
  }
  void render(video::IVideoDriver* driver, u32) override {
    auto* recording = static_cast<test::CRecordingVideoDriver*>(driver);
    if (drawLog) drawLog->push_back(nameOf(this) + (recording->isScissorEnabled() ? ":clipped" : ""));
  }
};

// A control that logs the input events it receives.
class ProbeControl : public CControlNode {
public:
  ProbeControl(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
      : CControlNode(key, parentNode, manager) {}
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override { return cloneAs(this, newParent, manager); }
  bool onEvent(IEvent* event) override {
    if (event->isKindOf(EventTypeId::IEventGenericInput)) inputs.push_back(event->getType());
    return CControlNode::onEvent(event);
  }
  std::vector<u32> inputs;
};

using Strings = std::vector<std::string>;

class TemplateRoot : public SceneFixture {
protected:
  void SetUp() override {
    SceneFixture::SetUp();
    drawLog = &draws;
  }
  void TearDown() override {
    SceneFixture::TearDown();
    drawLog = nullptr;
  }

  template <typename T>
  T* make(const char* nodeName, CBaseNode* parentNode = nullptr) {
    T* node = new T(nullptr, parentNode, nullptr);
    node->setName(id(nodeName));
    // A parent keeps the node; the pointer is borrowed then.
    if (parentNode)
      node->drop();
    else
      owned.push_back(node);
    return node;
  }

  // A collection whose templates are: "Button" (a 50 x 20 face that plays "Press" for 100 ms,
  // with a control inside), and "Outer" holding a control that uses the template "Inner",
  // whose single child is named innerLeaf.
  CTemplateCollectionNode* makeCollection(const char* innerLeaf) {
    CTemplateCollectionNode* collection = make<CTemplateCollectionNode>("Collection");
    CBaseNode* button = make<CBaseNode>("Button", collection);
    button->setBounds(vector3df(50.0f, 20.0f, 0.0f));
    DrawNode* face = make<DrawNode>("Face", button);
    CNodeState* press = new CNodeState(id("Press"));
    StubAnimator* animator = new StubAnimator(100);
    press->addAnimator(animator);
    animator->drop();
    face->addState(press);
    press->drop();
    ProbeControl* inner = make<ProbeControl>("InnerControl", button);
    make<DrawNode>("InnerFace", inner)->setPosition(vector3df(10.0f, 0.0f, 0.0f));

    CBaseNode* outer = make<CBaseNode>("Outer", collection);
    make<ProbeControl>("Nested", outer)->setTemplateName(id("Inner"));
    CBaseNode* innerTemplate = make<CBaseNode>("Inner", collection);
    make<CBaseNode>(innerLeaf, innerTemplate);
    collection->onLoaded();
    return collection;
  }

  // A control in a scene of the fixture's manager whose states run on the fixture's scheduler.
  ProbeControl* makeControl(const char* nodeName) {
    ProbeControl* control = make<ProbeControl>(nodeName);
    control->setSceneManager(manager, reinterpret_cast<CSceneNode*>(scheduler));
    return control;
  }

  static CBaseNode* rootChild(CControlNode* control, u32 index) {
    return control->getTemplateRoot() ? control->getTemplateRoot()->getChild(index) : nullptr;
  }

  Strings draws;
};

TEST_F(TemplateRoot, ApplyingTwiceLeavesOneCopyOutsideTheChildren) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  make<DrawNode>("Real", control);

  control->setTemplateName(id("Button"));
  control->applyTemplate();
  CControlNode* root = control->getTemplateRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getChildCount(), 2u);
  EXPECT_EQ(nameOf(root->getChild(0)), "Face");
  EXPECT_TRUE(root->isTemplateRoot());
  EXPECT_EQ(root->getParent(), control);
  EXPECT_EQ(root->getTemplateName().getId(), -1);
  EXPECT_TRUE(root->getBounds().equals(vector3df(50.0f, 20.0f, 0.0f)));

  // Only the real child is a child; nothing of the copy is found by name.
  EXPECT_EQ(control->getChildCount(), 1u);
  EXPECT_EQ(control->findChild(id("Face"), 0), nullptr);
  EXPECT_EQ(control->findChild(id("InnerFace"), 0), nullptr);

  // The same root is reused; an unknown name leaves it empty.
  control->setTemplateName(id("NoSuchTemplate"));
  EXPECT_EQ(control->getTemplateRoot(), root);
  EXPECT_EQ(root->getChildCount(), 0u);
}

TEST_F(TemplateRoot, TemplateArrivesWithTheSceneManager) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = make<ProbeControl>("C");

  control->setTemplateName(id("Button"));
  CPropertyCollection file;
  file.setString("TemplateName", "Button");
  control->deserialize(file);
  EXPECT_EQ(control->getTemplateRoot(), nullptr);
  EXPECT_FALSE(control->hitTest(vector3df(5.0f, 5.0f, 0.0f)));

  control->setSceneManager(manager, nullptr);
  CEventSceneAttached* attached = new CEventSceneAttached(manager);
  EXPECT_FALSE(control->onEvent(attached));
  attached->drop();
  ASSERT_NE(control->getTemplateRoot(), nullptr);
  EXPECT_EQ(control->getTemplateRoot()->getChildCount(), 2u);
  EXPECT_EQ(control->getTemplateRoot()->getSceneManager(), manager);
}

// The control is hit through its template copy, but input goes only to its real children.
TEST_F(TemplateRoot, InputIsNotPassedToTheTemplateRoot) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  ProbeControl* real = make<ProbeControl>("Real", control);
  control->setTemplateName(id("Button"));
  control->updateWorldTransform();
  auto* inner = dynamic_cast<ProbeControl*>(rootChild(control, 1));
  ASSERT_NE(inner, nullptr);

  auto send = [&](IEvent* event) {
    const bool handled = control->sendEvent(SendMode::ChildrenThenSelf, event);
    event->drop();
    return handled;
  };
  EXPECT_TRUE(send(new CEventMouseInputMove(15, 5)));
  EXPECT_TRUE(control->isHovered());
  EXPECT_TRUE(send(new CEventMouseInputLMouseDown(15, 5)));
  EXPECT_TRUE(control->isFocused());
  send(new CEventMouseInputLMouseUp(15, 5));
  EXPECT_TRUE(control->isPressRunning());
  send(new CEventKeyInputDown(u'\0', 39, false, false, false));

  EXPECT_TRUE(inner->inputs.empty());
  EXPECT_FALSE(inner->isHovered());
  EXPECT_FALSE(inner->isPressed());
  EXPECT_FALSE(inner->isFocused());
  // The real child took the default focus, so the key reached it as well.
  EXPECT_EQ(real->inputs, (std::vector<u32>{26, 27, 30, 37}));
}

TEST_F(TemplateRoot, HitTestNeedsAVisibleHittableCopy) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  control->setPosition(vector3df(100.0f, 0.0f, 0.0f));
  control->setTemplateName(id("Button"));
  control->updateWorldTransform();

  const vector3df onFace(105.0f, 5.0f, 0.0f);
  EXPECT_TRUE(control->hitTest(onFace));
  EXPECT_EQ(control->getNodeAt(onFace), control);
  EXPECT_FALSE(control->hitTest(vector3df(5.0f, 5.0f, 0.0f)));
  control->setCanBeHit(false);
  EXPECT_FALSE(control->hitTest(onFace));
  control->setCanBeHit(true);
  rootChild(control, 0)->setVisible(false);
  rootChild(control, 1)->setVisible(false);
  EXPECT_FALSE(control->hitTest(onFace));
}

// The template root is one participant of a played state: the press waits for the copy.
TEST_F(TemplateRoot, PressWaitsForTheTemplateCopy) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  control->setTemplateName(id("Button"));

  EXPECT_TRUE(control->press());
  EXPECT_TRUE(control->isPressRunning());
  EXPECT_EQ(queue.log, (Strings{"65:C"}));
  scheduler->update(100);
  EXPECT_FALSE(control->isPressRunning());
  EXPECT_EQ(queue.log, (Strings{"65:C", "67:C"}));
}

TEST_F(TemplateRoot, CloneCopiesTheRootWithoutApplyingAgain) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  control->setTemplateName(id("Button"));

  CBaseNode* copy = control->clone(nullptr, nullptr);
  CControlNode* cloned = castToControlNode(copy);
  ASSERT_NE(cloned, nullptr);
  CControlNode* root = cloned->getTemplateRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root, control->getTemplateRoot());
  EXPECT_EQ(root->getParent(), cloned);
  EXPECT_TRUE(root->isTemplateRoot());
  ASSERT_EQ(root->getChildCount(), 2u);
  EXPECT_NE(root->getChild(0), control->getTemplateRoot()->getChild(0));
  EXPECT_NE(root->getChild(0)->getState(id("Press")), nullptr);
  EXPECT_TRUE(root->getBounds().equals(vector3df(100.0f, 100.0f, 0.0f)));
  EXPECT_EQ(cloned->getChildCount(), 0u);
  EXPECT_EQ(cloned->getTemplateName(), id("Button"));
  copy->drop();
}

TEST_F(TemplateRoot, NestedTemplatesFollowTheCollection) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  control->setTemplateName(id("Outer"));
  auto* nested = castToControlNode(rootChild(control, 0));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nameOf(rootChild(nested, 0)), "Leaf");

  manager->setTemplateCollection(makeCollection("Leaf2"));
  CEventTemplateCollectionChanged* changed = new CEventTemplateCollectionChanged(manager->getTemplateCollection());
  EXPECT_FALSE(control->sendEvent(SendMode::ChildrenThenSelf, changed));
  changed->drop();
  nested = castToControlNode(rootChild(control, 0));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nameOf(rootChild(nested, 0)), "Leaf2");
}

TEST_F(TemplateRoot, CopyDrawsBeforeTheChildrenAndInsideAClip) {
  manager->setTemplateCollection(makeCollection("Leaf"));
  ProbeControl* control = makeControl("C");
  make<DrawNode>("Real", control);
  control->setTemplateName(id("Button"));

  array<SRenderItem> items;
  control->collectRenderItems(items);
  Strings order;
  for (u32 i = 0; i < items.size(); ++i) order.push_back(nameOf(items[i].node));
  EXPECT_EQ(order, (Strings{"Face", "InnerFace", "Real"}));

  // Clipped without real children: one item, which draws the copy inside the scissor.
  ProbeControl* clipped = makeControl("Clip");
  clipped->setChildrenClipped(true);
  clipped->setTemplateName(id("Button"));
  items.setUsed(0);
  clipped->collectRenderItems(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].node, clipped);

  test::CRecordingVideoDriver* driver = new test::CRecordingVideoDriver();
  clipped->render(driver, 0);
  EXPECT_EQ(draws, (Strings{"Face:clipped", "InnerFace:clipped"}));
  EXPECT_FALSE(driver->isScissorEnabled());
  driver->drop();
}

}  // namespace
}  // namespace quarl::scene
