// What the front-end scenes reach of the running game: the profile store and the active player,
// the pointer, the sound manager, the level layer and the menu music; the names they look up,
// and the one way a scene replaces every scene of its manager.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
class CSoundManager;
class IContentManager;
namespace content {
class CProfile;
class CProfileManager;
}  // namespace content
namespace scene {
class CBaseNode;
class CSceneManager;
class CSceneNode;
class CTextNode;
}  // namespace scene
}  // namespace quarl

namespace game {

// The interned name of a node, state or cue.
quarl::NameId sceneName(const char* text);

// Names the scenes look up and compare, interned once.
const quarl::NameId& sceneChildName();    // "Scene", the root of a scene file's nodes
const quarl::NameId& okButtonName();
const quarl::NameId& yesButtonName();
const quarl::NameId& noButtonName();
const quarl::NameId& noTransToState();    // a scene below that stays as it is

// The started game's profile store; null before the game runs.
quarl::content::CProfileManager* playerProfiles();
// The active player's profile; null when there is none.
quarl::content::CProfile* currentPlayerProfile();
// The started game's sound manager; null without a game or device.
quarl::CSoundManager* gameSoundManager();
// Where the pointer is, in the scene's coordinates, as the hit tests take it: (x, y, 0);
// (-1, -1), off every node, without a cursor.
quarl::vector3df cursorPoint();

// Empties the running level's scene manager.
void clearLevelLayer();
// Stops a cue at once (the group's default fade).
void stopSceneSound(const quarl::NameId& name);
// Stops every playing cue of a sound group at once.
void stopSoundGroup(quarl::s32 group);
const quarl::NameId& menuMusic();

// The scene file loaded through the content manager when its root is a scene of the class; one
// reference for the caller. Null, with nothing kept, otherwise.
quarl::scene::CSceneNode* loadSceneOfClass(quarl::IContentManager* content, const quarl::stringw& path,
                                           quarl::s32 classId);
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

// Back to the scene directly below, which arrives with "NoTransTo" (the question over it goes,
// nothing else changes); the scene manager's leaving state.
void closeQuestion(quarl::scene::CSceneNode* scene);

// Whether a player of exactly that name may be created: not empty, and no player has it
// (16-bit units compared, so case and spaces count).
bool isNewPlayerName(const quarl::stringw& name);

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
// The direct child of that name; null for a null parent or none.
quarl::scene::CBaseNode* namedChild(quarl::scene::CBaseNode* parent, const quarl::NameId& name);
// The direct child of a direct child (root/first/second), null when either is missing.
quarl::scene::CBaseNode* grandChild(quarl::scene::CBaseNode* root, const quarl::NameId& first, const quarl::NameId& second);

}  // namespace game
