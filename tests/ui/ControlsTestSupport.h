// Shared by the tests of the slider, progress bar, check box, back button and list: a device
// base with a real task scheduler and scene manager showing one scene, a template collection
// built in code, input sent through the device as the window would send it, and a log of the
// node events that reach the scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/UIServices.h"

namespace quarl::test {

inline NameId nameId(const char* text) { return NameId(stringc(text)); }

// Hit by points strictly inside its bounds, as a sprite with an opaque frame is.
class HitBox : public scene::CBaseNode {
public:
  HitBox(scene::CBaseNode* parentNode, const char* nodeName, const vector3df& position, const vector3df& size)
      : CBaseNode(nullptr, parentNode, nullptr) {
    setName(nameId(nodeName));
    setPosition(position);
    setBounds(size);
  }
  CBaseNode* clone(CBaseNode* newParent, scene::CSceneManager* manager) override {
    HitBox* copy = new HitBox(newParent, "", position, bounds);
    copy->copyFrom(this, manager);
    if (newParent) copy->drop();
    return copy;
  }
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
};

// Records every state it is asked to enter, fallbacks included, in order.
class StateLog : public scene::CBaseNode {
public:
  explicit StateLog(scene::CBaseNode* parentNode) : CBaseNode(nullptr, parentNode, nullptr) {}
  void setState(NameId state, scene::StateResolver resolver, NameId notifyState) override {
    asked.push_back(state.getName().c_str());
    CBaseNode::setState(state, resolver, notifyState);
  }
  void give(const char* stateName) {
    scene::CNodeState* state = new scene::CNodeState(nameId(stateName));
    addState(state);
    state->drop();
  }
  std::vector<std::string> asked;
};

// "type" of every node event (65 to 73) that reaches a node, with the payload's index.
class EventLog : public IEventHandler {
public:
  bool onEvent(IEvent* event) override {
    const u32 type = event->getType();
    if (type < EventTypeId::CEventNodeClickNotify || type > EventTypeId::CEventListItemUnhovered) return false;
    std::string line = std::to_string(type);
    if (type == EventTypeId::CEventListSelectionChanged)
      line += ":" + std::to_string(static_cast<CEventListSelectionChanged*>(event)->getIndex());
    if (type == EventTypeId::CEventListItemPressed) {
      auto* pressed = static_cast<CEventListItemPressed*>(event);
      line += ":" + std::to_string(pressed->getIndex()) + ":" + pressed->getItemName().getName().c_str();
    }
    if (type == EventTypeId::CEventListItemChecked) {
      auto* checked = static_cast<CEventListItemChecked*>(event);
      line += ":" + std::to_string(checked->getIndex()) + (checked->isChecked() ? ":on" : ":off");
    }
    if (type == EventTypeId::CEventListItemHovered)
      line += ":" + std::to_string(static_cast<CEventListItemHovered*>(event)->getIndex());
    if (type == EventTypeId::CEventListItemUnhovered)
      line += ":" + std::to_string(static_cast<CEventListItemUnhovered*>(event)->getIndex());
    lines.push_back(line);
    return false;
  }
  // Only the lines of the given types, in order.
  std::vector<std::string> only(std::initializer_list<u32> types) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      for (u32 type : types)
        if (std::stoul(line) == type) out.push_back(line);
    return out;
  }
  std::vector<std::string> lines;
};

class ControlsFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { scene::installUIServices(); }

  void SetUp() override {
    device = new CQuarlDeviceStub(SQuarlCreationParameters(), timeSource);
    setDevice(device);
    scheduler = device->createTaskScheduler();
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    manager->setTaskScheduler(scheduler);
    device->addEventHandler(manager, 2);
    templates = new scene::CTemplateCollectionNode(nullptr, nullptr, nullptr);
    scene = new scene::CSceneNode(nullptr, nullptr, nullptr);
    scene->setName(nameId("Scene"));
    scene->setBounds(vector3df(1000.0f, 1000.0f, 0.0f));
    log = new EventLog();
    scene->addPreHandler(log);
  }

  void TearDown() override {
    scene->removePreHandler(log);
    log->drop();
    device->removeEventHandler(manager);
    manager->setTaskScheduler(nullptr);
    manager->setTemplateCollection(nullptr);
    manager->drop();
    scene->drop();
    templates->drop();
    device->removeEventHandler(scheduler);
    scheduler->drop();
    device->drop();
  }

  // A new template of that name and size in the collection; borrowed.
  scene::CBaseNode* addTemplate(const char* name, const vector3df& size) {
    scene::CBaseNode* node = new scene::CBaseNode(nullptr, templates, nullptr);
    node->setName(nameId(name));
    node->setBounds(size);
    node->drop();
    return node;
  }

  // Hands the collection to the manager and shows the scene.
  void show() {
    templates->onLoaded();
    manager->setTemplateCollection(templates);
    ASSERT_TRUE(manager->setScene(scene, NameId()));
    settle();
  }

  // Updates until the queued events are delivered and running states ended.
  void settle() {
    for (u32 i = 0; i < 4; ++i) update(50);
  }

  void update(u32 ms) {
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
    device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  }

  // Input meets the tree as the last frame drew it: transforms up to date.
  template <typename E>
  bool mouse(s32 x, s32 y) {
    manager->updateWorldTransform();
    E* event = new E(x, y);
    const bool handled = device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
    return handled;
  }
  // A whole click: down and up at the point, then the press played out.
  void click(s32 x, s32 y) {
    mouse<CEventMouseInputMove>(x, y);
    mouse<CEventMouseInputLMouseDown>(x, y);
    mouse<CEventMouseInputLMouseUp>(x, y);
    settle();
  }
  bool key(u32 code) {
    CEventKeyInputDown* event = new CEventKeyInputDown(0, code, false, false, false);
    const bool handled = device->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
    return handled;
  }

  // The device's clock; null for the system clock. Set before SetUp.
  ITimeSource* timeSource = nullptr;
  CQuarlDeviceStub* device = nullptr;
  core::ITaskScheduler* scheduler = nullptr;
  scene::CSceneManager* manager = nullptr;
  scene::CTemplateCollectionNode* templates = nullptr;
  scene::CSceneNode* scene = nullptr;
  EventLog* log = nullptr;
};

}  // namespace quarl::test
