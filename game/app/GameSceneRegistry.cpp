// The table of the game's scene classes and their creators.
#include "game/app/GameSceneRegistry.h"

using namespace quarl;

namespace game {

namespace {

// Row order is registration order and the index each registrar passes: GMapScene is row 11 and
// registerGMapScene passes 11, so a row moved here must move its registrar's number too. The class
// ids do not follow row order.
constexpr SGameSceneClass kGameSceneClasses[kGameSceneClassCount] = {
    {u"GLogosScene", GameSceneClassId::LogosScene},
    {u"GDebugStatsScene", GameSceneClassId::DebugStatsScene},
    {u"GLoadingLevelScene", GameSceneClassId::LoadingLevelScene},
    {u"GOptionsScene", GameSceneClassId::OptionsScene},
    {u"GSelectPlayerScene", GameSceneClassId::SelectPlayerScene},
    {u"GSelectPlayerInputNameScene", GameSceneClassId::SelectPlayerInputNameScene},
    {u"GMainGameScene", GameSceneClassId::MainGameScene},
    {u"GQuitScene", GameSceneClassId::QuitScene},
    {u"GDeletePlayerScene", GameSceneClassId::DeletePlayerScene},
    {u"GAuthorsScene", GameSceneClassId::AuthorsScene},
    {u"GChoiceLevelScene", GameSceneClassId::ChoiceLevelScene},
    {u"GMapScene", GameSceneClassId::MapScene},
    {u"GLevelResultsScene", GameSceneClassId::LevelResultsScene},
    {u"GGameMenuScene", GameSceneClassId::GameMenuScene},
    {u"GStartLevelScene", GameSceneClassId::StartLevelScene},
};

// By table index.
scene::NodeCreator sceneCreators[kGameSceneClassCount] = {};

// Index of the class in the table; the count when it is not there.
u32 indexOf(const stringw& typeName) {
  // A linear search over the cached wide names: "GMapScene" gives 11, while "GIntroScene", which
  // has no row, gives 15, the count.
  for (u32 i = 0; i < kGameSceneClassCount; ++i) {
    if (typeName == getGameSceneTypeName(i)) return i;
  }
  return kGameSceneClassCount;
}

// Registers the class at the index when its creator is installed; true when it did.
bool registerAt(scene::CNodeFactory* factory, u32 index) {
  // The index must be below kGameSceneClassCount, which every caller here keeps; a null creator
  // leaves the class out of the factory.
  if (!factory || !sceneCreators[index]) return false;
  factory->registerNodeType(getGameSceneTypeName(index), sceneCreators[index]);
  return true;
}

}  // namespace

const SGameSceneClass& getGameSceneClass(u32 index) {
  // An index past the end falls back to row 0, so getGameSceneClass(20) gives the GLogosScene row
  // rather than failing.
  return kGameSceneClasses[index < kGameSceneClassCount ? index : 0];
}

const stringw& getGameSceneTypeName(u32 index) {
  // Built together on first use and kept for the rest of the run.
  static const struct Names {
    stringw names[kGameSceneClassCount];
    Names() {
      // Each char16_t literal is converted once; the language runs this constructor a single time,
      // even with threads.
      for (u32 i = 0; i < kGameSceneClassCount; ++i) names[i] = kGameSceneClasses[i].typeName;
    }
  } table;
  // Past the end this gives the empty string, unlike getGameSceneClass, which falls back to row 0.
  return index < kGameSceneClassCount ? table.names[index] : getEmptyStringW();
}

// The creator is only stored: a class installed after registerGameScenes has run is not registered
// until a registrar runs again.
bool installGameSceneCreator(const stringw& typeName, scene::NodeCreator creator) {
  const u32 index = indexOf(typeName);
  if (index == kGameSceneClassCount) return false;
  sceneCreators[index] = creator;
  return true;
}

// Each registrar discards whether registration happened.
void registerGLogosScene(scene::CNodeFactory* factory) { registerAt(factory, 0); }
void registerGDebugStatsScene(scene::CNodeFactory* factory) { registerAt(factory, 1); }
void registerGLoadingLevelScene(scene::CNodeFactory* factory) { registerAt(factory, 2); }
void registerGOptionsScene(scene::CNodeFactory* factory) { registerAt(factory, 3); }
void registerGSelectPlayerScene(scene::CNodeFactory* factory) { registerAt(factory, 4); }
void registerGSelectPlayerInputNameScene(scene::CNodeFactory* factory) { registerAt(factory, 5); }
void registerGMainGameScene(scene::CNodeFactory* factory) { registerAt(factory, 6); }
void registerGQuitScene(scene::CNodeFactory* factory) { registerAt(factory, 7); }
void registerGDeletePlayerScene(scene::CNodeFactory* factory) { registerAt(factory, 8); }
void registerGAuthorsScene(scene::CNodeFactory* factory) { registerAt(factory, 9); }
void registerGChoiceLevelScene(scene::CNodeFactory* factory) { registerAt(factory, 10); }
void registerGMapScene(scene::CNodeFactory* factory) { registerAt(factory, 11); }
void registerGLevelResultsScene(scene::CNodeFactory* factory) { registerAt(factory, 12); }
void registerGGameMenuScene(scene::CNodeFactory* factory) { registerAt(factory, 13); }
void registerGStartLevelScene(scene::CNodeFactory* factory) { registerAt(factory, 14); }

// Only installed creators count: with creators for GMainGameScene and GMapScene alone this returns
// 2, and with a null factory it returns 0.
u32 registerGameScenes(scene::CNodeFactory* factory) {
  u32 registered = 0;
  for (u32 i = 0; i < kGameSceneClassCount; ++i) registered += registerAt(factory, i) ? 1 : 0;
  return registered;
}

}  // namespace game
