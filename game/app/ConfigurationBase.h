// What the game configuration and the level configurations have in common: the file form (a
// "Level" element with "Properties" and "Objectives"), the values every level file may set,
// and the level's objectives. Each value starts at its default; reading a file sets the keys
// it holds and leaves the others as they were.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "game/app/LevelObjectives.h"

namespace quarl::io {
class IFileSystem;
}  // namespace quarl::io

namespace game {

class ConfigurationReader;

// An entry of a configuration's "Properties" whose number cannot be used, with its text.
struct UnreadableNumber {
  quarl::u32 index;
  std::string text;
};

// Whether a value read from a file holds a number its type can use: its text (as written) reads
// as a number of that type and what was read is finite. Values of other types always can.
bool holdsUsableNumber(const quarl::PropertyHolder& value, const quarl::stringw& text);

class GConfigurationBase : public virtual quarl::IReferenceCounted {
public:
  ~GConfigurationBase() override;

  GConfigurationBase(const GConfigurationBase&) = delete;
  GConfigurationBase& operator=(const GConfigurationBase&) = delete;

  // Reads the document from the reader's position until the end of "Level": each
  // "Properties" element goes to readProperties, each "Objectives" element to the objectives.
  // The caller opens and releases the reader; a null reader reads nothing. Whether the end of
  // "Level" was met (an empty "Level" element counts): a file cut short, empty or not XML at
  // all gives false, keeping what was read before it ended.
  bool load(quarl::io::IXMLReader* reader);
  // Opens the file at path through the file system and loads it, keeping the path for the
  // lines about its values. Whether it read as a whole configuration: false for a file that
  // does not open (missing, a folder) and as load. Names the file in a line for each problem
  // of its objectives (GLevelObjectives::getProblems). The caller says what a failure means.
  bool loadFile(quarl::io::IFileSystem* files, const std::string& path);
  // The file of the last loadFile, for the lines that name it; kUnnamedSource before one.
  const std::string& getSourceName() const { return sourceName; }
  // The source of a configuration read without loadFile. Its lines are not kept to one per run:
  // they name no file that two reads could share.
  static constexpr const char* kUnnamedSource = "configuration";
  // Takes the values of the keys present in the collection.
  virtual void readProperties(const quarl::CPropertyCollection& properties) = 0;

  const quarl::stringw& getName() const { return name; }
  // The leading integer of the name ("12" and "12a" give 12, "L12" gives 0); -1 until the
  // first properties are read.
  quarl::s32 getLevelNumber() const { return levelNumber; }
  const quarl::stringw& getDescription() const { return description; }
  quarl::s32 getSettingIndex() const { return settingIndex; }
  // index 0 to 3 for "task1" to "task4"; 0 past the end.
  quarl::s32 getTask(quarl::u32 index) const { return index < kTaskCount ? tasks[index] : 0; }
  quarl::s32 getTaskCount(quarl::u32 index) const { return index < kTaskCount ? taskCounts[index] : 0; }
  quarl::f32 getStartMoney() const { return startMoney; }
  quarl::f32 getStartEnergy() const { return startEnergy; }
  quarl::s32 getStartEmptyCloudCount() const { return startEmptyCloudCount; }
  quarl::s32 getStartRainCloudCount() const { return startRainCloudCount; }
  quarl::s32 getStartLightningCloudCount() const { return startLightningCloudCount; }
  quarl::s32 getStartSunCount() const { return startSunCount; }
  quarl::s32 getStartWindCount() const { return startWindCount; }
  const quarl::array<quarl::stringc>& getUnlockLevels() const { return unlockLevels; }
  const quarl::array<quarl::NameId>& getAvailableBuildingsForBuild() const { return availableBuildingsForBuild; }
  quarl::s32 getLevelTime() const { return levelTime; }
  quarl::s32 getScore() const { return score; }
  quarl::s32 getExpertScore() const { return expertScore; }
  quarl::s32 getDayLength() const { return dayLength; }
  quarl::f32 getInitMoney() const { return initMoney; }
  quarl::f32 getInitRating() const { return initRating; }
  quarl::f32 getInitMaterialsCount() const { return initMaterialsCount; }
  quarl::s32 getInitWorkersCount() const { return initWorkersCount; }
  quarl::f32 getIncomeBonus1() const { return incomeBonus1; }
  quarl::f32 getIncomeBonus2() const { return incomeBonus2; }
  const quarl::array<quarl::NameId>& getPyramidIncomeBonusPlaces() const { return pyramidIncomeBonusPlaces; }
  quarl::f32 getStationIncomeBonus1() const { return stationIncomeBonus1; }
  quarl::f32 getStationIncomeBonus2() const { return stationIncomeBonus2; }
  const quarl::array<quarl::NameId>& getStationIncomeBonus1BuildingTypes() const { return stationIncomeBonus1BuildingTypes; }
  const quarl::array<quarl::NameId>& getStationIncomeBonus2BuildingTypes() const { return stationIncomeBonus2BuildingTypes; }
  const quarl::vector2df& getBuildingsSellTime() const { return buildingsSellTime; }
  const quarl::vector2df& getBuildingsBuyRequestTime() const { return buildingsBuyRequestTime; }
  const quarl::vector2df& getBuildingsBuyRequestTimeWaiting() const { return buildingsBuyRequestTimeWaiting; }
  const quarl::vector2df& getBuildingsBuyRequestPriceMultiplier() const { return buildingsBuyRequestPriceMultiplier; }
  bool isRatingOn() const { return ratingOn; }
  bool isClockOn() const { return clockOn; }
  bool isBuildingLevelOn() const { return buildingLevelOn; }
  bool isBuildingPlaceLuckinessOn() const { return buildingPlaceLuckinessOn; }
  bool isSellOn() const { return sellOn; }
  bool isNotOwnedDecorationsDirty() const { return notOwnedDecorationsDirty; }

  GLevelObjectives& getObjectives() { return *objectives; }
  const GLevelObjectives& getObjectives() const { return *objectives; }

  // Element index of the fixed table {0, 50}; an index past the end gives the last element.
  quarl::s32 getStepValue(quarl::u32 index) const;

  static constexpr quarl::u32 kTaskCount = 4;

protected:
  GConfigurationBase();

  // The shared keys in groups, so that each class takes them in its own order.
  // "Name" (with the level number that follows it), "Description", "SettingIndex".
  void readIdentity(const ConfigurationReader& reader);
  // "task1" to "task4", then "task1Count" to "task4Count".
  void readTasks(const ConfigurationReader& reader);
  // "StartMoney", "StartEnergy" and the five start counts.
  void readStartValues(const ConfigurationReader& reader);
  // "UnlockLevels" to "BuildingsBuyRequestPriceMultiplier".
  void readRules(const ConfigurationReader& reader);
  // The six switches whose keys begin with "Is".
  void readSwitches(const ConfigurationReader& reader);

  // The reader of a properties collection, naming this configuration's file in its lines.
  ConfigurationReader readerOf(const quarl::CPropertyCollection& properties) const;

private:
  // Notes the entry of the collection being read whose number text reads as no usable number.
  static void noteUnreadableNumber(void* context, const quarl::CPropertyCollection& collection, quarl::u32 index,
                                   const quarl::stringw& text);

  std::string sourceName;
  // The "Properties" collection being read, and its entries whose text is no number their type
  // holds ("nan", "abc", an int past the s32 range) or whose value is not finite.
  const quarl::CPropertyCollection* reading = nullptr;
  std::vector<UnreadableNumber> unreadableNumbers;
  quarl::stringw name;
  quarl::s32 levelNumber;
  quarl::stringw description;
  quarl::s32 settingIndex;
  quarl::s32 tasks[kTaskCount];
  quarl::s32 taskCounts[kTaskCount];
  quarl::f32 startMoney;
  quarl::f32 startEnergy;
  quarl::s32 startEmptyCloudCount;
  quarl::s32 startRainCloudCount;
  quarl::s32 startLightningCloudCount;
  quarl::s32 startSunCount;
  quarl::s32 startWindCount;
  quarl::array<quarl::stringc> unlockLevels;
  quarl::array<quarl::NameId> availableBuildingsForBuild;
  quarl::s32 levelTime;
  quarl::s32 score;
  quarl::s32 expertScore;
  quarl::s32 dayLength;
  quarl::f32 initMoney;
  quarl::f32 initRating;
  quarl::f32 initMaterialsCount;
  quarl::s32 initWorkersCount;
  quarl::f32 incomeBonus1;
  quarl::f32 incomeBonus2;
  quarl::array<quarl::NameId> pyramidIncomeBonusPlaces;
  quarl::f32 stationIncomeBonus1;
  quarl::f32 stationIncomeBonus2;
  quarl::array<quarl::NameId> stationIncomeBonus1BuildingTypes;
  quarl::array<quarl::NameId> stationIncomeBonus2BuildingTypes;
  quarl::vector2df buildingsSellTime;
  quarl::vector2df buildingsBuyRequestTime;
  quarl::vector2df buildingsBuyRequestTimeWaiting;
  quarl::vector2df buildingsBuyRequestPriceMultiplier;
  bool ratingOn;
  bool clockOn;
  bool buildingLevelOn;
  bool buildingPlaceLuckinessOn;
  bool sellOn;
  bool notOwnedDecorationsDirty;
  // One reference.
  GLevelObjectives* objectives;
};

}  // namespace game
