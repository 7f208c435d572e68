// contentcheck: each rule caught on a small broken data folder, at the right file and line,
// and nothing reported for a clean folder or for the engine test pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/ContentCheck.h"

namespace quarl::test {
namespace {

namespace fs = std::filesystem;
using tools::ContentProblem;
using Files = std::map<std::string, std::string>;

// A folder every rule is happy with: the broken cases each change one thing in it.
Files cleanFolder() {
  // Each file here is referenced by another, and the clean run accepts every link. The scene's
  // frame "images/button.png" matches the atlas entry "scenes/images/button.png". The atlas lists
  // page A_0.png, which exists. Menu.qscn names Part.qscn as a sub-scene, which uses font F.qfnt.
  // The dictionary's %Points% names the Points entry. "100%%" passes where a lone "%" is reported.
  return {
      {"atlases/A.xml", std::string(kXmlHeader) + "<AtlasTextureCollection>\n"
                                                  "\t<a f=\"A_0.png\" />\n"
                                                  "\t<t n=\"scenes/images/button.png\" i=\"0\" r=\"0,0,8,8\" />\n"
                                                  "</AtlasTextureCollection>\n"},
      {"atlases/A_0.png", "png"},
      {"scenes/fonts/F.qfnt", std::string(kXmlHeader) + "<Font Type=\"Bitmap\">\n"
                                                        "\t<Texture Filename=\"F_0.png\" />\n"
                                                        "\t<c c=\" \" r=\"0,0,0,0\" a=\"4,0\" />\n"
                                                        "\t<c c=\"A\" r=\"0,0,8,10\" />\n"
                                                        "</Font>\n"},
      {"scenes/fonts/F_0.png", "png"},
      {"scenes/Menu.qscn", std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\" ClassOverride=\"GQuitScene\">\n"
                                                     "\t<Uses><AtlasTextureCollection Value=\"../atlases/A.xml\" /></Uses>\n"
                                                     "\t<SceneNode Type=\"SpriteNode\">\n"
                                                     "\t\t<Properties>\n"
                                                     "\t\t\t<atlasTexture Name=\"AtlasTexture\" Value=\"images/button.png\" />\n"
                                                     "\t\t</Properties>\n"
                                                     "\t</SceneNode>\n"
                                                     "\t<SceneNode File=\"Part.qscn\" />\n"
                                                     "</SceneNode>\n"},
      {"scenes/Part.qscn", std::string(kXmlHeader) + "<SceneNode Type=\"TextNode\">\n"
                                                     "\t<Properties><font Name=\"Font\" Value=\"fonts/F.qfnt\" /></Properties>\n"
                                                     "</SceneNode>\n"},
      {"strings/GameDictionary.xml", std::string(kXmlHeader) + "<Dictionary>\n"
                                                               "\t<s n=\"Score\">Score: %Points% (100%%)</s>\n"
                                                               "\t<s n=\"Points\">5</s>\n"
                                                               "</Dictionary>\n"},
      {"sounds/SoundPack.xml", std::string(kXmlHeader) + "<SoundPack>\n"
                                                         "\t<SoundCue Name=\"Click\">\n"
                                                         "\t\t<Sound Filename=\"click.wav\" />\n"
                                                         "\t</SoundCue>\n"
                                                         "</SoundPack>\n"},
      {"sounds/click.wav", "wav"},
      {"scenes/LevelConfiguration1.xml", std::string(kXmlHeader) + "<Level>\n"
                                                                   "\t<Properties>\n"
                                                                   "\t\t<int Name=\"CloudPrice\" Value=\"120\" />\n"
                                                                   "\t\t<float Name=\"LevelTimingGold\" Value=\"50000\" />\n"
                                                                   "\t</Properties>\n"
                                                                   "</Level>\n"},
      {"scenes/ParticleCollection.xml", std::string(kXmlHeader) + "<ParticleCollection>\n"
                                                                  "\t<ParticleEmitter Type=\"PointEmitter\">\n"
                                                                  "\t\t<Properties><string Name=\"Name\" Value=\"P\" /></Properties>\n"
                                                                  "\t</ParticleEmitter>\n"
                                                                  "</ParticleCollection>\n"},
      {"Rainholm/logo/Logos.xml", std::string(kXmlHeader) + "<Logos>\n"
                                                            "\t<Logo Image=\"scenes/images/button.png\" Time=\"100\" />\n"
                                                            "</Logos>\n"},
  };
}

// An empty vector from checkDataFolder means every rule passed; describe(problems) turns the list
// into text, shown only when the expectation fails.
TEST(ContentCheck, CleanFolderHasNoProblems) {
  TempDir dir;
  writeFolder(dir.path(), cleanFolder());
  const std::vector<ContentProblem> problems = tools::checkDataFolder(dir.path());
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

// The same check runs on the engine test pack named by the build macro QUARL_TEST_DATA_DIR, so a
// rule that rejects content the engine's own tests load fails here.
TEST(ContentCheck, TestPackHasNoProblems) {
  const std::vector<ContentProblem> problems = tools::checkDataFolder(QUARL_TEST_DATA_DIR);
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Each case makes one change to the clean folder and names the single problem that change must
// produce.
struct BrokenCase {
  // Label passed to SCOPED_TRACE, so a failing case can be told apart from the rest of the table.
  const char* what;
  Files changes;  // replaces files of the clean folder; an empty text removes the file
  // Path relative to the data folder, the same form ContentProblem.file holds, not the temporary
  // directory's full path.
  std::string file;
  int line;
  // Only has to occur somewhere in the reported message, so a rule can add detail to its text
  // without breaking the table.
  const char* message;
};

// A level scene whose one node bears the name.
std::string levelScene(const char* nodeName) {
  // The outer node carries ClassOverride GMainGameScene and only the inner node's Name varies;
  // "city" gives the level a city node, while the broken table passes "town" to take it away.
  return std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\" ClassOverride=\"GMainGameScene\">\n"
                                   "\t<SceneNode Type=\"SceneNode\">\n"
                                   "\t\t<Properties><string Name=\"Name\" Value=\"" + nodeName + "\" /></Properties>\n"
                                   "\t</SceneNode>\n"
                                   "</SceneNode>\n";
}

// Every text replaces the whole level configuration, and Scene1.qscn is added with a "city" node
// so city objectives can complete; repeated objectives, a Value of 0 and large money targets must
// all pass without a problem.
TEST(ContentCheck, ObjectivesALevelCanCompleteAreAccepted) {
  const char* cases[] = {
      "<Objectives><Objective Type=\"collectMilk\" /><Objective Type=\"collectMilk\" Value=\"0\" /></Objectives>",
      "<Objectives><Objective Type=\"upgradeCorn\" Value=\"3\" /><Objective Type=\"allFarmsUpgrade\" Value=\"3\" /></Objectives>",
      "<Objectives><Objective Type=\"goodMoodCity\" /><Objective Type=\"money\" Value=\"100000\" /></Objectives>",
      // Names the game does not know make no objective.
      "<Objectives><Objective Type=\"SendProduct\" /><Objective Type=\"upgradecorn\" Value=\"9\" /></Objectives>",
      // Outside the element, or in one that a later element replaces, nothing is read.
      "<Objective Type=\"sendProduct\" /><Objectives><Objective Type=\"buyMine\" /></Objectives><Objectives/>",
      "<Objectives><Objective Type=\"buyMine\" /></Objectives>\n<Objectives></Objectives>",
  };
  // A fresh TempDir per case keeps one case's files out of the next, and SCOPED_TRACE tags any
  // failure with the objectives text.
  for (const char* objectives : cases) {
    SCOPED_TRACE(objectives);
    TempDir dir;
    Files files = cleanFolder();
    // Against the broken table: upgradeCorn with Value 4 is reported there while Value 3 passes
    // here, and sendProduct inside Objectives is reported there while here it only appears outside
    // the element.
    files["scenes/LevelConfiguration1.xml"] = std::string(kXmlHeader) + "<Level>\n" + objectives + "\n</Level>\n";
    files["scenes/Scene1.qscn"] = levelScene("city");
    writeFolder(dir.path(), files);
    const std::vector<ContentProblem> problems = tools::checkDataFolder(dir.path());
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

TEST(ContentCheck, EachRuleIsCaughtAtItsFileAndLine) {
  const std::string pack = std::string(kXmlHeader) + "<SoundPack>\n\t<SoundCue Name=\"Click\">\n";
  const std::string packEnd = "\t</SoundCue>\n</SoundPack>\n";
  // GameConfiguration.xml in the table reuses this prefix, so it too is written with a Level root.
  const std::string level = std::string(kXmlHeader) + "<Level>\n\t<Properties>\n";
  const std::string levelEnd = "\t</Properties>\n</Level>\n";
  const std::string scene = std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\">\n";
  const std::string dictionary = std::string(kXmlHeader) + "<Dictionary>\n\t<s n=\"Points\">5</s>\n";
  const std::string objectives = std::string(kXmlHeader) + "<Level>\n\t<Objectives>\n";
  const std::string objectivesEnd = "\t</Objectives>\n</Level>\n";
  const BrokenCase cases[] = {
      {"missing file", {{"sounds/SoundPack.xml", pack + "\t\t<Sound Filename=\"clack.wav\" />\n" + packEnd}},
       "sounds/SoundPack.xml", 4, "no file sounds/clack.wav"},
      {"letter case", {{"sounds/SoundPack.xml", pack + "\t\t<Sound Filename=\"Click.wav\" />\n" + packEnd}},
       "sounds/SoundPack.xml", 4, "differs in letter case"},
      {"outside the folder", {{"sounds/SoundPack.xml", pack + "\t\t<Sound Filename=\"../../click.wav\" />\n" + packEnd}},
       "sounds/SoundPack.xml", 4, "leaves the data folder"},
      {"absolute path", {{"sounds/SoundPack.xml", pack + "\t\t<Sound Filename=\"/etc/passwd\" />\n" + packEnd}},
       "sounds/SoundPack.xml", 4, "absolute path"},
      {"dots inside a path", {{"sounds/SoundPack.xml", pack + "\t\t<Sound Filename=\"x/../click.wav\" />\n" + packEnd}},
       "sounds/SoundPack.xml", 4, "'..'"},
      {"empty cue element", {{"sounds/SoundPack.xml", std::string(kXmlHeader) + "<SoundPack>\n\t<SoundCue Name=\"A\" />\n</SoundPack>\n"}},
       "sounds/SoundPack.xml", 3, "empty element"},
      {"atlas page missing", {{"atlases/A_0.png", ""}}, "atlases/A.xml", 3, "no file atlases/A_0.png"},
      {"frame on a page that is not listed",
       {{"atlases/B.xml", std::string(kXmlHeader) + "<AtlasTextureCollection>\n\t<t n=\"x.png\" i=\"0\" r=\"0,0,1,1\" />\n</AtlasTextureCollection>\n"}},
       "atlases/B.xml", 3, "it is skipped"},
      {"frame in no collection",
       {{"scenes/Part.qscn", scene + "\t<Properties><atlasTexture Name=\"AtlasTexture\" Value=\"images/buton.png\" /></Properties>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 3, "is in no atlas collection"},
      {"logo in no collection", {{"Rainholm/logo/Logos.xml", std::string(kXmlHeader) + "<Logos>\n\t<Logo Image=\"logo.png\" Time=\"100\" />\n</Logos>\n"}},
       "Rainholm/logo/Logos.xml", 3, "is in no atlas collection"},
      {"logo without a time",
       {{"Rainholm/logo/Logos.xml", std::string(kXmlHeader) + "<Logos>\n\t<Logo Image=\"scenes/images/button.png\" Time=\"100\" />\n"
                                                          "\t<Logo Image=\"scenes/images/button.png\" Skippable=\"true\" />\n</Logos>\n"}},
       "Rainholm/logo/Logos.xml", 4, "no Time"},
      {"font without space",
       {{"scenes/fonts/F.qfnt", std::string(kXmlHeader) + "<Font Type=\"Bitmap\">\n\t<Texture Filename=\"F_0.png\" />\n"
                                                          "\t<c c=\"A\" r=\"0,0,8,10\" />\n</Font>\n"}},
       "scenes/fonts/F.qfnt", 2, "no space glyph"},
      {"font of another type",
       {{"scenes/fonts/F.qfnt", std::string(kXmlHeader) + "<Font Type=\"Vector\">\n\t<c c=\" \" />\n</Font>\n"}},
       "scenes/fonts/F.qfnt", 2, "only \"Bitmap\" fonts load"},
      {"single percent", {{"strings/GameDictionary.xml", dictionary + "\t<s n=\"Sale\">Save 100%</s>\n</Dictionary>\n"}},
       "strings/GameDictionary.xml", 4, "a single \"%\""},
      {"percent pair that is no tag",
       {{"strings/GameDictionary.xml", dictionary + "\t<s n=\"Sale\">50% off, 20% more</s>\n</Dictionary>\n"}},
       "strings/GameDictionary.xml", 4, "\"% off, 20%\" names no dictionary entry"},
      {"percent in the other layout",
       {{"strings/Phrases.xml", std::string(kXmlHeader) + "<texts>\n\t<phrase tag=\"a\" text=\"%Pointz%\" />\n</texts>\n"}},
       "strings/Phrases.xml", 3, "\"%Pointz%\" names no dictionary entry"},
      {"tag from a later file and one from none",
       {{"strings/A.xml", std::string(kXmlHeader) + "<texts>\n\t<phrase tag=\"a\" text=\"%Points% %Pointz%\" />\n</texts>\n"}},
       "strings/A.xml", 3, "\"%Pointz%\" names no dictionary entry"},
      {"empty dictionary entry", {{"strings/GameDictionary.xml", dictionary + "\t<s n=\"Sale\" />\n</Dictionary>\n"}},
       "strings/GameDictionary.xml", 4, "is an empty element"},
      {"configuration key of the wrong type",
       {{"scenes/LevelConfiguration1.xml", level + "\t\t<float Name=\"CloudPrice\" Value=\"120\" />\n" + levelEnd}},
       "scenes/LevelConfiguration1.xml", 4, "\"CloudPrice\" is written as float but is read as int"},
      {"game configuration key of the wrong type",
       {{"scenes/GameConfiguration.xml", level + "\t\t<vector2d Name=\"CornFarm1\" Value=\"1;2\" />\n" + levelEnd}},
       "scenes/GameConfiguration.xml", 4, "read as vector3d"},
      {"medal times out of order",
       {{"scenes/LevelConfiguration1.xml", level + "\t\t<float Name=\"LevelTimingGold\" Value=\"120000\" />\n" + levelEnd}},
       "scenes/LevelConfiguration1.xml", 4, "gold 120000 < silver 100000 < bronze 360000"},
      {"font value of the wrong type",
       {{"scenes/fonts/G.qfnt", std::string(kXmlHeader) + "<Font Type=\"Bitmap\">\n\t<Properties><float Name=\"GlobalKerning\" Value=\"1\" /></Properties>\n"
                                                          "\t<c c=\" \" />\n</Font>\n"}},
       "scenes/fonts/G.qfnt", 3, "read as vector2d"},
      {"unknown property type", {{"scenes/Part.qscn", scene + "\t<Properties><Int Name=\"X\" Value=\"1\" /></Properties>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 3, "no property type"},
      {"unregistered node type", {{"scenes/Part.qscn", scene + "\t<SceneNode Type=\"Sprite\">\n\t</SceneNode>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 3, "\"Sprite\" is not registered"},
      {"unregistered animator type",
       {{"scenes/Part.qscn", scene + "\t<States>\n\t\t<State Name=\"A\"><Animator Type=\"Keyframe\"></Animator></State>\n\t</States>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 4, "animator type \"Keyframe\""},
      {"sub-scene missing", {{"scenes/Part.qscn", ""}}, "scenes/Menu.qscn", 9, "no file scenes/Part.qscn"},
      {"collection in Uses missing",
       {{"scenes/Part.qscn", scene + "\t<Uses><AtlasTextureCollection Value=\"../atlases/B.xml\" /></Uses>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 3, "no file atlases/B.xml"},
      {"scene that does not parse", {{"scenes/Part.qscn", scene + "\t<SceneNode Type=\"TextNode\">\n</SceneNode>\n"}},
       "scenes/Part.qscn", 2, "is never closed"},
      {"tags that do not match", {{"scenes/Part.qscn", scene + "\t<Properties>\n\t</Propertys>\n</SceneNode>\n"}},
       "scenes/Part.qscn", 4, "does not match <Properties> of line 3"},
      {"objective that can never complete",
       {{"scenes/LevelConfiguration1.xml", objectives + "\t\t<Objective Type=\"money\" Value=\"10\" />\n"
                                                        "\t\t<Objective Type=\"upgradeCorn\" Value=\"4\" />\n" + objectivesEnd}},
       "scenes/LevelConfiguration1.xml", 5, "objective \"upgradeCorn\" can never be completed"},
      {"products objective", {{"scenes/LevelConfiguration1.xml", objectives + "\t\t<Objective Type=\"sendProduct\" />\n" + objectivesEnd}},
       "scenes/LevelConfiguration1.xml", 4, "objective \"sendProduct\" can never be completed"},
      {"city objective on a level without a city",
       {{"scenes/LevelConfiguration1.xml", objectives + "\t\t<Objective Type=\"goodMoodCity\" />\n" + objectivesEnd},
        {"scenes/Scene1.qscn", levelScene("town")}},
       "scenes/LevelConfiguration1.xml", 4, "its scene scenes/Scene1.qscn has no \"city\" node"},
      {"city objective on a level without a scene",
       {{"scenes/LevelConfiguration1.xml", objectives + "\t\t<Objective Type=\"goodMoodCity\" />\n" + objectivesEnd}},
       "scenes/LevelConfiguration1.xml", 4, "its scene scenes/Scene1.qscn is missing"},
      {"emitter type not registered",
       {{"scenes/ParticleCollection.xml", std::string(kXmlHeader) + "<ParticleCollection>\n\t<ParticleEmitter Type=\"LineEmitter\">\n"
                                                                    "\t</ParticleEmitter>\n</ParticleCollection>\n"}},
       "scenes/ParticleCollection.xml", 3, "\"LineEmitter\" is not registered"},
  };
  // Each case starts from the clean folder, applies its changes and must yield exactly one problem
  // at the expected place.
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Files files = cleanFolder();
    for (const auto& [name, text] : c.changes) {
      // An empty text means removal, so no case can write an empty file this way; erasing a name
      // the clean folder lacks changes nothing.
      if (text.empty()) files.erase(name);
      else files[name] = text;
    }
    writeFolder(dir.path(), files);
    const std::vector<ContentProblem> problems = tools::checkDataFolder(dir.path());
    // ASSERT_EQ returns from the whole test function, so a count mismatch also ends the loop and
    // problems[0] is never read from a shorter vector.
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].line, c.line);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// A folder's permission bits deny even root once the process holds no capabilities, so the
// check runs in a child that gave up its effective ones; the child writes what it found.
std::string describeWithoutFileAccessOverride(const std::string& folder, const std::string& resultFile) {
  // runChild runs the lambda in a child process and hands back its result; 10, 11 and 12 tell
  // which step failed, and 0 means the result file was written.
  const int code = runChild([&] {
    // Version 3 of the Linux capability interface takes two data structs, one per 32 capability
    // bits, and pid 0 in the header means the calling process.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return 10;
    // Only the effective sets are cleared; permitted and inheritable keep what capget returned.
    // Clearing them is enough to drop the override that would let root list a mode-0 folder.
    data[0].effective = data[1].effective = 0;
    if (syscall(SYS_capset, &header, data) != 0) return 11;
    return writeFileBytes(resultFile, describe(tools::checkDataFolder(folder))) ? 0 : 12;
  });
  // EXPECT rather than ASSERT, so the result file is still read and the caller can compare its
  // text.
  EXPECT_EQ(code, 0);
  return readFileBytes(resultFile);
}

TEST(ContentCheck, UnreadableFolderIsReportedAndTheWalkGoesOn) {
  TempDir dir;
  const std::string data = dir.file("data");
  Files files = cleanFolder();
  // Hidden.xml is well-formed, so it could add nothing to the output even if the locked folder
  // were listed.
  files["locked/Hidden.xml"] = std::string(kXmlHeader) + "<Logos />\n";
  // Broken files on both sides of the locked folder, whichever order the folder lists in.
  files["a/Broken.xml"] = std::string(kXmlHeader) + "<Logos>\n";
  files["z/Broken.xml"] = std::string(kXmlHeader) + "<Logos>\n";
  writeFolder(data, files);
  // chmod runs after writeFolder because nothing can be written into a folder with mode 0.
  ASSERT_EQ(chmod((data + "/locked").c_str(), 0), 0);
  const std::string found = describeWithoutFileAccessOverride(data, dir.file("found"));
  // Owner access is restored before the comparison, so it comes back even when the expectation
  // below fails.
  chmod((data + "/locked").c_str(), 0700);
  EXPECT_EQ(found, "a/Broken.xml:2: <Logos> is never closed\n"
                   "locked:0: cannot list this folder: Permission denied\n"
                   "z/Broken.xml:2: <Logos> is never closed\n");
}

// Links are followed by the engine like any path, so one that ends outside the folder reads
// whatever is there; a name that merely begins like the folder's is still outside it.
TEST(ContentCheck, LinksThatLeaveTheFolderAreReported) {
  struct Case {
    const char* what;
    const char* link;
    std::string target;  // relative to the link's folder or absolute
  };
  // dir/data2 is the outside folder whose name begins like dir/data. Its two files are
  // well-formed, so each case can only report the link itself.
  TempDir dir;
  const std::string data = dir.file("data");
  fs::create_directories(dir.file("data2/scenes"));
  const std::string cleanXml = std::string(kXmlHeader) + "<Logos>\n</Logos>\n";
  ASSERT_TRUE(writeFileBytes(dir.file("data2/Outside.xml"), cleanXml));
  ASSERT_TRUE(writeFileBytes(dir.file("data2/scenes/Outside.qscn"), cleanXml));
  const Case cases[] = {
      {"file by absolute path", "strings/Texts.xml", dir.file("data2/Outside.xml")},
      {"file by relative path", "strings/Texts.xml", "../../data2/Outside.xml"},
      {"folder by absolute path", "scenes/more", dir.file("data2/scenes")},
      {"folder by relative path", "more", "../data2/scenes"},
      {"folder above the data folder", "up", ".."},
  };
  // The data folder is rebuilt for every case, so the previous case's link never stays behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data);
    writeFolder(data, cleanFolder());
    // Makes the link's parent folder; strings and scenes already exist in the clean folder, and
    // "more" and "up" sit directly in the data folder.
    fs::create_directories(fs::path(data + "/" + c.link).parent_path());
    // A relative target resolves from the link's own folder. For example,
    // "../../data2/Outside.xml" from data/strings goes up to data, then up to dir, and then into
    // data2. The "up" link's target ".." is dir, which holds the data folder itself.
    fs::create_symlink(c.target, data + "/" + c.link);
    const std::vector<ContentProblem> problems = tools::checkDataFolder(data);
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.link);
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_NE(problems[0].message.find("leaves the data folder"), std::string::npos) << problems[0].message;
  }
}

// Broken.qscn never closes its root, so both its own path and the file link to it must report the
// same problem.
TEST(ContentCheck, LinksInsideTheFolderAreCheckedAsTheirTargets) {
  TempDir dir;
  Files files = cleanFolder();
  files["scenes/Broken.qscn"] = std::string(kXmlHeader) + "<SceneNode Type=\"SceneNode\">\n";
  writeFolder(dir.path(), files);
  // A file link in the same folder, so its target stays inside the data folder.
  fs::create_symlink("Broken.qscn", dir.file("scenes/Alias.qscn"));
  // A folder link to scenes; the expected output has no entry under linked/, so walking it adds no
  // second report of Broken.qscn.
  fs::create_symlink("scenes", dir.file("linked"));
  const std::vector<ContentProblem> problems = tools::checkDataFolder(dir.path());
  EXPECT_EQ(describe(problems), "scenes/Alias.qscn:2: <SceneNode> is never closed\n"
                                "scenes/Broken.qscn:2: <SceneNode> is never closed\n");
}

// Every document is read whole and parsed in memory, several times its size; a file above the
// limit is refused before it is read. Sparse files cost no disk.
TEST(ContentCheck, FilesAboveSixteenMebibytesAreRefusedUnread) {
  // 16u << 20 is 16777216 bytes, the figure in the expected message. AtLimit has exactly that size
  // and is still read; Over.xml has one byte more.
  const std::uintmax_t limit = 16u << 20;
  TempDir dir;
  writeFolder(dir.path(), cleanFolder());
  fs::create_directories(dir.file("big"));
  // The files are created empty and then grown with resize_file, which fills with zero bytes.
  for (const char* name : {"big/AtLimit.xml", "big/Over.xml", "big/Over.png"}) ASSERT_TRUE(writeFileBytes(dir.file(name), ""));
  fs::resize_file(dir.file("big/AtLimit.xml"), limit);
  fs::resize_file(dir.file("big/Over.xml"), limit + 1);
  fs::resize_file(dir.file("big/Over.png"), limit + 1);  // not a document: never read
  const std::vector<ContentProblem> problems = tools::checkDataFolder(dir.path());
  // AtLimit holds only zero bytes, so it is read and fails only for holding no element. Over.png
  // is not mentioned at all.
  EXPECT_EQ(describe(problems), "big/AtLimit.xml:0: holds no XML element\n"
                                "big/Over.xml:0: is 16777217 bytes; files above 16777216 bytes are not checked\n");

  // runTool runs the built contentcheck program; its problems go to stderr with the folder path
  // given on the command line in front, and status 1 means at least one problem was found.
  const ToolRun run = runTool(QUARL_CONTENTCHECK, {dir.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/big/Over.xml:0: is 16777217 bytes"), std::string::npos) << run.err;
}

TEST(ContentCheck, ProgramPrintsEveryProblemAndExitsNonZero) {
  TempDir dir;
  Files files = cleanFolder();
  files["sounds/SoundPack.xml"] = std::string(kXmlHeader) +
                                  "<SoundPack>\n\t<SoundCue Name=\"A\">\n\t\t<Sound Filename=\"a.wav\" />\n"
                                  "\t\t<Sound Filename=\"b.wav\" />\n\t</SoundCue>\n</SoundPack>\n";
  writeFolder(dir.path(), files);
  const ToolRun bad = runTool(QUARL_CONTENTCHECK, {dir.path()});
  EXPECT_EQ(bad.status, 1);
  // The program prints paths joined onto the folder it was given, unlike ContentProblem.file,
  // which stays relative.
  EXPECT_NE(bad.err.find(dir.path() + "/sounds/SoundPack.xml:4: "), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find(dir.path() + "/sounds/SoundPack.xml:5: "), std::string::npos) << bad.err;
  // The summary count appears in the error output along with the problems themselves.
  EXPECT_NE(bad.err.find("2 problems"), std::string::npos) << bad.err;

  // The engine test pack must pass with status 0 and print nothing at all to stderr.
  const ToolRun good = runTool(QUARL_CONTENTCHECK, {QUARL_TEST_DATA_DIR});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_TRUE(good.err.empty()) << good.err;

  // Help text goes to stdout with status 0; no argument at all gives status 2, and a folder that
  // does not exist gives status 1.
  const ToolRun help = runTool(QUARL_CONTENTCHECK, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: contentcheck"), std::string::npos);
  EXPECT_EQ(runTool(QUARL_CONTENTCHECK, {}).status, 2);
  EXPECT_EQ(runTool(QUARL_CONTENTCHECK, {dir.file("nowhere")}).status, 1);
}

}  // namespace
}  // namespace quarl::test
