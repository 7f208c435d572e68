/*
 * Reaches the running game's device, cursor, scene manager and level index through the game
 * controller. Each accessor answers null, or 0, as soon as a link of that chain is missing. On top
 * of these sit node lookups by path and by template name, content-problem reports, coordinate
 * holding over node trees, window-to-design-unit conversion, sound cues and log lines.
 */
#include "game/level/LevelSupport.h"

#include <string>

#include "engine/core/Logger.h"
#include "engine/core/Math.h"
#include "engine/core/Scalar.h"
#include "engine/core/SoundCuePlayer.h"
#include "engine/core/String.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneManager.h"
#include "game/app/ContentProblems.h"
#include "game/app/GameController.h"

namespace game::level {

using namespace quarl;

GGameController* controller() { return getGameController(); }

CQuarlDeviceWin32* device() {
  GGameController* game = controller();
  return game ? game->getDevice() : nullptr;
}

ICursorControl* cursorControl() {
  CQuarlDeviceWin32* quarlDevice = device();
  return quarlDevice ? quarlDevice->getCursorControl() : nullptr;
}

scene::CSceneManager* levelSceneManager() {
  GGameController* game = controller();
  return game ? game->getLevelSceneManager() : nullptr;
}

u32 levelIndex() {
  GGameController* game = controller();
  return game ? game->getLevelIndex() : 0;
}

// Walks the path one '/'-separated step at a time, searching each step among the current node's
// children at depth 1. A missing step makes node null, which ends the loop. Example:
// "panel/progress" finds "panel" under from, then "progress" under that.
scene::CBaseNode* nodeAtPath(scene::CBaseNode* from, const char* path) {
  scene::CBaseNode* node = from;
  const char* start = path;
  while (node) {
    const char* end = start;
    while (*end && *end != '/') ++end;
    stringc step;
    step.assign(start, static_cast<u32>(end - start));
    node = node->findChild(NameId(step), 1);
    // The step just taken ended at the string's end, so node is the answer.
    if (!*end) break;
    start = end + 1;
  }
  return node;
}

scene::CBaseNode* findTemplate(const NameId& name) {
  scene::CSceneManager* manager = levelSceneManager();
  scene::CBaseNode* templates = manager ? manager->getTemplateCollection() : nullptr;
  return templates ? templates->findChild(name, 1) : nullptr;
}

// The reported text reads: no, then what, then the name in quotes. Example:
// warnMissing("template", "tree") reports no template "tree" under "Level".
void warnMissing(const char* what, const char* name) {
  // One line per name for the life of the program: a level without a node misses it each run.
  reportContentProblem("Level", "no " + std::string(what) + " \"" + name + "\"");
}

namespace {

// True only when all three components lie in the whole-coordinate range.
bool isHeld(const vector3df& v) {
  return isWholeCoordinateRange(v.x) && isWholeCoordinateRange(v.y) && isWholeCoordinateRange(v.z);
}

// value != value holds only for NaN, which becomes 0. Every other value is clamped to plus or
// minus kMaxWholeCoordinate.
f32 heldCoordinate(f32 value) {
  if (value != value) return 0.0f;
  return clamp(value, -static_cast<f32>(kMaxWholeCoordinate), static_cast<f32>(kMaxWholeCoordinate));
}

vector3df held(const vector3df& v) { return vector3df(heldCoordinate(v.x), heldCoordinate(v.y), heldCoordinate(v.z)); }

// Formats the vector with the engine's vector3dToString and copies the text into a std::string for
// the report.
std::string joined(const vector3df& v) {
  stringc text;
  vector3dToString(v, text);
  return text.c_str();
}

}  // namespace

// Walks depth first from root and checks each node's own position and bounds. When either vector
// is out of range, both are reset through held, which leaves in-range components unchanged. The
// children are walked whether or not their parent needed holding.
void holdCoordinates(scene::CBaseNode* root, const std::string& file) {
  if (!root) return;
  const vector3df& position = root->getPosition();
  const vector3df& bounds = root->getBounds();
  if (!isHeld(position) || !isHeld(bounds)) {
    reportContentProblem(file, "node \"" + std::string(root->getName().getName().c_str()) + "\" position " + joined(position) +
                                   " bounds " + joined(bounds) + " outside -" + std::to_string(kMaxWholeCoordinate) +
                                   " to " + std::to_string(kMaxWholeCoordinate) + ": held at the ends");
    root->setPosition(held(position));
    root->setBounds(held(bounds));
  }
  for (u32 i = 0; i < root->getChildCount(); ++i) holdCoordinates(root->getChild(i), file);
}

void setNodeState(scene::CBaseNode* node, const NameId& state) {
  if (node) node->setState(state, nullptr, NameId());
}

// x has the manager's offset removed and is divided by its scale. y is only divided by the scale,
// with no offset. Example: window (300, 200), position.x 100 and scale 2 give (100, 100).
vector2df toDesignUnits(const vector2di& window) {
  scene::CSceneManager* manager = levelSceneManager();
  const vector3df position = manager ? manager->getPosition() : vector3df(0, 0, 0);
  const vector3df scale = manager ? manager->getScale() : vector3df(1, 1, 1);
  return vector2df(static_cast<f32>(window.x) / scale.x - position.x / scale.x, static_cast<f32>(window.y) / scale.y);
}

// Nothing plays when no sound cue player is installed.
void playCue(const NameId& name, bool onlyIfNotPlaying) {
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(name, onlyIfNotPlaying, 0);
}

void logInfo(const char* text) { CLogger::getInstance()->log(text, ELL_INFORMATION); }

}  // namespace game::level
