// What the front-end scenes reach of the running game: the profile store, the pointer, the
// sound manager, and the look-up of named children.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
class CSoundManager;
namespace content {
class CProfile;
class CProfileManager;
}  // namespace content
namespace scene {
class CBaseNode;
class CSceneNode;
}  // namespace scene
}  // namespace quarl

namespace game {

// The started game's profile store; null without a game or device.
quarl::content::CProfileManager* gameProfiles();
// The active player's profile; null when none is active.
quarl::content::CProfile* currentGameProfile();
quarl::CSoundManager* gameSoundManager();
// Where the pointer is, as the scenes' hit tests take it: (x, y, 0); off every node without a
// cursor control.
quarl::vector3df gamePointerPoint();

// Names the scenes look up and compare, interned once.
const quarl::NameId& sceneChildName();    // "Scene", the root of a scene file's nodes
const quarl::NameId& yesButtonName();
const quarl::NameId& noButtonName();
const quarl::NameId& noTransToState();    // a scene below that stays as it is

// The direct child of that name; null for a null parent or none.
quarl::scene::CBaseNode* namedChild(quarl::scene::CBaseNode* parent, const quarl::NameId& name);

// Back to the scene directly below, which arrives with "NoTransTo" (the question over it goes,
// nothing else changes); the scene manager's leaving state.
void closeQuestion(quarl::scene::CSceneNode* scene);

// Whether a player of exactly that name may be created: not empty, and no player has it
// (16-bit units compared, so case and spaces count).
bool isNewPlayerName(const quarl::stringw& name);

}  // namespace game
