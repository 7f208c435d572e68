// What the level's objective kinds share: their texts read from the "Objective" element, and
// the goal and progress of the kinds that count something.
#pragma once

#include "engine/core/IXMLReader.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/LevelObjectives.h"
#include "game/objectives/ObjectiveKeys.h"

namespace game {

class GObjective : public ILevelObjective {
public:
  quarl::stringw getTaskText() override { return text; }
  quarl::stringw getTaskLineText() override { return lineText; }
  const quarl::stringw& getProgressText(GMainGameScene*) override { return noProgress; }
  // Objectives keep nothing from poll to poll, so there is nothing to reset.
  virtual void reset() {}
  // Reads the kind's attributes from the "Objective" element the reader stands on.
  virtual void load(quarl::io::IXMLReader& reader) = 0;

protected:
  // Fills text and lineText by the rule; goal is used by the rules that show a number.
  void readTexts(quarl::io::IXMLReader& reader, ObjectiveText rule, quarl::f32 goal);

  quarl::stringw text;
  quarl::stringw lineText;
  quarl::stringw noProgress;
};

// A goal compared with a number the level keeps: complete while the number is at least the goal.
class GCounterObjective : public GObjective {
public:
  bool isCompleted(GMainGameScene* scene) override;
  // "count / goal" for kinds that show progress, else empty.
  const quarl::stringw& getProgressText(GMainGameScene* scene) override;
  // The goal is "Value" (0 when missing or negative); the texts show it before the step is
  // added.
  void load(quarl::io::IXMLReader& reader) override;

  quarl::f32 getTarget() const { return target; }

protected:
  // step is added to the goal after the texts are made: upgrade kinds aim above "Value".
  GCounterObjective(ObjectiveText rule, quarl::f32 step, bool showsProgress)
      : rule(rule), step(step), showsProgress(showsProgress) {}
  virtual quarl::u32 count(const GMainGameScene& scene) const = 0;

private:
  quarl::f32 target = 0.0f;
  const ObjectiveText rule;
  const quarl::f32 step;
  const bool showsProgress;
  // The progress text of the count it was last written for, rewritten only when that changes.
  quarl::stringw progress;
  quarl::u32 progressCount = 0;
  bool progressWritten = false;
};

// Cleared once the level has no site of its quest kind left (one of the truck's quest flags).
class GQuestObjective : public GObjective {
public:
  static constexpr ObjectiveText kTextRule = ObjectiveText::Info;

  bool isCompleted(GMainGameScene* scene) override;
  void load(quarl::io::IXMLReader& reader) override;

  quarl::u32 getQuestEntry() const { return entry; }

protected:
  explicit GQuestObjective(quarl::u32 entry) : entry(entry) {}

private:
  const quarl::u32 entry;
};

}  // namespace game
