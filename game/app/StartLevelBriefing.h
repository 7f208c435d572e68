// What the controller needs of the level briefing scene. The scene class lives in the
// front-end scenes above this library; it derives from CSceneNode (through its scene base)
// and from this contract, and castToStartLevelScene<IStartLevelBriefing> finds the contract
// on a loaded node.
#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game {

class IStartLevelBriefing {
public:
  // The level's help text, shown as given.
  virtual void setHelpText(const quarl::stringw& text) = 0;
  // false hides the medal display; true changes nothing.
  virtual void hideMedals(bool keep) = 0;
  // The gold, silver and bronze time marks in ms; the scene formats them.
  virtual void setMedalTimes(quarl::f32 gold, quarl::f32 silver, quarl::f32 bronze) = 0;

protected:
  // The scene is released as a node, never through its contract.
  ~IStartLevelBriefing() = default;
};

}  // namespace game
