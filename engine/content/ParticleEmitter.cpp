// Particle emitters: settings, their property tables and file keys, cloning, and the emission
// step with its fixed order of random draws (the same seed gives the same particles anywhere).
#include "engine/content/ParticleEmitter.h"

#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/Math.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Random.h"
#include "engine/core/Scalar.h"
#include "engine/core/TaskScheduler.h"

namespace quarl::content {

namespace {

// The text of a string value; any other kind (or none) reads as the empty text.
stringc readString(const CPropertyCollection& collection, const char* key) {
  // A missing key and a value of any kind other than a string both give the empty text, so a
  // numeric Name in a file leaves the emitter unnamed.
  const PropertyHolder value = collection.getProperty(key);
  if (!value.get() || value->getTypeId() != EPDT_STRING) return stringc();
  return propertyAsString(value);
}

// One name for each kind of setting, for the file keys and the property tables alike. A value
// of another kind reads as the kind's zero.
void assignProperty(vector2df& out, const PropertyHolder& value) { out = propertyToVector2d(value); }
void assignProperty(SColor& out, const PropertyHolder& value) { out = propertyToColor(value); }
void assignProperty(f32& out, const PropertyHolder& value) { out = propertyToFloat(value); }
// These are the reverse of the assignProperty overloads above: getSetting and getOwn pick one by
// the member's type, so a range becomes a vector property, a colour a colour property and a float
// a float property.
void makeProperty(PropertyHolder& out, const vector2df& value) { makeVector2dProperty(out, value); }
void makeProperty(PropertyHolder& out, SColor value) { makeColorProperty(out, value); }
void makeProperty(PropertyHolder& out, f32 value) { makeFloatProperty(out, value); }

// An absent key leaves the setting as it was.
template <typename V>
void readValue(const CPropertyCollection& collection, const char* key, V& out) {
  // Which assignProperty runs depends on V, the member's type, not on what the file holds: a
  // colour key written as a float still goes through propertyToColor.
  if (collection.hasProperty(key)) assignProperty(out, collection.getProperty(key));
}

// The file keys of the settings both kinds share; the accelerations are spelled out here,
// unlike in the property table.
void readSettings(const CPropertyCollection& collection, SEmitterSettings& s) {
  // Both kinds call this after their own keys. Each Properties element of an emitter passes
  // through here, so a key in a later element overrides an earlier one, and keys found in none
  // keep their constructor values.
  readValue(collection, "VelocityXRange", s.velocityXRange);
  readValue(collection, "VelocityYRange", s.velocityYRange);
  readValue(collection, "VelocityRotationAngleRange", s.velocityRotationAngleRange);
  readValue(collection, "AccelerationXRange", s.accelXRange);
  readValue(collection, "AccelerationYRange", s.accelYRange);
  readValue(collection, "AngleRange", s.angleRange);
  readValue(collection, "AngVelocityRange", s.angVelocityRange);
  readValue(collection, "ColorStart", s.colorStart);
  readValue(collection, "ColorEnd", s.colorEnd);
  readValue(collection, "ColorVariation", s.colorVariation);
  readValue(collection, "ScaleRange", s.scaleRange);
  readValue(collection, "ScaleVariation", s.scaleVariation);
  readValue(collection, "StartScaleTimeRange", s.startScaleTimeRange);
}

void writeSettings(CPropertyCollection& collection, const SEmitterSettings& s) {
  // Writes the thirteen keys readSettings reads, under the same names, so serializing one emitter
  // and deserializing into another carries every setting across.
  collection.setVector2d("VelocityXRange", s.velocityXRange);
  collection.setVector2d("VelocityYRange", s.velocityYRange);
  collection.setVector2d("VelocityRotationAngleRange", s.velocityRotationAngleRange);
  collection.setVector2d("AccelerationXRange", s.accelXRange);
  collection.setVector2d("AccelerationYRange", s.accelYRange);
  collection.setVector2d("AngleRange", s.angleRange);
  collection.setVector2d("AngVelocityRange", s.angVelocityRange);
  collection.setColor("ColorStart", s.colorStart);
  collection.setColor("ColorEnd", s.colorEnd);
  collection.setFloat("ColorVariation", s.colorVariation);
  collection.setVector2d("ScaleRange", s.scaleRange);
  collection.setFloat("ScaleVariation", s.scaleVariation);
  collection.setVector2d("StartScaleTimeRange", s.startScaleTimeRange);
}

// Milliseconds as an unsigned count, truncated toward zero; negative values give 0.
u32 toMilliseconds(f32 value) {
  // The negated test also sends NaN to 0; a value such as 2999.7 truncates to 2999.
  if (!(value > 0.0f)) return 0;
  // Values at or beyond the largest u32 saturate instead of reaching a cast that would be out of
  // range.
  if (value >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<u32>(value);
}

}  // namespace

// Passes x as the first bound and y as the second, as given; a range whose x exceeds y is not
// reordered here, and the negated ranges of the rectangle bands reach it in that order.
f32 drawFromRange(CMersenneTwister& random, const vector2df& range) { return random.randomFloat(range.x, range.y); }

// --- property tables

// Setters and getters of one member, for the tables of both kinds. A value of another kind
// stores the kind's zero.
template <typename T>
struct EmitterProperties {
  // M is a pointer to a member of SEmitterSettings; e.settings.*M selects it, and its type picks
  // the assignProperty overload, so one template serves every setting row.
  template <auto M>
  static void setSetting(T& e, const PropertyHolder& v) {
    assignProperty(e.settings.*M, v);
  }
  template <auto M>
  static void getSetting(PropertyHolder& out, const T& e) {
    makeProperty(out, e.settings.*M);
  }
  // As setSetting, but M points at a member of the emitter kind itself, such as radiusRange or
  // xRange.
  template <auto M>
  static void setOwn(T& e, const PropertyHolder& v) {
    assignProperty(e.*M, v);
  }
  template <auto M>
  static void getOwn(PropertyHolder& out, const T& e) {
    makeProperty(out, e.*M);
  }

  // The rows after the kind's placement ranges.
  static void appendSettingRows(array<PropertyDescriptor>& table) {
    using S = SEmitterSettings;
    // The thirteen rows go after whatever rows the table holds so far, so in both kinds they
    // follow the placement ranges.
    table.push_back(
        propertyDescriptor<T, setSetting<&S::velocityXRange>, getSetting<&S::velocityXRange>>("VelocityXRange"));
    table.push_back(
        propertyDescriptor<T, setSetting<&S::velocityYRange>, getSetting<&S::velocityYRange>>("VelocityYRange"));
    table.push_back(propertyDescriptor<T, setSetting<&S::velocityRotationAngleRange>,
                                       getSetting<&S::velocityRotationAngleRange>>("VelocityRotationAngleRange"));
    table.push_back(propertyDescriptor<T, setSetting<&S::accelXRange>, getSetting<&S::accelXRange>>("AccelXRange"));
    table.push_back(propertyDescriptor<T, setSetting<&S::accelYRange>, getSetting<&S::accelYRange>>("AccelYRange"));
    table.push_back(propertyDescriptor<T, setSetting<&S::angleRange>, getSetting<&S::angleRange>>("AngleRange"));
    table.push_back(
        propertyDescriptor<T, setSetting<&S::angVelocityRange>, getSetting<&S::angVelocityRange>>("AngVelocityRange"));
    table.push_back(propertyDescriptor<T, setSetting<&S::colorStart>, getSetting<&S::colorStart>>("ColorStart"));
    table.push_back(propertyDescriptor<T, setSetting<&S::colorEnd>, getSetting<&S::colorEnd>>("ColorEnd"));
    table.push_back(
        propertyDescriptor<T, setSetting<&S::colorVariation>, getSetting<&S::colorVariation>>("ColorVariation"));
    table.push_back(propertyDescriptor<T, setSetting<&S::scaleRange>, getSetting<&S::scaleRange>>("ScaleRange"));
    table.push_back(
        propertyDescriptor<T, setSetting<&S::scaleVariation>, getSetting<&S::scaleVariation>>("ScaleVariation"));
    table.push_back(propertyDescriptor<T, setSetting<&S::startScaleTimeRange>, getSetting<&S::startScaleTimeRange>>(
        "StartScaleTimeRange"));
  }
};

namespace {

// Unlike deserialize, which reads only string values, this setter takes propertyAsString of
// whatever value it is given.
void setEmitterName(CBaseEmitter& e, const PropertyHolder& v) { e.setName(propertyAsString(v)); }
void getEmitterName(PropertyHolder& out, const CBaseEmitter& e) { makeStringProperty(out, e.getName()); }
void setPPSRangeProperty(CBaseEmitter& e, const PropertyHolder& v) { e.setPPSRange(propertyToVector2d(v)); }
void getPPSRangeProperty(PropertyHolder& out, const CBaseEmitter& e) { makeVector2dProperty(out, e.getPPSRange()); }
void setLifeTimeRangeProperty(CBaseEmitter& e, const PropertyHolder& v) { e.setLifeTimeRange(propertyToVector2d(v)); }
void getLifeTimeRangeProperty(PropertyHolder& out, const CBaseEmitter& e) { makeVector2dProperty(out, e.getLifeTimeRange()); }

}  // namespace

// Built once, on the first call, and the same table is returned to every caller; these three rows
// extend the rows of IObjectWithProperties.
const array<PropertyDescriptor>& CBaseEmitter::staticPropertyTable() {
  static const array<PropertyDescriptor> table = extendPropertyTable<IObjectWithProperties>({
      propertyDescriptor<CBaseEmitter, setEmitterName, getEmitterName>("Name"),
      propertyDescriptor<CBaseEmitter, setPPSRangeProperty, getPPSRangeProperty>("PPSRange"),
      propertyDescriptor<CBaseEmitter, setLifeTimeRangeProperty, getLifeTimeRangeProperty>("LifeTimeRange"),
  });
  return table;
}

const array<PropertyDescriptor>& CPointEmitter::staticPropertyTable() {
  // An immediately invoked lambda lets the static table be built in steps: the own rows through
  // extendPropertyTable, then the setting rows appended to them.
  static const array<PropertyDescriptor> table = [] {
    using P = EmitterProperties<CPointEmitter>;
    array<PropertyDescriptor> rows = extendPropertyTable<CBaseEmitter>({
        propertyDescriptor<CPointEmitter, P::setOwn<&CPointEmitter::radiusRange>,
                           P::getOwn<&CPointEmitter::radiusRange>>("RadiusRange"),
    });
    P::appendSettingRows(rows);
    return rows;
  }();
  return table;
}

const array<PropertyDescriptor>& CRectangleEmitter::staticPropertyTable() {
  static const array<PropertyDescriptor> table = [] {
    using P = EmitterProperties<CRectangleEmitter>;
    array<PropertyDescriptor> rows = extendPropertyTable<CBaseEmitter>({
        propertyDescriptor<CRectangleEmitter, P::setOwn<&CRectangleEmitter::xRange>,
                           P::getOwn<&CRectangleEmitter::xRange>>("XRange"),
        propertyDescriptor<CRectangleEmitter, P::setOwn<&CRectangleEmitter::yRange>,
                           P::getOwn<&CRectangleEmitter::yRange>>("YRange"),
    });
    // Same order as the point table, with XRange and YRange in place of RadiusRange.
    P::appendSettingRows(rows);
    return rows;
  }();
  return table;
}

// --- base emitter

CBaseEmitter::CBaseEmitter(const ContentKey& key)
    : IContentObject(key, 0),
      ppsRange(10.0f, 10.0f),
      lifeTimeRange(2000.0f, 3000.0f),
      particles(nullptr),
      emissionRemainder(0.0f) {
  interval = 30;
}

CBaseEmitter::~CBaseEmitter() { detach(); }

const stringw& CBaseEmitter::getTypeName() const {
  static const stringw typeName(u"BaseEmitter");
  return typeName;
}
const stringw& CBaseEmitter::getClassName() const { return getTypeName(); }

// Always reports success; the scheduler is stored through setScheduler and nothing is checked.
bool CBaseEmitter::attachToScheduler(core::ITaskScheduler* scheduler) {
  setScheduler(scheduler);
  return true;
}

void CBaseEmitter::detachFromScheduler() { detach(); }

// Copies only the base fields; particles, emissionRemainder and settings stay as they were, and
// each kind's copyAllFrom copies settings itself. colorsRange is replaced here, where deserialize
// appends.
void CBaseEmitter::copyFrom(const CBaseEmitter* source) {
  if (!source || source == this) return;
  name = source->name;
  ppsRange = source->ppsRange;
  lifeTimeRange = source->lifeTimeRange;
  colorsRange = source->colorsRange;
}

// The copy keeps this emitter's content key; copyAllFrom on it copies the base fields always and
// the kind's fields only when this emitter is of the copy's kind.
IContentObject* CBaseEmitter::cloneContent() {
  CBaseEmitter* copy = createSameKind(getContentKey());
  copy->copyAllFrom(this);
  return copy;
}

// Always returns true; particles are made only in emit.
bool CBaseEmitter::run(u32 /*elapsedMs*/) { return true; }

// Splits at ';' and parses each piece as hex. For "FF0000FF;00FF00FF" (length 17) the ';' at 8
// makes a stop from units+0, then i reaching 17 makes one from units+9. An empty text adds
// nothing; a trailing ';' adds one more stop parsed from the empty tail.
void CBaseEmitter::appendColorStops(const stringc& text) {
  const char* units = text.c_str();
  const u32 length = text.size();
  if (length == 0) return;
  u32 start = 0;
  // Running to i == length closes the last piece, which has no ';' after it; units[i] is read only
  // while i < length.
  for (u32 i = 0; i <= length; ++i) {
    if (i < length && units[i] != ';') continue;
    colorsRange.push_back(SColor(parseHex(units + start)));
    start = i + 1;
  }
}

void CBaseEmitter::deserialize(const CPropertyCollection& collection) {
  // A Name present but not a string clears the name, since readString gives the empty text; the
  // particle collection then keeps such an emitter out of its map and the cache.
  if (collection.hasProperty("Name")) name = readString(collection, "Name");
  readValue(collection, "PPSRange", ppsRange);
  readValue(collection, "LifeTimeRange", lifeTimeRange);
  // Appended to the stops already there, as several Properties elements may each add some.
  if (collection.hasProperty("ColorsRange")) appendColorStops(readString(collection, "ColorsRange"));
}

// ColorsRange is written only when there are stops, joined by ';' as appendColorStops splits them;
// deserializing it into an emitter that already has stops appends the same stops again.
void CBaseEmitter::serialize(CPropertyCollection& collection) {
  collection.setString("Name", name);
  collection.setVector2d("PPSRange", ppsRange);
  collection.setVector2d("LifeTimeRange", lifeTimeRange);
  if (!colorsRange.empty()) {
    stringc stops;
    for (u32 i = 0; i < colorsRange.size(); ++i) {
      if (i > 0) stops.append(';');
      stringc word;
      colorToString(colorsRange[i].value, word);
      stops.append(word);
    }
    collection.setString("ColorsRange", stops);
  }
}

// Each Properties element is read into a new collection for the emitter's content manager, dropped
// by the RefHolder at the end of its loop pass; only a successful read reaches deserialize.
void CBaseEmitter::readFromXml(io::IXMLReader* reader) {
  if (!reader) return;
  // An empty element has no content: reading on would take the next emitter's settings.
  if (reader->getNodeType() == io::EXN_ELEMENT && reader->isEmptyElement() &&
      reader->getNodeName() == u"ParticleEmitter")
    return;
  // The walk stops at the emitter's end element, where the particle collection's own loop resumes,
  // or at the end of the input.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleEmitter") return;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != u"Properties") continue;
    RefHolder<CPropertyCollection> collection(new CPropertyCollection(getContentKey().getOwner()));
    if (collection->readFromXml(reader, true, stringw(u"Properties"))) deserialize(*collection.get());
  }
}

// The base kind places every particle at the origin and draws nothing, so its first draw per
// particle is the lifetime.
void CBaseEmitter::placeParticle(CMersenneTwister& /*random*/, vector2df& offset) { offset = vector2df(); }

// No draw either: the base start scale is always scaleRange.x.
f32 CBaseEmitter::drawStartScale(CMersenneTwister& /*random*/) { return settings.scaleRange.x; }

// Returns false only when no particle array is attached. Example: ppsRange (10, 10), 250 ms
// elapsed and remainder 0 give rate 10, 100 ms per particle, due 2.5, count 2 and a remainder of
// 50. The rate is drawn on every call, also when nothing is due.
bool CBaseEmitter::emit(u32 elapsedMs) {
  if (!particles) return false;
  CMersenneTwister& random = *EngineServices::get()->getRandom();

  emissionRemainder += static_cast<f32>(elapsedMs);
  const f32 rate = drawFromRange(random, ppsRange);
  // A rate of 0 gives an infinite interval and no particles; a negative one none either.
  const f32 msPerParticle = 1000.0f / rate;
  const f32 due = emissionRemainder / msPerParticle;
  if (!(due >= 1.0f)) return true;
  // Counts beyond the u32 range saturate rather than overflow the cast.
  const u32 count = due >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<u32>(due);
  // The whole count leaves the remainder, also the particles that find no room below.
  emissionRemainder -= static_cast<f32>(count) * msPerParticle;

  // Only slots already allocated are filled: with 5 free slots and a count of 8, five particles
  // are made.
  const u32 first = particles->size();
  const u32 room = particles->allocated_size() - first;
  const u32 made = count < room ? count : room;
  if (made == 0) return true;
  // Raises the used count so the new slots fall inside the array before they are filled in place.
  particles->setUsed(first + made);
  for (u32 i = first; i < first + made; ++i) initParticle((*particles)[i], random);
  return true;
}

// Per particle the draws are: the kind's placement, lifetime, velocity x and y, the optional turn,
// acceleration x and y, angle, angular velocity, the kind's start scale, and grow time.
void CBaseEmitter::initParticle(SParticle& p, CMersenneTwister& random) {
  // The draws happen in exactly this order.
  vector2df offset;
  placeParticle(random, offset);

  p.age = 0;
  p.lifeTime = toMilliseconds(drawFromRange(random, lifeTimeRange));
  p.position = origin + offset;

  p.velocity.x = drawFromRange(random, settings.velocityXRange);
  p.velocity.y = drawFromRange(random, settings.velocityYRange);
  // A rotation range of (0, 0) skips this draw altogether, so every later draw of the particle
  // shifts by one against any other range.
  if (settings.velocityRotationAngleRange != vector2df()) {
    const f32 turn = drawFromRange(random, settings.velocityRotationAngleRange);
    // The drawn turn is rounded to a whole number before rotateBy.
    p.velocity.rotateBy(roundToInt(turn));
  }

  p.acceleration.x = drawFromRange(random, settings.accelXRange);
  p.acceleration.y = drawFromRange(random, settings.accelYRange);
  p.angle = drawFromRange(random, settings.angleRange);
  p.angularVelocity = drawFromRange(random, settings.angVelocityRange);
  p.angularAcceleration = 0.0f;

  // lifeSeconds makes colorSpeed a change per second: a 2000 ms life fading alpha from 1 to 0
  // gives colorSpeed.a of -0.5.
  const f32 lifeSeconds = static_cast<f32>(p.lifeTime) * 0.001f;
  const SColorf start(settings.colorStart);
  const SColorf end(settings.colorEnd);
  p.color = start;
  p.colorSpeed = SColorf((end.r - start.r) / lifeSeconds, (end.g - start.g) / lifeSeconds,
                         (end.b - start.b) / lifeSeconds, (end.a - start.a) / lifeSeconds);

  p.startScale = drawStartScale(random);
  p.scale = p.startScale;

  f32 grow = drawFromRange(random, settings.startScaleTimeRange);
  const f32 life = static_cast<f32>(p.lifeTime);
  // Grow times that are negative, NaN, or not shorter than the life become 0: with a 1000 ms life,
  // a drawn 1500 gives no growth phase.
  if (grow < 0.0f || !(grow < life)) grow = 0.0f;
  p.growTime = grow;
  p.growTimeLeft = grow;
  // The scale moves from startScale to scaleRange.y over the life left after growth: startScale 1,
  // scaleRange.y 3, life 2000 and grow 500 give (3 - 1) / 1.5, about 1.33 per second.
  p.scaleSpeed = (settings.scaleRange.y - p.startScale) / ((life - grow) * 0.001f);
}

// --- point emitter

CPointEmitter::CPointEmitter(const ContentKey& key) : CBaseEmitter(key) {}

const stringw& CPointEmitter::getTypeName() const {
  static const stringw typeName(u"PointEmitter");
  return typeName;
}
const stringw& CPointEmitter::getClassName() const { return getTypeName(); }

// The base fields are always copied; radiusRange and settings only when the source is a point
// emitter, so copying from a rectangle emitter keeps this one's placement and settings.
void CPointEmitter::copyAllFrom(const CBaseEmitter* source) {
  CBaseEmitter::copyFrom(source);
  if (!source || source == this || !source->isKindOf(EmitterTypeId::Point)) return;
  const auto* point = static_cast<const CPointEmitter*>(source);
  radiusRange = point->radiusRange;
  settings = point->settings;
}

// Base keys first, then RadiusRange, then the shared settings, all from one Properties element.
void CPointEmitter::deserialize(const CPropertyCollection& collection) {
  CBaseEmitter::deserialize(collection);
  readValue(collection, "RadiusRange", radiusRange);
  readSettings(collection, settings);
}

void CPointEmitter::serialize(CPropertyCollection& collection) {
  CBaseEmitter::serialize(collection);
  collection.setVector2d("RadiusRange", radiusRange);
  writeSettings(collection, settings);
}

// The radius is drawn first and the angle only when it is positive, so a radius at or below 0 uses
// one draw fewer and puts the particle at the origin.
void CPointEmitter::placeParticle(CMersenneTwister& random, vector2df& offset) {
  const f32 radius = drawFromRange(random, radiusRange);
  if (radius > 0.0f) {
    // Whole degrees 0 to 359, taken from nextMwc rather than randomFloat.
    const s32 degree = static_cast<s32>(random.nextMwc() % 360u);
    offset = vector2df(radius * cosDeg(degree), radius * sinDeg(degree));
  } else {
    offset = vector2df();
  }
}

// --- rectangle emitter

CRectangleEmitter::CRectangleEmitter(const ContentKey& key) : CBaseEmitter(key) {}

const stringw& CRectangleEmitter::getTypeName() const {
  static const stringw typeName(u"RectangleEmitter");
  return typeName;
}
const stringw& CRectangleEmitter::getClassName() const { return getTypeName(); }

// As for the point kind: xRange, yRange and settings come across only from another rectangle
// emitter.
void CRectangleEmitter::copyAllFrom(const CBaseEmitter* source) {
  CBaseEmitter::copyFrom(source);
  if (!source || source == this || !source->isKindOf(EmitterTypeId::Rectangle)) return;
  const auto* rectangle = static_cast<const CRectangleEmitter*>(source);
  xRange = rectangle->xRange;
  yRange = rectangle->yRange;
  settings = rectangle->settings;
}

void CRectangleEmitter::deserialize(const CPropertyCollection& collection) {
  CBaseEmitter::deserialize(collection);
  readValue(collection, "XRange", xRange);
  readValue(collection, "YRange", yRange);
  readSettings(collection, settings);
}

void CRectangleEmitter::serialize(CPropertyCollection& collection) {
  CBaseEmitter::serialize(collection);
  collection.setVector2d("XRange", xRange);
  collection.setVector2d("YRange", yRange);
  writeSettings(collection, settings);
}

// The ranges act as inner and outer half-extents of a frame around the origin. With xRange (10,
// 20) and yRange (5, 8): band 0 takes x in -20..20 and y in 5..8; band 1 x in 10..20, y in -8..8;
// band 2 x in -20..20, y between -5 and -8; band 3 x between -10 and -20, y in -8..8.
void CRectangleEmitter::placeParticle(CMersenneTwister& random, vector2df& offset) {
  const f32 x0 = xRange.x;
  const f32 x1 = xRange.y;
  const f32 y0 = yRange.x;
  const f32 y1 = yRange.y;
  // Sides: 0 top band, 1 right band, 2 bottom band, 3 left band; x is drawn before y.
  switch (random.nextMwc() % 4u) {
    case 0:
      offset.x = drawFromRange(random, vector2df(-x1, x1));
      offset.y = drawFromRange(random, vector2df(y0, y1));
      break;
    case 1:
      offset.x = drawFromRange(random, vector2df(x0, x1));
      offset.y = drawFromRange(random, vector2df(-y1, y1));
      break;
    case 2:
      offset.x = drawFromRange(random, vector2df(-x1, x1));
      offset.y = drawFromRange(random, vector2df(-y0, -y1));
      break;
    default:
      offset.x = drawFromRange(random, vector2df(-x0, -x1));
      offset.y = drawFromRange(random, vector2df(-y1, y1));
      break;
  }
}

// Draws around scaleRange.x by scaleVariation either side: scaleRange.x 1 and variation 0.25 give
// a start scale in 0.75..1.25, where the base kind ignores scaleVariation.
f32 CRectangleEmitter::drawStartScale(CMersenneTwister& random) {
  const f32 first = settings.scaleRange.x;
  return drawFromRange(random, vector2df(first - settings.scaleVariation, first + settings.scaleVariation));
}

}  // namespace quarl::content
