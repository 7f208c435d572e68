// The texts, goals and progress shared by the objective kinds.
#include "game/objectives/Objective.h"

#include "engine/core/Scalar.h"
#include "game/level/MainGameScene.h"
#include "game/objectives/ObjectiveLimits.h"
#include "game/world/WorldServices.h"

using namespace quarl;

namespace game {

namespace {

// The goal as the whole number the texts show. Clamped at the top: a goal beyond the counters'
// range has no unsigned value, and no counter reaches it anyway.
u32 wholeGoal(f32 goal) { return truncateToUnsigned(goal); }

}  // namespace

void GObjective::readTexts(io::IXMLReader& reader, ObjectiveText rule, f32 goal) {
  const stringw& info = reader.getAttributeValue(stringw(u"InfoStr"));
  switch (rule) {
    case ObjectiveText::Dictionary:
      // The key keeps the low byte of each unit, as every dictionary key taken from wide text.
      text = dictionaryText(stringc(info), stringw(static_cast<f64>(goal)));
      lineText = text;
      break;
    case ObjectiveText::InfoAndNumber:
    case ObjectiveText::InfoAndNonZeroNumber:
      text = info;
      if (rule == ObjectiveText::InfoAndNumber || goal != 0.0f) text += wholeGoal(goal);
      lineText = info;
      break;
    case ObjectiveText::Info:
      text = info;
      lineText = info;
      break;
    case ObjectiveText::InfoWithoutLine:
      text = info;
      break;
  }
}

void GCounterObjective::load(io::IXMLReader& reader) {
  target = objectiveGoal(reader.getAttributeValueAsFloat(stringw(u"Value"), 0.0f));
  readTexts(reader, rule, target);
  target += step;
  progressWritten = false;
}

bool GCounterObjective::isCompleted(GMainGameScene* scene) {
  return goalReached(target, count(*scene));
}

const stringw& GCounterObjective::getProgressText(GMainGameScene* scene) {
  if (!showsProgress) return noProgress;
  const u32 now = count(*scene);
  if (progressWritten && now == progressCount) return progress;
  progressWritten = true;
  progressCount = now;
  progress = stringw(now);
  progress += u" / ";
  progress += wholeGoal(target);
  return progress;
}

bool GQuestObjective::isCompleted(GMainGameScene* scene) { return !scene->hasQuest(entry); }

void GQuestObjective::load(io::IXMLReader& reader) { readTexts(reader, kTextRule, 0.0f); }

}  // namespace game
