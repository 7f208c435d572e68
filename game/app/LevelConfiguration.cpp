// The level file's own keys, their order, and the price tables.
#include "game/app/LevelConfiguration.h"

#include "game/app/ConfigurationLimits.h"
#include "game/app/ConfigurationReader_internal.h"

using namespace quarl;

namespace game {

namespace {

// The medal marks of a level whose file gives none.
constexpr f32 kDefaultGoldMs = 60000.0f;
constexpr f32 kDefaultSilverMs = 100000.0f;
constexpr f32 kDefaultBronzeMs = 360000.0f;

// Three values handed in this order to the GPriceInfo constructor, so they read back through
// getFirst, getSecond and getThird.
struct SPriceRecord {
  f32 first;
  f32 second;
  f32 third;
};

// The tables are fixed: no file sets them.
constexpr SPriceRecord kFirstPriceRecords[] = {
    {125, 12500, 5000},  {250, 22500, 6000},    {500, 40000, 7000},
    {1000, 75000, 9000}, {2500, 150000, 10000}, {5000, 250000, 12000},
};
// Four records, against the six of the first table; both are appended whole on every call of
// appendPriceRecords.
constexpr SPriceRecord kSecondPriceRecords[] = {
    {1, 50000, 5000}, {2, 90000, 7000}, {3, 125000, 10000}, {4, 150000, 12000}};

// Releases the single reference the configuration holds on each record, then empties the table, so
// a second call finds nothing to drop again.
void dropAll(array<GPriceInfo*>& table) {
  for (GPriceInfo* record : table) record->drop();
  table.clear();
}

}  // namespace

// Every weather-shop button switch starts at 1 and woodStonePanel at 0, which hides the wood and
// stone counters; the medal marks start at their defaults and givenMarks starts all false.
GLevelConfiguration::GLevelConfiguration()
    : woodStonePanel(0),
      factory(false),
      levelTiming(kDefaultBronzeMs),
      levelTimingGold(kDefaultGoldMs),
      levelTimingSilver(kDefaultSilverMs),
      cloudButton(1),
      sunButton(1),
      windButton(1),
      snowButton(1),
      rainButton(1),
      peremCloudyButton(1) {}

GLevelConfiguration::~GLevelConfiguration() {
  dropAll(firstPriceTable);
  dropAll(secondPriceTable);
}

// Keys are read in this fixed order, and the price records are appended on every call, so two
// "Properties" elements leave twelve records in the first table and eight in the second.
void GLevelConfiguration::readProperties(const CPropertyCollection& properties) {
  const ConfigurationReader reader = readerOf(properties);

  readIdentity(reader);
  reader.readInt("woodStonePanel", woodStonePanel);
  reader.readBool("factory", factory);
  readMedalMarks(reader);
  reader.readInt("cloudButton", cloudButton);
  reader.readInt("sunButton", sunButton);
  reader.readInt("windButton", windButton);
  reader.readInt("snowButton", snowButton);
  reader.readInt("rainButton", rainButton);
  reader.readInt("peremCloudyButton", peremCloudyButton);
  readStartValues(reader);
  readTasks(reader);
  readRules(reader);
  appendPriceRecords();
  readSwitches(reader);
}

// Example: a first element gives only LevelTiming 200000, so bronze is given and gold and silver
// keep 60000 and 100000; a later element giving nothing keeps bronze at 200000 and restarts gold
// and silver from their defaults before the hold below runs.
void GLevelConfiguration::readMedalMarks(const ConfigurationReader& reader) {
  // A mark given by an earlier "Properties" element stays given; one that is not starts from its
  // default again, as a lower mark may have changed.
  TimeMark bronze{givenMarks.bronze ? levelTiming : kDefaultBronzeMs, givenMarks.bronze};
  TimeMark gold{givenMarks.gold ? levelTimingGold : kDefaultGoldMs, givenMarks.gold};
  TimeMark silver{givenMarks.silver ? levelTimingSilver : kDefaultSilverMs, givenMarks.silver};
  // The file is read even for a mark already given, so a later element can replace it; "|| given"
  // only keeps the flag set when this element leaves the key out.
  bronze.given = reader.readTimeMark("LevelTiming", bronze.ms) || bronze.given;
  gold.given = reader.readTimeMark("LevelTimingGold", gold.ms) || gold.given;
  silver.given = reader.readTimeMark("LevelTimingSilver", silver.ms) || silver.given;
  holdKeptMarksBelowLowerOnes(gold, silver, bronze);
  levelTiming = bronze.ms;
  levelTimingGold = gold.ms;
  levelTimingSilver = silver.ms;
  givenMarks = {gold.given, silver.given, bronze.given};
}

// Each record is allocated here with one reference, which the destructor drops through dropAll.
void GLevelConfiguration::appendPriceRecords() {
  for (const SPriceRecord& record : kFirstPriceRecords) {
    firstPriceTable.push_back(new GPriceInfo(record.first, record.second, record.third));
  }
  for (const SPriceRecord& record : kSecondPriceRecords) {
    secondPriceTable.push_back(new GPriceInfo(record.first, record.second, record.third));
  }
}

}  // namespace game
