// Particle emitters: content objects ('pemt') read from particle files and cached by name as
// prototypes. A particle-system node takes a clone, points it at its particle array and runs it
// as a periodic task; each run turns the elapsed time into new particles with values drawn from
// the emitter's ranges. From then on the node alone moves, ages and draws them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyTable.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl::io {
class IXMLReader;
}  // namespace quarl::io

namespace quarl::core {
class ITaskScheduler;
}  // namespace quarl::core

namespace quarl {
class CMersenneTwister;
}  // namespace quarl

namespace quarl::content {

// One particle, 24 words. Filled in place by an emitter, updated and drawn by the node.
struct SParticle {
  vector2df position;
  // Units per second.
  vector2df velocity;
  // Units per second squared.
  vector2df acceleration;
  // Degrees, degrees per second, degrees per second squared.
  f32 angle;
  f32 angularVelocity;
  f32 angularAcceleration;
  f32 scale;
  f32 startScale;
  // Milliseconds still to grow from scale 0 to the start scale, and the whole grow time.
  f32 growTimeLeft;
  f32 growTime;
  // Per second, once grown.
  f32 scaleSpeed;
  SColorf color;
  // Per second, channel by channel.
  SColorf colorSpeed;
  u32 age;
  u32 lifeTime;
};
static_assert(sizeof(SParticle) == 24 * 4, "a particle is 24 words");

// Class ids that the emitters' getTypeId answers.
namespace EmitterTypeId {
enum : s32 {
  Base = 0,
  Point = 1,
  Rectangle = 2,
};
}  // namespace EmitterTypeId

// What both emitter kinds read, copy and offer as properties, besides their placement ranges.
struct SEmitterSettings {
  vector2df velocityXRange;
  vector2df velocityYRange;
  vector2df velocityRotationAngleRange;
  vector2df accelXRange;
  vector2df accelYRange;
  vector2df angleRange;
  vector2df angVelocityRange;
  SColor colorStart{0xFFFFFFFFu};
  SColor colorEnd{0xFFFFFFFFu};
  // Read and copied; no particle uses it.
  f32 colorVariation = 0.0f;
  // (start scale, end scale).
  vector2df scaleRange{1.0f, 1.0f};
  // Spread of the start scale; only the rectangle emitter applies it.
  f32 scaleVariation = 0.0f;
  // Milliseconds over which a particle grows from 0 to its start scale.
  vector2df startScaleTimeRange;
};

// A value drawn from a range: first when the two are equal (nothing drawn), else
// first + (second - first) x a uniform value in [0, 1]. second may be the smaller.
f32 drawFromRange(CMersenneTwister& random, const vector2df& range);

// The base emits nothing; it holds what every emitter has: a name, the rate and the lifetime.
class CBaseEmitter : public IObjectWithProperties,
                     public ISerializableObject,
                     public IContentObject,
                     public core::ITask {
public:
  QUARL_PROPERTY_TABLE

  // Content flags 0: the manager keeps a cached emitter as a prototype and hands out clones.
  explicit CBaseEmitter(const ContentKey& key);
  // Leaves its scheduler; the particle array belongs to the node.
  ~CBaseEmitter() override;

  CBaseEmitter(const CBaseEmitter&) = delete;
  CBaseEmitter& operator=(const CBaseEmitter&) = delete;

  virtual const stringw& getTypeName() const;
  virtual const stringw& getClassName() const;
  virtual s32 getTypeId() const { return EmitterTypeId::Base; }
  // True for the emitter's own id and for 0.
  virtual bool isKindOf(s32 id) const { return id == EmitterTypeId::Base; }

  // Moves the task to the scheduler (nothing when it is already there); true.
  virtual bool attachToScheduler(core::ITaskScheduler* scheduler);
  virtual void detachFromScheduler();
  // Name, rates, lifetime and colour stops; nothing for a null source.
  virtual void copyFrom(const CBaseEmitter* source);
  // Everything a clone takes; the base's is copyFrom.
  virtual void copyAllFrom(const CBaseEmitter* source) { copyFrom(source); }

  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // A new emitter of the same kind with the same key and settings; count 1 for the caller.
  IContentObject* cloneContent() override;
  ContentType getContentType() const override { return ContentTypes::ParticleEmitter; }

  // The base does nothing and stays on its scheduler.
  bool run(u32 elapsedMs) override;

  // Reads every "Properties" element up to the end of the "ParticleEmitter" element the reader
  // stands on (or the end of input), applying each with deserialize.
  void readFromXml(io::IXMLReader* reader);

  const stringc& getName() const { return name; }
  void setName(const stringc& value) { name = value; }

  const vector2df& getPPSRange() const { return ppsRange; }
  void setPPSRange(const vector2df& value) { ppsRange = value; }
  const vector2df& getLifeTimeRange() const { return lifeTimeRange; }
  void setLifeTimeRange(const vector2df& value) { lifeTimeRange = value; }
  // Colour stops over a particle's life, used by the node.
  const array<SColor>& getColorsRange() const { return colorsRange; }
  array<SColor>& getColorsRange() { return colorsRange; }

  // Set by the node: where particles are born, in the coordinates of its particles.
  const vector2df& getOrigin() const { return origin; }
  void setOrigin(const vector2df& value) { origin = value; }
  // The node's array; never grown by the emitter, which fills it up to its capacity.
  array<SParticle>* getParticleArray() const { return particles; }
  void setParticleArray(array<SParticle>* value) { particles = value; }

  // Elapsed milliseconds not yet turned into particles.
  f32 getEmissionRemainder() const { return emissionRemainder; }

protected:
  // A new emitter of this kind with the key, count 1.
  virtual CBaseEmitter* createSameKind(const ContentKey& key) const { return new CBaseEmitter(key); }

  // Emission shared by the point and rectangle emitters: the count of new particles for this
  // run, and the slots they go into. Then each kind places and fills them.
  bool emit(u32 elapsedMs);
  // The base places at the origin and draws nothing.
  virtual void placeParticle(CMersenneTwister& random, vector2df& offset);
  // The start scale of a particle: the point emitter's fixed one, the rectangle's with spread.
  virtual f32 drawStartScale(CMersenneTwister& random);
  void initParticle(SParticle& particle, CMersenneTwister& random);

  // Appends the ARGB words in the text, hex digits separated by ';'.
  void appendColorStops(const stringc& text);

  SEmitterSettings settings;

private:
  stringc name;
  vector2df origin;
  vector2df ppsRange;
  vector2df lifeTimeRange;
  array<SColor> colorsRange;
  array<SParticle>* particles;
  f32 emissionRemainder;

  friend class CPointEmitter;
  friend class CRectangleEmitter;
  template <typename T>
  friend struct EmitterProperties;
};

// Particles start on a circle around the origin, at a whole-degree angle.
class CPointEmitter : public CBaseEmitter {
public:
  QUARL_PROPERTY_TABLE

  explicit CPointEmitter(const ContentKey& key);

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override { return EmitterTypeId::Point; }
  bool isKindOf(s32 id) const override { return id == EmitterTypeId::Point || CBaseEmitter::isKindOf(id); }

  void copyAllFrom(const CBaseEmitter* source) override;
  void deserialize(const CPropertyCollection& collection) override;
  void serialize(CPropertyCollection& collection) override;
  bool run(u32 elapsedMs) override { return emit(elapsedMs); }

  const vector2df& getRadiusRange() const { return radiusRange; }
  void setRadiusRange(const vector2df& value) { radiusRange = value; }
  SEmitterSettings& getSettings() { return settings; }
  const SEmitterSettings& getSettings() const { return settings; }

protected:
  CBaseEmitter* createSameKind(const ContentKey& key) const override { return new CPointEmitter(key); }
  void placeParticle(CMersenneTwister& random, vector2df& offset) override;

private:
  vector2df radiusRange;

  template <typename T>
  friend struct EmitterProperties;
};

// Particles start in the frame between an inner and an outer rectangle around the origin; each
// of the four sides is equally likely.
class CRectangleEmitter : public CBaseEmitter {
public:
  QUARL_PROPERTY_TABLE

  explicit CRectangleEmitter(const ContentKey& key);

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override { return EmitterTypeId::Rectangle; }
  bool isKindOf(s32 id) const override { return id == EmitterTypeId::Rectangle || CBaseEmitter::isKindOf(id); }

  void copyAllFrom(const CBaseEmitter* source) override;
  void deserialize(const CPropertyCollection& collection) override;
  void serialize(CPropertyCollection& collection) override;
  bool run(u32 elapsedMs) override { return emit(elapsedMs); }

  // (inner, outer) half-width and half-height of the frame.
  const vector2df& getXRange() const { return xRange; }
  void setXRange(const vector2df& value) { xRange = value; }
  const vector2df& getYRange() const { return yRange; }
  void setYRange(const vector2df& value) { yRange = value; }
  SEmitterSettings& getSettings() { return settings; }
  const SEmitterSettings& getSettings() const { return settings; }

protected:
  CBaseEmitter* createSameKind(const ContentKey& key) const override { return new CRectangleEmitter(key); }
  void placeParticle(CMersenneTwister& random, vector2df& offset) override;
  f32 drawStartScale(CMersenneTwister& random) override;

private:
  vector2df xRange;
  vector2df yRange;

  template <typename T>
  friend struct EmitterProperties;
};

}  // namespace quarl::content
