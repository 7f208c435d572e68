// An objective kind for the tests of what surrounds a level: the controller opens only a level
// whose configuration names an objective the game knows. Type "standIn" makes one, never
// complete; any other type makes none.
#pragma once

#include "engine/core/IXMLReader.h"
#include "engine/core/String.h"
#include "game/app/LevelObjectives.h"

namespace game {

class StandInObjective : public ILevelObjective {
public:
  bool isCompleted(GMainGameScene*) override { return false; }
  quarl::stringw getTaskText() override { return quarl::stringw(); }
  const quarl::stringw& getProgressText(GMainGameScene*) override { return progress; }

private:
  quarl::stringw progress;
};

inline ILevelObjective* createStandInObjective(const quarl::stringw& type, quarl::io::IXMLReader&, std::string&) {
  return type == quarl::stringw(u"standIn") ? new StandInObjective() : nullptr;
}

}  // namespace game
