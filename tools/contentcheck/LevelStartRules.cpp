#include "tools/contentcheck/LevelStartRules.h"

#include <cmath>
#include <cstdlib>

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

// An amount as the level takes it: whole, and none below zero; an absent key starts at 0.
u32 startAmount(const std::string& text) {
  const double value = std::strtod(text.c_str(), nullptr);
  if (!(value > 0.0)) return 0;
  return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(value);
}

}  // namespace

void checkLevelStarts(const std::string& folder, std::vector<ContentProblem>& problems) {
  for (int n = 1; n <= kLevelCount; ++n) {
    const std::string file = "scenes/LevelConfiguration" + std::to_string(n) + ".xml";
    runRule(file, problems, [&] {
      std::string starts[std::size(kAmountTasks)];
      struct Task {
        std::size_t kind;
        f32 value;
        int line;
      };
      std::vector<Task> tasks;
      readRuleXml(folder, file, [&](RuleXmlEvent event, RuleXmlElement&& e) {
        if (event != RuleXmlEvent::Element && event != RuleXmlEvent::EmptyElement) return;
        for (std::size_t k = 0; k < std::size(kAmountTasks); ++k) {
          if (e.value("Name") == kAmountTasks[k].startKey) starts[k] = e.value("Value");
          if (e.name == "Objective" && e.value("Type") == kAmountTasks[k].type)
            tasks.push_back({k, std::strtof(e.value("Value").c_str(), nullptr), e.line});
        }
      });
      for (const Task& task : tasks) {
        const u32 start = startAmount(starts[task.kind]);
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
