// The keys that the game configuration and the level configurations share, run on both
// classes: defaults, every key read into its own value, the level number from the name, the
// text lists, and the wrong-type rule.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Vector.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LevelConfiguration.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace game;
using game::test::ConfigFiles;
using game::test::levelWith;

namespace {

// Wraps a narrow literal in a NameId, so the name-list entries, which hold NameId values, are
// compared NameId to NameId.
NameId id(const char* text) { return NameId(stringc(text)); }

// Holds no state of its own; each typed test below builds its own TypeParam configuration and,
// where it reads, its own ConfigFiles.
template <typename T>
class SharedConfigurationKeys : public ::testing::Test {};

using ConfigurationClasses = ::testing::Types<GGameConfiguration, GLevelConfiguration>;
// Every TYPED_TEST below runs twice, once per listed class. A shared key that one class reads
// differently fails only in that class's instantiation.
TYPED_TEST_SUITE(SharedConfigurationKeys, ConfigurationClasses);

// Checks the values a configuration holds before any file is read. Most are not zero: the level
// number and level time start at -1, the setting index at 1, and the day length at 60.
TYPED_TEST(SharedConfigurationKeys, DefaultsBeforeAnyRead) {
  // Only constructed, never loaded, so every getter below shows the constructor's value.
  TypeParam config;
  EXPECT_TRUE(config.getName().empty());
  EXPECT_EQ(config.getLevelNumber(), -1);
  EXPECT_TRUE(config.getDescription().empty());
  EXPECT_EQ(config.getSettingIndex(), 1);
  // The four task slots start as tasks 1, 2, 3, 0 with counts 1, 1, 1, 0, so the slot with task 0
  // also has count 0.
  const s32 tasks[] = {1, 2, 3, 0};
  const s32 counts[] = {1, 1, 1, 0};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(config.getTask(i), tasks[i]);
    EXPECT_EQ(config.getTaskCount(i), counts[i]);
  }
  // Index 4 is one past the four slots; the expectation fixes its result at 0.
  EXPECT_EQ(config.getTask(4), 0);
  EXPECT_EQ(config.getStartMoney(), 0.0f);
  EXPECT_EQ(config.getStartEnergy(), 0.0f);
  EXPECT_EQ(config.getStartEmptyCloudCount(), 0);
  EXPECT_EQ(config.getStartRainCloudCount(), 0);
  EXPECT_EQ(config.getStartLightningCloudCount(), 0);
  EXPECT_EQ(config.getStartSunCount(), 0);
  EXPECT_EQ(config.getStartWindCount(), 0);
  EXPECT_TRUE(config.getUnlockLevels().empty());
  EXPECT_TRUE(config.getAvailableBuildingsForBuild().empty());
  // A level time of -1 and a level number of -1 both mean "not set".
  EXPECT_EQ(config.getLevelTime(), -1);
  EXPECT_EQ(config.getScore(), 0);
  EXPECT_EQ(config.getExpertScore(), 0);
  EXPECT_EQ(config.getDayLength(), 60);
  EXPECT_EQ(config.getInitMoney(), 0.0f);
  EXPECT_EQ(config.getInitRating(), 0.0f);
  EXPECT_EQ(config.getInitMaterialsCount(), 0.0f);
  EXPECT_EQ(config.getInitWorkersCount(), 0);
  EXPECT_EQ(config.getIncomeBonus1(), 0.0f);
  EXPECT_EQ(config.getIncomeBonus2(), 0.0f);
  EXPECT_TRUE(config.getPyramidIncomeBonusPlaces().empty());
  EXPECT_EQ(config.getStationIncomeBonus1(), 0.0f);
  EXPECT_EQ(config.getStationIncomeBonus2(), 0.0f);
  EXPECT_TRUE(config.getStationIncomeBonus1BuildingTypes().empty());
  EXPECT_TRUE(config.getStationIncomeBonus2BuildingTypes().empty());
  // The three time ranges and the price multiplier default to non-zero pairs: 10000..60000 for
  // selling and buy requests, 10000..20000 for waiting, and 0.8..1.0 for the price. A file that
  // omits these keys runs with them.
  EXPECT_EQ(config.getBuildingsSellTime(), vector2df(10000, 60000));
  EXPECT_EQ(config.getBuildingsBuyRequestTime(), vector2df(10000, 60000));
  EXPECT_EQ(config.getBuildingsBuyRequestTimeWaiting(), vector2df(10000, 20000));
  EXPECT_EQ(config.getBuildingsBuyRequestPriceMultiplier(), vector2df(0.8f, 1.0f));
  // Each switch starts on, except the decorations flag below, so a file only names the switches it
  // turns off.
  EXPECT_TRUE(config.isRatingOn());
  EXPECT_TRUE(config.isClockOn());
  EXPECT_TRUE(config.isBuildingLevelOn());
  EXPECT_TRUE(config.isBuildingPlaceLuckinessOn());
  EXPECT_TRUE(config.isSellOn());
  EXPECT_FALSE(config.isNotOwnedDecorationsDirty());
  // A configuration names no objectives until a file adds them.
  EXPECT_EQ(config.getObjectives().size(), 0u);
}

// Gives every shared key a value different from its default. A key that is skipped, or read into
// another member, keeps or swaps a value and fails below.
TYPED_TEST(SharedConfigurationKeys, EveryKeyIsReadIntoItsOwnValue) {
  ConfigFiles files;
  TypeParam config;
  // Created before the load, so the expectation of zero warnings covers every element read.
  quarl::test::LogCapture log;
  // Every element here has the type the key expects; the wrong-type test below shows what a
  // mismatch does instead.
  files.load(config, levelWith("<stringw Name=\"Name\" Value=\"21\"/>\n"
                               "<stringw Name=\"Description\" Value=\"Harbour\"/>\n"
                               "<int Name=\"SettingIndex\" Value=\"2\"/>\n"
                               "<int Name=\"task1\" Value=\"11\"/>\n"
                               "<int Name=\"task2\" Value=\"12\"/>\n"
                               "<int Name=\"task3\" Value=\"13\"/>\n"
                               "<int Name=\"task4\" Value=\"14\"/>\n"
                               "<int Name=\"task1Count\" Value=\"21\"/>\n"
                               "<int Name=\"task2Count\" Value=\"22\"/>\n"
                               "<int Name=\"task3Count\" Value=\"23\"/>\n"
                               "<int Name=\"task4Count\" Value=\"24\"/>\n"
                               "<float Name=\"StartMoney\" Value=\"500.5\"/>\n"
                               "<float Name=\"StartEnergy\" Value=\"60.25\"/>\n"
                               "<int Name=\"StartEmptyCloudCount\" Value=\"1\"/>\n"
                               "<int Name=\"StartRainCloudCount\" Value=\"2\"/>\n"
                               "<int Name=\"StartLightningCloudCount\" Value=\"3\"/>\n"
                               "<int Name=\"StartSunCount\" Value=\"4\"/>\n"
                               "<int Name=\"StartWindCount\" Value=\"5\"/>\n"
                               "<string Name=\"UnlockLevels\" Value=\"22;23\"/>\n"
                               "<string Name=\"AvailableBuildingsForBuild\" Value=\"CornFarm\"/>\n"
                               "<int Name=\"LevelTime\" Value=\"900\"/>\n"
                               "<int Name=\"Score\" Value=\"31\"/>\n"
                               "<int Name=\"ExpertScore\" Value=\"32\"/>\n"
                               "<int Name=\"DayLength\" Value=\"33\"/>\n"
                               "<float Name=\"InitMoney\" Value=\"1.5\"/>\n"
                               "<float Name=\"InitRating\" Value=\"2.5\"/>\n"
                               "<float Name=\"InitMaterialsCount\" Value=\"3.5\"/>\n"
                               "<int Name=\"InitWorkersCount\" Value=\"34\"/>\n"
                               "<float Name=\"IncomeBonus1\" Value=\"4.5\"/>\n"
                               "<float Name=\"IncomeBonus2\" Value=\"5.5\"/>\n"
                               "<string Name=\"PyramidIncomeBonusPlaces\" Value=\"PlaceA\"/>\n"
                               "<float Name=\"StationIncomeBonus1\" Value=\"6.5\"/>\n"
                               "<float Name=\"StationIncomeBonus2\" Value=\"7.5\"/>\n"
                               "<string Name=\"StationIncomeBonus1BuildingTypes\" Value=\"SunStation\"/>\n"
                               "<string Name=\"StationIncomeBonus2BuildingTypes\" Value=\"WindStation\"/>\n"
                               "<vector2d Name=\"BuildingsSellTime\" Value=\"1;2\"/>\n"
                               "<vector2d Name=\"BuildingsBuyRequestTime\" Value=\"3;4\"/>\n"
                               "<vector2d Name=\"BuildingsBuyRequestTimeWaiting\" Value=\"5;6\"/>\n"
                               "<vector2d Name=\"BuildingsBuyRequestPriceMultiplier\" Value=\"7;8\"/>\n"
                               "<bool Name=\"IsRatingOn\" Value=\"false\"/>\n"
                               "<bool Name=\"IsClockOn\" Value=\"false\"/>\n"
                               "<bool Name=\"IsBuildingLevelOn\" Value=\"false\"/>\n"
                               "<bool Name=\"IsBuildingPlaceLuckinessOn\" Value=\"false\"/>\n"
                               "<bool Name=\"IsSellOn\" Value=\"false\"/>\n"
                               "<bool Name=\"IsNotOwnedDecorationsDirty\" Value=\"true\"/>\n"));
  // No warning means each key was accepted with its element type.
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
  EXPECT_EQ(config.getName(), u"21");
  // No key of its own holds the level number: it comes from the name "21".
  EXPECT_EQ(config.getLevelNumber(), 21);
  EXPECT_EQ(config.getDescription(), u"Harbour");
  EXPECT_EQ(config.getSettingIndex(), 2);
  for (u32 i = 0; i < 4; ++i) {
    // task1..task4 fill slots 0..3 in order (11..14, counts 21..24). An off-by-one between key and
    // slot would shift every value.
    EXPECT_EQ(config.getTask(i), s32(11 + i));
    EXPECT_EQ(config.getTaskCount(i), s32(21 + i));
  }
  EXPECT_EQ(config.getStartMoney(), 500.5f);
  EXPECT_EQ(config.getStartEnergy(), 60.25f);
  EXPECT_EQ(config.getStartEmptyCloudCount(), 1);
  EXPECT_EQ(config.getStartRainCloudCount(), 2);
  EXPECT_EQ(config.getStartLightningCloudCount(), 3);
  EXPECT_EQ(config.getStartSunCount(), 4);
  EXPECT_EQ(config.getStartWindCount(), 5);
  // "22;23" splits on the semicolon into two entries; the second keeps its text "23".
  ASSERT_EQ(config.getUnlockLevels().size(), 2u);
  EXPECT_EQ(config.getUnlockLevels()[1], "23");
  ASSERT_EQ(config.getAvailableBuildingsForBuild().size(), 1u);
  // Building names come back as NameId values, hence id().
  EXPECT_EQ(config.getAvailableBuildingsForBuild()[0], id("CornFarm"));
  EXPECT_EQ(config.getLevelTime(), 900);
  EXPECT_EQ(config.getScore(), 31);
  EXPECT_EQ(config.getExpertScore(), 32);
  EXPECT_EQ(config.getDayLength(), 33);
  EXPECT_EQ(config.getInitMoney(), 1.5f);
  EXPECT_EQ(config.getInitRating(), 2.5f);
  EXPECT_EQ(config.getInitMaterialsCount(), 3.5f);
  EXPECT_EQ(config.getInitWorkersCount(), 34);
  EXPECT_EQ(config.getIncomeBonus1(), 4.5f);
  EXPECT_EQ(config.getIncomeBonus2(), 5.5f);
  ASSERT_EQ(config.getPyramidIncomeBonusPlaces().size(), 1u);
  EXPECT_EQ(config.getPyramidIncomeBonusPlaces()[0], id("PlaceA"));
  EXPECT_EQ(config.getStationIncomeBonus1(), 6.5f);
  EXPECT_EQ(config.getStationIncomeBonus2(), 7.5f);
  ASSERT_EQ(config.getStationIncomeBonus1BuildingTypes().size(), 1u);
  EXPECT_EQ(config.getStationIncomeBonus1BuildingTypes()[0], id("SunStation"));
  ASSERT_EQ(config.getStationIncomeBonus2BuildingTypes().size(), 1u);
  EXPECT_EQ(config.getStationIncomeBonus2BuildingTypes()[0], id("WindStation"));
  // A vector2d text "1;2" fills x with 1 and y with 2, in that order.
  EXPECT_EQ(config.getBuildingsSellTime(), vector2df(1, 2));
  EXPECT_EQ(config.getBuildingsBuyRequestTime(), vector2df(3, 4));
  EXPECT_EQ(config.getBuildingsBuyRequestTimeWaiting(), vector2df(5, 6));
  EXPECT_EQ(config.getBuildingsBuyRequestPriceMultiplier(), vector2df(7, 8));
  EXPECT_FALSE(config.isRatingOn());
  EXPECT_FALSE(config.isClockOn());
  EXPECT_FALSE(config.isBuildingLevelOn());
  EXPECT_FALSE(config.isBuildingPlaceLuckinessOn());
  EXPECT_FALSE(config.isSellOn());
  // Each flag is the opposite of its default, so a flag that is never read fails here.
  EXPECT_TRUE(config.isNotOwnedDecorationsDirty());
}

// The level number is the integer at the very start of the name. "12 Dunes" stops at the space and
// gives 12, "-3rd" gives -3 and "+7" gives 7. A leading letter or space gives 0, so "L12" and "
// 12" give 0. After any load the number is at least 0, not the constructor's -1, even when the
// file has no name.
TYPED_TEST(SharedConfigurationKeys, LevelNumberIsTheLeadingIntegerOfTheName) {
  const struct {
    const char* element;
    s32 number;
  } cases[] = {
      {"<stringw Name=\"Name\" Value=\"12\"/>", 12},
      {"<stringw Name=\"Name\" Value=\"12 Dunes\"/>", 12},
      {"<stringw Name=\"Name\" Value=\"L12\"/>", 0},
      {"<stringw Name=\"Name\" Value=\" 12\"/>", 0},
      {"<stringw Name=\"Name\" Value=\"-3rd\"/>", -3},
      {"<stringw Name=\"Name\" Value=\"+7\"/>", 7},
      {"<stringw Name=\"Name\" Value=\"\"/>", 0},
      // A name of another type gives its text.
      {"<int Name=\"Name\" Value=\"40\"/>", 40},
      // No name at all: the empty name, number 0.
      {"<int Name=\"SettingIndex\" Value=\"2\"/>", 0},
  };
  // Each case gets its own files and configuration, so one case's name can't carry over into the
  // next.
  for (const auto& c : cases) {
    ConfigFiles files;
    TypeParam config;
    // The element is the only content of the level, which makes the last case a file that has no
    // Name key at all.
    files.load(config, levelWith(std::string(c.element) + "\n"));
    // The element text goes into the failure message to show which case failed.
    EXPECT_EQ(config.getLevelNumber(), c.number) << c.element;
  }
}

// The NameId lists split on ';', trim each piece and drop empty ones. "CornFarm; WindStation;;"
// gives two names. "\tA&#xA; ;B" gives A and B after the tab and the XML newline reference are
// trimmed and the blank piece is dropped. ";;" gives none.
TYPED_TEST(SharedConfigurationKeys, NameListsAreTrimmedWithoutEmptyPieces) {
  ConfigFiles files;
  TypeParam config;
  // stringw elements feed the same lists as string elements, so the element type doesn't change
  // the splitting.
  files.load(config, levelWith("<stringw Name=\"AvailableBuildingsForBuild\" Value=\"CornFarm; WindStation;;\"/>\n"
                               "<stringw Name=\"PyramidIncomeBonusPlaces\" Value=\"\tA&#xA; ;B\"/>\n"
                               "<string Name=\"StationIncomeBonus1BuildingTypes\" Value=\";;\"/>\n"
                               "<stringw Name=\"UnlockLevels\" Value=\"3;;5\"/>\n"));
  // Order follows the text: CornFarm first, WindStation second.
  const array<NameId>& buildings = config.getAvailableBuildingsForBuild();
  ASSERT_EQ(buildings.size(), 2u);
  EXPECT_EQ(buildings[0], id("CornFarm"));
  EXPECT_EQ(buildings[1], id("WindStation"));
  const array<NameId>& places = config.getPyramidIncomeBonusPlaces();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], id("A"));
  EXPECT_EQ(places[1], id("B"));
  // A list made only of separators ends empty rather than holding empty names.
  EXPECT_TRUE(config.getStationIncomeBonus1BuildingTypes().empty());
  // The unlock list keeps its pieces as written, the empty one too.
  const array<stringc>& unlock = config.getUnlockLevels();
  // "3;;5" gives three pieces: the unlock list, unlike the NameId lists, keeps the empty middle
  // one.
  ASSERT_EQ(unlock.size(), 3u);
  EXPECT_EQ(unlock[0], "3");
  EXPECT_EQ(unlock[1], "");
  EXPECT_EQ(unlock[2], "5");
}

// One document holds two Properties blocks. The second block's reads replace the first block's
// lists instead of adding to them. Its elements are of other types, which these text keys still
// accept.
TYPED_TEST(SharedConfigurationKeys, TextListsTakeTheTextOfAnyTypeAndAreReplacedByALaterRead) {
  ConfigFiles files;
  TypeParam config;
  quarl::test::LogCapture log;
  // A raw document, not passed through levelWith, because it needs two Properties blocks.
  files.load(config,
             "<Level>\n"
             "<Properties><string Name=\"UnlockLevels\" Value=\"1;2;3\"/>"
             "<string Name=\"AvailableBuildingsForBuild\" Value=\"A;B\"/></Properties>\n"
             "<Properties><int Name=\"UnlockLevels\" Value=\"7\"/>"
             "<vector2d Name=\"AvailableBuildingsForBuild\" Value=\"1;2\"/></Properties>\n"
             "</Level>\n");
  // The int and vector2d elements on text keys draw no warning: these keys take the element's text
  // whatever its type.
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
  // "1;2;3" from the first block is gone; only the "7" of the int element remains.
  ASSERT_EQ(config.getUnlockLevels().size(), 1u);
  EXPECT_EQ(config.getUnlockLevels()[0], "7");
  // The vector's text "1;2" splits into two names.
  ASSERT_EQ(config.getAvailableBuildingsForBuild().size(), 2u);
  // The vector2d's text "1;2" becomes the names "1" and "2", not numbers.
  EXPECT_EQ(config.getAvailableBuildingsForBuild()[0], id("1"));
  EXPECT_EQ(config.getAvailableBuildingsForBuild()[1], id("2"));
}

// A typed key read from an element of another type ends at zero (0, 0.0, false or a zero vector),
// not at its default. Each such key draws one warning that names it. Keys absent from the file
// keep their defaults.
TYPED_TEST(SharedConfigurationKeys, WrongElementTypeGivesZeroNotTheDefault) {
  ConfigFiles files;
  TypeParam config;
  quarl::test::LogCapture log;
  files.load(config, levelWith("<float Name=\"SettingIndex\" Value=\"2\"/>\n"
                               "<int Name=\"StartMoney\" Value=\"500\"/>\n"
                               "<int Name=\"IsSellOn\" Value=\"1\"/>\n"
                               "<vector3d Name=\"BuildingsSellTime\" Value=\"1;2;3\"/>\n"
                               "<string Name=\"DayLength\" Value=\"90\"/>\n"));
  // The default is 1, and the float element holds 2, yet the result is 0: the value is not
  // converted across types.
  EXPECT_EQ(config.getSettingIndex(), 0);
  // An int element holding 500 gives 0.0 for a float key, not 500.
  EXPECT_EQ(config.getStartMoney(), 0.0f);
  // isSellOn defaults to true; the int element turns it false rather than being read as 1.
  EXPECT_FALSE(config.isSellOn());
  // A vector3d for a vector2d key gives the zero vector, not the 10000..60000 default.
  EXPECT_EQ(config.getBuildingsSellTime(), vector2df());
  // The string "90" is not parsed for the int key: the result is 0, neither 90 nor the default 60.
  EXPECT_EQ(config.getDayLength(), 0);
  // Exactly five warnings, one per mismatched element, so no other element warned.
  EXPECT_EQ(log.count(ELL_WARNING), 5u);
  // Each warning carries its key's name, so the log shows which element was wrong.
  for (const char* key : {"SettingIndex", "StartMoney", "IsSellOn", "BuildingsSellTime", "DayLength"}) {
    EXPECT_TRUE(log.contains(key)) << key;
  }
  // Absent keys keep their defaults.
  EXPECT_TRUE(config.isClockOn());
  // LevelTime wasn't in the file, so it keeps -1, unlike the zeroed keys above.
  EXPECT_EQ(config.getLevelTime(), -1);
}

}  // namespace
