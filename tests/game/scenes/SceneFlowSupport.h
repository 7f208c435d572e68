// A real scene manager on a device without a window, for the scene tests that navigate: the
// device's update runs the schedulers and delivers the manager's queued events, as the frame
// loop does.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Events.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

namespace game::test {

class SceneFlowTest : public ::testing::Test {
protected:
  SceneFlowTest() {
    device = new quarl::CQuarlDeviceStub(quarl::SQuarlCreationParameters());
    quarl::setDevice(device);
    scheduler = device->createTaskScheduler();
    device->addEventHandler(scheduler, 2);
    manager = device->createSceneManager();
    manager->setTaskScheduler(scheduler);
    device->addEventHandler(manager, 2);
  }

  ~SceneFlowTest() override {
    device->removeEventHandler(manager);
    manager->setTaskScheduler(nullptr);
    manager->drop();
    device->removeEventHandler(scheduler);
    scheduler->drop();
    device->drop();
  }

  // One step of the frame loop.
  void update(quarl::u32 ms = 50) {
    quarl::CEventSystemFlowUpdate* event = new quarl::CEventSystemFlowUpdate(ms);
    device->sendEvent(quarl::SendMode::SelfThenChildren, event);
    event->drop();
  }

  // Until no transition runs, then once more to deliver what their ends queued.
  bool settle() {
    for (int i = 0; i < 100 && !manager->getTransitions().empty(); ++i) update();
    if (!manager->getTransitions().empty()) return false;
    update();
    return true;
  }

  quarl::CQuarlDeviceStub* device;
  quarl::core::CTaskScheduler* scheduler;
  quarl::scene::CSceneManager* manager;
};

}  // namespace game::test
