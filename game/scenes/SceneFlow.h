// What the front-end scenes reach of the running game: the active player, the pointer, the
// level layer and the menu music, and the one way a scene replaces every scene of its manager.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
class IContentManager;
namespace content {
class CProfile;
class CProfileManager;
}  // namespace content
namespace scene {
class CBaseNode;
class CSceneManager;
class CTextNode;
}  // namespace scene
}  // namespace quarl

namespace game {

// The interned name of a node, state or cue.
quarl::NameId sceneName(const char* text);

// The store of the player profiles; null before the game runs.
quarl::content::CProfileManager* playerProfiles();
// The active player's profile; null when there is none.
quarl::content::CProfile* currentPlayerProfile();
// Where the pointer is, in the scene's coordinates; (-1, -1) without a cursor.
quarl::vector3df cursorPoint();

// Empties the running level's scene manager.
void clearLevelLayer();
// Stops a cue at once (the group's default fade).
void stopSceneSound(const quarl::NameId& name);
// Stops every playing cue of a sound group at once.
void stopSoundGroup(quarl::s32 group);
const quarl::NameId& menuMusic();

// Loads the scene file through the content manager and, when its root is of the class,
// makes it the only scene of the manager. False, with the manager unchanged, when the file
// does not load, is of another class or the manager refuses it.
bool showOnlyScene(quarl::IContentManager* content, quarl::scene::CSceneManager* manager, const quarl::stringw& path,
                   quarl::s32 classId);
// The same through the game controller's content manager.
bool showOnlyScene(quarl::scene::CSceneManager* manager, const quarl::stringw& path, quarl::s32 classId);

// Ends the running level and shows the main menu as the only scene of the manager: the level
// layer is emptied first, whether or not the main menu then loads. Whether it is shown.
bool showMainMenuInPlaceOfAll(quarl::scene::CSceneManager* manager);

// A time in milliseconds as "mm:ss", truncated to whole milliseconds; hours are dropped.
// Below zero (or not a number) reads as zero.
quarl::stringw formatMinutesSeconds(quarl::f32 milliseconds);

// The keys that take a scene back where back navigation is on; scenes that must not be left
// by them take them without any action.
bool isEscapeOrEnter(quarl::u32 keyCode);

// Sets the node's visibility when it is there; a missing node is left to the caller.
void setNodeVisible(quarl::scene::CBaseNode* node, bool visible);
// The node as a text node (null for a missing node or another kind) gets the text.
void setNodeText(quarl::scene::CBaseNode* node, const quarl::stringw& text);
// The direct child of a direct child (root/first/second), null when either is missing.
quarl::scene::CBaseNode* grandChild(quarl::scene::CBaseNode* root, const quarl::NameId& first, const quarl::NameId& second);

}  // namespace game
