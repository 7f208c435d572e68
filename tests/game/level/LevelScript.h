// A level's input script (data/levels/LevelN.script): the presses, drags and waits a player makes,
// in points of the 1366 x 768 design canvas and milliseconds of level time. The headless player
// and the end-to-end test both read it; each finds a named weather its own way (the level's
// state, the screen).
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game::test {

// A point of the canvas, or a weather of a kind expected near the point ("rain@680,540").
struct ScriptPlace {
  std::string weather;  // empty for a plain point
  float x = 0, y = 0;
};

struct ScriptStep {
  enum Kind { Press, Drag, Wait } kind = Wait;
  ScriptPlace from, to;  // a press uses from only
  unsigned ms = 0;       // a wait's level time
  int line = 0;          // in the file, for messages
};

struct LevelScript {
  std::vector<ScriptStep> steps;
  std::string error;  // the first fault, "line N: ..."; empty when the file read cleanly
};

inline bool parseScriptPlace(const std::string& word, ScriptPlace& place) {
  std::string point = word;
  const std::size_t at = word.find('@');
  if (at != std::string::npos) {
    place.weather = word.substr(0, at);
    point = word.substr(at + 1);
    if (place.weather.empty()) return false;
  }
  const std::size_t comma = point.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == point.size()) return false;
  char* end = nullptr;
  const std::string xs = point.substr(0, comma), ys = point.substr(comma + 1);
  place.x = std::strtof(xs.c_str(), &end);
  if (*end) return false;
  place.y = std::strtof(ys.c_str(), &end);
  if (*end) return false;
  return place.x >= 0 && place.x <= 1366 && place.y >= 0 && place.y <= 768;
}

// Reads the script's text: one step a line, '#' starts a comment.
inline LevelScript parseLevelScript(const std::string& text) {
  LevelScript script;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    ScriptStep step;
    step.line = number;
    bool ok = false;
    if (w[0] == "press" && w.size() == 2) {
      step.kind = ScriptStep::Press;
      ok = parseScriptPlace(w[1], step.from) && step.from.weather.empty();
    } else if (w[0] == "drag" && w.size() == 4 && w[2] == "to") {
      step.kind = ScriptStep::Drag;
      ok = parseScriptPlace(w[1], step.from) && parseScriptPlace(w[3], step.to);
    } else if (w[0] == "wait" && w.size() == 2) {
      step.kind = ScriptStep::Wait;
      char* end = nullptr;
      const long ms = std::strtol(w[1].c_str(), &end, 10);
      ok = !*end && ms > 0 && ms <= 600000;
      step.ms = static_cast<unsigned>(ms);
    }
    if (!ok) {
      script.error = "line " + std::to_string(number) + ": " + line;
      script.steps.clear();
      return script;
    }
    script.steps.push_back(step);
  }
  return script;
}

// The level's script in folder, or no steps when it has none.
inline LevelScript readLevelScript(const std::string& folder, unsigned level) {
  std::ifstream file(folder + "/Level" + std::to_string(level) + ".script");
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return parseLevelScript(text.str());
}

}  // namespace game::test
