// The sound node over a stand-in sound manager installed through the cue-player hook: a scene
// file's node starts its cue once when it is first drawn in a scene, retries a missing cue on
// every frame, stops with its fade-out time and saves its keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/platform/MemoryFile.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SoundNode.h"

namespace quarl::test {
namespace {

using scene::CBaseNode;
using scene::CSoundNode;
using scene::SRenderItem;

class FakeInstance : public ISoundCueInstance {
public:
  s32 getState() override { return state; }
  s32 stop(s32 fadeOutMs) override {
    stops.push_back(fadeOutMs);
    state = 0;
    return 0;
  }
  ISoundCueInstance* play(s32 fadeInMs) override;
  s32 state = 2;
  std::vector<s32> stops;
};

class FakePlayer : public ISoundCuePlayer {
public:
  ~FakePlayer() {
    for (FakeInstance* instance : made) instance->drop();
  }
  ISoundCueInstance* play(const NameId& name, bool onlyIfNotPlaying, s32 fadeInMs) override {
    requests.push_back(name.getName().c_str());
    EXPECT_FALSE(onlyIfNotPlaying);
    EXPECT_EQ(fadeInMs, 0);
    if (name != NameId("Birds")) return nullptr;
    // The manager keeps its own reference, as the playing list does.
    made.push_back(new FakeInstance);
    return made.back();
  }
  std::vector<std::string> requests;
  std::vector<FakeInstance*> made;
};

FakePlayer* player = nullptr;

ISoundCueInstance* FakeInstance::play(s32) { return player->play(NameId("Birds"), false, 0); }

class SoundNodeTest : public ::testing::Test {
protected:
  void SetUp() override {
    player = &fakePlayer;
    installSoundCuePlayerLocator([]() -> ISoundCuePlayer* { return player; });
    factory.registerNodeType(CSoundNode::staticTypeName(), &scene::CNodeFactory::createNodeOf<CSoundNode>);
    factory.registerNodeType(stringw(u"BaseNode"), &scene::CNodeFactory::createNodeOf<CBaseNode>);
  }
  void TearDown() override {
    installSoundCuePlayerLocator(nullptr);
    player = nullptr;
    manager->drop();
  }

  CBaseNode* load(const std::string& xml) {
    u8* copy = new u8[xml.size()];
    std::memcpy(copy, xml.data(), xml.size());
    io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), stringw(u"s.qscn"), true);
    CBaseNode* root = scene::loadSceneFile(file, nullptr, stringw(u"s.qscn"), &factory);
    file->drop();
    return root;
  }

  void drawFrame(CBaseNode* root) {
    items.setUsed(0);
    root->collectRenderItems(items);
  }

  FakePlayer fakePlayer;
  scene::CNodeFactory factory;
  scene::CSceneManager* manager = new scene::CSceneManager(nullptr, nullptr, nullptr);
  array<SRenderItem> items;
};

const char* kScene =
    "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"SoundNode\"><Properties>"
    "<string Name=\"SoundCueName\" Value=\"%s\"/><bool Name=\"Play\" Value=\"true\"/>"
    "<int Name=\"FadeOutTime\" Value=\"-20\"/></Properties></SceneNode></SceneNode>";

std::string sceneWithCue(const char* cue) {
  char text[512];
  std::snprintf(text, sizeof(text), kScene, cue);
  return text;
}

TEST_F(SoundNodeTest, SceneFileNodeStartsItsCueOnceWhenFirstDrawnInAScene) {
  CBaseNode* root = load(sceneWithCue("Birds"));
  ASSERT_NE(root, nullptr);
  auto* node = static_cast<CSoundNode*>(root->getChild(0));
  ASSERT_TRUE(node->isKindOf(scene::NodeClassId::Sound));
  EXPECT_EQ(node->getFadeOutTime(), 0);  // -20 is stored as 0
  // Loaded but not in a scene: nothing plays yet.
  EXPECT_TRUE(fakePlayer.requests.empty());
  root->setSceneManager(manager, nullptr);
  drawFrame(root);
  drawFrame(root);
  drawFrame(root);
  ASSERT_EQ(fakePlayer.requests.size(), 1u);
  EXPECT_TRUE(items.empty());
  // A finished instance is not restarted by drawing, only by Play.
  fakePlayer.made[0]->state = 0;
  drawFrame(root);
  EXPECT_EQ(fakePlayer.requests.size(), 1u);
  node->setPlay(true);
  EXPECT_EQ(fakePlayer.requests.size(), 2u);
  EXPECT_EQ(node->getCueInstance(), fakePlayer.made[1]);
  root->drop();
}

TEST_F(SoundNodeTest, MissingCueIsAskedForOnEveryFrame) {
  CBaseNode* root = load(sceneWithCue("NotInThePack"));
  ASSERT_NE(root, nullptr);
  root->setSceneManager(manager, nullptr);
  for (int i = 0; i < 4; ++i) drawFrame(root);
  EXPECT_EQ(fakePlayer.requests, std::vector<std::string>(4, "NotInThePack"));
  root->drop();
}

TEST_F(SoundNodeTest, HiddenNodeWaitsAndPlayOffStopsWithTheFadeOutTime) {
  auto* node = new CSoundNode(nullptr, nullptr, manager);
  node->setVisible(false);
  node->setSoundCueName(NameId("Birds"));
  node->setPlay(true);
  drawFrame(node);
  EXPECT_TRUE(fakePlayer.requests.empty());
  node->setVisible(true);
  drawFrame(node);
  ASSERT_EQ(fakePlayer.made.size(), 1u);
  node->setFadeOutTime(500);
  node->setPlay(false);
  ASSERT_FALSE(fakePlayer.made[0]->stops.empty());
  for (s32 fade : fakePlayer.made[0]->stops) EXPECT_EQ(fade, 500);
  // Renaming lets go of the old instance; destruction stops the held one.
  node->setPlay(true);
  ASSERT_EQ(fakePlayer.made.size(), 2u);
  node->drop();
  EXPECT_EQ(fakePlayer.made[1]->stops, std::vector<s32>{500});
  EXPECT_EQ(fakePlayer.made[1]->getReferenceCount(), 1);
}

// Play switched on again keeps an instance that still plays, and replaces one that has
// finished by itself with a new instance of the cue, letting go of the old one.
TEST_F(SoundNodeTest, PlayAgainKeepsAPlayingInstanceAndReplacesAFinishedOne) {
  auto* node = new CSoundNode(nullptr, nullptr, manager);
  node->setSoundCueName(NameId("Birds"));
  node->setPlay(true);
  ASSERT_EQ(fakePlayer.made.size(), 1u);
  node->setPlay(true);
  drawFrame(node);
  EXPECT_EQ(fakePlayer.made.size(), 1u);
  EXPECT_TRUE(fakePlayer.made[0]->stops.empty());
  // Ran to its end: no stop was asked for.
  fakePlayer.made[0]->state = 0;
  drawFrame(node);
  EXPECT_EQ(fakePlayer.made.size(), 1u) << "a finished instance is not restarted by drawing";
  node->setPlay(true);
  ASSERT_EQ(fakePlayer.made.size(), 2u);
  EXPECT_EQ(fakePlayer.made[0]->getReferenceCount(), 1);
  EXPECT_EQ(fakePlayer.made[1]->getReferenceCount(), 2);
  EXPECT_TRUE(fakePlayer.made[0]->stops.empty());
  node->drop();
}

TEST_F(SoundNodeTest, SavingAlwaysWritesPlayAndANameOnlyWhenSet) {
  CSoundNode node(nullptr, nullptr, nullptr);
  CPropertyCollection unnamed;
  node.serialize(unnamed);
  EXPECT_TRUE(unnamed.hasProperty("Play"));
  EXPECT_FALSE(unnamed.hasProperty("SoundCueName"));
  EXPECT_FALSE(unnamed.hasProperty("FadeOutTime"));
  node.setSoundCueName(NameId("Birds"));
  node.setFadeOutTime(250);
  CPropertyCollection named;
  node.serialize(named);
  EXPECT_EQ(propertyAsString(named.getProperty("SoundCueName")), stringc("Birds"));
  EXPECT_EQ(propertyToInt(named.getProperty("FadeOutTime")), 250);
  EXPECT_FALSE(propertyToBool(named.getProperty("Play")));
}

}  // namespace
}  // namespace quarl::test
