// The configuration file's node loop and the keys every level file may set.
#include "game/app/ConfigurationBase.h"

#include <string_view>

#include "engine/core/PropertyData.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/platform/FileSystem.h"
#include "game/app/ConfigurationLimits.h"
#include "game/app/ConfigurationReader_internal.h"
#include "game/app/ContentProblems.h"

using namespace quarl;

namespace game {

// Every value starts at a default that a file's missing keys leave in place: tasks 1, 2, 3 and 0
// with counts 1, 1, 1 and 0, and the four building ranges as (min, max) pairs. The objectives are
// created here with the one reference the destructor gives back.
GConfigurationBase::GConfigurationBase()
    : sourceName(kUnnamedSource),
      levelNumber(-1),
      settingIndex(1),
      tasks{1, 2, 3, 0},
      taskCounts{1, 1, 1, 0},
      startMoney(0.0f),
      startEnergy(0.0f),
      startEmptyCloudCount(0),
      startRainCloudCount(0),
      startLightningCloudCount(0),
      startSunCount(0),
      startWindCount(0),
      levelTime(-1),
      score(0),
      expertScore(0),
      dayLength(60),
      initMoney(0.0f),
      initRating(0.0f),
      initMaterialsCount(0.0f),
      initWorkersCount(0),
      incomeBonus1(0.0f),
      incomeBonus2(0.0f),
      stationIncomeBonus1(0.0f),
      stationIncomeBonus2(0.0f),
      buildingsSellTime(10000.0f, 60000.0f),
      buildingsBuyRequestTime(10000.0f, 60000.0f),
      buildingsBuyRequestTimeWaiting(10000.0f, 20000.0f),
      buildingsBuyRequestPriceMultiplier(0.8f, 1.0f),
      ratingOn(true),
      clockOn(true),
      buildingLevelOn(true),
      buildingPlaceLuckinessOn(true),
      sellOn(true),
      notOwnedDecorationsDirty(false),
      objectives(new GLevelObjectives()) {}

// Gives back the reference taken by new in the constructor.
GConfigurationBase::~GConfigurationBase() { objectives->drop(); }

bool GConfigurationBase::load(io::IXMLReader* reader) {
  if (!reader) return false;
  // Walks the nodes one by one. Elements other than "Level", "Properties" and "Objectives" are
  // passed over, and their contents are visited as ordinary nodes.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT) {
      const stringw& element = reader->getNodeName();
      // An empty "Level" element sends no end node, so the end of the configuration is met here.
      if (element == u"Level" && reader->isEmptyElement()) return true;
      if (element == u"Properties") {
        CPropertyCollection* properties = new CPropertyCollection();
        // Marks the top-level collection so that noteUnreadableNumber ignores collections nested
        // inside its values.
        reading = properties;
        unreadableNumbers.clear();
        // Swaps in this object's observer for the read only. The observer that was set before is
        // saved and put back afterwards, so an enclosing read keeps its own.
        const SPropertyTextObserver outer = setPropertyTextObserver({&noteUnreadableNumber, this});
        properties->readFromXml(reader, false, stringw(u"Properties"));
        setPropertyTextObserver(outer);
        // Cleared before readProperties, so the mark never points at a collection after it is
        // dropped.
        reading = nullptr;
        readProperties(*properties);
        // Emptied again so that a later readerOf on some other collection finds no notes left from
        // this element.
        unreadableNumbers.clear();
        properties->drop();
      } else if (element == u"Objectives") {
        // The objectives read their element from the reader's current position.
        objectives->load(reader);
      }
    } else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"Level") {
      return true;
    }
  }
  // The reader ran out before the end of "Level". Values read up to that point are kept.
  return false;
}

bool GConfigurationBase::loadFile(io::IFileSystem* files, const std::string& path) {
  // Set before opening, so a file that fails to open still becomes the name used in later lines.
  sourceName = path;
  io::IXMLReader* reader = files ? files->createXMLReader(stringw(path.c_str())) : nullptr;
  if (!reader) return false;
  const bool whole = load(reader);
  reader->drop();
  // Runs whether or not the load was whole, so problems in a file that was cut short are still
  // reported.
  for (const std::string& problem : objectives->getProblems()) reportContentProblem(path, problem);
  return whole;
}

bool holdsUsableNumber(const PropertyHolder& value, const stringw& text) {
  // A null value holds no number, so it is never counted as unreadable.
  if (value.isNull()) return true;
  const std::u16string_view written(text.c_str(), text.size());
  bool usable = true;
  switch (value->getTypeId()) {
    case EPDT_INT:
      usable = readsAsInt(written);
      break;
    case EPDT_FLOAT:
      // Both checks are needed: the text must read as a float, and the parsed value must be
      // finite.
      usable = readsAsFloat(written) && isFiniteNumber(static_cast<const CPropertyDataFloat*>(value.get())->getValue());
      break;
    case EPDT_VECTOR2D: {
      const vector2df& v = static_cast<const CPropertyDataVector2d*>(value.get())->getValue();
      // The text must hold as many numbers as the vector has parts: two here and three for 3D.
      usable = readsAsFloats(written, 2) && isFiniteNumber(v.x) && isFiniteNumber(v.y);
      break;
    }
    case EPDT_VECTOR3D: {
      const vector3df& v = static_cast<const CPropertyDataVector3d*>(value.get())->getValue();
      usable = readsAsFloats(written, 3) && isFiniteNumber(v.x) && isFiniteNumber(v.y) && isFiniteNumber(v.z);
      break;
    }
    default:
      break;
  }
  return usable;
}

void GConfigurationBase::noteUnreadableNumber(void* context, const CPropertyCollection& collection, u32 index,
                                              const stringw& text) {
  // The context is the this pointer that load passed along with the observer.
  GConfigurationBase* self = static_cast<GConfigurationBase*>(context);
  // Values nested in a value are no keys of the file.
  if (&collection != self->reading) return;
  // Stores the entry's index with its text narrowed to 8-bit characters, for the reader's lines.
  if (!holdsUsableNumber(collection.getAt(index), text))
    self->unreadableNumbers.push_back({index, std::string(stringc(text).c_str())});
}

ConfigurationReader GConfigurationBase::readerOf(const CPropertyCollection& properties) const {
  // The list is that of the "Properties" element just read, empty when the collection came from elsewhere.
  return ConfigurationReader(properties, sourceName, &unreadableNumbers);
}

// Clamps the index into the table. Index 0 gives 0, and any index of 1 or more gives 50.
s32 GConfigurationBase::getStepValue(u32 index) const {
  static constexpr s32 kSteps[] = {0, 50};
  constexpr u32 count = sizeof(kSteps) / sizeof(kSteps[0]);
  return kSteps[index < count ? index : count - 1];
}

void GConfigurationBase::readIdentity(const ConfigurationReader& reader) {
  // When "Name" is missing, name keeps its earlier value and the level number is parsed from that
  // again.
  reader.readStringW("Name", name);
  // Follows the name even when this read had none.
  levelNumber = parseInt(name.c_str());
  reader.readStringW("Description", description);
  reader.readInt("SettingIndex", settingIndex);
}

void GConfigurationBase::readTasks(const ConfigurationReader& reader) {
  // Keys task1 to task4 map to indexes 0 to 3. A missing key keeps the constructor's default or
  // the value from an earlier read.
  reader.readInt("task1", tasks[0]);
  reader.readInt("task2", tasks[1]);
  reader.readInt("task3", tasks[2]);
  reader.readInt("task4", tasks[3]);
  reader.readInt("task1Count", taskCounts[0]);
  reader.readInt("task2Count", taskCounts[1]);
  reader.readInt("task3Count", taskCounts[2]);
  reader.readInt("task4Count", taskCounts[3]);
}

void GConfigurationBase::readStartValues(const ConfigurationReader& reader) {
  // Money and energy are read as floats; the five counts are read as ints.
  reader.readFloat("StartMoney", startMoney);
  reader.readFloat("StartEnergy", startEnergy);
  reader.readInt("StartEmptyCloudCount", startEmptyCloudCount);
  reader.readInt("StartRainCloudCount", startRainCloudCount);
  reader.readInt("StartLightningCloudCount", startLightningCloudCount);
  reader.readInt("StartSunCount", startSunCount);
  reader.readInt("StartWindCount", startWindCount);
}

void GConfigurationBase::readRules(const ConfigurationReader& reader) {
  // Lists and pairs are replaced only when their key is present. BuildingsSellTime and the three
  // other ranges default to the pairs set in the constructor.
  reader.readTextList("UnlockLevels", unlockLevels);
  reader.readNameList("AvailableBuildingsForBuild", availableBuildingsForBuild);
  reader.readInt("LevelTime", levelTime);
  reader.readInt("Score", score);
  reader.readInt("ExpertScore", expertScore);
  reader.readInt("DayLength", dayLength);
  reader.readFloat("InitMoney", initMoney);
  reader.readFloat("InitRating", initRating);
  reader.readFloat("InitMaterialsCount", initMaterialsCount);
  reader.readInt("InitWorkersCount", initWorkersCount);
  reader.readFloat("IncomeBonus1", incomeBonus1);
  reader.readFloat("IncomeBonus2", incomeBonus2);
  reader.readNameList("PyramidIncomeBonusPlaces", pyramidIncomeBonusPlaces);
  reader.readFloat("StationIncomeBonus1", stationIncomeBonus1);
  reader.readFloat("StationIncomeBonus2", stationIncomeBonus2);
  reader.readNameList("StationIncomeBonus1BuildingTypes", stationIncomeBonus1BuildingTypes);
  reader.readNameList("StationIncomeBonus2BuildingTypes", stationIncomeBonus2BuildingTypes);
  reader.readVector2d("BuildingsSellTime", buildingsSellTime);
  reader.readVector2d("BuildingsBuyRequestTime", buildingsBuyRequestTime);
  reader.readVector2d("BuildingsBuyRequestTimeWaiting", buildingsBuyRequestTimeWaiting);
  reader.readVector2d("BuildingsBuyRequestPriceMultiplier", buildingsBuyRequestPriceMultiplier);
}

void GConfigurationBase::readSwitches(const ConfigurationReader& reader) {
  // The switches default to true, except IsNotOwnedDecorationsDirty, which starts false.
  reader.readBool("IsRatingOn", ratingOn);
  reader.readBool("IsClockOn", clockOn);
  reader.readBool("IsBuildingLevelOn", buildingLevelOn);
  reader.readBool("IsBuildingPlaceLuckinessOn", buildingPlaceLuckinessOn);
  reader.readBool("IsSellOn", sellOn);
  reader.readBool("IsNotOwnedDecorationsDirty", notOwnedDecorationsDirty);
}

}  // namespace game
