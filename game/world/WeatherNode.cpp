// The weather object.
#include "game/world/WeatherNode.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Scalar.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SoundNode.h"
#include "engine/video/VideoDriver.h"
#include "game/app/HudLayout.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;
using scene::CSceneManager;
using scene::CSoundNode;

namespace {

// Numbers the looks for the whole run, so their names never repeat between levels.
u32 lookCounter = 0;

// Indexed by WeatherKind, so the order must follow the enum; weatherTemplateName guards the index.
constexpr const char* kTemplateNames[] = {"emptyCloud", "rainCloud", "lightningCloud", "sun",
                                          "wind",       "peremsun",  "slepRain"};

// Any kind outside 0 to WeatherBlindRain falls back to index 0 in the template and cue tables.
bool knownKind(WeatherKind kind) { return kind >= 0 && kind <= WeatherBlindRain; }

// Used when no device (and so no window) exists, as in the tests.
constexpr u32 kDesignWidth = 1366;

// Reads the live screen width whenever a device and driver exist.
u32 screenWidth() {
  if (CQuarlDeviceStub* device = getDevice())
    if (video::IVideoDriver* driver = device->getVideoDriver()) return driver->getScreenSize().width;
  return kDesignWidth;
}

CSoundManager* soundManager() {
  CQuarlDeviceStub* device = getDevice();
  return device ? device->getSoundManager() : nullptr;
}

enum class Quadrant { UpLeft, UpRight, DownRight, DownLeft, Horizontal, Vertical, None };

// Up means a smaller y. Equal points give None, as do the cases no branch matches.
Quadrant quadrantOf(WeatherPoint a, WeatherPoint b) {
  if (b.x < a.x && b.y < a.y) return Quadrant::UpLeft;
  if (a.x < b.x && b.y < a.y) return Quadrant::UpRight;
  if (a.x < b.x && a.y < b.y) return Quadrant::DownRight;
  if (b.x < a.x && a.y < b.y) return Quadrant::DownLeft;
  if (a.y == b.y && a.x != b.x) return Quadrant::Horizontal;
  if (a.x == b.x && a.y != b.y) return Quadrant::Vertical;
  return Quadrant::None;
}

enum class Border { Left, Right, Top, Bottom, None };

// The border the ray from a through b meets, and the point there.
Border meetBorder(const WeatherField& f, WeatherPoint a, WeatherPoint b, WeatherPoint& out) {
  const f32 la = a.y - b.y;
  const f32 lb = b.x - a.x;
  const f32 lc = a.x * b.y - b.x * a.y;
  auto xAt = [&](f32 y) { return (-lc - lb * y) / la; };
  auto yAt = [&](f32 x) { return (-lc - la * x) / lb; };
  switch (quadrantOf(a, b)) {
    case Quadrant::UpLeft:
      if (xAt(f.top) <= f.left) { out = {f.left, yAt(f.left)}; return Border::Left; }
      out = {xAt(f.top), f.top};
      return Border::Top;
    case Quadrant::UpRight:
      if (xAt(f.top) >= f.right) { out = {f.right, yAt(f.right)}; return Border::Right; }
      out = {xAt(f.top), f.top};
      return Border::Top;
    case Quadrant::DownRight:
      if (xAt(f.bottom) >= f.right) { out = {f.right, yAt(f.right)}; return Border::Right; }
      out = {xAt(f.bottom), f.bottom};
      return Border::Bottom;
    case Quadrant::DownLeft:
      if (xAt(f.bottom) <= f.left) { out = {f.left, yAt(f.left)}; return Border::Left; }
      out = {xAt(f.bottom), f.bottom};
      return Border::Bottom;
    // Axis-parallel rays end on the border they run towards, keeping the other coordinate.
    case Quadrant::Horizontal:
      if (b.x < a.x) { out = {f.left, a.y}; return Border::Left; }
      out = {f.right, a.y};
      return Border::Right;
    case Quadrant::Vertical:
      if (b.y < a.y) { out = {a.x, f.top}; return Border::Top; }
      out = {a.x, f.bottom};
      return Border::Bottom;
    case Quadrant::None:
      break;
  }
  // Only when a and b coincide: the point becomes (1, 0).
  out = {1.0f, 0.0f};
  return Border::None;
}

}  // namespace

const char* weatherTemplateName(WeatherKind kind) { return kTemplateNames[knownKind(kind) ? kind : 0]; }

// Indexed like kTemplateNames, with the same fallback to the empty cloud.
const char* weatherEffectCue(WeatherKind kind) {
  static constexpr const char* cues[] = {"Effect_empty_cloud", "Effect_rain_cloud", "Effect_lightning_cloud",
                                         "Effect_sun",         "Effect_wind",       "Effect_partly_cloudy",
                                         "Effect_blind_rain"};
  return cues[knownKind(kind) ? kind : 0];
}

WeatherPoint extendToBorder(const WeatherField& field, WeatherPoint a, WeatherPoint b) {
  WeatherPoint out;
  meetBorder(field, a, b, out);
  return out;
}

// The next segment mirrors start across the wall end lies on. From (50, 50) to (0, 25) on Left,
// toward becomes (50, 0), so the flight leaves the wall up and to the right and runs on to the
// next border.
WeatherPoint nextBounce(const WeatherField& field, WeatherPoint start, WeatherPoint end) {
  WeatherPoint unused;
  WeatherPoint toward;
  switch (meetBorder(field, start, end, unused)) {
    case Border::Left:
    case Border::Right:
      toward = {start.x, 2.0f * end.y - start.y};
      break;
    case Border::Top:
    case Border::Bottom:
      toward = {2.0f * end.x - start.x, start.y};
      break;
    case Border::None:
      return {1.0f, 0.0f};
  }
  return extendToBorder(field, end, toward);
}

// Sets the defaults only: no look, no sound, empty cloud, free, step 1, depth 100.
GWeatherNode::GWeatherNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager),
      targetType(0),
      depth(100.0f),
      sprite(nullptr),
      kind(WeatherEmptyCloud),
      levelManager(manager),
      elapsed(0),
      duration(0),
      free(true),
      applying(false),
      targetIndex(0),
      dy(0),
      dx(0),
      length(0),
      travelled(0),
      step(1.0f),
      sound(nullptr) {}

GWeatherNode::GWeatherNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager, WeatherKind value)
    : GWeatherNode(key, parentNode, manager) {
  construct(value, false, vector3df());
}

GWeatherNode::GWeatherNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager,
                           const vector3df& start, WeatherKind value)
    : GWeatherNode(key, parentNode, manager) {
  construct(value, true, start);
}

// The look must be filled before updateBounds, because the field is inset by half the size of the
// image, and the field must exist before the random start and target are drawn. r of 1 aims right,
// 3 aims left, and 0 or 2 aims at the bottom; any other r keeps the target (0, 500).
void GWeatherNode::construct(WeatherKind value, bool bought, const vector3df& start) {
  const ContentKey empty;
  sound = new CSoundNode(&empty, this, levelManager);
  sound->setSoundCueName(NameId(weatherEffectCue(value)));

  // The look is a sibling, so the object's own transform never moves it.
  sprite = new CControlNode(&empty, getParent(), levelManager);
  stringc lookName("weather");
  // The counter is global, so each look gets the next free number.
  lookName.append(lookCounter++);
  sprite->setName(NameId(lookName.c_str()));

  kind = value;
  fillLook();
  updateBounds();

  WeatherPoint from{start.x, start.y};
  if (!bought) {
    from.x = std::clamp(randomWhole(field.left, field.right - 50.0f), field.left, field.right);
    from.y = randomWhole(field.top + 50.0f, field.bottom - 50.0f);
  }
  WeatherPoint to{0.0f, 500.0f};
  const s32 r = truncateToCoordinate(randomWhole(0.0f, 4.0f));
  if (r == 1) to = {field.right, randomWhole(field.top + 50.0f, field.bottom - 50.0f)};
  else if (r == 0 || r == 2) to = {randomWhole(field.left + 1.0f, field.right - 50.0f), field.bottom};
  else if (r == 3) to = {field.left, randomWhole(field.top + 50.0f, field.bottom - 50.0f)};
  segStart = from;
  segEnd = to;
  step = 1.0f;
  setUpSegment();
}

// Releases this object's references to the look and the sound node.
GWeatherNode::~GWeatherNode() {
  // The look stays with its parent; the level scene takes it out of the scene when it sells or
  // merges the object.
  if (sprite) sprite->drop();
  if (sound) sound->drop();
  CLogger::getInstance()->log("weather node destruct", 1);
}

const stringw& GWeatherNode::staticTypeName() {
  static const stringw typeName(u"GWeatherNode");
  return typeName;
}
const stringw& GWeatherNode::getTypeName() const { return staticTypeName(); }
const stringw& GWeatherNode::getClassName() const { return staticTypeName(); }
s32 GWeatherNode::getTypeId() const { return kWeatherNodeClassId; }
bool GWeatherNode::isKindOf(s32 classId) const {
  return classId == kWeatherNodeClassId || CBaseNode::isKindOf(classId);
}

// The copy comes from the base constructor, so construct never runs for it and it gets no look or
// sound of its own.
CBaseNode* GWeatherNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GWeatherNode* copy = new GWeatherNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

void GWeatherNode::onLoaded() {
  CLogger::getInstance()->log("---------------update in CloudNode------------------", 1);
}

// Only logs; it returns true on every call.
bool GWeatherNode::run(u32 /*elapsedMs*/) {
  CLogger::getInstance()->log("update in CloudNode", 1);
  return true;
}

f32 GWeatherNode::randomWhole(f32 a, f32 b) const {
  const f32 value = EngineServices::get()->getRandom()->randomFloat(a, b);
  // Kept signed: a window reaching far left of the canvas gives a negative start, clamped into
  // the field rather than wrapped to a huge unsigned number.
  return static_cast<f32>(truncateToCoordinate(value));
}

// Unlike setKind, a missing template for the kind falls back to the empty cloud.
void GWeatherNode::fillLook() {
  CBaseNode* templates = levelManager ? levelManager->getTemplateCollection() : nullptr;
  if (!templates) return;
  CBaseNode* source = templates->findChild(NameId(weatherTemplateName(kind)), 1);
  if (!source) source = templates->findChild(NameId("emptyCloud"), 1);
  if (source) source->cloneChildrenAndStatesInto(sprite);
}

CBaseNode* GWeatherNode::lookPart(const char* name) const {
  return sprite ? sprite->findChild(NameId(name), 1) : nullptr;
}

// The look is emptied before cloning so two templates never stack; a missing template leaves it
// empty. The field is not recomputed for the new image size.
void GWeatherNode::setKind(WeatherKind value) {
  kind = value;
  if (sound) sound->setSoundCueName(NameId(weatherEffectCue(value)));
  if (!sprite) return;
  sprite->removeAllChildren();
  CBaseNode* templates = levelManager ? levelManager->getTemplateCollection() : nullptr;
  if (!templates) return;
  if (CBaseNode* source = templates->findChild(NameId(weatherTemplateName(value)), 1))
    source->cloneChildrenAndStatesInto(sprite);
}

// Reports the look's unique "weatherN" name, or an empty name when there is no look.
NameId GWeatherNode::getName() const { return sprite ? sprite->getName() : NameId(); }

// Only x and y follow the anchor; the look keeps its depth.
void GWeatherNode::setAnchor(const vector2d<s32>& point) {
  anchor = point;
  if (sprite) {
    const f32 z = sprite->getPosition().z;
    sprite->setPosition(vector3df(static_cast<f32>(point.x), static_cast<f32>(point.y), z));
  }
}

vector2d<s32> GWeatherNode::getPosition() const {
  if (!sprite) return {};
  const vector3df& p = sprite->getPosition();
  return {truncateToCoordinate(p.x), truncateToCoordinate(p.y)};
}

// The point is shifted by 45 on each axis and must fall strictly inside the look's box. With the
// look at (100, 100) and 90 wide, x 60 gives 105 and hits, while x 50 gives 95 and misses.
bool GWeatherNode::containsPoint(s32 x, s32 y) const {
  if (!sprite) return false;
  const vector3df& p = sprite->getPosition();
  const vector3df& b = sprite->getBounds();
  const f32 px = static_cast<f32>(x + 45);
  const f32 py = static_cast<f32>(y + 45);
  return p.x < px && px < p.x + b.x && p.y < py && py < p.y + b.y;
}

// Every part first takes z, then the kind's list applies offsets below it. A later entry wins, so
// the sun's image ends at z - 0.03 and its hover at z - 0.07. Parts the look lacks are skipped.
void GWeatherNode::setDepth(f32 z) {
  depth = z;
  if (!sprite) return;
  sprite->setPositionZ(z);
  struct Part {
    const char* name;
    f32 offset;
  };
  auto place = [this, z](std::initializer_list<Part> parts) {
    for (const Part& part : parts)
      if (CBaseNode* node = lookPart(part.name)) node->setPositionZ(z + part.offset);
  };
  place({{"image", 0.0f}, {"hover", 0.0f}});
  switch (kind) {
    case WeatherEmptyCloud:
      place({{"hover", -0.03f}});
      break;
    case WeatherRainCloud:
    case WeatherLightningCloud:
      place({{"drops", -0.05f}, {"hover", -0.03f}});
      break;
    case WeatherSun:
      place({{"image", -0.03f}, {"sun1", -0.05f}, {"blik1", 0.0f}, {"blik2", 0.0f}, {"hover", -0.07f}});
      break;
    case WeatherPartlyCloudy:
      place({{"sun_center", -0.03f}, {"sun1", -0.05f}, {"blik1", -0.01f}, {"blik2", -0.01f}, {"hover", -0.07f}});
      break;
    case WeatherBlindRain:
      place({{"sun_center", -0.03f},
             {"sun1", -0.05f},
             {"blik1", -0.01f},
             {"blik2", -0.01f},
             {"rainbow", -0.06f},
             {"hover", -0.07f}});
      break;
    default:
      break;
  }
}

// Without an "image" part both half sizes are 0, which leaves the field at the full screen edges.
f32 GWeatherNode::getHalfWidth() const {
  CBaseNode* image = lookPart("image");
  return image ? image->getBounds().x / 2.0f : 0.0f;
}

f32 GWeatherNode::getHalfHeight() const {
  CBaseNode* image = lookPart("image");
  return image ? image->getBounds().y / 2.0f : 0.0f;
}

// Converts screen edges into level coordinates through the manager's x offset and scale, then
// insets by half the look. With a 100-wide look, no offset, scale 1 and a 1000 screen, left is 50
// and right is 950.
void GWeatherNode::updateBounds() {
  const f32 w = getHalfWidth() * 2.0f;
  const f32 h = getHalfHeight() * 2.0f;
  f32 ox = 0.0f;
  f32 s = 1.0f;
  if (levelManager) {
    ox = levelManager->getPosition().x;
    s = levelManager->getScale().x;
  }
  const f32 width = static_cast<f32>(screenWidth());
  field.left = w / 2.0f - ox / s;
  field.right = width / s - ox / s - w / 2.0f;
  field.top = h / 2.0f + hud::kTopBarBottom;
  field.bottom = hud::kFieldBottom - h / 2.0f;
}

// The bounce point is computed ahead of time, and travelled restarts at one step.
void GWeatherNode::setUpSegment() {
  bounce = nextBounce(field, segStart, segEnd);
  dy = segEnd.y - segStart.y;
  dx = segEnd.x - segStart.x;
  length = std::sqrt(dx * dx + dy * dy);
  travelled = step;
}

// With length 10.6 and step 2, travelled goes 4, 6, 8, 10. At 10 the truncated values meet, and
// the flight switches to the segment toward the precomputed bounce. The position written this call
// still lies on the old segment.
void GWeatherNode::moveStep() {
  travelled += step;
  if (length > 0.0f) {
    position.x = segStart.x + dx * travelled / length;
    position.y = segStart.y + dy * travelled / length;
  } else {
    // An empty segment has no direction: the look stays on its one point.
    position.x = segStart.x;
    position.y = segStart.y;
  }
  position.z = depth;
  if (truncateToUnsigned(length) <= truncateToUnsigned(travelled)) {
    segStart = segEnd;
    segEnd = bounce;
    step = 1.0f;
    setUpSegment();
  }
  if (sprite) sprite->setPosition(position);
}

// The end one unit down-right only gives the segment a direction.
void GWeatherNode::setPathStart(f32 x, f32 y) {
  segStart = {x, y};
  segEnd = {x + 1.0f, y + 1.0f};
}

// The ray from the old start through the release point is extended to the border, then the flight
// restarts from the release point toward that border point. The 10 shift keeps the end's x off the
// start's x.
void GWeatherNode::releaseAt(s32 x, s32 y) {
  const WeatherPoint at{static_cast<f32>(x - 40), static_cast<f32>(y - 40)};
  WeatherPoint end = at;
  if (end.x == segStart.x) end.x -= 10.0f;
  end = extendToBorder(field, segStart, end);
  if (end.x == segStart.x) end.x -= 10.0f;
  segEnd = end;
  position.x = at.x;
  position.y = at.y;
  segStart = at;
  step = 1.0f;
  setUpSegment();
}

// The drawn position starts at the anchor, while the segment starts at start.
void GWeatherNode::launch(WeatherPoint start, WeatherPoint aim, f32 stepSize) {
  segStart = start;
  segEnd = extendToBorder(field, start, aim);
  position.x = static_cast<f32>(anchor.x);
  position.y = static_cast<f32>(anchor.y);
  step = stepSize;
  setUpSegment();
}

// A 45-degree diagonal; this one moves 2 per update, the downward ones 1.
void GWeatherNode::launchUpLeft() {
  const WeatherPoint a{static_cast<f32>(anchor.x), static_cast<f32>(anchor.y)};
  launch(a, {a.x - 5.0f, a.y - 5.0f}, 2.0f);
}

void GWeatherNode::launchDownLeft() {
  const WeatherPoint a{static_cast<f32>(anchor.x), static_cast<f32>(anchor.y)};
  launch(a, {a.x - 5.0f, a.y + 5.0f}, 1.0f);
}

void GWeatherNode::launchDownRight() {
  const WeatherPoint a{static_cast<f32>(anchor.x), static_cast<f32>(anchor.y)};
  launch(a, {a.x + 5.0f, a.y + 5.0f}, 1.0f);
}

// A sideways flight never meets the top or bottom border, so it starts at a height inside the
// field: from the anchor's height it would slide along the HUD for ever.
f32 GWeatherNode::sidewaysHeight() const {
  // std::max keeps the upper bound from falling below field.top, which std::clamp requires.
  return std::clamp(static_cast<f32>(anchor.y), field.top, std::max(field.top, field.bottom));
}

void GWeatherNode::launchLeft() {
  const WeatherPoint a{static_cast<f32>(anchor.x), sidewaysHeight()};
  launch(a, {a.x - 5.0f, a.y}, 2.0f);
}

void GWeatherNode::launchRight() {
  CLogger::getInstance()->log("right line", 1);
  // Starts at the field's left edge whatever the anchor's x.
  const WeatherPoint a{field.left, sidewaysHeight()};
  launch(a, {a.x + 5.0f, a.y}, 2.0f);
}

// An earlier instance of the same cue is stopped before the sound node restarts it. The lightning
// light is lifted 0.1 above the look's depth.
void GWeatherNode::startAction(f32 durationMs) {
  duration = durationMs;
  elapsed = 1.0f;
  if (CBaseNode* bar = lookPart("timing_empty")) bar->setVisible(true);
  if (CBaseNode* bar = lookPart("timing_full")) bar->setVisible(true);
  if (kind == WeatherLightningCloud)
    if (CBaseNode* light = lookPart("light")) {
      light->setPositionZ(depth + 0.1f);
      light->setVisible(true);
    }
  const NameId cue(weatherEffectCue(kind));
  if (CSoundManager* manager = soundManager())
    if (manager->isPlaying(cue)) manager->stop(cue, 0);
  if (sound) {
    // Let go of an instance from an earlier application so the cue starts anew.
    sound->setPlay(false);
    sound->setPlay(true);
  }
}

// The full bar's width is the empty bar's width times elapsed / duration. An empty bar 200 wide
// with duration 4000 and elapsed 1001 gives 50.05. The action ends once elapsed reaches duration.
bool GWeatherNode::updateAction(u32 dtMs) {
  elapsed += static_cast<f32>(dtMs);
  // Runs on every update: the names are interned once.
  static const NameId emptyName("timing_empty");
  static const NameId fullName("timing_full");
  CBaseNode* empty = sprite ? sprite->findChild(emptyName, 1) : nullptr;
  CBaseNode* full = sprite ? sprite->findChild(fullName, 1) : nullptr;
  if (empty && full) {
    vector3df b = empty->getBounds();
    b.x = b.x * elapsed / duration;
    full->setBounds(b);
    full->refreshWorldTransform();
  }
  return duration <= elapsed;
}

// Frees the object for the next drag, sends it off down-right, shrinks the full bar back to 10
// wide for next time, and plays the finish cue.
void GWeatherNode::endAction() {
  duration = 0.0f;
  elapsed = 0.0f;
  free = true;
  applying = false;
  if (sprite) sprite->setCanBeHit(true);
  if (CBaseNode* bar = lookPart("timing_empty")) bar->setVisible(false);
  CBaseNode* full = lookPart("timing_full");
  if (full) full->setVisible(false);
  if (kind == WeatherLightningCloud)
    if (CBaseNode* light = lookPart("light")) light->setVisible(false);
  launchDownRight();
  if (full) {
    vector3df b = full->getBounds();
    b.x = 10.0f;
    full->setBounds(b);
  }
  if (sound) sound->setPlay(false);
  if (ISoundCuePlayer* player = getSoundCuePlayer()) player->play(NameId("Finish_effect"), false, 0);
}

// The factory creates weather objects by this type name through the base constructor.
void registerWeatherNode(scene::CNodeFactory& factory) {
  factory.registerNodeType(GWeatherNode::staticTypeName(), &scene::CNodeFactory::createNodeOf<GWeatherNode>);
}

}  // namespace game
