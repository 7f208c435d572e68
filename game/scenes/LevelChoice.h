// The level choice the main menu and the map share: forty level buttons marked from the
// player's progress, the first open level preselected and kept highlighted while the pointer
// focuses the others, and the change-login label that lights up under the pointer.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Math.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
namespace content {
class CProfile;
}
namespace scene {
class CBaseNode;
class CControlNode;
class CSceneNode;
}  // namespace scene
}  // namespace quarl

namespace game {

constexpr quarl::u32 kLevelCount = 40;
// The selected level when there is no level choice.
constexpr quarl::u32 kNoLevel = 100;

// "Level<N>Button", level 1 to 40.
quarl::NameId levelButtonName(quarl::u32 level);
// The level (1 to 40) a level button's name stands for; 0 for any other name.
quarl::u32 levelOfButton(const quarl::stringc& name);
// The profile value of a level's progress, "Level<N>".
quarl::stringc levelProgressKey(quarl::u32 level);

// A level's progress as a profile holds it.
namespace LevelProgress {
enum : quarl::s32 { Locked = 0, Open = -1, Gold = 1, Silver = 2, Bronze = 3, Finished = 4 };
}

// What a button shows of a finished level without a medal: the map marks it "ok" and never
// preselects it; the main menu treats it as open.
enum class EFinishedMark { Open, Ok };

// Each level's progress value as a player's profile holds it; no player: every level locked.
struct SLevelProgress {
  quarl::s32 values[kLevelCount];
  bool operator==(const SLevelProgress&) const = default;
};
SLevelProgress readLevelProgress(const quarl::content::CProfile* profile);

// Appends the forty level buttons under root (null for a name the file lacks) to buttons and
// marks them from the progress (markLevelButtons). The selected level.
quarl::u32 setUpLevelButtons(quarl::scene::CBaseNode* root, const SLevelProgress& progress, EFinishedMark finished,
                             quarl::array<quarl::scene::CControlNode*>& buttons);

// Marks the first forty of the listed level buttons from the progress, over whatever they
// showed before: a medal or mark for a finished level, hidden when locked, shown when open.
// The selected level: the first open one, else the last; its button alone is hovered.
quarl::u32 markLevelButtons(const quarl::array<quarl::scene::CControlNode*>& buttons, const SLevelProgress& progress,
                            EFinishedMark finished);

// The focus pass of a level choice: the control at the selected position stays hovered, each
// other one is unhovered and focused while it is visible and the point lies inside it.
void focusLevelChoice(const quarl::array<quarl::scene::CControlNode*>& list, const quarl::vector3df& point,
                      quarl::u32 selectedLevel);

// The "Text" of root's "ChangeLoginButton" enters "Hit" while the point lies inside it and
// "Normal" otherwise; nothing without them.
void highlightChangeLogin(quarl::scene::CBaseNode* root, const quarl::vector3df& point);

// The buttons the main menu and the map answer alike (resume, options, help, main menu, quit,
// change login, back): the scene goes where the button leads. Whether the name is one of them.
bool pressSharedMenuButton(quarl::scene::CSceneNode* scene, const quarl::stringc& name);

}  // namespace game
