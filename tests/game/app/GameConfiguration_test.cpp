// The game configuration read from real files: defaults of every own key and building row,
// the wrong-type rule, weather lists that grow, and the node loop's bounds.
#include "game/app/GameConfiguration.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Vector.h"
#include "engine/platform/FileSystem.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace game;
using game::test::ConfigFiles;
using game::test::levelWith;

namespace {

// One expected building row: key is the element name, the building name followed by its level
// digit, level runs from 1 to 4, and value is the vector the configuration should give for that
// type and level.
struct SRow {
  std::string key;
  u32 type;
  u32 level;
  vector3df value;
};

// Every building row with its default, as the balance sheet gives them.
std::vector<SRow> defaultRows() {
  // Each table holds one row per level, indexed by level minus one, with three components per row;
  // the dear table's second component differs from the first from level 2 on, so a component swap
  // would show there.
  const f32 cheap[4][3] = {{110, 110, 110}, {200, 200, 200}, {300, 300, 300}, {400, 400, 400}};
  const f32 orange[4][3] = {{150, 150, 150}, {300, 300, 300}, {450, 450, 450}, {600, 600, 600}};
  const f32 dear[4][3] = {{200, 200, 200}, {300, 350, 350}, {400, 500, 500}, {500, 650, 650}};
  // Binds each building name and type to one of the three tables through a pointer to its first
  // row of three floats.
  const struct {
    const char* name;
    u32 type;
    const f32 (*values)[3];
  } curves[] = {
      {"CornFarm", BuildingType::CornFarm, cheap},       {"GrapeFarm", BuildingType::GrapeFarm, dear},
      {"OrangeFarm", BuildingType::OrangeFarm, orange},  {"WheatFarm", BuildingType::WheatFarm, dear},
      {"AnanasFarm", BuildingType::AnanasFarm, dear},    {"BananaFarm", BuildingType::BananaFarm, dear},
      {"MelonFarm", BuildingType::MelonFarm, dear},      {"CoffeFarm", BuildingType::CoffeFarm, dear},
      {"SunStation", BuildingType::SunStation, cheap},   {"WindStation", BuildingType::WindStation, cheap},
      {"LightningStation", BuildingType::LightningStation, cheap},
  };
  // Eleven buildings times four levels give the 44 rows checked below; for WheatFarm at level 3
  // the key is "WheatFarm3" and the value comes from dear[2], which is (400, 500, 500).
  std::vector<SRow> rows;
  for (const auto& curve : curves) {
    for (u32 level = 1; level <= 4; ++level) {
      const f32* v = curve.values[level - 1];
      rows.push_back({std::string(curve.name) + char('0' + level), curve.type, level, vector3df(v[0], v[1], v[2])});
    }
  }
  return rows;
}

// Checks every default the configuration sets for itself; weather timing at level n is 100 + 100 *
// n, so level 1 is 200 and level 4 is 500, the same values the warnings in later tests say are
// kept.
void expectOwnDefaults(const GGameConfiguration& config) {
  EXPECT_EQ(config.getCloudPrice(), 100);
  EXPECT_EQ(config.getSunPrice(), 200);
  EXPECT_EQ(config.getWindPrice(), 300);
  EXPECT_EQ(config.getSnowPrice(), 400);
  EXPECT_EQ(config.getRainPrice(), 150);
  EXPECT_EQ(config.getLightningPrice(), 100);
  EXPECT_EQ(config.getPeremCloudyPrice(), 100);
  EXPECT_EQ(config.getHummerPrice(), 25);
  EXPECT_EQ(config.getMineEnergyPrice(), 100);
  EXPECT_EQ(config.getProcessingPrice(), 50);
  EXPECT_EQ(config.getMinePurchasePrice(), 250);
  for (u32 level = 1; level <= 4; ++level) EXPECT_EQ(config.getWeatherTiming(level), s32(100 + 100 * level));
  const std::vector<SRow> rows = defaultRows();
  // The count is checked before the loop, so a building dropped from the table fails here instead
  // of passing with fewer checks.
  ASSERT_EQ(rows.size(), 44u);
  for (const SRow& row : rows) {
    EXPECT_EQ(config.getBuildingRow(row.type, row.level), row.value) << row.key;
  }
  // Every crop index below kCropCount starts with an empty weather list; stations lie outside this
  // range.
  for (u32 crop = 0; crop < BuildingType::kCropCount; ++crop) EXPECT_TRUE(config.getCropWeather(crop).empty());
}

}  // namespace

// A configuration made with new is released with drop rather than delete; before any properties
// are read its level number is -1 and it has no objectives.
TEST(GameConfiguration, NewConfigurationHoldsEveryDefault) {
  GGameConfiguration* config = new GGameConfiguration();
  expectOwnDefaults(*config);
  EXPECT_EQ(config->getLevelNumber(), -1);
  EXPECT_EQ(config->getObjectives().size(), 0u);
  config->drop();
}

// The self-closing and the open-and-close spellings of an empty Properties element must act the
// same; each gets a fresh folder and configuration so the cases stay apart.
TEST(GameConfiguration, EmptyPropertiesElementKeepsEveryDefault) {
  for (const char* properties : {"<Properties/>", "<Properties></Properties>"}) {
    ConfigFiles files;
    GGameConfiguration config;
    files.load(config, std::string("<Level>") + properties + "</Level>");
    expectOwnDefaults(config);
    // Reading properties fixes the level number, even from an empty name.
    EXPECT_EQ(config.getLevelNumber(), 0) << properties;
  }
}

// Without a Properties element nothing is read, so the level number stays -1, unlike the
// empty-element case above, where it becomes 0.
TEST(GameConfiguration, DocumentWithoutPropertiesReadsNothing) {
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config, "<Level><Objectives/></Level>");
  expectOwnDefaults(config);
  EXPECT_EQ(config.getLevelNumber(), -1);
}

TEST(GameConfiguration, EveryBuildingRowIsReadUnderItsOwnKey) {
  // Each row gets a value no other row has, so a key read into the wrong slot shows.
  std::string values;
  std::vector<SRow> rows = defaultRows();
  for (u32 i = 0; i < rows.size(); ++i) {
    // Row i gets (i, i + 0.5, 1000 + i); for i = 5, which is GrapeFarm2, the element value is
    // "5;5.5;1005", the three components separated by semicolons.
    rows[i].value = vector3df(f32(i), f32(i) + 0.5f, f32(1000 + i));
    values += std::string("<vector3d Name=\"") + rows[i].key + "\" Value=\"" + std::to_string(i) + ";" +
              std::to_string(i) + ".5;" + std::to_string(1000 + i) + "\"/>\n";
  }
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config, levelWith(values));
  for (const SRow& row : rows) EXPECT_EQ(config.getBuildingRow(row.type, row.level), row.value) << row.key;
  // Outside the table there is no row.
  EXPECT_EQ(config.getBuildingRow(BuildingType::CornFarm, 0), vector3df());
  EXPECT_EQ(config.getBuildingRow(BuildingType::CornFarm, 5), vector3df());
  EXPECT_EQ(config.getBuildingRow(BuildingType::kPricedCount, 1), vector3df());
}

TEST(GameConfiguration, OwnKeysTakeTheirValues) {
  ConfigFiles files;
  GGameConfiguration config;
  // hummerPrice and mineEnergyPrice are spelled with a lowercase first letter, as the
  // configuration reads them; ProcessingPrice and MinePurchasePrice are left out and keep their
  // defaults.
  files.load(config, levelWith("<int Name=\"CloudPrice\" Value=\"11\"/>\n"
                               "<int Name=\"SunPrice\" Value=\"12\"/>\n"
                               "<int Name=\"WindPrice\" Value=\"13\"/>\n"
                               "<int Name=\"SnowPrice\" Value=\"14\"/>\n"
                               "<int Name=\"RainPrice\" Value=\"15\"/>\n"
                               "<int Name=\"LightningPrice\" Value=\"16\"/>\n"
                               "<int Name=\"PeremCloudyPrice\" Value=\"17\"/>\n"
                               "<int Name=\"hummerPrice\" Value=\"18\"/>\n"
                               "<int Name=\"mineEnergyPrice\" Value=\"19\"/>\n"
                               "<int Name=\"Farm1WeatherTiming\" Value=\"21\"/>\n"
                               "<int Name=\"Farm2WeatherTiming\" Value=\"22\"/>\n"
                               "<int Name=\"Farm3WeatherTiming\" Value=\"23\"/>\n"
                               "<int Name=\"Farm4WeatherTiming\" Value=\"24\"/>\n"));
  EXPECT_EQ(config.getCloudPrice(), 11);
  EXPECT_EQ(config.getSunPrice(), 12);
  EXPECT_EQ(config.getWindPrice(), 13);
  EXPECT_EQ(config.getSnowPrice(), 14);
  EXPECT_EQ(config.getRainPrice(), 15);
  EXPECT_EQ(config.getLightningPrice(), 16);
  EXPECT_EQ(config.getPeremCloudyPrice(), 17);
  EXPECT_EQ(config.getHummerPrice(), 18);
  EXPECT_EQ(config.getMineEnergyPrice(), 19);
  // FarmNWeatherTiming feeds getWeatherTiming(N), so the values 21 to 24 come back as 20 + level;
  // levels 0 and 5 have no slot and give 0.
  for (u32 level = 1; level <= 4; ++level) EXPECT_EQ(config.getWeatherTiming(level), s32(20 + level));
  EXPECT_EQ(config.getWeatherTiming(0), 0);
  EXPECT_EQ(config.getWeatherTiming(5), 0);
  // Keys are case-sensitive: "HummerPrice" would not be "hummerPrice".
  GGameConfiguration other;
  // A second file name in the same folder keeps the first document on disk; the misspelled key
  // leaves the default of 25.
  files.load(other, levelWith("<int Name=\"HummerPrice\" Value=\"99\"/>\n"), "other.xml");
  EXPECT_EQ(other.getHummerPrice(), 25);
}

// A known key under the wrong element type, including an element name the reader does not know,
// gives that key zero instead of its default and logs exactly one warning naming the key.
TEST(GameConfiguration, WrongElementTypeGivesZeroAndOneWarningPerKey) {
  struct SCase {
    const char* element;
    const char* key;
  };
  const SCase cases[] = {
      {"<float Name=\"CloudPrice\" Value=\"150.5\"/>", "CloudPrice"},
      {"<string Name=\"Farm2WeatherTiming\" Value=\"300\"/>", "Farm2WeatherTiming"},
      {"<vector2d Name=\"OrangeFarm3\" Value=\"1;2\"/>", "OrangeFarm3"},
      {"<integer Name=\"RainPrice\" Value=\"5\"/>", "RainPrice"},
  };
  // Each case gets its own folder, configuration and log capture, so warnings from one case are
  // not counted in the next.
  for (const SCase& c : cases) {
    ConfigFiles files;
    GGameConfiguration config;
    quarl::test::LogCapture log;
    files.load(config, levelWith(std::string(c.element) + "\n"));
    EXPECT_EQ(log.count(ELL_WARNING), 1u) << c.element;
    EXPECT_TRUE(log.contains(c.key)) << c.element;
  }

  // All four wrong types in one document: each of their values becomes zero while untouched keys
  // such as SunPrice and OrangeFarm2 keep their defaults.
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config, levelWith("<float Name=\"CloudPrice\" Value=\"150.5\"/>\n"
                               "<string Name=\"Farm2WeatherTiming\" Value=\"300\"/>\n"
                               "<vector2d Name=\"OrangeFarm3\" Value=\"1;2\"/>\n"
                               "<integer Name=\"RainPrice\" Value=\"5\"/>\n"));
  EXPECT_EQ(config.getCloudPrice(), 0);
  EXPECT_EQ(config.getWeatherTiming(2), 0);
  EXPECT_EQ(config.getBuildingRow(BuildingType::OrangeFarm, 3), vector3df());
  EXPECT_EQ(config.getRainPrice(), 0);
  // Neighbours keep their defaults.
  EXPECT_EQ(config.getSunPrice(), 200);
  EXPECT_EQ(config.getBuildingRow(BuildingType::OrangeFarm, 2), vector3df(300, 300, 300));
}

TEST(GameConfiguration, WeatherListsKeepRepeatsAndGrowWithEveryPropertiesElement) {
  ConfigFiles files;
  GGameConfiguration config;
  // UTF-8 with its mark, so that the last entry holds a character above 8 bits.
  files.load(config,
             "\xEF\xBB\xBF<Level>\n"
             "<Properties>\n"
             "<stringwArray Name=\"CornFarmWeather\">\n"
             "  <stringw Value=\"RainCloud\"/>\n  <stringw Value=\"Sun\"/>\n  <stringw Value=\"RainCloud\"/>\n"
             "</stringwArray>\n"
             "<stringwArray Name=\"CoffeFarmWeather\"><stringw Value=\"Wind\"/></stringwArray>\n"
             "<int Name=\"CloudPrice\" Value=\"10\"/>\n"
             "<int Name=\"SunPrice\" Value=\"20\"/>\n"
             "</Properties>\n"
             "<Properties>\n"
             "<stringwArray Name=\"CornFarmWeather\"><stringw Value=\"\xC5\x81ight\"/></stringwArray>\n"
             "<int Name=\"CloudPrice\" Value=\"30\"/>\n"
             "</Properties>\n"
             "</Level>\n");
  // Corn gets three entries from the first Properties element and one from the second, so lists
  // append across elements and keep repeats in order.
  const array<stringc>& corn = config.getCropWeather(BuildingType::CornFarm);
  ASSERT_EQ(corn.size(), 4u);
  EXPECT_EQ(corn[0], "RainCloud");
  EXPECT_EQ(corn[1], "Sun");
  EXPECT_EQ(corn[2], "RainCloud");
  // Narrowed to the low byte of each unit: U+0141 becomes 'A'.
  EXPECT_EQ(corn[3], "Aight");
  ASSERT_EQ(config.getCropWeather(BuildingType::CoffeFarm).size(), 1u);
  EXPECT_EQ(config.getCropWeather(BuildingType::CoffeFarm)[0], "Wind");
  EXPECT_TRUE(config.getCropWeather(BuildingType::GrapeFarm).empty());
  EXPECT_TRUE(config.getCropWeather(BuildingType::SunStation).empty());
  // The second element overwrites what it holds and leaves the rest.
  EXPECT_EQ(config.getCloudPrice(), 30);
  EXPECT_EQ(config.getSunPrice(), 20);
}

// A single stringw under a weather key is the wrong type for the list: one warning names the key
// and the list stays empty.
TEST(GameConfiguration, WeatherListOfAnotherTypeAddsNothing) {
  ConfigFiles files;
  GGameConfiguration config;
  quarl::test::LogCapture log;
  files.load(config, levelWith("<stringw Name=\"MelonFarmWeather\" Value=\"Sun\"/>\n"));
  EXPECT_TRUE(config.getCropWeather(BuildingType::MelonFarm).empty());
  EXPECT_EQ(log.count(ELL_WARNING), 1u);
  EXPECT_TRUE(log.contains("MelonFarmWeather"));
}

TEST(GameConfiguration, EveryCropReadsItsOwnWeatherKey) {
  const struct {
    const char* key;
    u32 type;
  } crops[] = {
      {"CornFarmWeather", BuildingType::CornFarm},     {"OrangeFarmWeather", BuildingType::OrangeFarm},
      {"GrapeFarmWeather", BuildingType::GrapeFarm},   {"WheatFarmWeather", BuildingType::WheatFarm},
      {"BananaFarmWeather", BuildingType::BananaFarm}, {"MelonFarmWeather", BuildingType::MelonFarm},
      {"AnanasFarmWeather", BuildingType::AnanasFarm}, {"CoffeFarmWeather", BuildingType::CoffeFarm},
  };
  // Each crop's single entry is its own key, so a key read into another crop's list shows up as a
  // wrong string.
  std::string values;
  for (const auto& crop : crops) {
    values += std::string("<stringwArray Name=\"") + crop.key + "\"><stringw Value=\"" + crop.key +
              "\"/></stringwArray>\n";
  }
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config, levelWith(values));
  for (const auto& crop : crops) {
    ASSERT_EQ(config.getCropWeather(crop.type).size(), 1u) << crop.key;
    EXPECT_EQ(config.getCropWeather(crop.type)[0], crop.key);
  }
}

// Text after the closing Level tag is not read, so the second CloudPrice of 2 never replaces 1.
TEST(GameConfiguration, ReadingStopsAtTheEndOfLevel) {
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config,
             "<Level><Properties><int Name=\"CloudPrice\" Value=\"1\"/></Properties></Level>\n"
             "<Properties><int Name=\"CloudPrice\" Value=\"2\"/></Properties>\n");
  EXPECT_EQ(config.getCloudPrice(), 1);
}

// A Properties element is read wherever it sits before Level ends, even inside another element or
// under another root.
TEST(GameConfiguration, PropertiesAnywhereBeforeTheEndOfLevelCount) {
  ConfigFiles files;
  GGameConfiguration config;
  files.load(config,
             "<Root><Other><Properties><int Name=\"SunPrice\" Value=\"7\"/></Properties></Other>\n"
             "<Level><Properties><int Name=\"WindPrice\" Value=\"8\"/></Properties></Level></Root>\n");
  EXPECT_EQ(config.getSunPrice(), 7);
  EXPECT_EQ(config.getWindPrice(), 8);
}

TEST(GameConfiguration, ReadsTheEnginesOwnUtf16PropertyXml) {
  // The properties are written by the engine's own collection and XML writer, so the test covers
  // the format the engine produces and not only hand-written text.
  CPropertyCollection* properties = new CPropertyCollection();
  properties->setInt("RainPrice", 175);
  properties->setStringW("Name", u"7 Meadow");
  PropertyHolder row;
  makeVector3dProperty(row, vector3df(1.5f, 2.5f, 3.5f));
  properties->setProperty("WheatFarm2", row);

  ConfigFiles files;
  // Writing empty bytes creates the file and gives its full path; the XML writer then writes over
  // it.
  const stringw path = files.write("GameConfiguration.xml", "");
  io::IXMLWriter* writer = files.fileSystem->createXMLWriter(path);
  ASSERT_NE(writer, nullptr);
  writer->writeXMLHeader();
  writer->writeElement(u"Level");
  writer->writeLineBreak();
  properties->writeToXml(writer, false, stringw(), true);
  writer->writeClosingTag(u"Level");
  writer->writeLineBreak();
  writer->drop();
  properties->drop();

  io::IXMLReader* reader = files.fileSystem->createXMLReader(path);
  ASSERT_NE(reader, nullptr);
  GGameConfiguration config;
  config.load(reader);
  reader->drop();
  EXPECT_EQ(config.getRainPrice(), 175);
  // The level number is taken from the leading number of the Name value: "7 Meadow" gives 7, and
  // an empty name gives 0, as the empty-Properties test shows.
  EXPECT_EQ(config.getName(), u"7 Meadow");
  EXPECT_EQ(config.getLevelNumber(), 7);
  EXPECT_EQ(config.getBuildingRow(BuildingType::WheatFarm, 2), vector3df(1.5f, 2.5f, 3.5f));
}

// A null reader is accepted and changes nothing, and the level number stays -1.
TEST(GameConfiguration, NullReaderReadsNothing) {
  GGameConfiguration config;
  config.load(nullptr);
  expectOwnDefaults(config);
  EXPECT_EQ(config.getLevelNumber(), -1);
}

// Index 0 gives 0, and every index from 1 up gives 50, including the largest u32, so an index past
// the end is clamped to the last element instead of reading out of bounds.
TEST(GameConfiguration, StepTableGivesItsLastElementPastTheEnd) {
  GGameConfiguration config;
  EXPECT_EQ(config.getStepValue(0), 0);
  EXPECT_EQ(config.getStepValue(1), 50);
  EXPECT_EQ(config.getStepValue(2), 50);
  EXPECT_EQ(config.getStepValue(0xFFFFFFFFu), 50);
}

// A negative price would become a huge unsigned price in the level, and a row amount out of
// range an undefined conversion: each is passed over with one line naming the file, and the
// value keeps what it had. The bounds themselves are taken.
TEST(GameConfiguration, NegativePricesAndRowAmountsOutOfRangeArePassedOverWithALine) {
  struct SCase {
    const char* element;
    // The line's start after the file name; empty when the value is taken.
    const char* line;
  };
  // The common end of every row-range warning; it is checked only for the vector3d cases.
  const char* const row = "holds an amount outside 0 to 100000000: passed over";
  // Zero is the lowest price taken; -150 and -1 are passed over with the kept default named. A
  // vector is rejected when any component is outside the range, and 100000000 is the highest
  // amount taken.
  const SCase cases[] = {
      {"<int Name=\"CloudPrice\" Value=\"-150\"/>", "CloudPrice -150 is below 0: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"-1\"/>", "mineEnergyPrice -1 is below 0: passed over, 100 kept"},
      {"<int Name=\"RainPrice\" Value=\"0\"/>", ""},
      {"<vector3d Name=\"CornFarm2\" Value=\"-200;-200;-200\"/>", "CornFarm2 \""},
      {"<vector3d Name=\"OrangeFarm1\" Value=\"3e38;0;0\"/>", "OrangeFarm1 \""},
      // The float next above the bound.
      {"<vector3d Name=\"WindStation1\" Value=\"0;100000008;0\"/>", "WindStation1 \""},
      {"<vector3d Name=\"SunStation4\" Value=\"0;0;100000000\"/>", ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.element);
    ConfigFiles files;
    // The wide path from write is narrowed because loadFile takes a narrow path and the warning
    // line starts with that same path.
    const std::string path = quarl::test::narrow(files.write("game.xml", levelWith(std::string(c.element) + "\n")));
    GGameConfiguration config;
    quarl::test::LogCapture log;
    // Each document here has a closed Level element, so loadFile reports a whole read even when a
    // value is passed over.
    EXPECT_TRUE(config.loadFile(files.fileSystem, path));
    const bool taken = *c.line == 0;
    EXPECT_EQ(log.count(ELL_WARNING), taken ? 0u : 1u);
    if (!taken) {
      EXPECT_TRUE(log.contains(path + ": " + c.line));
      // Index 1 is 'v' only for "<vector3d" elements, which picks out the row cases.
      if (c.element[1] == 'v') {
        EXPECT_TRUE(log.contains(row));
      }
    }
    // After every case the defaults must still hold, except the two taken values: RainPrice 0 and
    // SunStation4 at (0, 0, 100000000).
    EXPECT_EQ(config.getCloudPrice(), 100);
    EXPECT_EQ(config.getMineEnergyPrice(), 100);
    const std::string element = c.element;
    EXPECT_EQ(config.getRainPrice(), element.find("RainPrice") != std::string::npos ? 0 : 150);
    EXPECT_EQ(config.getBuildingRow(BuildingType::CornFarm, 2), vector3df(200, 200, 200));
    EXPECT_EQ(config.getBuildingRow(BuildingType::OrangeFarm, 1), vector3df(150, 150, 150));
    EXPECT_EQ(config.getBuildingRow(BuildingType::WindStation, 1), vector3df(110, 110, 110));
    EXPECT_EQ(config.getBuildingRow(BuildingType::SunStation, 4),
              element.find("SunStation4") != std::string::npos ? vector3df(0, 0, 100000000) : vector3df(400, 400, 400));
  }
}

// Whether a file read as a whole configuration: what opens and ends its "Level" element.
TEST(GameConfiguration, AFileReadsWholeOnlyWhenItsLevelElementEnds) {
  // A null entry for bytes means no file is written, and "/" means a folder is made at the file's
  // path.
  const struct {
    const char* what;
    const char* bytes;  // null: no file; "/": a folder
    bool whole;
  } cases[] = {
      {"missing", nullptr, false},
      {"a folder", "/", false},
      {"empty", "", false},
      {"cut inside Properties", "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n<int Name=\"CloudPrice\" Value=\"7\"/>\n", false},
      {"random bytes", "\x89\x01\xfe<\x13garbage&;\xff\x7f", false},
      {"another root", "<Levels></Levels>", false},
      {"an empty Level element", "<Level/>", true},
      {"a whole file", "<Level><Properties><int Name=\"CloudPrice\" Value=\"7\"/></Properties></Level>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigFiles files;
    const std::string path = files.dir.file("GameConfiguration.xml");
    if (c.bytes && std::string(c.bytes) == "/") {
      // The folder takes the file's name, so opening the path finds a directory instead of a file.
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    } else if (c.bytes) {
      files.write("GameConfiguration.xml", c.bytes);
    }
    GGameConfiguration config;
    EXPECT_EQ(config.loadFile(files.fileSystem, path), c.whole);
    // The source name is set to the path even when the read fails, so callers can name the file in
    // their messages.
    EXPECT_EQ(config.getSourceName(), path);
  }
}

// Every number of the file that reads as no number of its type ("nan" and "abc" read as 0, an
// int past the s32 range is held at its end), that is not finite, or that is outside what its
// key can take is passed over with one line naming the file; the value keeps what it had. The
// wrong-type line names the file too.
TEST(GameConfiguration, NumbersThatAreNoNumberOrOutsideTheirKeysRangeArePassedOverWithALineNamingTheFile) {
  struct SCase {
    const char* element;
    // The line after the file name; empty when the value is taken.
    const char* line;
  };
  // Prices are taken from 0 to 100000000 and weather timings from 0 to 86400000. 2147483648 and
  // -2147483649 lie just past the s32 range and read as no int, while 2147483647 fits an int but
  // is above the key's bound. Floats must be finite: 1e39 is past the float range, 3e38 is inside
  // it, and -.5 is taken.
  const SCase cases[] = {
      {"<int Name=\"CloudPrice\" Value=\"nan\"/>", "CloudPrice \"nan\" is not a number an int holds: passed over, 100 kept"},
      {"<int Name=\"CloudPrice\" Value=\"abc\"/>", "CloudPrice \"abc\" is not a number an int holds: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"99999999999\"/>",
       "mineEnergyPrice \"99999999999\" is not a number an int holds: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"2147483648\"/>",
       "mineEnergyPrice \"2147483648\" is not a number an int holds: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"2147483647\"/>", "mineEnergyPrice 2147483647 is above 100000000: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"100000001\"/>", "mineEnergyPrice 100000001 is above 100000000: passed over, 100 kept"},
      {"<int Name=\"mineEnergyPrice\" Value=\"100000000\"/>", ""},
      {"<int Name=\"SunPrice\" Value=\"100000001\"/>", "SunPrice 100000001 is above 100000000: passed over, 200 kept"},
      {"<int Name=\"Farm1WeatherTiming\" Value=\"-5\"/>", "Farm1WeatherTiming -5 is below 0: passed over, 200 kept"},
      {"<int Name=\"Farm2WeatherTiming\" Value=\"2147483647\"/>", "Farm2WeatherTiming 2147483647 is above 86400000: passed over, 300 kept"},
      {"<int Name=\"Farm3WeatherTiming\" Value=\"86400001\"/>", "Farm3WeatherTiming 86400001 is above 86400000: passed over, 400 kept"},
      {"<int Name=\"Farm3WeatherTiming\" Value=\"86400000\"/>", ""},
      {"<int Name=\"Farm4WeatherTiming\" Value=\"0\"/>", ""},
      {"<int Name=\"Farm4WeatherTiming\" Value=\"-2147483649\"/>",
       "Farm4WeatherTiming \"-2147483649\" is not a number an int holds: passed over, 500 kept"},
      {"<float Name=\"StartEnergy\" Value=\"nan\"/>", "StartEnergy \"nan\" is not a finite number: passed over, 0 kept"},
      {"<float Name=\"StartMoney\" Value=\"inf\"/>", "StartMoney \"inf\" is not a finite number: passed over, 0 kept"},
      {"<float Name=\"StartMoney\" Value=\"-nan\"/>", "StartMoney \"-nan\" is not a finite number: passed over, 0 kept"},
      {"<float Name=\"StartMoney\" Value=\"1e39\"/>", "StartMoney \"1e39\" is not a finite number: passed over, 0 kept"},
      {"<float Name=\"StartMoney\" Value=\"3e38\"/>", ""},
      {"<float Name=\"StartMoney\" Value=\"-.5\"/>", ""},
      {"<vector3d Name=\"CornFarm1\" Value=\"nan;1;1\"/>", "CornFarm1 \"nan;1;1\" is not a list of finite numbers: passed over"},
      {"<vector3d Name=\"CornFarm1\" Value=\"1;1e39;1\"/>", "CornFarm1 \"1;1e39;1\" is not a list of finite numbers: passed over"},
      {"<vector3d Name=\"CornFarm1\" Value=\"1;.5;1\"/>", "CornFarm1 \"1;.5;1\" is not a list of finite numbers: passed over"},
      {"<vector3d Name=\"CornFarm1\" Value=\"1;2;3\"/>", ""},
      {"<vector2d Name=\"BuildingsSellTime\" Value=\"inf;5\"/>", "BuildingsSellTime \"inf;5\" is not a list of finite numbers: passed over"},
      {"<float Name=\"CloudPrice\" Value=\"150.5\"/>", "Configuration value CloudPrice is a float, not a int: taken as zero"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.element);
    ConfigFiles files;
    const std::string path = quarl::test::narrow(files.write("game.xml", levelWith(std::string(c.element) + "\n")));
    GGameConfiguration config;
    // A second fresh configuration gives the expected defaults, so the checks follow the
    // configuration's own defaults instead of numbers repeated here.
    GGameConfiguration defaults;
    quarl::test::LogCapture log;
    EXPECT_TRUE(config.loadFile(files.fileSystem, path));
    const std::string element = c.element;
    // A taken value must log no warning; its other checks are skipped.
    if (*c.line == 0) {
      EXPECT_EQ(log.count(ELL_WARNING), 0u);
      continue;
    }
    // All captured lines are counted, not only warnings, so a second message of any level fails
    // the case; the continue keeps lines[0] from being read when the count is wrong.
    EXPECT_EQ(log.lines.size(), 1u);
    if (log.lines.size() != 1u) continue;
    EXPECT_EQ(log.lines[0].second, path + ": " + c.line);
    // The wrong-type case sets CloudPrice to zero, so comparing it with the defaults would fail;
    // only its line is checked.
    if (element.find("150.5") != std::string::npos) continue;
    EXPECT_EQ(config.getCloudPrice(), defaults.getCloudPrice());
    EXPECT_EQ(config.getSunPrice(), defaults.getSunPrice());
    EXPECT_EQ(config.getMineEnergyPrice(), defaults.getMineEnergyPrice());
    for (u32 level = 1; level <= 4; ++level) EXPECT_EQ(config.getWeatherTiming(level), defaults.getWeatherTiming(level)) << level;
    // StartMoney and StartEnergy start at 0, as the "0 kept" lines say, and a passed-over value
    // leaves them there.
    EXPECT_EQ(config.getStartMoney(), 0.0f);
    EXPECT_EQ(config.getStartEnergy(), 0.0f);
    EXPECT_EQ(config.getBuildingRow(BuildingType::CornFarm, 1), defaults.getBuildingRow(BuildingType::CornFarm, 1));
    EXPECT_EQ(config.getBuildingsSellTime(), defaults.getBuildingsSellTime());
  }
}
