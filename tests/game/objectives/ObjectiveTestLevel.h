// A level for the objective tests: the level scene's read accessors answer from plain fields the
// test sets, and a poll counts complete objectives in list order as the level does. Objective
// lists are read from XML text through the engine's reader, with the game's creator installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/IXMLReader.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "game/app/LevelObjectives.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/Objectives.h"
#include "game/world/TruckNode.h"
#include "tests/support/FileTestSupport.h"

namespace game::test {

class ObjectiveTestLevel : public GMainGameScene {
public:
  ObjectiveTestLevel() : GMainGameScene(nullptr, nullptr, nullptr) {}

  quarl::u32 getMoney() const override { return money; }
  quarl::u32 getEnergy() const override { return energy; }
  quarl::u32 getSoldCount(quarl::u32 crop) const override { return sold[crop]; }
  quarl::u32 getCargoCount(quarl::u32 entry) const override { return cargo.values[entry]; }
  bool hasQuest(quarl::u32 entry) const override { return quests.values[entry] != 0; }
  bool isCityInGoodMood() const override { return cityInGoodMood; }
  bool isMineBought() const override { return mineBought; }
  quarl::u32 getMaxCornUpgradeLevel() const override { return maxUpgrade[0]; }
  quarl::u32 getMaxGrapeUpgradeLevel() const override { return maxUpgrade[1]; }
  quarl::u32 getMaxOrangeUpgradeLevel() const override { return maxUpgrade[2]; }
  quarl::u32 getMaxWheatUpgradeLevel() const override { return maxUpgrade[3]; }
  quarl::u32 getMaxMelonUpgradeLevel() const override { return maxUpgrade[4]; }
  quarl::u32 getMaxBananaUpgradeLevel() const override { return maxUpgrade[5]; }
  quarl::u32 getMaxAnanasUpgradeLevel() const override { return maxUpgrade[6]; }
  quarl::u32 getMaxCoffeUpgradeLevel() const override { return maxUpgrade[7]; }
  quarl::u32 getMaxSunStationUpgradeLevel() const override { return maxUpgrade[8]; }
  quarl::u32 getMaxWindStationUpgradeLevel() const override { return maxUpgrade[9]; }
  quarl::u32 getMaxLightningStationUpgradeLevel() const override { return maxUpgrade[10]; }
  quarl::u32 getMinUpgradeLevel() const override { return minUpgrade; }
  quarl::u32 getObjectiveCount() const override { return objectiveCount; }
  quarl::u32 getCompletedObjectiveCount() const override { return completedCount; }
  bool isProductSent() const override { return productSent; }

  // Every objective of any kind met: large counters, top upgrade levels, no quest sites left.
  void meetEverything() {
    money = energy = 1000000;
    for (quarl::u32& s : sold) s = 1000000;
    for (quarl::u32& c : cargo.values) c = 1000000;
    cargo.values[GCargoCounters::Milk] = 1000000;
    quests.clear();
    cityInGoodMood = mineBought = productSent = true;
    for (quarl::u32& u : maxUpgrade) u = 4;
    minUpgrade = 4;
  }

  // The level's poll: the completed count restarts at 0 and grows in list order.
  std::vector<bool> poll(GLevelObjectives& list) {
    objectiveCount = list.size();
    completedCount = 0;
    std::vector<bool> complete;
    for (quarl::u32 i = 0; i < list.size(); ++i) {
      complete.push_back(list.at(i)->isCompleted(this));
      if (complete.back()) ++completedCount;
    }
    return complete;
  }

  quarl::u32 money = 0;
  quarl::u32 energy = 0;
  quarl::u32 sold[8] = {};
  GCargoCounters cargo;
  GQuestFlags quests;
  bool cityInGoodMood = false;
  bool mineBought = false;
  // corn, grape, orange, wheat, melon, banana, ananas, coffe, sun, wind, lightning station
  quarl::u32 maxUpgrade[11] = {};
  quarl::u32 minUpgrade = 10;
  quarl::u32 objectiveCount = 0;
  quarl::u32 completedCount = 0;
  bool productSent = false;
};

// Reads the "Objectives" element that the text holds into the list, as a configuration file's
// reader hands it over: standing on that element.
inline void loadObjectives(GLevelObjectives& list, const std::string& objectivesElement) {
  std::string document = "<?xml version=\"1.0\"?>\n<Level>\n" + objectivesElement + "\n</Level>\n";
  quarl::io::IReadFile* file = quarl::io::createMemoryReadFile(document.data(), static_cast<quarl::s32>(document.size()),
                                                               quarl::stringw(u"level.xml"), false);
  ASSERT_NE(file, nullptr);
  quarl::io::IXMLReader* reader = quarl::io::createXMLReader(file);
  file->drop();
  ASSERT_NE(reader, nullptr);
  while (reader->read()) {
    if (reader->getNodeType() == quarl::io::EXN_ELEMENT && reader->getNodeName() == u"Objectives") {
      list.load(reader);
      break;
    }
  }
  reader->drop();
}

}  // namespace game::test
