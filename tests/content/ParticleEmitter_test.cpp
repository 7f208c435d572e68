// Particle emitters: emission counts and the remainder, the array's capacity, placement on the
// circle and in the rectangle frame, grow times, the order of the random draws (checked against
// a second generator and against fixed values for one seed), file keys and clones.
#include "engine/content/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/content/ParticleEmitterFactory.h"
#include "engine/content/ParticleProcessors.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Random.h"
#include "engine/core/Scalar.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"

namespace quarl::content {
namespace {

// The engine-wide generator that emitters draw from; tests that compare exact values reset it
// first with resetRandom.
CMersenneTwister& engineRandom() { return *EngineServices::get()->getRandom(); }

// The engine's generator in a known state: the fixed start words, then the seed.
void resetRandom(u32 seed) {
  // Resetting before seeding makes the state depend only on the seed and not on draws made by
  // earlier tests; the golden values below depend on this.
  engineRandom() = CMersenneTwister();
  engineRandom().seed(seed);
}

// An array with room for exactly capacity particles, as the node reserves it.
struct ParticleArray {
  array<SParticle> particles;
  // reallocate sets only the capacity and leaves the size at 0;
  // AFullArrayDropsParticlesButStillSpendsTheirTime shows that emitters never grow it.
  explicit ParticleArray(u32 capacity) { particles.reallocate(capacity); }
};

RefHolder<io::IXMLReader> openReader(const std::string& xml) {
  // Builds an in-memory file from a byte copy of the text and wraps it in the engine's XML reader.
  // The local file reference is dropped once the reader exists.
  u8* copy = new u8[xml.size()];
  std::memcpy(copy, xml.data(), xml.size());
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), stringw(u"memory.xml"), true);
  RefHolder<io::IXMLReader> reader(io::createXMLReader(file));
  file->drop();
  return reader;
}

TEST(ParticleEmitter, RemainderCarriesTheFractionOfAParticle) {
  ParticleArray store(500);
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  // 10 per second at 30 ms steps: nothing for three runs, one particle on the fourth.
  const u32 expectedCounts[] = {0, 0, 0, 1, 1, 1, 2};
  // At the default rate of 10 per second, one particle is due every 100 ms. Run 4: 90 + 30 = 120,
  // so one particle is emitted and 20 remains. Run 7: 80 + 30 = 110, so the second particle is
  // emitted and 10 remains.
  const f32 expectedRemainders[] = {30, 60, 90, 20, 50, 80, 10};
  for (u32 i = 0; i < 7; ++i) {
    EXPECT_TRUE(emitter->run(30));
    EXPECT_EQ(store.particles.size(), expectedCounts[i]) << "run " << i + 1;
    EXPECT_FLOAT_EQ(emitter->getEmissionRemainder(), expectedRemainders[i]) << "run " << i + 1;
  }
}

// At 100 per second a particle is due every 10 ms. The second run has 5 + 100 = 105 ms, so 10
// particles are due. None fits, yet the 100 ms is still spent, leaving 5 again, and the capacity
// stays at 3.
TEST(ParticleEmitter, AFullArrayDropsParticlesButStillSpendsTheirTime) {
  ParticleArray store(3);
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(100, 100));
  // 35 ms at 100 per second: 3 due, 5 ms left.
  emitter->run(35);
  EXPECT_EQ(store.particles.size(), 3u);
  EXPECT_FLOAT_EQ(emitter->getEmissionRemainder(), 5.0f);
  // 10 more are due; none fits, and no burst waits for room.
  emitter->run(100);
  EXPECT_EQ(store.particles.size(), 3u);
  EXPECT_EQ(store.particles.allocated_size(), 3u);
  EXPECT_FLOAT_EQ(emitter->getEmissionRemainder(), 5.0f);
  // Freeing room: one particle kept, then 5 + 5 = 10 ms adds exactly one.
  store.particles.setUsed(1);
  emitter->run(5);
  EXPECT_EQ(store.particles.size(), 2u);
}

// A rate of zero still lets run return true; it simply emits nothing over a whole second.
TEST(ParticleEmitter, ARateOfZeroEmitsNothing) {
  ParticleArray store(500);
  RefHolder<CRectangleEmitter> emitter(new CRectangleEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(0, 0));
  EXPECT_TRUE(emitter->run(1000));
  EXPECT_EQ(store.particles.size(), 0u);
}

// With no particle array set, the first scheduler update detaches the emitter's task.
TEST(ParticleEmitter, WithoutAnArrayTheTaskLeavesItsScheduler) {
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  RefHolder<core::CTaskScheduler> scheduler(new core::CTaskScheduler());
  EXPECT_TRUE(emitter->attachToScheduler(scheduler.get()));
  EXPECT_EQ(emitter->getScheduler(), scheduler.get());
  scheduler->update(30);
  EXPECT_EQ(emitter->getScheduler(), nullptr);
}

// The RefHolder and the scheduler hold one reference each. Attaching twice to the same scheduler,
// or moving to another scheduler, never raises the count above 2, and detaching returns it to 1.
TEST(ParticleEmitter, AttachingMovesBetweenSchedulersAndHoldsOneReference) {
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  RefHolder<core::CTaskScheduler> first(new core::CTaskScheduler());
  RefHolder<core::CTaskScheduler> second(new core::CTaskScheduler());
  emitter->attachToScheduler(first.get());
  emitter->attachToScheduler(first.get());
  EXPECT_EQ(emitter->getReferenceCount(), 2);
  emitter->attachToScheduler(second.get());
  EXPECT_EQ(emitter->getScheduler(), second.get());
  EXPECT_EQ(emitter->getReferenceCount(), 2);
  emitter->detachFromScheduler();
  EXPECT_EQ(emitter->getScheduler(), nullptr);
  EXPECT_EQ(emitter->getReferenceCount(), 1);
}

TEST(ParticleEmitter, PointEmitterPlacesOnTheCircleAtWholeDegrees) {
  resetRandom(7);
  ParticleArray store(500);
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(1000, 1000));
  emitter->setOrigin(vector2df(100, 50));

  // 1000 per second for 50 ms gives 50 particles. The default radius range is evidently zero,
  // since every particle lands exactly on the origin.
  emitter->run(50);
  ASSERT_EQ(store.particles.size(), 50u);
  for (const SParticle& p : store.particles) {
    EXPECT_EQ(p.position.x, 100.0f);
    EXPECT_EQ(p.position.y, 50.0f);
  }

  // Around (0, 0), so the offsets are read back without rounding.
  store.particles.setUsed(0);
  emitter->setOrigin(vector2df(0, 0));
  emitter->setRadiusRange(vector2df(5, 5));
  emitter->run(50);
  ASSERT_EQ(store.particles.size(), 50u);
  for (const SParticle& p : store.particles) {
    const f32 dx = p.position.x;
    const f32 dy = p.position.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5.0f, 1e-4f);
    // The angle is one of the table's whole degrees.
    bool whole = false;
    // The comparison is exact, so the position must come from cosDeg and sinDeg at a whole degree,
    // not from a computed angle.
    for (s32 d = 0; d < 360 && !whole; ++d) whole = dx == 5.0f * cosDeg(d) && dy == 5.0f * sinDeg(d);
    EXPECT_TRUE(whole) << dx << ", " << dy;
  }
}

// With inner and outer equal on each axis, the frame collapses to the outline of a rectangle with
// half-extents 10 and 20. Every particle lies on an edge, and 400 particles reach all four sides.
TEST(ParticleEmitter, RectangleEmitterWithEqualRangesUsesTheOutlineOnly) {
  resetRandom(11);
  ParticleArray store(500);
  RefHolder<CRectangleEmitter> emitter(new CRectangleEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(1000, 1000));
  emitter->setXRange(vector2df(10, 10));
  emitter->setYRange(vector2df(20, 20));
  emitter->run(400);
  ASSERT_EQ(store.particles.size(), 400u);
  bool sides[4] = {false, false, false, false};
  for (const SParticle& p : store.particles) {
    const f32 x = p.position.x;
    const f32 y = p.position.y;
    EXPECT_TRUE(x >= -10.0f && x <= 10.0f && y >= -20.0f && y <= 20.0f) << x << ", " << y;
    EXPECT_TRUE(std::fabs(x) == 10.0f || std::fabs(y) == 20.0f) << x << ", " << y;
    if (y == 20.0f) sides[0] = true;
    if (x == 10.0f) sides[1] = true;
    if (y == -20.0f) sides[2] = true;
    if (x == -10.0f) sides[3] = true;
  }
  for (bool side : sides) EXPECT_TRUE(side);
}

// Each range is (inner, outer) half-extents. Particles stay within 10 by 20 but never fall
// strictly inside 4 by 6.
TEST(ParticleEmitter, RectangleEmitterFillsTheFrameBetweenInnerAndOuter) {
  resetRandom(12);
  ParticleArray store(500);
  RefHolder<CRectangleEmitter> emitter(new CRectangleEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(1000, 1000));
  emitter->setXRange(vector2df(4, 10));
  emitter->setYRange(vector2df(6, 20));
  emitter->run(500);
  for (const SParticle& p : store.particles) {
    const f32 x = std::fabs(p.position.x);
    const f32 y = std::fabs(p.position.y);
    EXPECT_TRUE(x <= 10.0f && y <= 20.0f);
    EXPECT_TRUE(x >= 4.0f || y >= 6.0f) << "inside the inner rectangle: " << p.position.x << ", " << p.position.y;
  }
}

TEST(ParticleEmitter, GrowTimeNotBelowTheLifetimeBecomesZero) {
  struct Case {
    vector2df growRange;
    f32 expectedGrow;
  };
  const Case cases[] = {
      {{500, 500}, 0.0f},    // equal to the lifetime
      {{600, 600}, 0.0f},    // above it
      {{-50, -50}, 0.0f},    // negative
      {{499, 499}, 499.0f},  // below it: kept
  };
  for (const Case& c : cases) {
    ParticleArray store(10);
    RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
    emitter->setParticleArray(&store.particles);
    emitter->setLifeTimeRange(vector2df(500, 500));
    emitter->getSettings().scaleRange = vector2df(2, 4);
    emitter->getSettings().startScaleTimeRange = c.growRange;
    emitter->setPPSRange(vector2df(100, 100));
    // 100 per second for 10 ms gives exactly one particle.
    emitter->run(10);
    ASSERT_EQ(store.particles.size(), 1u);
    const SParticle& p = store.particles[0];
    EXPECT_EQ(p.growTime, c.expectedGrow) << c.growRange.x;
    EXPECT_EQ(p.growTimeLeft, c.expectedGrow);
    EXPECT_EQ(p.scale, 2.0f);
    EXPECT_EQ(p.startScale, 2.0f);
    EXPECT_FLOAT_EQ(p.scaleSpeed, 2.0f / ((500.0f - c.expectedGrow) * 0.001f));
  }
}

// The draws of one point-emitter particle, made in the documented order from another generator.
SParticle expectedPointParticle(CMersenneTwister& r, const CPointEmitter& e) {
  const SEmitterSettings& s = e.getSettings();
  SParticle p;
  vector2df offset;
  // The angle is drawn only when the radius is positive, so a zero radius skips one draw and
  // shifts every later value.
  const f32 radius = r.randomFloat(e.getRadiusRange().x, e.getRadiusRange().y);
  if (radius > 0) {
    const s32 d = static_cast<s32>(r.nextMwc() % 360);
    offset = vector2df(radius * cosDeg(d), radius * sinDeg(d));
  }
  const f32 life = r.randomFloat(e.getLifeTimeRange().x, e.getLifeTimeRange().y);
  p.lifeTime = static_cast<u32>(life);
  p.position = e.getOrigin() + offset;
  p.velocity.x = r.randomFloat(s.velocityXRange.x, s.velocityXRange.y);
  p.velocity.y = r.randomFloat(s.velocityYRange.x, s.velocityYRange.y);
  const f32 turn = r.randomFloat(s.velocityRotationAngleRange.x, s.velocityRotationAngleRange.y);
  // The rotation turns the velocity by whole degrees, rounding half up.
  p.velocity.rotateBy(static_cast<s32>(std::floor(turn + 0.5f)));
  p.acceleration.x = r.randomFloat(s.accelXRange.x, s.accelXRange.y);
  p.acceleration.y = r.randomFloat(s.accelYRange.x, s.accelYRange.y);
  p.angle = r.randomFloat(s.angleRange.x, s.angleRange.y);
  p.angularVelocity = r.randomFloat(s.angVelocityRange.x, s.angVelocityRange.y);
  p.growTime = r.randomFloat(s.startScaleTimeRange.x, s.startScaleTimeRange.y);
  return p;
}

// velocityYRange is given with x above y; the reference draws it with the same arguments, so both
// sides agree whatever randomFloat makes of it.
void setWideRanges(CPointEmitter& e) {
  SEmitterSettings& s = e.getSettings();
  e.setRadiusRange(vector2df(2, 30));
  e.setLifeTimeRange(vector2df(1000, 4000));
  e.setOrigin(vector2df(10, -10));
  s.velocityXRange = vector2df(-50, 50);
  s.velocityYRange = vector2df(20, -80);
  s.velocityRotationAngleRange = vector2df(-90, 90);
  s.accelXRange = vector2df(1, 2);
  s.accelYRange = vector2df(-3, 3);
  s.angleRange = vector2df(0, 360);
  s.angVelocityRange = vector2df(-45, 45);
  s.startScaleTimeRange = vector2df(100, 300);
}

TEST(ParticleEmitter, DrawsFollowTheFixedOrder) {
  resetRandom(2024);
  // A copy of the generator right after seeding replays the same sequence beside the engine's.
  CMersenneTwister reference = engineRandom();
  ParticleArray store(500);
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  setWideRanges(*emitter.get());
  emitter->setParticleArray(&store.particles);
  emitter->setPPSRange(vector2df(200, 400));

  emitter->run(100);
  // The rate is drawn once per run, before any particle. At rate r, 100 ms yields the whole part
  // of 100 / (1000 / r); for example, r = 250 gives 25.
  const f32 rate = reference.randomFloat(200, 400);
  const u32 count = static_cast<u32>(100.0f / (1000.0f / rate));
  ASSERT_EQ(store.particles.size(), count);
  for (u32 i = 0; i < count; ++i) {
    const SParticle expected = expectedPointParticle(reference, *emitter.get());
    const SParticle& p = store.particles[i];
    EXPECT_EQ(p.position, expected.position) << i;
    EXPECT_EQ(p.lifeTime, expected.lifeTime) << i;
    EXPECT_EQ(p.velocity, expected.velocity) << i;
    EXPECT_EQ(p.acceleration, expected.acceleration) << i;
    EXPECT_EQ(p.angle, expected.angle) << i;
    EXPECT_EQ(p.angularVelocity, expected.angularVelocity) << i;
    EXPECT_EQ(p.growTime, expected.growTime) << i;
  }
  // Both generators are at the same place afterwards.
  EXPECT_EQ(engineRandom().nextMwc(), reference.nextMwc());
}

// Fixed values for one seed: the same particles on every platform and build.
TEST(ParticleEmitter, SeededParticlesMatchTheirGoldenValues) {
  resetRandom(12345);
  ParticleArray store(500);
  RefHolder<CPointEmitter> point(new CPointEmitter(ContentKey()));
  setWideRanges(*point.get());
  point->setParticleArray(&store.particles);
  point->setPPSRange(vector2df(100, 100));
  // Two particles come from each emitter: 100 per second for 20 ms. The rectangle's two are
  // appended after the point's in the same array.
  point->run(20);

  RefHolder<CRectangleEmitter> rectangle(new CRectangleEmitter(ContentKey()));
  rectangle->setParticleArray(&store.particles);
  rectangle->setPPSRange(vector2df(100, 100));
  rectangle->setXRange(vector2df(5, 15));
  rectangle->setYRange(vector2df(0, 8));
  // The rectangle's golden start scales below 1 come from these scale settings; its velocities,
  // accelerations, angles and grow times keep their zero defaults.
  rectangle->getSettings().scaleRange = vector2df(1, 3);
  rectangle->getSettings().scaleVariation = 0.5f;
  rectangle->run(20);

  ASSERT_EQ(store.particles.size(), 4u);
  struct Golden {
    f32 x, y, vx, vy, ax, ay, angle, angVel, startScale, growTime;
    u32 lifeTime;
  };
  // Written once from a run and kept: any change to the draws or their arithmetic shows here.
  const Golden golden[] = {
      {12.3279543f, -18.1185417f, -20.2961159f, -39.094944f, 1.61736763f, 0.360227823f, 237.606918f, -35.3724365f,
       1.0f, 185.610962f, 2595u},
      {7.92712212f, -6.40967083f, 8.94164944f, -31.1842232f, 1.96505284f, -2.74182439f, 255.745514f, 28.312439f, 1.0f,
       137.151306f, 3358u},
      {-2.61560535f, -4.17520857f, 0, 0, 0, 0, 0, 0, 0.679119229f, 0, 2669u},
      {-11.6280098f, -5.25982857f, 0, 0, 0, 0, 0, 0, 0.513544321f, 0, 2383u},
  };
  for (u32 i = 0; i < 4; ++i) {
    const SParticle& p = store.particles[i];
    const Golden& g = golden[i];
    EXPECT_EQ(p.position.x, g.x) << i;
    EXPECT_EQ(p.position.y, g.y) << i;
    EXPECT_EQ(p.velocity.x, g.vx) << i;
    EXPECT_EQ(p.velocity.y, g.vy) << i;
    EXPECT_EQ(p.acceleration.x, g.ax) << i;
    EXPECT_EQ(p.acceleration.y, g.ay) << i;
    EXPECT_EQ(p.angle, g.angle) << i;
    EXPECT_EQ(p.angularVelocity, g.angVel) << i;
    EXPECT_EQ(p.startScale, g.startScale) << i;
    EXPECT_EQ(p.growTime, g.growTime) << i;
    EXPECT_EQ(p.lifeTime, g.lifeTime) << i;
  }
}

// Colours are ARGB words: alpha goes from 1 to 0 and red from 0 to 1 over 2 s, so their speeds are
// -0.5 and +0.5 per second. Green stays 0.
TEST(ParticleEmitter, ColourStartsAtColorStartAndRunsToColorEndOverTheLifetime) {
  ParticleArray store(10);
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  emitter->setParticleArray(&store.particles);
  emitter->setLifeTimeRange(vector2df(2000, 2000));
  emitter->getSettings().colorStart = SColor(0xFF0000FFu);
  emitter->getSettings().colorEnd = SColor(0x00FF00FFu);
  emitter->setPPSRange(vector2df(100, 100));
  emitter->run(10);
  ASSERT_EQ(store.particles.size(), 1u);
  const SParticle& p = store.particles[0];
  EXPECT_EQ(p.color, SColorf(SColor(0xFF0000FFu)));
  EXPECT_FLOAT_EQ(p.colorSpeed.r, 0.5f);
  EXPECT_FLOAT_EQ(p.colorSpeed.a, -0.5f);
  EXPECT_FLOAT_EQ(p.colorSpeed.g, 0.0f);
  EXPECT_EQ(p.age, 0u);
  EXPECT_EQ(p.angularAcceleration, 0.0f);
}

// The second emitter, named "Next", lets a test check that reading the first one stops at its own
// end element.
std::string particleFile(const std::string& properties) {
  return "<ParticleEmitter Type=\"PointEmitter\">\n<Properties>\n" + properties +
         "</Properties>\n</ParticleEmitter>\n<ParticleEmitter Type=\"PointEmitter\"><Properties>"
         "<string Name=\"Name\" Value=\"Next\"/></Properties></ParticleEmitter>";
}

// Reads the first emitter of the text, leaving the reader after its end element.
RefHolder<CPointEmitter> readPointEmitter(const std::string& xml, RefHolder<io::IXMLReader>& reader) {
  reader = openReader(xml);
  // Skips nodes until the first ParticleEmitter start element; readFromXml begins from there.
  while (reader->read() && !(reader->getNodeType() == io::EXN_ELEMENT && reader->getNodeName() == u"ParticleEmitter")) {
  }
  RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
  emitter->readFromXml(reader.get());
  return emitter;
}

TEST(ParticleEmitter, FileKeysSpellOutTheAccelerations) {
  RefHolder<io::IXMLReader> reader;
  RefHolder<CPointEmitter> emitter = readPointEmitter(particleFile(
      "<string Name=\"Name\" Value=\"Sparks\"/>\n"
      "<vector2d Name=\"AccelXRange\" Value=\"7;8\"/>\n"
      "<vector2d Name=\"AccelerationYRange\" Value=\"3;4\"/>\n"
      "<vector2d Name=\"PPSRange\" Value=\"25;30\"/>\n"
      "<color Name=\"ColorStart\" Value=\"80ff0000\"/>\n"
      "<int Name=\"RadiusRange\" Value=\"5\"/>\n"
      "<float Name=\"ScaleVariation\" Value=\"0.25\"/>\n"), reader);
  EXPECT_EQ(emitter->getName(), "Sparks");
  // The file key for x acceleration is spelled differently from the property name, so
  // "AccelXRange" in a file is ignored and the default 0;0 stays.
  EXPECT_EQ(emitter->getSettings().accelXRange, vector2df(0, 0));
  EXPECT_EQ(emitter->getSettings().accelYRange, vector2df(3, 4));
  EXPECT_EQ(emitter->getPPSRange(), vector2df(25, 30));
  // Colour text is read as a hex ARGB word.
  EXPECT_EQ(emitter->getSettings().colorStart, SColor(0x80FF0000u));
  // Wrongly typed: the member becomes 0.
  EXPECT_EQ(emitter->getRadiusRange(), vector2df(0, 0));
  EXPECT_EQ(emitter->getSettings().scaleVariation, 0.25f);
  // Keys that are absent keep their defaults.
  EXPECT_EQ(emitter->getLifeTimeRange(), vector2df(2000, 3000));
  EXPECT_EQ(emitter->getSettings().scaleRange, vector2df(1, 1));
  // The reader stops at the emitter's end element: the next emitter is still to come.
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeName(), u"ParticleEmitter");
  EXPECT_EQ(reader->getNodeType(), io::EXN_ELEMENT);
}

// A self-closing emitter element leaves every setting at its default; the next emitter's Name is
// not taken.
TEST(ParticleEmitter, AnEmptyEmitterElementDoesNotReadTheNextEmittersSettings) {
  RefHolder<io::IXMLReader> reader;
  RefHolder<CPointEmitter> emitter = readPointEmitter(
      "<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"/>"
      "<ParticleEmitter Type=\"PointEmitter\"><Properties><string Name=\"Name\" Value=\"B\"/></Properties>"
      "</ParticleEmitter></ParticleCollection>",
      reader);
  EXPECT_EQ(emitter->getName(), "");
}

TEST(ParticleEmitter, ColourStopsAreHexWordsAppendedToTheList) {
  struct Case {
    const char* text;
    std::vector<u32> stops;
  };
  const Case cases[] = {
      {"ffff0000;FF00FF00", {0xFFFF0000u, 0xFF00FF00u}},
      {"1ffffffff", {0xFFFFFFFFu}},    // overflow saturates
      {"ff00zz;12", {0xFF00u, 0x12u}},  // digits up to the first other character
      {"", {}},
  };
  for (const Case& c : cases) {
    CPropertyCollection collection;
    collection.setString("ColorsRange", c.text);
    RefHolder<CPointEmitter> emitter(new CPointEmitter(ContentKey()));
    // This stop, set before deserializing, is expected to stay first: parsed stops are appended
    // after it.
    emitter->getColorsRange().push_back(SColor(1));
    emitter->deserialize(collection);
    const array<SColor>& stops = emitter->getColorsRange();
    ASSERT_EQ(stops.size(), c.stops.size() + 1) << c.text;
    EXPECT_EQ(stops[0].value, 1u);
    for (u32 i = 0; i < c.stops.size(); ++i) EXPECT_EQ(stops[i + 1].value, c.stops[i]) << c.text;
  }
}

// A round trip through a property collection keeps the name, both ranges, the settings and the
// colour stops. Only the second stop's value is checked.
TEST(ParticleEmitter, SerializeReadsBack) {
  RefHolder<CRectangleEmitter> source(new CRectangleEmitter(ContentKey()));
  source->setName("Smoke");
  source->setXRange(vector2df(1, 2));
  source->setYRange(vector2df(3, 4));
  source->getSettings().accelYRange = vector2df(-5, 6);
  source->getSettings().colorEnd = SColor(0x00123456u);
  source->getColorsRange().push_back(SColor(0xFF102030u));
  source->getColorsRange().push_back(SColor(0x00ABCDEFu));
  CPropertyCollection collection;
  source->serialize(collection);
  RefHolder<CRectangleEmitter> copy(new CRectangleEmitter(ContentKey()));
  copy->deserialize(collection);
  EXPECT_EQ(copy->getName(), "Smoke");
  EXPECT_EQ(copy->getXRange(), vector2df(1, 2));
  EXPECT_EQ(copy->getYRange(), vector2df(3, 4));
  EXPECT_EQ(copy->getSettings().accelYRange, vector2df(-5, 6));
  EXPECT_EQ(copy->getSettings().colorEnd, SColor(0x00123456u));
  ASSERT_EQ(copy->getColorsRange().size(), 2u);
  EXPECT_EQ(copy->getColorsRange()[1].value, 0x00ABCDEFu);
}

// The order of property names is: Name, PPSRange, LifeTimeRange, then the type's own ranges, then
// the shared settings.
TEST(ParticleEmitter, PropertyTablesExtendTheBaseInOrder) {
  RefHolder<CPointEmitter> point(new CPointEmitter(ContentKey()));
  RefHolder<CRectangleEmitter> rectangle(new CRectangleEmitter(ContentKey()));
  const char* shared[] = {"VelocityXRange", "VelocityYRange", "VelocityRotationAngleRange", "AccelXRange",
                          "AccelYRange", "AngleRange", "AngVelocityRange", "ColorStart", "ColorEnd",
                          "ColorVariation", "ScaleRange", "ScaleVariation", "StartScaleTimeRange"};
  std::vector<std::string> pointNames = {"Name", "PPSRange", "LifeTimeRange", "RadiusRange"};
  std::vector<std::string> rectangleNames = {"Name", "PPSRange", "LifeTimeRange", "XRange", "YRange"};
  for (const char* name : shared) {
    pointNames.push_back(name);
    rectangleNames.push_back(name);
  }
  ASSERT_EQ(point->getPropertyCount(), pointNames.size());
  for (u32 i = 0; i < pointNames.size(); ++i) EXPECT_EQ(point->getPropertyName(i).c_str(), pointNames[i]);
  ASSERT_EQ(rectangle->getPropertyCount(), rectangleNames.size());
  for (u32 i = 0; i < rectangleNames.size(); ++i)
    EXPECT_EQ(rectangle->getPropertyName(i).c_str(), rectangleNames[i]);

  PropertyHolder value;
  makeVector2dProperty(value, vector2df(3, 9));
  point->setProperty("AccelXRange", value);
  EXPECT_EQ(point->getSettings().accelXRange, vector2df(3, 9));
  // An int set into a colour property gives colour 0, while the same int set into Name arrives as
  // the text "4".
  makeIntProperty(value, 4);
  point->setProperty("ColorStart", value);
  EXPECT_EQ(point->getSettings().colorStart, SColor(0u));
  point->setProperty("Name", value);
  EXPECT_EQ(point->getName(), "4");
}

// Clones copy their settings and colour list: changes to one clone reach neither the other clone
// nor the prototype, and each clone starts with a count of 1.
TEST(ParticleEmitter, ClonesShareNoState) {
  RefHolder<CPointEmitter> prototype(new CPointEmitter(ContentKey()));
  prototype->setName("Rain");
  prototype->setRadiusRange(vector2df(1, 2));
  prototype->getSettings().velocityYRange = vector2df(100, 200);
  prototype->getColorsRange().push_back(SColor(0xFFFFFFFFu));

  RefHolder<CPointEmitter> a(static_cast<CPointEmitter*>(prototype->cloneContent()));
  RefHolder<CPointEmitter> b(static_cast<CPointEmitter*>(prototype->cloneContent()));
  ASSERT_EQ(a->getTypeId(), EmitterTypeId::Point);
  EXPECT_EQ(a->getReferenceCount(), 1);
  EXPECT_EQ(a->getName(), "Rain");
  EXPECT_EQ(a->getRadiusRange(), vector2df(1, 2));
  a->getSettings().velocityYRange = vector2df(0, 1);
  a->setRadiusRange(vector2df(9, 9));
  a->getColorsRange().push_back(SColor(0u));
  EXPECT_EQ(b->getSettings().velocityYRange, vector2df(100, 200));
  EXPECT_EQ(prototype->getRadiusRange(), vector2df(1, 2));
  EXPECT_EQ(prototype->getColorsRange().size(), 1u);
  EXPECT_EQ(b->getColorsRange().size(), 1u);

  RefHolder<CRectangleEmitter> rectangle(new CRectangleEmitter(ContentKey()));
  rectangle->setXRange(vector2df(4, 5));
  RefHolder<CBaseEmitter> rectangleCopy(static_cast<CBaseEmitter*>(rectangle->cloneContent()));
  EXPECT_TRUE(rectangleCopy->isKindOf(EmitterTypeId::Rectangle));
  EXPECT_TRUE(rectangleCopy->isKindOf(EmitterTypeId::Base));
  EXPECT_FALSE(rectangleCopy->isKindOf(EmitterTypeId::Point));
  // isKindOf is true for the clone's own type and for Base, but not for the sibling type.
  EXPECT_EQ(static_cast<CRectangleEmitter*>(rectangleCopy.get())->getXRange(), vector2df(4, 5));
}

// Names are matched exactly, including case. Created emitters carry the emitter content type and a
// single reference.
TEST(ParticleEmitterFactory, CreatesTheTwoKindsByExactName) {
  RefHolder<CParticleEmitterFactory> factory(new CParticleEmitterFactory());
  struct Case {
    const char16_t* name;
    s32 typeId;  // -1: nothing created
  };
  const Case cases[] = {
      {u"PointEmitter", EmitterTypeId::Point},
      {u"RectangleEmitter", EmitterTypeId::Rectangle},
      {u"pointemitter", -1},
      {u"BaseEmitter", -1},
      {u"", -1},
  };
  for (const Case& c : cases) {
    CBaseEmitter* emitter = factory->createEmitter(c.name, ContentKey());
    if (c.typeId < 0) {
      EXPECT_EQ(emitter, nullptr);
      continue;
    }
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getTypeId(), c.typeId);
    EXPECT_EQ(emitter->getReferenceCount(), 1);
    EXPECT_EQ(emitter->getContentType(), fourcc('p', 'e', 'm', 't'));
    emitter->drop();
  }
  // A second registration of a name leaves the first creator.
  factory->registerCreator(u"PointEmitter", [](const ContentKey& key) -> CBaseEmitter* {
    return new CRectangleEmitter(key);
  });
  CBaseEmitter* emitter = factory->createEmitter(u"PointEmitter", ContentKey());
  // The earlier creator stays, so the name still yields a point emitter.
  EXPECT_EQ(emitter->getTypeId(), EmitterTypeId::Point);
  emitter->drop();
}

TEST(ParticleEmitterFactory, InstalledIntoTheEngineServices) {
  // Installs the factory itself, since a plain TEST has no fixture setup to do it.
  installParticleServices();
  ASSERT_NE(EngineServices::get()->getEmitterFactory(), nullptr);
  CBaseEmitter* emitter = EngineServices::get()->getEmitterFactory()->createEmitter(u"RectangleEmitter", ContentKey());
  ASSERT_NE(emitter, nullptr);
  emitter->drop();
}

}  // namespace
}  // namespace quarl::content
