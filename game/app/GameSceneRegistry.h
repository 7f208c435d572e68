// The game's scene classes as scene files name them. Start-up registers them with the
// node-type registry in a fixed order, before any scene file loads. The classes live in the
// libraries above this one: each installs its creator here, and a class without one is simply
// not registered. The type-tested casts recognise particular scenes by class id.
#pragma once

#include <new>
#include <type_traits>

#include "engine/core/ContentKey.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"

namespace game {

// Class ids of the game's scene classes (getTypeId).
namespace GameSceneClassId {
enum : quarl::s32 {
  DebugStatsScene = 1000,
  BaseScene = 1100,
  LogosScene = 1101,
  IntroScene = 1102,
  SelectPlayerScene = 1109,
  SelectPlayerInputNameScene = 1110,
  OptionsScene = 1111,
  MapScene = 1117,
  LoadingLevelScene = 1120,
  MainGameScene = 1127,
  QuitScene = 1170,
  ChoiceLevelScene = 1172,
  LevelResultsScene = 1173,
  GameMenuScene = 1175,
  StartLevelScene = 1176,
  DeletePlayerScene = 1177,
  AuthorsScene = 1178,
};
}  // namespace GameSceneClassId

struct SGameSceneClass {
  const char16_t* typeName;
  quarl::s32 classId;
};

// The registered classes in registration order. The scene base and the intro scene are not
// among them: no file creates those by type name.
constexpr quarl::u32 kGameSceneClassCount = 15;
const SGameSceneClass& getGameSceneClass(quarl::u32 index);
// The class's type name as a wide string, built on first use; empty past the end.
const quarl::stringw& getGameSceneTypeName(quarl::u32 index);

// Sets the creator of a registered class (null takes it back). False, and nothing set, for a
// name that is not a registered class.
bool installGameSceneCreator(const quarl::stringw& typeName, quarl::scene::NodeCreator creator);

// The creator a class installs: the scene with the key, no parent and no scene manager; null
// when it cannot be allocated.
template <typename T>
quarl::scene::CBaseNode* createGameScene(const quarl::ContentKey* key) {
  return new (std::nothrow) T(key, nullptr, nullptr);
}

// One registrar per class: registers its type name when its creator is installed.
void registerGLogosScene(quarl::scene::CNodeFactory* factory);
void registerGDebugStatsScene(quarl::scene::CNodeFactory* factory);
void registerGLoadingLevelScene(quarl::scene::CNodeFactory* factory);
void registerGOptionsScene(quarl::scene::CNodeFactory* factory);
void registerGSelectPlayerScene(quarl::scene::CNodeFactory* factory);
void registerGSelectPlayerInputNameScene(quarl::scene::CNodeFactory* factory);
void registerGMainGameScene(quarl::scene::CNodeFactory* factory);
void registerGQuitScene(quarl::scene::CNodeFactory* factory);
void registerGDeletePlayerScene(quarl::scene::CNodeFactory* factory);
void registerGAuthorsScene(quarl::scene::CNodeFactory* factory);
void registerGChoiceLevelScene(quarl::scene::CNodeFactory* factory);
void registerGMapScene(quarl::scene::CNodeFactory* factory);
void registerGLevelResultsScene(quarl::scene::CNodeFactory* factory);
void registerGGameMenuScene(quarl::scene::CNodeFactory* factory);
void registerGStartLevelScene(quarl::scene::CNodeFactory* factory);

// Every registrar in registration order; returns how many classes were registered. Nothing
// for a null factory.
quarl::u32 registerGameScenes(quarl::scene::CNodeFactory* factory);

class GIntroScene;
class GLoadingLevelScene;
class GChoiceLevelScene;
class GStartLevelScene;
class GAuthorsScene;
class GDebugStatsScene;
class GDeletePlayerScene;
class GMapScene;
class GLevelResultsScene;
class GGameMenuScene;

// The node when it is not null and of that class (its isKindOf accepts the class id), else
// null. Templates so that only callers need the class's header; T must derive from the base
// node as its first base.
template <typename T = GIntroScene>
T* castToIntroScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::IntroScene);
}
template <typename T = GLoadingLevelScene>
T* castToLoadingLevelScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::LoadingLevelScene);
}
template <typename T = GChoiceLevelScene>
T* castToChoiceLevelScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::ChoiceLevelScene);
}
// T may also be the briefing's contract (a second base of the scene class, not a node): the
// node is then cross-cast to it, and a node of the class without the contract gives null.
template <typename T = GStartLevelScene>
T* castToStartLevelScene(quarl::scene::CBaseNode* node) {
  if constexpr (std::is_base_of_v<quarl::scene::CBaseNode, T>) {
    return quarl::scene::nodeCast<T>(node, GameSceneClassId::StartLevelScene);
  } else {
    return node && node->isKindOf(GameSceneClassId::StartLevelScene) ? dynamic_cast<T*>(node) : nullptr;
  }
}
template <typename T = GAuthorsScene>
T* castToAuthorsScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::AuthorsScene);
}
template <typename T = GDebugStatsScene>
T* castToDebugStatsScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::DebugStatsScene);
}

template <typename T = GDeletePlayerScene>
T* castToDeletePlayerScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::DeletePlayerScene);
}

template <typename T = GMapScene>
T* castToMapScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::MapScene);
}
template <typename T = GLevelResultsScene>
T* castToLevelResultsScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::LevelResultsScene);
}
template <typename T = GGameMenuScene>
T* castToGameMenuScene(quarl::scene::CBaseNode* node) {
  return quarl::scene::nodeCast<T>(node, GameSceneClassId::GameMenuScene);
}

}  // namespace game
