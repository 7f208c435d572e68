// Reading a level's objective list.
#include "game/app/LevelObjectives.h"

using namespace quarl;

namespace game {

namespace {

LevelObjectiveCreator objectiveCreator = nullptr;

}  // namespace

GLevelObjectives::~GLevelObjectives() { clear(); }

void GLevelObjectives::installCreator(LevelObjectiveCreator creator) { objectiveCreator = creator; }

void GLevelObjectives::clear() {
  for (ILevelObjective* objective : objectives) objective->drop();
  objectives.clear();
  unknownTypes.clear();
  problems.clear();
}

void GLevelObjectives::load(io::IXMLReader* reader) {
  if (!reader) return;
  clear();
  // An empty element has no end node: reading on for one would swallow the rest of the file.
  if (reader->isEmptyElement()) return;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"Objectives") break;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != u"Objective" || !objectiveCreator) continue;
    // Copied: the creator reads on, which replaces the reader's texts.
    const stringw kind = reader->getAttributeValue(stringw(u"Type"));
    std::string problem;
    ILevelObjective* objective = objectiveCreator(kind, *reader, problem);
    if (objective) objectives.push_back(objective);
    if (!objective && problem.empty()) {
      unknownTypes.push_back(kind);
      problem = "objective type \"" + std::string(stringc(kind).c_str()) + "\" is unknown: passed over";
    }
    if (!problem.empty()) problems.push_back(problem);
  }
}

}  // namespace game
