// A level's objectives as its configuration file lists them. The objective kinds live with the
// level's rules, above this library: they install one creator here that turns an "Objective"
// element into an objective, and until one is installed the list reads nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game {

class GMainGameScene;

// One goal of a level, asked about by the task panel and the level's end test.
class ILevelObjective : public virtual quarl::IReferenceCounted {
public:
  // Met now; not latched, so a goal can be lost again.
  virtual bool isCompleted(GMainGameScene* scene) = 0;
  // The task line's text.
  virtual quarl::stringw getTaskText() = 0;
  // The current value, " / " and the target for counter kinds; empty for the others. Held by the
  // objective: the task panel asks on every run, which must allocate nothing.
  virtual const quarl::stringw& getProgressText(GMainGameScene* scene) = 0;
  // The dictionary tag, between two characters, whose text measures the line drawn across a
  // completed task.
  virtual quarl::stringw getTaskLineText() { return quarl::stringw(); }
};

// Makes the objective that the element the reader stands on describes ("Type" selects the
// kind, which reads its own attributes); null for a type it does not know or an element it
// refuses. problem, empty on entry, gets what is wrong with the element for a line about its
// file: with an objective, why it can never be completed; without one, why it was refused (it
// stays empty for an unknown type). The result holds one reference, which the list takes over.
using LevelObjectiveCreator = ILevelObjective* (*)(const quarl::stringw& type, quarl::io::IXMLReader& reader,
                                                   std::string& problem);

class GLevelObjectives : public virtual quarl::IReferenceCounted {
public:
  GLevelObjectives() {}
  ~GLevelObjectives() override;

  GLevelObjectives(const GLevelObjectives&) = delete;
  GLevelObjectives& operator=(const GLevelObjectives&) = delete;

  // Process-wide; null stops later loads from making objectives.
  static void installCreator(LevelObjectiveCreator creator);

  // Releases the objectives held, then reads the "Objective" elements up to the end of the
  // "Objectives" element the reader stands on, in file order. An element written empty holds
  // nothing and reads nothing further. Does nothing for a null reader.
  void load(quarl::io::IXMLReader* reader);
  void clear();

  quarl::u32 size() const { return objectives.size(); }
  // The "Type" of each "Objective" element of the last load that made no objective, in file
  // order; empty while no creator is installed.
  const quarl::array<quarl::stringw>& getUnknownTypes() const { return unknownTypes; }
  // What is wrong with the elements of the last load, in file order, one line each: unknown
  // types, refused elements and objectives that can never be completed.
  const std::vector<std::string>& getProblems() const { return problems; }
  // Not grabbed; null past the end.
  ILevelObjective* at(quarl::u32 index) const { return index < objectives.size() ? objectives[index] : nullptr; }

private:
  // One reference each.
  quarl::array<ILevelObjective*> objectives;
  quarl::array<quarl::stringw> unknownTypes;
  std::vector<std::string> problems;
};

}  // namespace game
