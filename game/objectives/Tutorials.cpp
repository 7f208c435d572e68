// Level index to tutorial script.
#include "game/objectives/Tutorials.h"

#include "game/objectives/TutorialLevels.h"

namespace game {

using namespace quarl;

ILevelTutorial* createLevelTutorial(u32 levelIndex, scene::CBaseNode* parent, scene::CSceneManager* manager) {
  const ContentKey empty;
  switch (levelIndex) {
    case 0:
      return new MVTutorial_level1(&empty, parent, manager);
    case 1:
      return new MVTutorial_level2(&empty, parent, manager);
    case 2:
      return new MVTutorial_level3(&empty, parent, manager);
    case 3:
      return new MVTutorial_level4(&empty, parent, manager);
    case 4:
      return new MVTutorial_level5(&empty, parent, manager);
    case 6:
      return new MVTutorial_level7(&empty, parent, manager);
    case 8:
      return new MVTutorial_level9(&empty, parent, manager);
    case 14:
      return new MVTutorial_level15(&empty, parent, manager);
    default:
      return nullptr;
  }
}

void installTutorials() { installTutorialCreator(&createLevelTutorial); }

}  // namespace game
