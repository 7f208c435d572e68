#include "tools/contentcheck/LevelStartRules.h"

#include "engine/core/Scalar.h"
#include "game/objectives/ObjectiveLimits.h"
#include "tools/contentcheck/ContentFiles_internal.h"
#include "tools/contentcheck/RuleXmlReader.h"

namespace quarl::tools {

namespace {

// The tasks met by an amount the level starts with, and the key of that amount.
struct AmountTask {
  const char* type;
  const char* startKey;
};
constexpr AmountTask kAmountTasks[] = {{"money", "StartMoney"}, {"energy", "StartEnergy"}};

// The amount the level starts with after an element of the key, from what it had: a value of
// another element type is taken as zero, one that is no finite number is passed over.
f32 readStart(const RuleXmlElement& e, f32 had) {
  if (e.name != "float") return 0.0f;
  f32 read = 0.0f;
  return takesFloat(e.value("Value"), read) ? read : had;
}

}  // namespace

void checkLevelStarts(const std::string& folder, std::vector<ContentProblem>& problems) {
  for (int n = 1; n <= kLevelCount; ++n) {
    const std::string file = "scenes/LevelConfiguration" + std::to_string(n) + ".xml";
    runRule(file, problems, [&] {
      f32 starts[std::size(kAmountTasks)] = {};  // an absent key starts at 0
      struct Task {
        std::size_t kind;
        f32 value;
        int line;
      };
      std::vector<Task> tasks;
      readRuleXml(folder, file, [&](RuleXmlEvent event, RuleXmlElement&& e) {
        if (event != RuleXmlEvent::Element && event != RuleXmlEvent::EmptyElement) return;
        for (std::size_t k = 0; k < std::size(kAmountTasks); ++k) {
          if (e.value("Name") == kAmountTasks[k].startKey) starts[k] = readStart(e, starts[k]);
          if (e.name != "Objective" || e.value("Type") != kAmountTasks[k].type) continue;
          // A goal the game cannot use drops the task: it is never met.
          f32 goal = 0.0f;
          if (!refusesObjectiveGoal(kAmountTasks[k].type, e.value("Value"), goal)) tasks.push_back({k, goal, e.line});
        }
      });
      for (const Task& task : tasks) {
        // Whole, none below zero, held at the largest count.
        const u32 start = truncateToUnsigned(static_cast<f64>(starts[task.kind]));
        if (!game::goalReached(game::objectiveGoal(task.value), start)) continue;
        problems.push_back({file, task.line,
                            std::string("the ") + kAmountTasks[task.kind].type + " task is met at the start: the level starts with " +
                                std::to_string(start) + " (" + kAmountTasks[task.kind].startKey + "), the task asks for " +
                                std::to_string(static_cast<long long>(game::objectiveGoal(task.value)))});
      }
    });
  }
}

}  // namespace quarl::tools
