// A weather object on a level's map: its kind, its look (a sibling control filled from the
// kind's template), its looping effect sound, its drift path between the play-field borders and
// its timed application on a building or quest site.
#pragma once

#include "engine/core/Task.h"
#include "engine/core/Vector.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {
class CControlNode;
class CSoundNode;
class CSceneManager;
}  // namespace quarl::scene

namespace game {

using namespace quarl;

using WeatherKind = s32;
using WeatherTargetType = s32;

enum : WeatherKind {
  WeatherEmptyCloud = 0,
  WeatherRainCloud = 1,
  WeatherLightningCloud = 2,
  WeatherSun = 3,
  WeatherWind = 4,
  WeatherPartlyCloudy = 5,
  WeatherBlindRain = 6,
};

constexpr s32 kWeatherNodeClassId = 1161;

// Template name and effect cue of a kind; any other value gives the empty cloud's.
const char* weatherTemplateName(WeatherKind kind);
const char* weatherEffectCue(WeatherKind kind);

// The play-field bounds for a look's position.
struct WeatherField {
  f32 left = 0, right = 0, top = 0, bottom = 0;
};

struct WeatherPoint {
  f32 x = 0, y = 0;
};

// Where the ray from a through b meets the field's border.
WeatherPoint extendToBorder(const WeatherField& field, WeatherPoint a, WeatherPoint b);
// The border point after the bounce at end of the segment from start.
WeatherPoint nextBounce(const WeatherField& field, WeatherPoint start, WeatherPoint end);

class GWeatherNode : public core::ITask, public scene::CBaseNode {
public:
  // Level form: random start and first direction.
  GWeatherNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager, WeatherKind kind);
  // Bought form: starts at start (z unused), random first direction.
  GWeatherNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager,
               const vector3df& start, WeatherKind kind);
  // For the node factory and clone: the base-node part only, no look, no sound.
  GWeatherNode(const ContentKey* key, scene::CBaseNode* parent, scene::CSceneManager* manager);
  ~GWeatherNode() override;

  static const stringw& staticTypeName();
  CBaseNode* clone(CBaseNode* newParent, scene::CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  void onLoaded() override;
  bool run(u32 elapsedMs) override;

  WeatherKind getKind() const { return kind; }
  void setKind(WeatherKind value);
  scene::CControlNode* getSpriteNode() const { return sprite; }
  // The look's name (null look: no name).
  NameId getName() const;
  bool isFree() const { return free; }
  void setFree(bool value) { free = value; }
  bool isApplying() const { return applying; }
  void setApplying(bool value) { applying = value; }
  WeatherTargetType getTargetType() const { return targetType; }
  void setTargetType(WeatherTargetType value) { targetType = value; }
  u32 getTargetIndex() const { return targetIndex; }
  void setTargetIndex(u32 value) { targetIndex = value; }
  void setAnchor(const vector2d<s32>& point);
  vector2d<s32> getAnchor() const { return anchor; }
  // The look's position, truncated.
  vector2d<s32> getPosition() const;
  bool containsPoint(s32 x, s32 y) const;
  void setDepth(f32 z);
  f32 getDepth() const { return depth; }
  f32 getHalfWidth() const;
  f32 getHalfHeight() const;
  void updateBounds();
  const WeatherField& getField() const { return field; }
  void moveStep();
  void setPathStart(f32 x, f32 y);
  void releaseAt(s32 x, s32 y);
  void launchUpLeft();
  void launchDownLeft();
  void launchDownRight();
  void launchLeft();
  void launchRight();
  void startAction(f32 durationMs);
  bool updateAction(u32 dtMs);
  void endAction();

  // Path state, read by the level scene's checks and the tests.
  WeatherPoint getSegmentStart() const { return segStart; }
  WeatherPoint getSegmentEnd() const { return segEnd; }
  WeatherPoint getNextBounce() const { return bounce; }
  f32 getStep() const { return step; }
  scene::CSoundNode* getSoundNode() const { return sound; }

private:
  void construct(WeatherKind value, bool bought, const vector3df& start);
  void fillLook();
  CBaseNode* lookPart(const char* name) const;
  void setUpSegment();
  void launch(WeatherPoint start, WeatherPoint aim, f32 stepSize);
  f32 sidewaysHeight() const;
  f32 randomWhole(f32 a, f32 b) const;

  WeatherTargetType targetType;
  f32 depth;
  scene::CControlNode* sprite;
  WeatherKind kind;
  vector2d<s32> anchor;
  scene::CSceneManager* levelManager;
  f32 elapsed;
  f32 duration;
  bool free;
  bool applying;
  u32 targetIndex;
  WeatherPoint segStart, segEnd, bounce;
  vector3df position;
  f32 dy, dx, length;
  f32 travelled;
  f32 step;
  WeatherField field;
  scene::CSoundNode* sound;
};

void registerWeatherNode(scene::CNodeFactory& factory);

}  // namespace game
