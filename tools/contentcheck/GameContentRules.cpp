/*
 * Checks a data folder for what this game needs of its content: dictionary texts it asks for,
 * sound cues it plays, logo images in atlas collections it keeps loaded, and level briefings that
 * name their coin goal. checkFolder runs the general folder check, then, for a game folder,
 * checkGameContent and two further rule sets. checkGameContent runs three local checks, each under
 * runRule, adds four level rule sets, and sorts the result by file and line. Every check reads its
 * files through readElements, and the key, cue and collection lists are function-local statics
 * built on first use.
 */
#include "tools/contentcheck/GameContentRules.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "tools/contentcheck/CentralAreaRules.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/InterfacePartRules.h"
#include "tools/contentcheck/LevelLimitRules.h"
#include "tools/contentcheck/LevelStartRules.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

constexpr const char* kSoundPackFile = "sounds/SoundPack.xml";
constexpr const char* kLogoListFile = "Rainholm/logo/Logos.xml";

using Element = RuleXmlElement;

// One "s" element of the dictionary: its "n" key, its tag's line, and the first text that follows
// it; hasText stays false when no text came before the next "s".
struct TextEntry {
  std::string key;
  bool hasText = false;
  std::string text;
  int line = 0;
};

// The elements of a file as the engine's reader sees them, each with the line of its tag, and
// the texts that follow "s" elements. False when the file cannot be read.
bool readElements(const std::string& folder, const char* relative, std::vector<Element>& elements,
                  std::vector<TextEntry>* dictionary = nullptr) {
  // A text event fills only the newest entry, and only once, so later text before the next "s" is
  // ignored.
  return readRuleXml(folder, relative, [&](RuleXmlEvent event, Element&& e) {
    if (event == RuleXmlEvent::Text && dictionary && !dictionary->empty() && !dictionary->back().hasText) {
      dictionary->back().hasText = true;
      dictionary->back().text = e.text;
    }
    // Only opening and self-closing tags become elements; every other event is dropped here.
    if (event != RuleXmlEvent::Element && event != RuleXmlEvent::EmptyElement) return;
    if (dictionary && e.name == "s") dictionary->push_back({e.value("n"), false, std::string(), e.line});
    elements.push_back(std::move(e));
  });
}

// Whether text names the number as written, alone: "2500" is not in "12500", and "2,500" does
// not count, as the line wrap may split it at its comma.
bool namesNumber(const std::string& text, const std::string& number) {
  // digit checks its bound, so probing one past the end reads as no digit rather than out of
  // range.
  const auto digit = [&](std::size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  // A digit, or a comma between two digits.
  const auto inNumber = [&](std::size_t i) { return digit(i) || (text[i] == ',' && i > 0 && digit(i - 1) && digit(i + 1)); };
  // The search restarts at at + 1, so every occurrence, overlapping ones included, is tried until
  // one stands alone.
  for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
    const std::size_t end = at + number.size();
    // For number "2500" in "12500 or 2500": the match at 1 follows the digit '1' and is rejected;
    // the match at 9 follows a space and ends the text, so it counts. In "1,2500" the comma lies
    // between two digits, so that match is rejected too.
    if ((at == 0 || !inNumber(at - 1)) && (end == text.size() || !inNumber(end))) return true;
  }
  return false;
}

// A level's briefing tells the coins its money task asks for, as the level table sets them.
void checkBriefingCoins(const std::string& folder, const std::vector<TextEntry>& entries,
                        std::vector<ContentProblem>& problems) {
  for (int n = 1; n <= kLevelCount; ++n) {
    std::vector<Element> level;
    const std::string file = "scenes/LevelConfiguration" + std::to_string(n) + ".xml";
    if (!readElements(folder, file.c_str(), level)) continue;
    // Only the first "money" objective of a level is compared.
    const auto money = std::find_if(level.begin(), level.end(),
                                    [](const Element& e) { return e.name == "Objective" && e.value("Type") == "money"; });
    if (money == level.end()) continue;
    const std::string key = "ttr" + std::to_string(n) + "_first_meeting";
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TextEntry& e) { return e.key == key; });
    if (entry == entries.end() || !entry->hasText) continue;  // reported as a missing text
    // The goal is compared as written, not as a parsed number: a "Value" of "02500" needs "02500"
    // in the briefing.
    const std::string coins = money->value("Value");
    if (!namesNumber(entry->text, coins))
      problems.push_back({kDictionaryFile, entry->line,
                          "the briefing \"" + key + "\" does not name the " + coins + " coins level " + std::to_string(n) +
                              " asks for (" + file + "), written as " + coins});
  }
}

// A key counts as present only when a text followed its "s" element; an "s" with no text is
// reported as missing.
void checkDictionaryKeys(const std::string& folder, std::vector<ContentProblem>& problems) {
  std::vector<Element> elements;
  std::vector<TextEntry> entries;
  // Without the dictionary, the briefing coin check is skipped as well.
  if (!readElements(folder, kDictionaryFile, elements, &entries)) {
    problems.push_back({kDictionaryFile, 0, "missing: the game reads its texts from it"});
    return;
  }
  std::set<std::string> present;
  for (const TextEntry& e : entries)
    if (e.hasText) present.insert(e.key);
  std::vector<std::string> keys = gameDictionaryKeys();
  keys.insert(keys.end(), gameLevelDictionaryKeys().begin(), gameLevelDictionaryKeys().end());
  for (const std::string& key : keys)
    if (!present.count(key))
      problems.push_back({kDictionaryFile, 0, "no text for \"" + key + "\", which the game asks for; it would show \"%" + key + "%\""});
  checkBriefingCoins(folder, entries, problems);
}

// Cue names are taken from the "Name" attribute of each "SoundCue" element; every cue of both
// lists must appear among them.
void checkSoundCues(const std::string& folder, std::vector<ContentProblem>& problems) {
  std::vector<Element> elements;
  if (!readElements(folder, kSoundPackFile, elements)) {
    problems.push_back({kSoundPackFile, 0, "missing: the game plays its cues from it"});
    return;
  }
  std::set<std::string> cues;
  for (const Element& e : elements)
    if (e.name == "SoundCue") cues.insert(e.value("Name"));
  std::vector<std::string> wanted = gameSoundCues();
  wanted.insert(wanted.end(), gameLevelSoundCues().begin(), gameLevelSoundCues().end());
  for (const std::string& cue : wanted)
    if (!cues.count(cue))
      problems.push_back({kSoundPackFile, 0, "no cue \"" + cue + "\", which the game plays; it would be silent"});
}

// Logo images are asked for by name while the logo scene runs; only a kept collection is sure
// to be loaded then.
void checkLogos(const std::string& folder, std::vector<ContentProblem>& problems) {
  // A missing logo list is not reported here; the check simply ends.
  std::vector<Element> logos;
  if (!readElements(folder, kLogoListFile, logos)) return;
  std::set<std::string> kept;
  for (const std::string& collection : gameKeptAtlasCollections()) {
    std::vector<Element> frames;
    // A collection that cannot be read adds no frames, so any logo that relies only on it is
    // reported.
    if (!readElements(folder, collection.c_str(), frames)) continue;
    for (const Element& f : frames)
      if (f.name == "t") kept.insert(f.value("n"));
  }
  for (const Element& logo : logos) {
    if (logo.name != "Logo") continue;
    const std::string image = logo.value("Image");
    if (!kept.count(image))
      problems.push_back({kLogoListFile, logo.line, "logo image \"" + image +
                                                        "\" is in no atlas collection the game keeps loaded at start-up"});
  }
}

// Twelve fixed keys, then one briefing key per level ("ttr1_first_meeting" to
// "ttr40_first_meeting"), 52 keys in all.
std::vector<std::string> makeDictionaryKeys() {
  std::vector<std::string> keys = {"TitleName", "MainMenu_WelcomeTxt", "DeletePlayer_QuestionNamed", "Briefing_Title",
                                   "LevelCompleteText", "LevelFailText", "Results_Gold", "Results_Silver", "Results_Bronze",
                                   "TapToEdit", "On", "Off"};
  for (int n = 1; n <= kLevelCount; ++n) keys.push_back("ttr" + std::to_string(n) + "_first_meeting");
  return keys;
}

}  // namespace

const std::vector<std::string>& gameDictionaryKeys() {
  // Built on the first call and shared by every later one.
  static const std::vector<std::string> keys = makeDictionaryKeys();
  return keys;
}

const std::vector<std::string>& gameSoundCues() {
  static const std::vector<std::string> cues = {"ButtonClick", "Music_Menu", "Music_Game_Statistic",
                                                "SoundVolumeChange"};
  return cues;
}

const std::vector<std::string>& gameLevelDictionaryKeys() {
  static const std::vector<std::string> keys = {
      // The tutorial of level 1.
      "ttr_start", "ttr_buy1_cloud", "ttr_buy2_cloud", "ttr_cloud_combi", "ttr_rain_cloud_complete", "ttr_rain_farm",
      "ttr_buy_sun", "ttr_sun_complete", "ttr_repeat_corn", "ttr_buy_grape_farm", "ttr_after_buying",
      "ttr_break_weather", "ttr_partly_cloudy_combi", "ttr_end_level1",
      // The building panel.
      "UpgrText", "Repair", "Construct", "Run", "MoodText",
      // Display names of the buildings and sites.
      "CornFarm", "GrapeFarm", "OrangeFarm", "WheatFarm", "MelonFarm", "BananaFarm", "AnanasFarm", "CoffeFarm",
      "SunStation", "WindStation", "LightningStation", "Factory", "Mine", "City", "Volcano", "DamOfStones", "Forest",
      "BrokenRoad", "BrokenBridge", "Bridge", "Port", "Lighthouse", "DestroyedLighthouse",
      // The truck's cargo lines.
      "HrvCorn", "HrvGrape", "HrvOrange", "OverWorkCorn", "OverWorkGrape", "OverWorkOrange", "Wood", "Stone", "Milk",
      "Cheese"};
  return keys;
}

const std::vector<std::string>& gameLevelSoundCues() {
  static const std::vector<std::string> cues = {
      // The level scene.
      "Music_Game_Euro1", "Music_Game_Euro2", "Music_Game_Tropic1", "Music_Game_Tropic2", "ambient_eu_01",
      "ambient_eu_02", "ambient_trop_01", "ambient_trop_02", "Complete", "End_time", "Alarm", "Passed", "Harvest",
      "Electric", "Upgrade", "Finish_upgrade", "Help_paper", "Buy_weather", "Buy_weather_sun", "Buy_weather_rain",
      "Buy_weather_wind", "Buy_building", "Catch_weather", "Combi_weather", "Delete_weather", "Break_weather",
      "Collect_harv", "Collect_electric", "Click_farm", "Click_station", "Click_close_farm",
      // Buildings, weather and sites.
      "Can_buy", "Factory", "Factory_work", "Finish_effect", "Effect_empty_cloud", "Effect_rain_cloud",
      "Effect_lightning_cloud", "Effect_sun", "Effect_wind", "Effect_partly_cloudy", "Effect_blind_rain", "Workers",
      "Collect_wood", "Collect_stone", "Bad_mood", "Normal_mood", "Good_mood"};
  return cues;
}

const std::vector<std::string>& gameKeptAtlasCollections() {
  static const std::vector<std::string> collections = {"atlasCollection/menu.xml", "atlasCollection/map.xml",
                                                       "atlasCollection/interface.xml", "atlasCollection/ress.xml"};
  return collections;
}

std::vector<ContentProblem> checkGameContent(const std::string& folder) {
  std::vector<ContentProblem> problems;
  // problems is captured by reference, so a rule that throws keeps what it had already added, and
  // runRule adds one more problem for the same file.
  runRule(kDictionaryFile, problems, [&] { checkDictionaryKeys(folder, problems); });
  runRule(kSoundPackFile, problems, [&] { checkSoundCues(folder, problems); });
  runRule(kLogoListFile, problems, [&] { checkLogos(folder, problems); });
  // Each of these guards its own files.
  for (auto rules : {checkLevelContent, checkLevelLimits, checkCentralArea, checkLevelFields}) {
    const std::vector<ContentProblem> found = rules(folder);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  std::stable_sort(problems.begin(), problems.end(), [](const ContentProblem& a, const ContentProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  return problems;
}

// The general problems come first, in checkDataFolder's order; the game problems follow as their
// own sorted block. Interface and level-start problems are appended after that, in the order those
// rules push them. With game false, only the general check runs.
std::vector<ContentProblem> checkFolder(const std::string& folder, bool game) {
  std::vector<ContentProblem> problems = checkDataFolder(folder);
  if (!game) return problems;
  const std::vector<ContentProblem> more = checkGameContent(folder);
  problems.insert(problems.end(), more.begin(), more.end());
  checkInterfaceParts(folder, problems);
  checkLevelStarts(folder, problems);
  return problems;
}

}  // namespace quarl::tools
