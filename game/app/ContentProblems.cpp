#include "game/app/ContentProblems.h"

#include <set>

#include "engine/core/Logger.h"
#include "engine/core/String.h"

namespace game {

void reportContentProblem(const std::string& file, const std::string& problem) {
  static std::set<std::string> reported;
  const std::string line = file + ": " + problem;
  if (!reported.insert(line).second) return;
  quarl::CLogger::getInstance()->log(quarl::stringc(line.c_str()), quarl::ELL_WARNING);
}

}  // namespace game
