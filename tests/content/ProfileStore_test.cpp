// The profile store on real files: what a save writes byte for byte, what a load makes of
// hand-written and damaged files, the defaults and the player list's rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/PropertyData.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace quarl::content {
namespace {

using test::Dropper;
using test::ProfileFolders;
using test::readFileBytes;
using test::userFileWith;
using test::wide;
using test::writeFileBytes;

// gtest builds a new fixture object for each TEST_F, so every test starts from its own
// ProfileFolders and a file system made from them.
class ProfileStoreTest : public ::testing::Test {
protected:
  ProfileFolders folders;
  // Must stay declared after folders: members are initialised in declaration order, so folders is
  // already built when fileSystemFor reads it.
  Dropper<io::IFileSystem> files{test::fileSystemFor(folders)};

  // A store as the device makes it, with the game's defaults filled.
  CProfileManager* newStore() {
    // The caller owns the returned store; every test wraps it in a Dropper so it is dropped at
    // scope end.
    CProfileManager* store = new CProfileManager(files.get(), nullptr);
    // The defaults are filled before any load, so players read from a file also get them; the
    // count checks further down rely on these 44 game defaults.
    test::fillGameDefaults(*store);
    return store;
  }
  // Sorted, so comparisons with expected name lists do not depend on the order in which the folder
  // is listed.
  std::vector<std::string> userFolderFiles() const {
    std::vector<std::string> names = test::filesIn(folders.user);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A null profile maps to "(none)", so a missing active player can be compared as a string in
// EXPECT_EQ.
std::string nameOf(const CProfile* profile) { return profile ? test::narrow(profile->getName()) : "(none)"; }

// One fixture file is loaded, spot-checked value by value, and saved again; the saved bytes must
// equal the fixture exactly.
TEST_F(ProfileStoreTest, GoldenFileLoadsAndSavesBackByteForByte) {
  const std::string golden = readFileBytes(test::fixturePath("profile/ProfileGolden.dat"));
  ASSERT_FALSE(golden.empty());
  ASSERT_TRUE(writeFileBytes(folders.userFile(), golden));

  // Built directly rather than through newStore, so no game defaults are filled before the load.
  Dropper<CProfileManager> store(new CProfileManager(files.get(), nullptr));
  ASSERT_TRUE(store->loadProfiles());
  ASSERT_EQ(store->getProfileCount(), 2u);
  EXPECT_EQ(nameOf(store->getUserProfile(0)), "Anna");
  // The name mixes Latin, CJK and a character outside the BMP, which UTF-16 holds as a surrogate
  // pair.
  EXPECT_EQ(nameOf(store->getUserProfile(1)), "Zoë & 雨 \U0001F327");
  EXPECT_EQ(store->getCurrentProfile(), store->getUserProfile(1));
  EXPECT_FALSE(store->getCommonProfile()->getBool("FullScreen"));
  EXPECT_FLOAT_EQ(store->getCommonProfile()->getFloat("Gamma"), 0.5f);
  EXPECT_EQ(store->getUserProfile(0)->getInt("timeLevel1"), 93512);
  // The stored text holds XML-special characters, quotes and CR LF, so entity decoding is checked
  // as well.
  EXPECT_EQ(test::narrow(store->getUserProfile(0)->getStringW("SavedFileName")), "save & <one> \"a'b\"\r\nend");
  EXPECT_EQ(store->getUserProfile(1)->getInt("Level2"), -2);
  // Notes is a string array in the file; two entries must come back.
  EXPECT_EQ(propertyToStringWArray(store->getUserProfile(1)->getProperty("Notes")).size(), 2u);

  ASSERT_TRUE(store->saveUserProfiles());
  // Comparing the whole file catches any change in order, escaping, line ends or encoding.
  EXPECT_EQ(readFileBytes(folders.userFile()), golden);
  // Only profile.dat may remain, so a save leaves no side files in the folder.
  EXPECT_EQ(userFolderFiles(), std::vector<std::string>{"profile.dat"});
}

// The first store only lives in the inner block; the second store must rebuild the same players
// from what the first one saved.
TEST_F(ProfileStoreTest, SavedPlayersComeBackInOrderWithTheirValuesAndTheNewDefaults) {
  {
    Dropper<CProfileManager> store(newStore());
    store->loadProfiles();
    // No file exists yet, so there are no players, and FullScreen still holds its game default of
    // true.
    EXPECT_EQ(store->getProfileCount(), 0u);
    EXPECT_TRUE(store->getCommonProfile()->getBool("FullScreen"));
    for (const char16_t* name : {u"Mia", u"Ole", u"Pia"}) ASSERT_TRUE(store->addUserProfile(name));
    store->findUserProfile(u"Ole")->setInt("Level7", 2);
    store->findUserProfile(u"Ole")->setInt("timeLevel7", 45000);
    store->findUserProfile(u"Pia")->setBool("MusicOn", false);
    store->getCommonProfile()->setBool("FullScreen", false);
    // The active player is saved too, and must be active again after the reload.
    ASSERT_TRUE(store->setActiveUserProfileByName(u"Ole"));
    ASSERT_TRUE(store->saveUserProfiles());
  }
  Dropper<CProfileManager> store(newStore());
  // A value a later version of the game adds: loaded players get it too.
  store->getUserProfileDefaults()->setInt("Hints", 1);
  // Loading happens after the new default is set, so the loaded players must pick it up.
  store->loadProfiles();
  ASSERT_EQ(store->getProfileCount(), 3u);
  EXPECT_EQ(nameOf(store->getUserProfile(0)), "Mia");
  EXPECT_EQ(nameOf(store->getUserProfile(1)), "Ole");
  EXPECT_EQ(nameOf(store->getUserProfile(2)), "Pia");
  EXPECT_EQ(nameOf(store->getCurrentProfile()), "Ole");
  EXPECT_EQ(store->getUserProfile(1)->getInt("Level7"), 2);
  EXPECT_EQ(store->getUserProfile(1)->getInt("timeLevel7"), 45000);
  EXPECT_FALSE(store->getUserProfile(2)->getBool("MusicOn"));
  // A player that never set MusicOn still reads the default true.
  EXPECT_TRUE(store->getUserProfile(0)->getBool("MusicOn"));
  EXPECT_FALSE(store->getCommonProfile()->getBool("FullScreen"));
  EXPECT_FALSE(store->getCommonProfile()->getBool("WindowsCursor"));
  // The first and third players expect 45 entries and the second 46: MusicOn, set on the third,
  // already counts among the 44 defaults, and of the second player's two values only one adds an
  // entry.
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(store->getUserProfile(i)->getInt("Hints"), 1) << i;
    // The 44 game defaults and the new one, each once.
    EXPECT_EQ(store->getUserProfile(i)->getCount(), 44u + (i == 1 ? 1u : 0u) + 1u) << i;
  }
}

// Which "Profile" elements become players, and which of them is active.
TEST_F(ProfileStoreTest, OnlyNamedNewProfilesLoadAndOnlyExactlyTrueMakesOneActive) {
  // One row per file variant: what the load should make of its Profile elements.
  struct Case {
    const char* what;
    std::u16string inner;
    std::vector<std::string> names;
    std::string active;
    // -1 means no player of that name is expected and the lookup is skipped; otherwise it is the
    // Level1 the first player of that name must hold, 0 where that value can only come from the
    // defaults.
    int annaLevel1;
  };
  // The values every variant gives the player, so a loaded Level1 of 4 shows they were read.
  const std::u16string annaValues = u"<Parameters>\n<int Name=\"Level1\" Value=\"4\" />\n</Parameters>\n";
  // A second player under the same name becomes "Anna (2)" and keeps its own Level1 of 9 and its
  // Active flag, while the lookup by the plain name finds the first one with 4. Names differing
  // only in case are both kept.
  const std::vector<Case> cases = {
      {"no name", u"<Profile Active=\"true\">\n" + annaValues + u"</Profile>\n", {}, "(none)", -1},
      {"empty name", u"<Profile Name=\"\" Active=\"true\">\n" + annaValues + u"</Profile>\n", {}, "(none)", -1},
      {"a second Anna kept under a free name with its values and Active",
       u"<Profile Name=\"Anna\">\n" + annaValues + u"</Profile>\n<Profile Name=\"Anna\" Active=\"true\">\n" +
           u"<Parameters>\n<int Name=\"Level1\" Value=\"9\" />\n</Parameters>\n</Profile>\n",
       {"Anna", "Anna (2)"},
       "Anna (2)",
       4},
      {"capitalised True",
       u"<Profile Name=\"Anna\" Active=\"True\">\n" + annaValues + u"</Profile>\n",
       {"Anna"},
       "(none)",
       4},
      {"1", u"<Profile Name=\"Anna\" Active=\"1\">\n" + annaValues + u"</Profile>\n", {"Anna"}, "(none)", 4},
      {"true with a space",
       u"<Profile Name=\"Anna\" Active=\"true \">\n" + annaValues + u"</Profile>\n",
       {"Anna"},
       "(none)",
       4},
      {"exactly true",
       u"<Profile Name=\"Anna\" Active=\"true\">\n" + annaValues + u"</Profile>\n",
       {"Anna"},
       "Anna",
       4},
      {"the last of two active wins",
       u"<Profile Name=\"Anna\" Active=\"true\">\n" + annaValues +
           u"</Profile>\n<Profile Name=\"anna\" Active=\"true\">\n" + annaValues + u"</Profile>\n",
       {"Anna", "anna"},
       "anna",
       4},
      {"empty element",
       u"<Profile Name=\"Anna\" />\n<Profile Name=\"Bo\">\n" + annaValues + u"</Profile>\n",
       {"Anna", "Bo"},
       "(none)",
       0},
  };
  // The file is rewritten and a new store made for each row, so no row sees another's players.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFileBytes(folders.userFile(), userFileWith(c.inner)));
    Dropper<CProfileManager> store(newStore());
    store->loadProfiles();
    std::vector<std::string> names;
    for (u32 i = 0; i < store->getProfileCount(); ++i) names.push_back(nameOf(store->getUserProfile(i)));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(nameOf(store->getCurrentProfile()), c.active);
    // Skipped for -1, where no player of that name exists to look up.
    if (c.annaLevel1 >= 0) {
      EXPECT_EQ(store->findUserProfile(u"Anna")->getInt("Level1"), c.annaLevel1);
    }
    // Every loaded player has the defaults, whatever the file held.
    for (u32 i = 0; i < store->getProfileCount(); ++i) EXPECT_TRUE(store->getUserProfile(i)->hasProperty("Level40"));
  }
}

// A hand-edited file may give two players one name (as the store keeps names): no player is
// lost, the later ones keep their values under the first free "name (n)", one line each, and
// the next save and load keep them all.
TEST_F(ProfileStoreTest, PlayersOfATakenNameInOneFileAreKeptUnderFreeNames) {
  // Builds one Profile element whose Level1 is given; the digits are ASCII, so widening each char
  // to char16_t spells them correctly.
  auto player = [](const std::u16string& name, int level1) {
    const std::string digits = std::to_string(level1);
    return u"<Profile Name=\"" + name + u"\">\n<Parameters>\n<int Name=\"Level1\" Value=\"" +
           std::u16string(digits.begin(), digits.end()) + u"\" />\n</Parameters>\n</Profile>\n";
  };
  // names is the expected list in store order; lines is how many "a second player named" log lines
  // must name the user file.
  struct Case {
    const char* what;
    std::u16string inner;
    std::vector<std::u16string> names;
    u32 lines;
  };
  // Each clash takes the first free name: with three of one name, the second and third become
  // "(2)" and "(3)", and a later player literally named "Anna (2)" then finds that taken and
  // becomes "Anna (2) (2)". The last row has two names that both store as U+FFFD, so they clash
  // too.
  const std::vector<Case> cases = {
      {"two of one name", player(u"Anna", 1) + player(u"Anna", 2), {u"Anna", u"Anna (2)"}, 1},
      {"three, then the free name itself",
       player(u"Anna", 1) + player(u"Anna", 2) + player(u"Anna", 3) + player(u"Anna (2)", 4),
       {u"Anna", u"Anna (2)", u"Anna (3)", u"Anna (2) (2)"},
       3},
      {"the free name comes later in the file",
       player(u"Anna", 1) + player(u"Anna", 2) + player(u"Bo", 3) + player(u"Anna (2)", 4),
       {u"Anna", u"Anna (2)", u"Bo", u"Anna (2) (2)"},
       2},
      {"names one as the store keeps them", player(u"Mia\u0001", 1) + player(u"Mia\u0002", 2),
       {u"Mia\uFFFD", u"Mia\uFFFD (2)"}, 1},
  };
  // Level1 runs 1, 2, 3… in file order, so the check at index i (expecting i + 1) proves that both
  // order and values survive the renames.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFileBytes(folders.userFile(), userFileWith(c.inner)));
    // An ASSERT failing inside this lambda ends only the lambda, not the test body.
    auto expectPlayers = [&](CProfileManager* store) {
      ASSERT_EQ(store->getProfileCount(), c.names.size());
      for (u32 i = 0; i < store->getProfileCount(); ++i) {
        EXPECT_TRUE(store->getUserProfile(i)->getName() == stringw(c.names[i].c_str())) << i;
        EXPECT_EQ(store->getUserProfile(i)->getInt("Level1"), static_cast<s32>(i) + 1) << i;
      }
    };
    {
      Dropper<CProfileManager> store(newStore());
      // Capture starts before the load so the rename lines it logs are counted.
      test::LogCapture log;
      store->loadProfiles();
      expectPlayers(store.get());
      u32 named = 0;
      for (const auto& line : log.lines)
        if (line.second.find("a second player named") != std::string::npos &&
            line.second.find(folders.userFile()) != std::string::npos)
          ++named;
      EXPECT_EQ(named, c.lines);
      // A second load of the same file adds no one.
      store->loadProfiles();
      expectPlayers(store.get());
      ASSERT_TRUE(store->saveUserProfiles());
    }
    // After a save the names are distinct, so a fresh load needs no renaming and must log none.
    Dropper<CProfileManager> store(newStore());
    test::LogCapture log;
    store->loadProfiles();
    expectPlayers(store.get());
    EXPECT_FALSE(log.contains("a second player named"));
  }
}

// A profile whose "Parameters" is empty or missing keeps nothing of the next one's: every
// player loads, each with its own values.
TEST_F(ProfileStoreTest, AProfileWithoutValuesTakesNothingOfTheNext) {
  // The second player's values, with Level1 7; the first player must end up with 7 only where it
  // is given the same values.
  const std::u16string boValues = u"<Parameters>\n<int Name=\"Level1\" Value=\"7\" />\n</Parameters>\n";
  const std::u16string bo = u"<Profile Name=\"Bo\" Active=\"true\">\n" + boValues + u"</Profile>\n";
  // annaLevel1 is 0 where the first player has no values of its own and must fall back to the
  // default, 7 where it carries the same values as the second.
  struct Case {
    const char* what;
    std::u16string inner;
    int annaLevel1;
  };
  // If a missing or empty Parameters let the reader run on into the next Profile, the first player
  // would read 7 in the first three rows; the last two check the same for the common profile.
  const std::vector<Case> cases = {
      {"empty Parameters", u"<Profile Name=\"Anna\">\n<Parameters/>\n</Profile>\n" + bo, 0},
      {"empty Parameters with a space", u"<Profile Name=\"Anna\">\n<Parameters />\n</Profile>\n" + bo, 0},
      {"no Parameters", u"<Profile Name=\"Anna\">\n</Profile>\n" + bo, 0},
      {"common profile with empty Parameters",
       u"<CommonProfile>\n<Parameters/>\n</CommonProfile>\n<Profile Name=\"Anna\">\n" + boValues + u"</Profile>\n" + bo,
       7},
      {"common profile without Parameters",
       u"<CommonProfile>\n</CommonProfile>\n<Profile Name=\"Anna\">\n" + boValues + u"</Profile>\n" + bo, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFileBytes(folders.userFile(), userFileWith(c.inner)));
    Dropper<CProfileManager> store(newStore());
    test::LogCapture log;
    store->loadProfiles();
    ASSERT_EQ(store->getProfileCount(), 2u);
    EXPECT_EQ(nameOf(store->getUserProfile(0)), "Anna");
    EXPECT_EQ(nameOf(store->getUserProfile(1)), "Bo");
    EXPECT_EQ(nameOf(store->getCurrentProfile()), "Bo");
    EXPECT_EQ(store->findUserProfile(u"Bo")->getInt("Level1"), 7);
    EXPECT_EQ(store->findUserProfile(u"Anna")->getInt("Level1"), c.annaLevel1);
    // FullScreen keeps its default true, and a count of 2 shows that nothing of either player
    // leaked into the common profile.
    EXPECT_TRUE(store->getCommonProfile()->getBool("FullScreen"));
    EXPECT_EQ(store->getCommonProfile()->getCount(), 2u);
    // An empty Parameters element must not be read as a value of some type.
    EXPECT_FALSE(log.contains("unknown type"));
  }
}

// The store keeps a name as the file will hold it, so no two players load as one.
TEST_F(ProfileStoreTest, NamesDifferingOnlyInWhatAFileCannotHoldAreOneName) {
  // first and second are two spellings that store as one name; kept is how it is stored.
  struct Case {
    const char* what;
    std::u16string first;
    std::u16string second;
    std::u16string kept;
  };
  // Lone surrogates, controls and the non-character U+FFFF all become U+FFFD; a NUL cuts the name
  // there, so both spellings keep "Mia".
  const std::vector<Case> cases = {
      {"controls", u"Mia\u0001", u"Mia\u0002", u"Mia\uFFFD"},
      {"a lone high and a lone low surrogate", u"Mia\xD83C", u"Mia\xDF27", u"Mia\uFFFD"},
      {"a control and a non-character", u"\u001FMia", u"\uFFFFMia", u"\uFFFDMia"},
      {"a NUL ends the name", std::u16string(u"Mia\0x", 5), std::u16string(u"Mia\0y", 5), u"Mia"},
      {"the replacement character itself", u"Mia\u0007", u"Mia\uFFFD", u"Mia\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed so each row starts with no players.
    test::removeFile(folders.userFile());
    {
      Dropper<CProfileManager> store(newStore());
      store->loadProfiles();
      // Added first so the tested name sits at index 1.
      ASSERT_TRUE(store->addUserProfile(u"Ole"));
      stringw first;
      // Assigned with an explicit length, so an embedded NUL reaches the store instead of ending
      // the string when it is built.
      first.assign(c.first.data(), static_cast<u32>(c.first.size()));
      stringw second;
      second.assign(c.second.data(), static_cast<u32>(c.second.size()));
      ASSERT_TRUE(store->addUserProfile(first));
      // The second spelling stores as the same name and is refused.
      EXPECT_FALSE(store->addUserProfile(second));
      ASSERT_EQ(store->getProfileCount(), 2u);
      EXPECT_TRUE(store->getUserProfile(1)->getName() == stringw(c.kept.c_str()));
      // Found, made active and removed by either spelling.
      EXPECT_EQ(store->findUserProfile(second), store->getUserProfile(1));
      // Activation through the first spelling must find the stored name.
      EXPECT_TRUE(store->setActiveUserProfileByName(first));
      store->getUserProfile(1)->setInt("Level1", 5);
      ASSERT_TRUE(store->saveUserProfiles());
    }
    // After the reload the stored name, the active player and the changed value must all be back.
    Dropper<CProfileManager> store(newStore());
    store->loadProfiles();
    ASSERT_EQ(store->getProfileCount(), 2u);
    EXPECT_TRUE(store->getUserProfile(1)->getName() == stringw(c.kept.c_str()));
    EXPECT_EQ(store->getCurrentProfile(), store->getUserProfile(1));
    EXPECT_EQ(store->getUserProfile(1)->getInt("Level1"), 5);
    // Removing the other player and adding it again checks that only the one name stays taken.
    store->removeUserProfileByName(u"Ole");
    EXPECT_EQ(store->getProfileCount(), 1u);
    EXPECT_TRUE(store->addUserProfile(u"Ole"));
  }
}

// Value names are 8-bit: a name held in other units is skipped, never read as another one.
TEST_F(ProfileStoreTest, ValueNamesThatNoByteNameSpellsAreSkipped) {
  // name is a value name whose UTF-16 units have no single-byte spelling.
  struct Case {
    const char* what;
    std::u16string name;
  };
  // Cut to its low byte, U+016E would spell the real value SoundOn, and the entry's false would
  // overwrite it; the load must skip the entry instead, so SoundOn stays true.
  const std::vector<Case> cases = {
      {"a unit whose low byte is n", u"Sou\u016EdOn"},
      {"a unit whose low byte is NUL", u"Sou\u0100dOn"},
      {"a unit of Latin-1 written as itself", u"Sou\u00F1dOn"},
      {"a control", u"Sou\u000EndOn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFileBytes(
        folders.userFile(),
        userFileWith(u"<Profile Name=\"Anna\">\n<Parameters>\n<bool Name=\"SoundOn\" Value=\"true\" />\n<bool Name=\"" +
                     c.name + u"\" Value=\"false\" />\n<bool Name=\"MusicOn\" Value=\"false\" />\n</Parameters>\n"
                     u"</Profile>\n")));
    test::LogCapture log;
    Dropper<CProfileManager> store(newStore());
    store->loadProfiles();
    ASSERT_EQ(store->getProfileCount(), 1u);
    CProfile* anna = store->getUserProfile(0);
    // SoundOn keeps its own true and MusicOn, after the skipped entry, is still read.
    EXPECT_TRUE(anna->getBool("SoundOn"));
    EXPECT_FALSE(anna->getBool("MusicOn"));
    // Only the 44 defaults: the skipped entry adds nothing.
    EXPECT_EQ(anna->getCount(), 44u);
    EXPECT_TRUE(log.contains("Profile value with a name that cannot be kept skipped"));
    // What is saved loads as it was saved.
    ASSERT_TRUE(store->saveUserProfiles());
    // The file from this save is compared with the next save, made after a fresh load.
    const std::string saved = readFileBytes(folders.userFile());
    Dropper<CProfileManager> again(newStore());
    again->loadProfiles();
    ASSERT_TRUE(again->saveUserProfiles());
    EXPECT_TRUE(readFileBytes(folders.userFile()) == saved);
  }
  // Bytes above 0x7F are written sign-extended and read back as the same byte.
  Dropper<CProfileManager> store(newStore());
  store->addUserProfile(u"Anna");
  // Both non-ASCII bytes are above 0x7F, so this is the sign-extension case described above.
  store->getUserProfile(0)->setInt(stringc("Gr\xFC\xDF"), 3);
  ASSERT_TRUE(store->saveUserProfiles());
  Dropper<CProfileManager> again(newStore());
  again->loadProfiles();
  EXPECT_EQ(again->getUserProfile(0)->getInt(stringc("Gr\xFC\xDF")), 3);
}

// Removal by index or by name, of the active player or another, must leave no player active.
TEST_F(ProfileStoreTest, RemovingAnyPlayerLeavesNoneActive) {
  // Captureless lambdas in the rows convert to this plain function pointer.
  struct Case {
    const char* what;
    void (*remove)(CProfileManager&);
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"the active one by index", [](CProfileManager& s) { s.removeUserProfile(1); }, {"A", "C"}},
      {"another by index", [](CProfileManager& s) { s.removeUserProfile(2); }, {"A", "B"}},
      {"another by name", [](CProfileManager& s) { s.removeUserProfileByName(u"A"); }, {"B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dropper<CProfileManager> store(newStore());
    for (const char16_t* name : {u"A", u"B", u"C"}) store->addUserProfile(name);
    // Index 1 is the second of the three players added, the one removed in the first row.
    ASSERT_TRUE(store->setActiveUserProfile(1));
    c.remove(*store.get());
    std::vector<std::string> names;
    for (u32 i = 0; i < store->getProfileCount(); ++i) names.push_back(nameOf(store->getUserProfile(i)));
    EXPECT_EQ(names, c.left);
    EXPECT_EQ(store->getCurrentProfile(), nullptr);
  }
  // Out of range and unknown names change nothing, the active player included.
  Dropper<CProfileManager> store(newStore());
  store->addUserProfile(u"A");
  store->setActiveUserProfile(0);
  // With one player, index 1 is out of range.
  store->removeUserProfile(1);
  // Names compare exactly, so the lower-case name matches no player.
  store->removeUserProfileByName(u"a");
  EXPECT_EQ(store->getProfileCount(), 1u);
  EXPECT_EQ(nameOf(store->getCurrentProfile()), "A");
  EXPECT_FALSE(store->setActiveUserProfile(1));
  EXPECT_FALSE(store->setActiveUserProfileByName(u"B"));
  // An out-of-range index gives null rather than a player.
  EXPECT_EQ(store->getUserProfile(1), nullptr);
}

// Names compare case-sensitively, the empty name may be added once, and no add makes a player
// active.
TEST_F(ProfileStoreTest, AddingPlayersComparesNamesExactlyAndActivatesNobody) {
  Dropper<CProfileManager> store(newStore());
  EXPECT_TRUE(store->addUserProfile(u"Anna"));
  EXPECT_FALSE(store->addUserProfile(u"Anna"));
  EXPECT_TRUE(store->addUserProfile(u"anna"));
  EXPECT_TRUE(store->addUserProfile(u""));
  EXPECT_FALSE(store->addUserProfile(u""));
  EXPECT_EQ(store->getProfileCount(), 3u);
  EXPECT_EQ(store->getCurrentProfile(), nullptr);
  // The lower-case name was the second added, so it sits at index 1.
  EXPECT_EQ(store->findUserProfile(u"anna"), store->getUserProfile(1));
  EXPECT_TRUE(store->hasUserProfile(u""));
  EXPECT_FALSE(store->hasUserProfile(u"ANNA"));
}

// A second load leaves players already in memory untouched and only adds names not yet there.
TEST_F(ProfileStoreTest, LoadingAgainKeepsTheValuesInMemoryAndAddsOnlyNewNames) {
  ASSERT_TRUE(writeFileBytes(folders.userFile(),
                             userFileWith(u"<Profile Name=\"Anna\">\n<Parameters>\n<int Name=\"Level1\" Value=\"1\" "
                                          u"/>\n</Parameters>\n</Profile>\n")));
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  // The in-memory value 3 differs from both file versions, so its survival shows the reload
  // skipped this player.
  store->findUserProfile(u"Anna")->setInt("Level1", 3);
  ASSERT_TRUE(
      writeFileBytes(folders.userFile(),
                     userFileWith(u"<Profile Name=\"Anna\" Active=\"true\">\n<Parameters>\n<int Name=\"Level1\" "
                                  u"Value=\"2\" />\n</Parameters>\n</Profile>\n<Profile Name=\"Bo\">\n<Parameters>\n"
                                  u"<int Name=\"Level1\" Value=\"2\" />\n</Parameters>\n</Profile>\n")));
  store->loadProfiles();
  ASSERT_EQ(store->getProfileCount(), 2u);
  // The file now says 2, but the store keeps its own 3.
  EXPECT_EQ(store->findUserProfile(u"Anna")->getInt("Level1"), 3);
  EXPECT_EQ(store->findUserProfile(u"Bo")->getInt("Level1"), 2);
  // The reloaded file marks the first player active, yet nobody becomes active, since that player
  // was already in memory.
  EXPECT_EQ(store->getCurrentProfile(), nullptr);
}

// A profile shares the defaults' value objects until it sets one of its own.
TEST_F(ProfileStoreTest, DefaultsAreSharedUntilAProfileSetsItsOwnValue) {
  Dropper<CProfileManager> store(newStore());
  store->addUserProfile(u"A");
  store->addUserProfile(u"B");
  CProfile* a = store->findUserProfile(u"A");
  CProfile* b = store->findUserProfile(u"B");
  CProfile* defaults = store->getUserProfileDefaults();
  // Same property object, not just an equal value.
  EXPECT_EQ(a->getProperty("SoundVolume").get(), defaults->getProperty("SoundVolume").get());
  // Entries sit in the same order as in the defaults.
  EXPECT_EQ(a->getNameAt(2), defaults->getNameAt(2));

  // Setting gives this profile its own entry; the other player and the defaults keep 100.
  a->setInt("SoundVolume", 30);
  EXPECT_EQ(a->getInt("SoundVolume"), 30);
  EXPECT_EQ(b->getInt("SoundVolume"), 100);
  EXPECT_EQ(defaults->getInt("SoundVolume"), 100);
  EXPECT_NE(a->getProperty("SoundVolume").get(), defaults->getProperty("SoundVolume").get());
  // The entry keeps its place in the profile.
  EXPECT_EQ(a->findIndex("SoundVolume"), defaults->findIndex("SoundVolume"));
}

// User and common profiles both save into the user file; default profiles and a profile the store
// does not hold save nothing, and the machine-wide file is never written.
TEST_F(ProfileStoreTest, EachProfileSavesTheFileItBelongsTo) {
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  store->addUserProfile(u"A");
  EXPECT_TRUE(store->getUserProfile(0)->save());
  EXPECT_FALSE(readFileBytes(folders.userFile()).empty());
  test::removeFile(folders.userFile());
  // The user file was removed, so a non-empty file here shows the common profile saved it.
  EXPECT_TRUE(store->getCommonProfile()->save());
  EXPECT_FALSE(readFileBytes(folders.userFile()).empty());
  EXPECT_FALSE(store->getUserProfileDefaults()->save());
  EXPECT_FALSE(store->getCommonProfileDefaults()->save());
  // Built with the store but never added to it, so save refuses.
  CProfile stray(store.get(), u"A");
  EXPECT_FALSE(stray.save());
  EXPECT_TRUE(readFileBytes(folders.commonFile()).empty());

  // A profile kept past its store saves nothing and does not reach the store.
  CProfile* kept = store->getUserProfile(0);
  // The extra reference keeps the profile alive after its store goes.
  kept->grab();
  // The store is dropped by hand and the pointer cleared, so the Dropper does not drop it a second
  // time.
  store.object->drop();
  store.object = nullptr;
  EXPECT_FALSE(kept->save());
  // Releases the reference taken above.
  kept->drop();
}

// The machine-wide file is UTF-16 with CR LF line ends and a GlobalProfile element.
TEST_F(ProfileStoreTest, MachineWideFileLoadsAndSavesBack) {
  const std::string global = test::utf16File(test::crlf(
      u"<?xml version=\"1.0\"?>\n<Profiles>\n\t<GlobalProfile>\n\t\t<Parameters>\n\t\t\t<int Name=\"Installs\" "
      u"Value=\"7\" />\n\t\t</Parameters>\n\t</GlobalProfile>\n</Profiles>\n"));
  ASSERT_TRUE(writeFileBytes(folders.commonFile(), global));
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  // Nothing of the machine-wide file reaches the user's profiles.
  EXPECT_FALSE(store->getCommonProfile()->hasProperty("Installs"));
  // Removed first, so the save must write the file anew and the comparison shows exactly what it
  // wrote.
  test::removeFile(folders.commonFile());
  ASSERT_TRUE(store->saveGlobalProfile());
  EXPECT_EQ(readFileBytes(folders.commonFile()), global);
  // Saving the machine-wide profile must not touch the user file.
  EXPECT_TRUE(readFileBytes(folders.userFile()).empty());
}

TEST_F(ProfileStoreTest, UntrustedNamesAndValuesOfAnyLengthAndContentReadSafely) {
  // 200000 units, used as a value name, a value, an array entry and part of a player name.
  const std::u16string longText(200000, u'x');
  // Entities decode to 3 units, the next two characters take 1 each, U+1F327 takes 2 and the last
  // three 1 each: 10 units in all, hence 200000 + 10 as the name length below.
  const std::u16string odd = u"&lt;&amp;&#xD;\u00e9\u96e8\U0001F327\uFFFF\u0001\t";
  test::LogCapture log;
  ASSERT_TRUE(writeFileBytes(
      folders.userFile(),
      userFileWith(u"<CommonProfile>\n<Parameters>\n<quaternion Name=\"Spin\" Value=\"1;2;3;4\" />\n<stringw Name=\"" +
                   longText + u"\" Value=\"" + longText + u"\" />\n<int Name=\"" + odd + u"\" Value=\"" + odd +
                   u"\" />\n<float Name=\"F\" Value=\"1e999999\" />\n<int Name=\"I\" Value=\"99999999999999999999\" "
                   u"/>\n<stringwArray Name=\"L\">\n<stringw />\n<stringw Value=\"" +
                   longText +
                   u"\" />\n</stringwArray>\n<Int Name=\"Capital\" Value=\"1\" />\n</Parameters>\n</CommonProfile>\n"
                   u"<Profile Name=\"" +
                   longText + odd + u"\" Active=\"true\">\n<Parameters>\n</Parameters>\n</Profile>\n")));
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  CProfile* common = store->getCommonProfile();
  // Type names compare exactly: an unknown type and a capitalised known one are both skipped and
  // logged.
  EXPECT_FALSE(common->hasProperty("Spin"));
  EXPECT_FALSE(common->hasProperty("Capital"));
  // The long name and value are read whole.
  EXPECT_EQ(common->getStringW(stringc(std::string(200000, 'x').c_str())).size(), 200000u);
  // Out-of-range numbers still give an entry; its value is not checked here.
  EXPECT_TRUE(common->hasProperty("F"));
  EXPECT_TRUE(common->hasProperty("I"));
  EXPECT_TRUE(log.contains("Profile value of unknown type skipped: quaternion \"Spin\""));
  EXPECT_TRUE(log.contains("Profile value of unknown type skipped: Int \"Capital\""));
  ASSERT_EQ(store->getProfileCount(), 1u);
  EXPECT_EQ(store->getUserProfile(0)->getName().size(), 200000u + 10u);
  EXPECT_EQ(store->getCurrentProfile(), store->getUserProfile(0));

  // What was read goes back and comes again; after one pass (value names are 8-bit, an
  // infinite float is written as a text that reads back as 0) the file stays the same.
  ASSERT_TRUE(store->saveUserProfiles());
  // Units that an XML file cannot hold come back as U+FFFD.
  stringw expectedName = store->getUserProfile(0)->getName();
  // Each replacement is one unit for one, so the name length does not change.
  for (u32 i = 0; i < expectedName.size(); ++i)
    if (expectedName[i] == 0xFFFF || expectedName[i] == 0x0001) expectedName[i] = 0xFFFD;
  std::string previous;
  // Pass 0 loads the first save and saves again; pass 1 must then reproduce that file exactly.
  for (int pass = 0; pass < 2; ++pass) {
    Dropper<CProfileManager> again(newStore());
    again->loadProfiles();
    ASSERT_EQ(again->getProfileCount(), 1u);
    EXPECT_EQ(again->getUserProfile(0)->getName(), expectedName);
    ASSERT_TRUE(again->saveUserProfiles());
    if (pass == 1) {
      EXPECT_TRUE(readFileBytes(folders.userFile()) == previous);
    }
    previous = readFileBytes(folders.userFile());
  }
}

// A file that does not read whole is moved aside before anything can be saved over it; what
// could be read of it is kept.
TEST_F(ProfileStoreTest, FilesThatDoNotReadWholeAreSetAsideAndKept) {
  // The damaged variants are cut from the fixture at set points.
  const std::string golden = readFileBytes(test::fixturePath("profile/ProfileGolden.dat"));
  // The search text is "</Profiles" in UTF-16LE, each character followed by a NUL byte: 10
  // characters, 20 bytes; rfind finds the root's closing tag.
  const size_t profilesEnd = golden.rfind(std::string("<\0/\0P\0r\0o\0f\0i\0l\0e\0s\0", 20));
  ASSERT_NE(profilesEnd, std::string::npos);
  // players is how many players can still be read from the damaged bytes.
  struct Case {
    const char* what;
    std::string bytes;
    u32 players;
  };
  // Keeping profilesEnd + 6 bytes leaves "</P" of the closing tag, three whole units; + 5 leaves
  // half a unit, an odd byte count. "\xFF\xFE" is the UTF-16LE byte-order mark alone.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"byte-order mark only", "\xFF\xFE", 0},
      {"cut inside the header", golden.substr(0, 11), 0},
      {"cut inside the first player", golden.substr(0, golden.size() / 2), 1},
      {"cut inside the root's end", golden.substr(0, profilesEnd + 6), 2},
      {"odd byte count", golden.substr(0, profilesEnd + 5), 2},
      {"not XML", std::string(5000, '\x9C'), 0},
      {"another root", test::utf16File(u"<?xml version=\"1.0\"?>\r\n<Settings>\r\n</Settings>\r\n"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied so every file left belongs to this row.
    for (const std::string& name : test::filesIn(folders.user)) test::removeFile(folders.user + "/" + name);
    ASSERT_TRUE(writeFileBytes(folders.userFile(), c.bytes));
    test::LogCapture log;
    Dropper<CProfileManager> store(newStore());
    store->loadProfiles();
    EXPECT_EQ(store->getProfileCount(), c.players);
    // The damaged file is renamed, not copied: profile.dat is gone.
    EXPECT_EQ(userFolderFiles(), std::vector<std::string>{"profile.dat.corrupt"});
    // The set-aside copy keeps the damaged bytes unchanged.
    EXPECT_EQ(readFileBytes(folders.user + "/profile.dat.corrupt"), c.bytes);
    EXPECT_TRUE(log.contains("set aside as " + folders.user + "/profile.dat.corrupt"));
    EXPECT_TRUE(log.contains("Loading user profile from " + folders.userFile() + ": fail"));
    // Saving afterwards writes a new file and leaves the damaged one where it was put.
    ASSERT_TRUE(store->saveUserProfiles());
    // The new profile.dat sits beside the untouched set-aside copy.
    EXPECT_EQ(userFolderFiles(), (std::vector<std::string>{"profile.dat", "profile.dat.corrupt"}));
    EXPECT_EQ(readFileBytes(folders.user + "/profile.dat.corrupt"), c.bytes);
  }
}

// Set-aside names are numbered per folder: with .corrupt and .corrupt.1 taken, the user file goes
// to .corrupt.2, while the common folder's first damaged file takes plain .corrupt.
TEST_F(ProfileStoreTest, ASecondDamagedFileIsSetAsideUnderTheNextNumber) {
  writeFileBytes(folders.user + "/profile.dat.corrupt", "first");
  writeFileBytes(folders.user + "/profile.dat.corrupt.1", "second");
  writeFileBytes(folders.commonFile(), "third");
  writeFileBytes(folders.userFile(), "fourth");
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  EXPECT_EQ(userFolderFiles(),
            (std::vector<std::string>{"profile.dat.corrupt", "profile.dat.corrupt.1", "profile.dat.corrupt.2"}));
  EXPECT_EQ(readFileBytes(folders.user + "/profile.dat.corrupt.2"), "fourth");
  EXPECT_EQ(readFileBytes(folders.common + "/profile.dat.corrupt"), "third");
}

// A file that is there but cannot be read may hold players: it is neither taken as missing
// nor saved over, for this run.
TEST_F(ProfileStoreTest, AFileThatCannotBeOpenedIsNotSavedOver) {
  // place puts something unreadable at the path; needsNonRoot marks rows that only hold for a
  // non-root user.
  struct Case {
    const char* what;
    void (*place)(const std::string& path);
    bool needsNonRoot;
  };
  // A folder at the path, a link pointing at itself, and a file whose mode allows writing but not
  // reading.
  const std::vector<Case> cases = {
      {"a folder in its place", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, false},
      {"a link to itself", [](const std::string& path) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); }, false},
      {"no read permission",
       [](const std::string& path) {
         ASSERT_TRUE(writeFileBytes(path, userFileWith(u"<Profile Name=\"Anna\" />\n")));
         ASSERT_EQ(chmod(path.c_str(), 0200), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Permissions do not hold the superuser back.
    if (c.needsNonRoot && geteuid() == 0) continue;
    // Each row runs once for the user file and once for the machine-wide file.
    for (bool user : {true, false}) {
      SCOPED_TRACE(user ? "user file" : "machine-wide file");
      const std::string path = user ? folders.userFile() : folders.commonFile();
      const std::string folder = user ? folders.user : folders.common;
      c.place(path);
      struct stat before;
      // lstat looks at the link itself rather than following it.
      ASSERT_EQ(lstat(path.c_str(), &before), 0);
      test::LogCapture log;
      Dropper<CProfileManager> store(newStore());
      store->loadProfiles();
      EXPECT_TRUE(log.contains("Profile file could not be opened; it will not be saved over: " + path));
      // Exactly one error line for the unreadable file.
      EXPECT_EQ(log.count(ELL_ERROR), 1u);
      // A player is added so the refused save has something to write.
      store->addUserProfile(u"Bo");
      EXPECT_FALSE(user ? store->saveUserProfiles() : store->saveGlobalProfile());
      // The other file saves as usual.
      EXPECT_TRUE(user ? store->saveGlobalProfile() : store->saveUserProfiles());
      struct stat after;
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      // Same inode and mode afterwards: the file was neither replaced nor had its mode changed.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      // No set-aside copy and no leftover file appear beside it.
      EXPECT_EQ(test::filesIn(folder), std::vector<std::string>{"profile.dat"});
      // Cleared for the next case: a folder, a link or a file.
      if (S_ISDIR(after.st_mode))
        rmdir(path.c_str());
      else
        unlink(path.c_str());
      // The other file was saved above and is removed so the next round starts empty.
      test::removeFile(user ? folders.commonFile() : folders.userFile());
    }
  }
}

// A missing file logs the failed load but is not set aside, and the load still returns true.
TEST_F(ProfileStoreTest, AMissingFileIsNoDamage) {
  Dropper<CProfileManager> store(newStore());
  test::LogCapture log;
  EXPECT_TRUE(store->loadProfiles());
  EXPECT_TRUE(userFolderFiles().empty());
  EXPECT_TRUE(log.contains("Loading user profile from " + folders.userFile() + ": fail"));
  EXPECT_TRUE(log.contains("Loading common profile from " + folders.commonFile() + ": fail"));
  // Only the 2 default entries of the common profile.
  EXPECT_EQ(store->getCommonProfile()->getCount(), 2u);
}

// Without a data folder the file would land at the root of the disk.
TEST_F(ProfileStoreTest, NoDataFolderMeansNoFile) {
  // Both folders are set empty, the case the saves must refuse.
  files->setUserDataFolder(stringw());
  files->setCommonDataFolder(stringw());
  Dropper<CProfileManager> store(newStore());
  store->loadProfiles();
  store->addUserProfile(u"A");
  EXPECT_FALSE(store->saveUserProfiles());
  EXPECT_FALSE(store->saveGlobalProfile());
  // Neither the file nor its .tmp form may appear at the root.
  EXPECT_TRUE(readFileBytes("/profile.dat").empty());
  EXPECT_TRUE(readFileBytes("/profile.dat.tmp").empty());
}

}  // namespace
}  // namespace quarl::content
