// Level configuration files: the level's own keys, the medal marks, the button switches and
// the price tables that every read appends to.
#include "game/app/LevelConfiguration.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace game;
using game::test::ConfigFiles;
using game::test::levelWith;

namespace {

// One price record, as the three values that getFirst, getSecond and getThird return, compared as
// exact floats.
struct SExpectedRecord {
  f32 first;
  f32 second;
  f32 third;
};

// Each read of a Properties element appends these six records to the first table. No test file
// writes them, so they come from the configuration itself and not from the file.
const SExpectedRecord kFirstTable[] = {
    {125, 12500, 5000},  {250, 22500, 6000},    {500, 40000, 7000},
    {1000, 75000, 9000}, {2500, 150000, 10000}, {5000, 250000, 12000},
};
// The four records that each read appends to the second table.
const SExpectedRecord kSecondTable[] = {{1, 50000, 5000}, {2, 90000, 7000}, {3, 125000, 10000}, {4, 150000, 12000}};

// The table holds the expected records repeated `reads` times, in order.
template <u32 N>
void expectTable(const array<GPriceInfo*>& table, const SExpectedRecord (&expected)[N], u32 reads) {
  // The size must be N times the number of reads: two reads of the six-record table give 12
  // entries. ASSERT stops before the loop would index past the end.
  ASSERT_EQ(table.size(), N * reads);
  for (u32 i = 0; i < table.size(); ++i) {
    // i % N walks the expected records again for each repeat, so entry 7 of a doubled first table
    // is checked against {250, 22500, 6000}.
    const SExpectedRecord& record = expected[i % N];
    EXPECT_EQ(table[i]->getFirst(), record.first) << i;
    EXPECT_EQ(table[i]->getSecond(), record.second) << i;
    EXPECT_EQ(table[i]->getThird(), record.third) << i;
    // Held once by the table and by nobody else.
    EXPECT_EQ(table[i]->getReferenceCount(), 1) << i;
  }
}

// Defaults shared by new, file-less and reader-less configurations. The marks are in milliseconds,
// since one day is bounded as 86400000: the level takes six minutes, gold one minute and silver
// 100 seconds.
void expectLevelDefaults(const GLevelConfiguration& config) {
  EXPECT_EQ(config.getWoodStonePanel(), 0);
  EXPECT_FALSE(config.hasFactory());
  EXPECT_EQ(config.getLevelTiming(), 360000.0f);
  EXPECT_EQ(config.getLevelTimingGold(), 60000.0f);
  EXPECT_EQ(config.getLevelTimingSilver(), 100000.0f);
  EXPECT_EQ(config.getCloudButton(), 1);
  EXPECT_EQ(config.getSunButton(), 1);
  EXPECT_EQ(config.getWindButton(), 1);
  EXPECT_EQ(config.getSnowButton(), 1);
  EXPECT_EQ(config.getRainButton(), 1);
  EXPECT_EQ(config.getPeremCloudyButton(), 1);
}

}  // namespace

TEST(LevelConfiguration, NewConfigurationHoldsTheDefaultsAndEmptyTables) {
  // Made on the heap and released with drop, because the configuration is reference counted.
  GLevelConfiguration* config = new GLevelConfiguration();
  expectLevelDefaults(*config);
  EXPECT_TRUE(config->getFirstPriceTable().empty());
  EXPECT_TRUE(config->getSecondPriceTable().empty());
  EXPECT_EQ(config->getObjectives().size(), 0u);
  // With nothing read, step 7 gives 50.
  EXPECT_EQ(config->getStepValue(7), 50);
  config->drop();
}

TEST(LevelConfiguration, OnlyTheGoldMarkGivenKeepsTheOtherMarks) {
  ConfigFiles files;
  GLevelConfiguration config;
  // Only the gold mark is written, so setting one mark must leave the other marks and the switches
  // at their defaults.
  files.load(config, levelWith("<float Name=\"LevelTimingGold\" Value=\"45000\"/>\n"), "LevelConfiguration3.xml");
  EXPECT_EQ(config.getLevelTimingGold(), 45000.0f);
  EXPECT_EQ(config.getLevelTimingSilver(), 100000.0f);
  EXPECT_EQ(config.getLevelTiming(), 360000.0f);
  EXPECT_EQ(config.getCloudButton(), 1);
}

TEST(LevelConfiguration, GoldMarkWrittenAsAnIntegerReadsAsZero) {
  ConfigFiles files;
  GLevelConfiguration config;
  quarl::test::LogCapture log;
  // The gold key written as an int is a type mismatch: the mark becomes 0 and does not keep 60000,
  // and exactly one warning names the key.
  files.load(config, levelWith("<int Name=\"LevelTimingGold\" Value=\"45000\"/>\n"));
  EXPECT_EQ(config.getLevelTimingGold(), 0.0f);
  EXPECT_EQ(log.count(ELL_WARNING), 1u);
  EXPECT_TRUE(log.contains("LevelTimingGold"));
}

TEST(LevelConfiguration, LevelKeysTakeTheirValues) {
  ConfigFiles files;
  GLevelConfiguration config;
  // Every level key gets a value unlike its default, so each getter is shown to read its own key.
  files.load(config, levelWith("<int Name=\"woodStonePanel\" Value=\"1\"/>\n"
                               "<bool Name=\"factory\" Value=\"true\"/>\n"
                               "<float Name=\"LevelTiming\" Value=\"300000\"/>\n"
                               "<float Name=\"LevelTimingGold\" Value=\"90000\"/>\n"
                               "<float Name=\"LevelTimingSilver\" Value=\"150000\"/>\n"
                               "<int Name=\"cloudButton\" Value=\"0\"/>\n"
                               "<int Name=\"sunButton\" Value=\"2\"/>\n"
                               "<int Name=\"windButton\" Value=\"3\"/>\n"
                               "<int Name=\"snowButton\" Value=\"4\"/>\n"
                               "<int Name=\"rainButton\" Value=\"5\"/>\n"
                               "<int Name=\"peremCloudyButton\" Value=\"6\"/>\n"));
  EXPECT_EQ(config.getWoodStonePanel(), 1);
  EXPECT_TRUE(config.hasFactory());
  EXPECT_EQ(config.getLevelTiming(), 300000.0f);
  EXPECT_EQ(config.getLevelTimingGold(), 90000.0f);
  EXPECT_EQ(config.getLevelTimingSilver(), 150000.0f);
  EXPECT_EQ(config.getCloudButton(), 0);
  EXPECT_EQ(config.getSunButton(), 2);
  EXPECT_EQ(config.getWindButton(), 3);
  EXPECT_EQ(config.getSnowButton(), 4);
  EXPECT_EQ(config.getRainButton(), 5);
  EXPECT_EQ(config.getPeremCloudyButton(), 6);
}

TEST(LevelConfiguration, GameConfigurationKeysAreNotLevelKeys) {
  ConfigFiles files;
  GLevelConfiguration config;
  quarl::test::LogCapture log;
  // CloudPrice is a game configuration key; the level reader passes it without a warning.
  files.load(config, levelWith("<float Name=\"CloudPrice\" Value=\"1\"/>\n"));
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST(LevelConfiguration, EveryReadAppendsBothPriceTables) {
  ConfigFiles files;
  GLevelConfiguration once;
  // One read appends exactly one copy of each table.
  files.load(once, levelWith(""));
  expectTable(once.getFirstPriceTable(), kFirstTable, 1);
  expectTable(once.getSecondPriceTable(), kSecondTable, 1);

  GLevelConfiguration twice;
  // Two Properties elements in one file: each appends both tables, and the second, empty one
  // leaves the first one's cloudButton in place.
  files.load(twice,
             "<Level><Properties><int Name=\"cloudButton\" Value=\"0\"/></Properties>\n"
             "<Properties/></Level>\n",
             "twice.xml");
  expectTable(twice.getFirstPriceTable(), kFirstTable, 2);
  expectTable(twice.getSecondPriceTable(), kSecondTable, 2);
  // The second element has no cloudButton: the first one's value stays.
  EXPECT_EQ(twice.getCloudButton(), 0);
}

TEST(LevelConfiguration, FileWithoutPropertiesKeepsEveryDefault) {
  ConfigFiles files;
  GLevelConfiguration config;
  // With no Properties element, no table is appended and the level number stays -1.
  files.load(config, "<Level></Level>");
  expectLevelDefaults(config);
  EXPECT_TRUE(config.getFirstPriceTable().empty());
  EXPECT_EQ(config.getLevelNumber(), -1);
}

TEST(LevelConfiguration, MissingFileGivesNoReader) {
  ConfigFiles files;
  // The file does not exist, so the file system returns no reader.
  io::IXMLReader* reader = files.fileSystem->createXMLReader(quarl::test::wide(files.dir.file("scenes/none.xml")));
  EXPECT_EQ(reader, nullptr);
  GLevelConfiguration config;
  // A null reader is accepted and changes nothing.
  config.load(reader);
  expectLevelDefaults(config);
}

// A medal time mark that is no finite number or is outside 0 to one day is passed over with one
// line naming the file: the mark keeps its default, so no mark grades every play time.
TEST(LevelConfiguration, MedalTimeMarksOutsideZeroToOneDayArePassedOverWithALineNamingTheFile) {
  // One case per mark and value: the logged line expected after the file name, and the mark the
  // getter must give afterwards.
  const struct {
    const char* key;
    const char* value;
    // The line after the file name; empty when the mark is taken.
    const char* line;
    // The mark after loading: the written value when taken, the default when passed over.
    f32 mark;
  } cases[] = {
      {"LevelTimingGold", "nan", "LevelTimingGold \"nan\" is not a finite number: passed over, 60000 kept", 60000.0f},
      {"LevelTimingGold", "inf", "LevelTimingGold \"inf\" is not a finite number: passed over, 60000 kept", 60000.0f},
      {"LevelTimingSilver", "-3e38", "LevelTimingSilver -3e+38 is outside 0 to 86400000: passed over, 100000 kept", 100000.0f},
      {"LevelTimingSilver", "-1", "LevelTimingSilver -1 is outside 0 to 86400000: passed over, 100000 kept", 100000.0f},
      {"LevelTiming", "3e38", "LevelTiming 3e+38 is outside 0 to 86400000: passed over, 360000 kept", 360000.0f},
      // The float next above one day.
      {"LevelTiming", "86400008", "LevelTiming 8.64e+07 is outside 0 to 86400000: passed over, 360000 kept", 360000.0f},
      {"LevelTiming", "86400000", "", 86400000.0f},
      {"LevelTimingGold", "0", "", 0.0f},
      // Numbers the plain float reader would take: every mark goes through the bounds.
      {"LevelTimingGold", "-5", "LevelTimingGold -5 is outside 0 to 86400000: passed over, 60000 kept", 60000.0f},
      {"LevelTimingGold", "1e12", "LevelTimingGold 1e+12 is outside 0 to 86400000: passed over, 60000 kept", 60000.0f},
      {"LevelTimingSilver", "1e12", "LevelTimingSilver 1e+12 is outside 0 to 86400000: passed over, 100000 kept", 100000.0f},
      {"LevelTiming", "-5", "LevelTiming -5 is outside 0 to 86400000: passed over, 360000 kept", 360000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    // A fresh directory and file system per case, so no file from one case is read in another.
    ConfigFiles files;
    const std::string path = quarl::test::narrow(files.write(
        "level.xml", levelWith(std::string("<float Name=\"") + c.key + "\" Value=\"" + c.value + "\"/>\n")));
    GLevelConfiguration config;
    quarl::test::LogCapture log;
    // loadFile succeeds even when a mark is passed over; only the value and the log differ.
    EXPECT_TRUE(config.loadFile(files.fileSystem, path));
    const std::string key = c.key;
    // Picks the getter that matches the case's key.
    EXPECT_EQ(key == "LevelTimingGold" ? config.getLevelTimingGold()
                                      : key == "LevelTimingSilver" ? config.getLevelTimingSilver() : config.getLevelTiming(),
              c.mark);
    if (*c.line == 0) {
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    EXPECT_EQ(log.lines.size(), 1u);
    // Stops before log.lines[0] is read unless exactly one line is there.
    if (log.lines.size() != 1u) continue;
    // Expected form: the path, then ": ", then the message, such as "<path>: LevelTiming -5 is
    // outside 0 to 86400000: passed over, 360000 kept".
    EXPECT_EQ(log.lines[0].second, path + ": " + c.line);
  }
}
