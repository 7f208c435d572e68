// The slot through which a level gets its tutorial. The tutorials live above the level (they
// read it), so the level knows them only through this interface and the creator they install.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl::scene {
class CBaseNode;
class CSceneManager;
class CSpriteNode;
}  // namespace quarl::scene

namespace game {

class GMainGameScene;

class ILevelTutorial : public virtual quarl::IReferenceCounted {
public:
  // The script's time step; the level ignores the answer.
  virtual bool update(quarl::u32 elapsedMs) = 0;
  // True when the script consumed the code.
  virtual bool onGameEvent(quarl::s32 code) = 0;
  virtual void setTutorNode(quarl::scene::CSpriteNode* tutor) = 0;
  virtual void setScene(GMainGameScene* scene) = 0;
};

// Makes the tutorial of a level index (0-based) under the given parent, or null for a level
// without one. The result holds one reference, which the level takes over.
using LevelTutorialCreator = ILevelTutorial* (*)(quarl::u32 levelIndex, quarl::scene::CBaseNode* parent,
                                                 quarl::scene::CSceneManager* manager);

// Process-wide; null makes levels without tutorials.
void installTutorialCreator(LevelTutorialCreator creator);
LevelTutorialCreator tutorialCreator();

}  // namespace game
