// The objectives element of a configuration file, read through an installed creator (a test
// double standing in for the objective kinds): file order, replacement by a later element, and
// an empty element that must not swallow the rest of the file.
#include "game/app/LevelObjectives.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/IXMLReader.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LevelConfiguration.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace game;
using game::test::ConfigFiles;

namespace {

// Live FakeObjective count. The locals of a test body are destroyed before TearDown, so a non-zero
// count there means an objective outlived its configuration.
u32 liveObjectives = 0;

class FakeObjective : public ILevelObjective {
public:
  FakeObjective(const stringw& type, const stringw& target) : type(type), target(target) { ++liveObjectives; }
  ~FakeObjective() override { --liveObjectives; }

  bool isCompleted(GMainGameScene*) override { return false; }
  // The task text is the kind and the task line text is the target, so texts() prints each
  // objective as "Kind:Target".
  stringw getTaskText() override { return type; }
  const stringw& getProgressText(GMainGameScene*) override {
    // Stored in a member, so the returned reference stays valid after the call.
    progress = stringw(u"0 / ") + target;
    return progress;
  }
  stringw getTaskLineText() override { return target; }

  stringw type;
  stringw target;
  stringw progress;
};

// Knows two kinds, which read their own "Target" attribute.
ILevelObjective* createFakeObjective(const stringw& type, io::IXMLReader& reader, std::string&) {
  // Any other kind gives null, which the reader must skip.
  if (type != u"EarnMoney" && type != u"SellProduct") return nullptr;
  // Reads Target from the element the reader is on; the string parameter goes unused.
  return new FakeObjective(type, reader.getAttributeValue(stringw(u"Target")));
}

class LevelObjectives : public ::testing::Test {
protected:
  // Installed before each test and removed after, so no other test sees this creator.
  void SetUp() override { GLevelObjectives::installCreator(&createFakeObjective); }
  void TearDown() override {
    GLevelObjectives::installCreator(nullptr);
    EXPECT_EQ(liveObjectives, 0u);
  }
};

// Joins the objectives as "Kind:Target " in order: the first test expects "SellProduct:5
// EarnMoney:1000 ".
std::string texts(const GLevelObjectives& objectives) {
  std::string out;
  for (u32 i = 0; i < objectives.size(); ++i) {
    out += quarl::test::narrow(objectives.at(i)->getTaskText()) + ":" + quarl::test::narrow(objectives.at(i)->getTaskLineText()) + " ";
  }
  return out;
}

TEST_F(LevelObjectives, ObjectivesKeepFileOrderAndUnknownKindsAreSkipped) {
  ConfigFiles files;
  GLevelConfiguration config;
  // The unknown type makes the creator return null and is skipped, and the Other element is
  // ignored despite its known type, because only Objective elements count.
  files.load(config,
             "<Level>\n"
             "<Objectives>\n"
             "  <Objective Type=\"SellProduct\" Target=\"5\"/>\n"
             "  <Objective Type=\"Unknown\" Target=\"6\"/>\n"
             "  <Other Type=\"EarnMoney\" Target=\"7\"/>\n"
             "  <Objective Type=\"EarnMoney\" Target=\"1000\"/>\n"
             "</Objectives>\n"
             "</Level>\n");
  EXPECT_EQ(texts(config.getObjectives()), "SellProduct:5 EarnMoney:1000 ");
  // Index 2 of two objectives gives null and does not fail.
  EXPECT_EQ(config.getObjectives().at(2), nullptr);
}

TEST_F(LevelObjectives, ALaterObjectivesElementReplacesTheEarlierOne) {
  ConfigFiles files;
  // A game configuration reads objectives the same way as a level configuration.
  GGameConfiguration config;
  files.load(config,
             "<Level>\n"
             "<Objectives><Objective Type=\"SellProduct\" Target=\"1\"/><Objective Type=\"EarnMoney\" Target=\"2\"/></Objectives>\n"
             "<Objectives><Objective Type=\"EarnMoney\" Target=\"3\"/></Objectives>\n"
             "</Level>\n");
  // The second element replaces the first entirely; TearDown's count checks that the two replaced
  // objectives were destroyed.
  EXPECT_EQ(texts(config.getObjectives()), "EarnMoney:3 ");
}

TEST_F(LevelObjectives, EmptyObjectivesElementLeavesTheRestOfTheFileToTheConfiguration) {
  ConfigFiles files;
  GLevelConfiguration config;
  // A self-closing Objectives element must not make the reader take the following elements as
  // objectives, so the Properties after it still sets cloudButton.
  files.load(config,
             "<Level>\n"
             "<Objectives/>\n"
             "<Properties><int Name=\"cloudButton\" Value=\"0\"/></Properties>\n"
             "<Objectives><Objective Type=\"EarnMoney\" Target=\"9\"/></Objectives>\n"
             "</Level>\n");
  EXPECT_EQ(config.getCloudButton(), 0);
  EXPECT_EQ(texts(config.getObjectives()), "EarnMoney:9 ");
}

TEST_F(LevelObjectives, ObjectivesEndAtTheirElementsEnd) {
  ConfigFiles files;
  GLevelConfiguration config;
  // An Objective after its element's end is not taken, and the Properties that follows is still
  // read.
  files.load(config,
             "<Level>\n"
             "<Objectives><Objective Type=\"EarnMoney\" Target=\"1\"/></Objectives>\n"
             "<Objective Type=\"EarnMoney\" Target=\"2\"/>\n"
             "<Properties><float Name=\"LevelTiming\" Value=\"5\"/></Properties>\n"
             "</Level>\n");
  EXPECT_EQ(texts(config.getObjectives()), "EarnMoney:1 ");
  EXPECT_EQ(config.getLevelTiming(), 5.0f);
}

TEST_F(LevelObjectives, WithoutACreatorNothingIsMade) {
  // With no creator, every objective is skipped, but the rest of the file is still read.
  GLevelObjectives::installCreator(nullptr);
  ConfigFiles files;
  GLevelConfiguration config;
  files.load(config,
             "<Level><Objectives><Objective Type=\"EarnMoney\" Target=\"1\"/></Objectives>"
             "<Properties><int Name=\"woodStonePanel\" Value=\"1\"/></Properties></Level>\n");
  EXPECT_EQ(config.getObjectives().size(), 0u);
  EXPECT_EQ(config.getWoodStonePanel(), 1);
}

}  // namespace
