// contentcheck's game rules: each caught on a small game folder at the right file and line, the
// game's own data folder clean, and the names the rules look for equal to the names the game's
// start-up and front-end code use.
#include <gtest/gtest.h>

#include <map>
#include <set>

// g++ 12 warns falsely inside <regex>'s own automaton when optimising (GCC bug 105562).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "tests/tools/LevelContentFixture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/contentcheck/GameContentRules.h"

namespace quarl::test {
namespace {

using tools::ContentProblem;
using Files = std::map<std::string, std::string>;

// Level 1's briefing names the 500 coins of the clean level folder's money task.
std::string dictionaryWith(const std::set<std::string>& leaveOut, const std::string& extra = std::string(),
                           const std::string& briefing1 = "Level 1: earn 500 coins.") {
  std::string text = std::string(kXmlHeader) + "<Dictionary>\n";
  for (const auto* table : {&tools::gameDictionaryKeys(), &tools::gameLevelDictionaryKeys()})
    for (const std::string& key : *table)
      if (!leaveOut.count(key)) text += "\t<s n=\"" + key + "\">" + (key == "ttr1_first_meeting" ? briefing1 : "text") + "</s>\n";
  return text + extra + "</Dictionary>\n";
}

// Level 1's configuration with a money task of these coins.
std::string moneyTask(const char* coins) {
  return levelConfigurationText("\t\t<int Name=\"snowButton\" Value=\"0\" />\n",
                                std::string("\t\t<Objective Type=\"money\" Value=\"") + coins + "\" InfoStr=\"m\" />\n");
}

std::string soundPackWith(const std::set<std::string>& leaveOut) {
  std::string text = std::string(kXmlHeader) + "<SoundPack>\n";
  for (const auto* table : {&tools::gameSoundCues(), &tools::gameLevelSoundCues()})
    for (const std::string& cue : *table)
      if (!leaveOut.count(cue))
        text += "\t<SoundCue Name=\"" + cue + "\">\n\t\t<Sound Filename=\"a.wav\" />\n\t</SoundCue>\n";
  return text + "</SoundPack>\n";
}

std::string logos(const std::string& secondImage) {
  return std::string(kXmlHeader) + "<Logos>\n\t<Logo Image=\"scenes/images/a.png\" Time=\"100\" />\n"
                                   "\t<Logo Image=\"" + secondImage + "\" Time=\"100\" Skippable=\"true\" />\n"
                                   "\t<PvLogo Image=\"scenes/images/late.png\" Pos=\"1;2\" URL=\"https://example.org/\" />\n</Logos>\n";
}

// A game folder the rules are happy with: the logo frames live in the last kept collection, a
// frame of a collection loaded later lives in animation.xml (the linked logo, which no scene
// shows, uses it).
Files cleanGameFolder() {
  Files files = {
      {"strings/GameDictionary.xml", dictionaryWith({})},
      {"sounds/SoundPack.xml", soundPackWith({})},
      {tools::gameKeptAtlasCollections().back(), frameCollection("scenes/images/a.png")},
      {"atlasCollection/animation.xml", frameCollection("scenes/images/late.png")},
      {"Rainholm/logo/Logos.xml", logos("scenes/images/a.png")},
  };
  // The level rules (their own test covers them) want the level's files too.
  for (const auto& [name, text] : cleanLevelFiles()) files.emplace(name, text);
  return files;
}

TEST(GameContentRules, CleanGameFolderHasNoProblems) {
  TempDir dir;
  writeFolder(dir.path(), cleanGameFolder());
  const std::vector<ContentProblem> problems = tools::checkGameContent(dir.path());
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

struct BrokenGameCase {
  const char* what;
  Files changes;  // replaces files of the clean folder; an empty text removes the file
  std::string file;
  int line;
  std::string message;
};

TEST(GameContentRules, EachRuleIsCaughtAtItsFileAndLine) {
  const std::string dictionary = "strings/GameDictionary.xml";
  const int briefingLine = lineOf(dictionaryWith({}), "ttr1_first_meeting");
  const std::string firstKey = tools::gameDictionaryKeys().front();
  const std::string lastKey = tools::gameDictionaryKeys().back();
  const std::string firstCue = tools::gameSoundCues().front();
  const std::string lastCue = tools::gameSoundCues().back();
  const BrokenGameCase cases[] = {
      {"first key missing", {{"strings/GameDictionary.xml", dictionaryWith({firstKey})}}, "strings/GameDictionary.xml", 0,
       "no text for \"" + firstKey + "\""},
      {"last key missing", {{"strings/GameDictionary.xml", dictionaryWith({lastKey})}}, "strings/GameDictionary.xml", 0,
       "no text for \"" + lastKey + "\""},
      // An entry without text gives nothing: the engine keeps only entries with a text.
      {"key without text",
       {{"strings/GameDictionary.xml", dictionaryWith({firstKey}, "\t<s n=\"" + firstKey + "\"></s>\n")}},
       "strings/GameDictionary.xml", 0, "no text for \"" + firstKey + "\""},
      {"key in another letter case",
       {{"strings/GameDictionary.xml", dictionaryWith({firstKey}, "\t<s n=\"titlename\">x</s>\n")}},
       "strings/GameDictionary.xml", 0, "no text for \"" + firstKey + "\""},
      {"no dictionary", {{"strings/GameDictionary.xml", ""}}, "strings/GameDictionary.xml", 0, "missing"},
      {"first cue missing", {{"sounds/SoundPack.xml", soundPackWith({firstCue})}}, "sounds/SoundPack.xml", 0,
       "no cue \"" + firstCue + "\""},
      {"last cue missing", {{"sounds/SoundPack.xml", soundPackWith({lastCue})}}, "sounds/SoundPack.xml", 0,
       "no cue \"" + lastCue + "\""},
      {"no sound pack", {{"sounds/SoundPack.xml", ""}}, "sounds/SoundPack.xml", 0, "missing"},
      {"logo frame of a collection loaded later", {{"Rainholm/logo/Logos.xml", logos("scenes/images/late.png")}},
       "Rainholm/logo/Logos.xml", 4, "\"scenes/images/late.png\" is in no atlas collection the game keeps"},
      {"logo frame in no collection", {{"Rainholm/logo/Logos.xml", logos("scenes/images/b.png")}},
       "Rainholm/logo/Logos.xml", 4, "in no atlas collection the game keeps"},
      {"kept collection missing", {{tools::gameKeptAtlasCollections().back(), ""}}, "Rainholm/logo/Logos.xml", 3,
       "\"scenes/images/a.png\" is in no atlas collection"},
      // Briefings against the level's money task.
      {"briefing without its coins", {{dictionary, dictionaryWith({}, "", "Level 1: earn coins.")}}, dictionary, briefingLine,
       "the briefing \"ttr1_first_meeting\" does not name the 500 coins level 1 asks for"},
      {"briefing with more coins ending in the task's",
       {{dictionary, dictionaryWith({}, "", "Level 1: earn 1500 coins.")}}, dictionary, briefingLine, "the 500 coins"},
      {"briefing with the task's coins and more after them",
       {{dictionary, dictionaryWith({}, "", "Level 1: earn 5000 coins.")}}, dictionary, briefingLine, "the 500 coins"},
      {"coins with a thousands comma",
       {{dictionary, dictionaryWith({}, "", "Level 1: earn 2,500 coins.")},
        {"scenes/LevelConfiguration1.xml", moneyTask("2500")}},
       dictionary, briefingLine, "the 2500 coins level 1 asks for (scenes/LevelConfiguration1.xml), written as 2500"},
      {"coins after a thousands comma",
       {{dictionary, dictionaryWith({}, "", "Level 1: earn 2,500 coins.")}}, dictionary, briefingLine, "the 500 coins"},
  };
  for (const BrokenGameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Files files = cleanGameFolder();
    for (const auto& [name, text] : c.changes) {
      if (text.empty()) files.erase(name);
      else files[name] = text;
    }
    writeFolder(dir.path(), files);
    const std::vector<ContentProblem> problems = tools::checkGameContent(dir.path());
    ASSERT_GE(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].line, c.line);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
    // A missing kept collection takes both logos with it; every other case breaks one thing.
    EXPECT_EQ(problems.size(), std::string(c.what) == "kept collection missing" ? 2u : 1u) << describe(problems);
  }
}

// The clean side of the briefings' rule: the task's coins anywhere in the text, alone; no
// demand without a money task.
TEST(GameContentRules, BriefingsNamingTheirCoinsPass) {
  const struct {
    const char* briefing;
    const char* coins;  // the money task; nullptr for a level without one
  } cases[] = {{"500 coins to earn.", "500"},          {"Earn 500", "500"},
               {"Earn 500, then rest.", "500"},       {"Earn 2500 coins.", "2500"},
               {"No coins named here.", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.briefing);
    TempDir dir;
    Files files = cleanGameFolder();
    files["strings/GameDictionary.xml"] = dictionaryWith({}, "", c.briefing);
    files["scenes/LevelConfiguration1.xml"] =
        c.coins ? moneyTask(c.coins)
                : levelConfigurationText("\t\t<int Name=\"snowButton\" Value=\"0\" />\n",
                                         "\t\t<Objective Type=\"energy\" Value=\"500\" InfoStr=\"e\" />\n");
    writeFolder(dir.path(), files);
    const std::vector<ContentProblem> problems = tools::checkGameContent(dir.path());
    EXPECT_TRUE(problems.empty()) << describe(problems);
  }
}

TEST(GameContentRules, ToolReportsGameRulesOnlyWhenAsked) {
  TempDir dir;
  Files files = cleanGameFolder();
  files["sounds/SoundPack.xml"] = soundPackWith({tools::gameSoundCues().back()});
  files["sounds/a.wav"] = "wav";
  files["atlasCollection/p.png"] = "png";
  writeFolder(dir.path(), files);
  const ToolRun plain = runTool(QUARL_CONTENTCHECK, {dir.path()});
  EXPECT_EQ(plain.status, 0) << plain.err;
  const ToolRun game = runTool(QUARL_CONTENTCHECK, {"--game", dir.path()});
  EXPECT_EQ(game.status, 1);
  EXPECT_NE(game.err.find("sounds/SoundPack.xml:0: no cue \"" + tools::gameSoundCues().back() + "\""), std::string::npos)
      << game.err;
}

// --- the tables equal the code ---

// The text of every C++ source of the game's start-up (game/app) and front end (game/scenes).
std::vector<std::string> frontEndSources(const std::vector<const char*>& folders = {"game/app", "game/scenes"}) {
  return sourceTexts(folders);
}

std::set<std::string> matches(const std::vector<std::string>& texts, const std::regex& pattern) {
  std::set<std::string> found;
  for (const std::string& text : texts)
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      for (std::size_t g = 1; g < it->size(); ++g)
        if ((*it)[g].matched) found.insert((*it)[g].str());
  return found;
}

// Dictionary keys: literal tags given to the dictionary, "%Tag%" texts the code shows (a text
// node expands them), and the briefing text of every level.
TEST(GameContentRules, DictionaryKeysAreTheOnesTheCodeReads) {
  const std::vector<std::string> texts = frontEndSources();
  ASSERT_FALSE(texts.empty());
  std::set<std::string> used =
      matches(texts, std::regex(R"re(\b(?:format|lookup|findText)\s*\(\s*(?:stringc\s*\(\s*)?"(\w+)")re"));
  const std::set<std::string> shown = matches(texts, std::regex(R"re(u"%(\w+)%")re"));
  used.insert(shown.begin(), shown.end());
  if (!matches(texts, std::regex(R"re(("ttr")\s*\+[^;]*"_first_meeting")re")).empty())
    for (int n = 1; n <= 40; ++n) used.insert("ttr" + std::to_string(n) + "_first_meeting");
  const std::vector<std::string>& table = tools::gameDictionaryKeys();
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), used);
  EXPECT_EQ(table.size(), used.size()) << "a key is listed twice";
}

// Cue names: a literal name handed to play, stop or isPlaying, or the literal inside the small
// function whose result is handed to them.
TEST(GameContentRules, SoundCuesAreTheOnesTheCodePlays) {
  const std::vector<std::string> texts = frontEndSources();
  const std::string call = R"re(\b(?:play|stop|isPlaying|playSceneSound)\s*\(\s*)re";
  std::set<std::string> used = matches(texts, std::regex(call + R"re(NameId\s*\(\s*(?:stringc\s*\(\s*)?"(\w+)")re"));
  for (const std::string& function : matches(texts, std::regex(call + R"re((\w+)\s*\(\s*\))re"))) {
    const std::set<std::string> literal =
        matches(texts, std::regex("\\b" + function + R"re(\s*\(\s*\)\s*\{[^}]*?stringc\s*\(\s*"(\w+)")re"));
    EXPECT_EQ(literal.size(), 1u) << "cue function " << function;
    used.insert(literal.begin(), literal.end());
  }
  const std::vector<std::string>& table = tools::gameSoundCues();
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), used);
}

// Start-up (game/app) names the collections it keeps; the loading scene's come later.
TEST(GameContentRules, KeptCollectionsAreTheOnesStartUpLoads) {
  const std::set<std::string> loaded = matches(frontEndSources({"game/app"}), std::regex(R"re(u"(atlasCollection/\w+\.xml)")re"));
  const std::vector<std::string>& table = tools::gameKeptAtlasCollections();
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), loaded);
}

TEST(GameContentRules, GameDataFolderHasNoProblems) {
  const std::vector<ContentProblem> problems = tools::checkGameContent(RAINHOLM_DATA_DIR);
  EXPECT_TRUE(problems.empty()) << describe(problems);
}

}  // namespace
}  // namespace quarl::test
