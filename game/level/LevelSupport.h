// What the level scene's files share: the running game's services it reaches, node lookups by
// path, the one warning a missing node or template gives, and a few level-wide constants.
#pragma once

#include <string>

#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {
class CQuarlDeviceWin32;
class ICursorControl;
namespace scene {
class CBaseNode;
class CSceneManager;
}  // namespace scene
}  // namespace quarl

namespace game {

class GGameController;

namespace level {

// The level a building stops being offered upgrades at.
inline constexpr quarl::u32 kTopLevel = 4;
// The depth of the sprite that follows the pointer: above everything else of the level.
inline constexpr quarl::f32 kPointerZ = 5000.0f;

GGameController* controller();
quarl::CQuarlDeviceWin32* device();
// The device's cursor; null without a device.
quarl::ICursorControl* cursorControl();
// The controller's level scene manager; null without a game.
quarl::scene::CSceneManager* levelSceneManager();
// The level index (0 to 39) of the running game; 0 without one.
quarl::u32 levelIndex();

// The node at a '/'-separated path of direct children below from; null when a step is missing.
quarl::scene::CBaseNode* nodeAtPath(quarl::scene::CBaseNode* from, const char* path);
// A template of the level scene manager's template collection (depth 1); null without one.
quarl::scene::CBaseNode* findTemplate(const quarl::NameId& name);

// Logs once per name that the level lacks it and goes on without it.
void warnMissing(const char* what, const char* name);

// Holds the position and bounds of root and every node below it within the whole-coordinate
// range, so that the game's whole-number positions stay defined: each node that had a number
// outside it (or not a number) gets one line naming the node and the file, and its numbers
// held at the range's ends (0 for not a number).
void holdCoordinates(quarl::scene::CBaseNode* root, const std::string& file);

// Sets the node's state by name when the node is there.
void setNodeState(quarl::scene::CBaseNode* node, const quarl::NameId& state);

// A window point in design units of the level scene manager's fit, not truncated.
quarl::vector2df toDesignUnits(const quarl::vector2di& window);

// Plays a cue through the installed player, no fade-in.
void playCue(const quarl::NameId& name, bool onlyIfNotPlaying);

// An information line in the log.
void logInfo(const char* text);

}  // namespace level
}  // namespace game
