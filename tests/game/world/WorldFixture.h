// A level-less fixture for the map's gameplay objects: the test pack's template collection on a
// scene manager of its own, a "Scene" node to hang objects on, no window and no sound device
// (the tests run with the null drivers), and a seeded engine generator.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/platform/DiskFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "game/world/WorldServices.h"

namespace quarl::test {

class WorldFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { game::installWorldServices(); }

  void SetUp() override {
    io::IReadFile* file =
        io::createReadFile(stringw(QUARL_TEST_DATA_DIR "/scenes/TemplateCollectionEuro.qscn"));
    ASSERT_NE(file, nullptr);
    templates = scene::loadSceneFile(file, nullptr, stringw(u"TemplateCollectionEuro.qscn"), nullptr);
    file->drop();
    ASSERT_NE(templates, nullptr);
    manager = new scene::CSceneManager(nullptr, nullptr, nullptr);
    manager->setTemplateCollection(templates);
    sceneNode = new scene::CBaseNode(nullptr, manager, manager);
    sceneNode->setName(NameId("Scene"));
    EngineServices::get()->getRandom()->seed(20261213u);
  }

  void TearDown() override {
    if (sceneNode) sceneNode->drop();
    if (manager) {
      manager->removeAllChildren();
      manager->drop();
    }
    if (templates) templates->drop();
  }

  // Takes a template out of the collection, as a test pack without it would be.
  void removeTemplate(const char* name) {
    if (scene::CBaseNode* node = templates->findChild(NameId(name), 1)) node->removeFromParent();
  }

  scene::CBaseNode* templates = nullptr;
  scene::CSceneManager* manager = nullptr;
  scene::CBaseNode* sceneNode = nullptr;
};

}  // namespace quarl::test
