// Key-frame animation on a real node through its property table, driven by a real task
// scheduler, with finish reports observed at a real node state; XML through the real reader
// and writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Random.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/PropertyAnimators.h"
#include "tests/scene/SceneTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using scenetest::readerOnFirstElement;
using scenetest::written;

namespace {

// Sees every event that reaches the state before the state's own map does.
class EventRecorder : public IEventHandler {
public:
  // One record per finish event, copied out of the event when it arrives so the tests can inspect
  // it later.
  struct Finish {
    CBaseAnimator* animator;
    s32 time;
    bool looped;
  };

  // Records only animator-finished events and returns false for every event, so it never claims
  // one as handled.
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventAnimatorFinished) {
      // The cast is sound only because the type id was checked just above.
      auto* finished = static_cast<CEventAnimatorFinished*>(event);
      finishes.push_back({finished->getAnimator(), finished->getTime(), finished->isLooped()});
    }
    return false;
  }

  // Kept in arrival order; the tests compare its size to count reports.
  std::vector<Finish> finishes;
};

// Position (0, 0, 0) -> (100, 0, 0) -> (100, 200, 0), 500 ms each, linear.
const char* const kMove =
    "<Animator Type=\"KeyFrame\">\n"
    "  <Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>\n"
    "  <KeyFrame t=\"0\" Value0=\"0;0;0\"/>\n"
    "  <KeyFrame t=\"500\" i=\"0\" Value0=\"100;0;0\"/>\n"
    "  <KeyFrame t=\"500\" i=\"0\" Value0=\"100;200;0\"/>\n"
    "</Animator>";

// The same, looping back to key frame 0.
const char* const kLoop =
    "<Animator Type=\"KeyFrame\">\n"
    "  <Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>\n"
    "  <KeyFrame t=\"0\" Value0=\"0;0;0\"/>\n"
    "  <KeyFrame t=\"500\" i=\"0\" Value0=\"100;0;0\"/>\n"
    "  <KeyFrame t=\"500\" i=\"0\" g=\"0\" Value0=\"100;200;0\"/>\n"
    "</Animator>";

// Returns a fresh animator carrying the creator's single reference, so the caller must drop it or
// hand it to adopt. The reader's current node name tells readXml which closing tag ends the
// element.
CKeyFrameAnimator* loadKeyFrames(const std::string& xml) {
  RefHolder<io::IXMLReader> reader = readerOnFirstElement(xml);
  CKeyFrameAnimator* animator = new CKeyFrameAnimator();
  animator->readXml(reader.get(), nullptr, reader->getNodeName());
  return animator;
}

// Builds a key frame with timing only and no values. A g of -1 means no jump. An i of -1 means no
// curve, so the segment ending at this frame is stepped, as the reader and stepped-frame tests
// show.
SKeyFrame frame(u32 t, s32 g = -1, s32 i = -1) {
  SKeyFrame keyFrame;
  keyFrame.t = t;
  keyFrame.g = g;
  keyFrame.i = i;
  return keyFrame;
}

class KeyFrameAnimatorTest : public ::testing::Test {
protected:
  KeyFrameAnimatorTest()
      : node(new CBaseNode(nullptr, nullptr, nullptr)),
        scheduler(new core::CTaskScheduler()),
        state(new CNodeState(NameId(stringc("Play")))),
        recorder(new EventRecorder()) {
    // Owning the node makes it the target of the state's animators, which is how apply moves the
    // node in these tests.
    state->setOwner(node);
    // As a pre-handler the recorder sees finish events before the state handles them.
    state->addPreHandler(recorder);
  }

  // Drops the one reference the fixture created on each object.
  ~KeyFrameAnimatorTest() override {
    state->drop();
    scheduler->drop();
    node->drop();
    recorder->drop();
  }

  // The state takes the animator (and the test's reference), as a state read from a file does.
  CKeyFrameAnimator* adopt(CKeyFrameAnimator* animator) {
    // addAnimator takes its own reference, so dropping the creator's leaves the state as the sole
    // holder; the reference-count checks rely on this.
    state->addAnimator(animator);
    animator->drop();
    return animator;
  }

  // What a state does on entry, without the state's own bookkeeping.
  void play(CBaseAnimator* animator) {
    // Time 0 stands for the start time, which honours any time shift. True writes the values to
    // the target, so the first key frame shows before any scheduler tick.
    animator->apply(0.0f, true);
    // Registers a task with the scheduler, which holds a reference on the animator until the run
    // ends or is stopped.
    animator->start(scheduler);
  }

  // Only x and y are checked; no test animates z.
  void expectPosition(f32 x, f32 y) {
    EXPECT_FLOAT_EQ(node->getPosition().x, x);
    EXPECT_FLOAT_EQ(node->getPosition().y, y);
  }

  CBaseNode* node;
  core::CTaskScheduler* scheduler;
  CNodeState* state;
  EventRecorder* recorder;
};

TEST_F(KeyFrameAnimatorTest, InterpolatesBetweenKeyFramesAndEndsOnTheLast) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  play(animator);
  expectPosition(0, 0);

  // 250 ms into the first 500 ms linear segment: 0 + 100 * 250 / 500 = 50.
  scheduler->update(250);
  expectPosition(50, 0);
  // 750 ms in total is 250 ms into the second segment: y = 200 * 250 / 500 = 100.
  scheduler->update(500);
  expectPosition(100, 100);
  EXPECT_TRUE(recorder->finishes.empty());
  EXPECT_TRUE(animator->isRunning());

  // 1050 ms: past the end, so the last key frame is shown exactly.
  scheduler->update(300);
  expectPosition(100, 200);
  ASSERT_EQ(recorder->finishes.size(), 1u);
  EXPECT_EQ(recorder->finishes[0].animator, animator);
  // The reported time is the overrun past the 1000 ms end: 1050 - 1000 = 50.
  EXPECT_EQ(recorder->finishes[0].time, 50);
  EXPECT_FALSE(recorder->finishes[0].looped);
  EXPECT_FALSE(animator->isRunning());
  EXPECT_EQ(animator->getScheduler(), nullptr);
  // The scheduler has let go: only the state holds it.
  EXPECT_EQ(animator->getReferenceCount(), 1);

  // After finishing nothing writes the node, so a position set by hand survives further ticks and
  // no second report comes.
  node->setPosition(vector3df(7, 7, 7));
  scheduler->update(500);
  expectPosition(7, 7);
  EXPECT_EQ(recorder->finishes.size(), 1u);
}

TEST_F(KeyFrameAnimatorTest, LoopJumpsBackReportsOnceAndKeepsPlaying) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kLoop));
  play(animator);

  // 600 ms is 100 ms into the second segment: y = 200 * 100 / 500 = 40.
  scheduler->update(600);
  expectPosition(100, 40);
  // 1100 ms: 100 ms into the second lap.
  scheduler->update(500);
  expectPosition(20, 0);
  ASSERT_EQ(recorder->finishes.size(), 1u);
  // A looped finish reports the time carried into the new lap, here 1100 - 1000 = 100 ms.
  EXPECT_EQ(recorder->finishes[0].time, 100);
  EXPECT_TRUE(recorder->finishes[0].looped);

  // 2100 ms is 100 ms into the third lap, so the position repeats. 2750 ms is 750 ms into that
  // same lap, giving (100, 100). Later laps add no reports, and the scheduler keeps the task.
  scheduler->update(1000);
  expectPosition(20, 0);
  scheduler->update(650);
  expectPosition(100, 100);
  EXPECT_EQ(recorder->finishes.size(), 1u);
  EXPECT_EQ(animator->getScheduler(), scheduler);
}

TEST_F(KeyFrameAnimatorTest, SteppedKeyFrameAppearsAtOnceWhenReached) {
  // Key frame 1 has no i, so the segment ending at it is stepped; key frame 2 is linear.
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(
      "<Animator>"
      "<Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
      "<KeyFrame t=\"0\" Value0=\"0;0;0\"/>"
      "<KeyFrame t=\"500\" Value0=\"100;0;0\"/>"
      "<KeyFrame t=\"500\" i=\"0\" Value0=\"100;200;0\"/>"
      "</Animator>"));
  play(animator);
  // Nothing is written inside a stepped segment.
  node->setPosition(vector3df(7, 7, 7));
  // Mid-segment nothing is written, so the hand-set position survives.
  scheduler->update(250);
  expectPosition(7, 7);
  // At 500 ms key frame 1 is reached and its value is written exactly.
  scheduler->update(250);
  expectPosition(100, 0);
  // 20 ms into the linear segment: y = 200 * 20 / 500 = 8.
  scheduler->update(20);
  expectPosition(100, 8);
}

TEST_F(KeyFrameAnimatorTest, SpeedScalesTheElapsedTime) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  // Speed 2 turns 125 ms of scheduler time into 250 ms of animation time, halfway through the
  // first segment.
  animator->setSpeed(2.0f);
  play(animator);
  scheduler->update(125);
  expectPosition(50, 0);
}

TEST_F(KeyFrameAnimatorTest, EasingIndexChoosesTheCurveOfTheSegment) {
  struct Case {
    const char* i;
    f32 halfway;
  };
  // Each case reads one 500 ms segment from 0 to 100 and samples it at 250 ms. For the quadratic
  // curves, 0.5 squared gives 25, and 1 - 0.5 squared gives 75.
  const Case cases[] = {
      {"0", 50.0f},          // linear
      {"1", 25.0f},          // quadratic in
      {"2", 75.0f},          // quadratic out
      {"3", 50.0f},          // quadratic in-out
      {"28", -8.76975f},     // back in dips below the start first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    // Each pass adopts a new animator into the same state. The scheduler is never ticked, so only
    // the explicit apply writes the node.
    CKeyFrameAnimator* animator = adopt(loadKeyFrames(std::string("<Animator>"
                                                                  "<Properties><vector3d Name=\"Position\"/></Properties>"
                                                                  "<KeyFrame Value0=\"0;0;0\"/>"
                                                                  "<KeyFrame t=\"500\" i=\"") +
                                                      c.i + "\" Value0=\"100;0;0\"/></Animator>"));
    animator->apply(250.0f, true);
    EXPECT_NEAR(node->getPosition().x, c.halfway, 1e-4);
  }
}

TEST_F(KeyFrameAnimatorTest, ClockFollowsTimesAndJumpsAndAlwaysStops) {
  // keyFrame is the index of the frame last reached, and segment is the time spent since reaching
  // it. In frame(t, g), t is the length of the segment ending at that frame, and g is the frame to
  // jump to on reaching it.
  struct Case {
    const char* name;
    std::vector<SKeyFrame> frames;
    f32 time;
    u32 keyFrame;
    f32 segment;
  };
  // Past the end, the clock stays on the last frame and keeps counting: 5000 - 1000 = 4000. One
  // lap gives 1250 - 1000 = 250, and a 200 ms lap at 1050 leaves 50. A jump to frame 7, which does
  // not exist, is ignored: 500 - 200 = 300. In the zero-time case frame 1 is reached at 100 ms,
  // and its jump to 3 leads at once to frame 3's jump to 0. Laps therefore last 100 ms, and 250
  // leaves 50.
  const Case cases[] = {
      {"inside the first segment", {frame(0), frame(500), frame(500)}, 250, 0, 250},
      {"inside the second segment", {frame(0), frame(500), frame(500)}, 750, 1, 250},
      {"exactly at the end", {frame(0), frame(500), frame(500)}, 1000, 2, 0},
      {"past the end", {frame(0), frame(500), frame(500)}, 5000, 2, 4000},
      {"one lap", {frame(0), frame(500), frame(500, 0)}, 1250, 0, 250},
      {"several laps at once", {frame(0), frame(100), frame(100, 0)}, 1050, 0, 50},
      {"jump to a missing key frame", {frame(0), frame(100), frame(100, 7)}, 500, 2, 300},
      // Two jumps back in a row take no time, then the laps go on consuming it.
      {"zero-time jumps between laps",
       {frame(0), frame(100, 3), frame(0), frame(0, 0), frame(0, 2)}, 250, 0, 50},
      // Loops that take no time end after a bounded number of jumps, leaving the time unspent.
      {"all times zero", {frame(0), frame(0), frame(0, 0)}, 20, 0, 20},
      {"times lost in a huge segment time", {frame(0), frame(1), frame(1, 0)}, 1e12f, 0, 1e12f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare animator with no target or template, so only its clock is checked.
    CKeyFrameAnimator animator;
    for (const SKeyFrame& f : c.frames) animator.addKeyFrame(f);
    animator.apply(c.time, false);
    EXPECT_EQ(animator.getCurrentKeyFrame(), c.keyFrame);
    EXPECT_FLOAT_EQ(animator.getSegmentTime(), c.segment);
  }
}

// All three frames take no time and the last jumps back to the first, so every tick runs into the
// bounded number of jumps.
TEST_F(KeyFrameAnimatorTest, ZeroTimeLoopUnderTheSchedulerStopsEachRunAndReportsOnce) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(
      "<Animator>"
      "<Properties><vector3d Name=\"Position\"/></Properties>"
      "<KeyFrame Value0=\"1;0;0\"/><KeyFrame Value0=\"2;0;0\"/><KeyFrame g=\"0\" Value0=\"3;0;0\"/>"
      "</Animator>"));
  play(animator);
  // Three ticks yield one looped report between them, and the task stays with the scheduler.
  for (int i = 0; i < 3; ++i) scheduler->update(20);
  ASSERT_EQ(recorder->finishes.size(), 1u);
  EXPECT_TRUE(recorder->finishes[0].looped);
  EXPECT_EQ(animator->getScheduler(), scheduler);
}

TEST_F(KeyFrameAnimatorTest, TimeShiftGivesTheStartTime) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  // A positive shift moves the start time to 250 ms, halfway through the first segment.
  animator->setTimeShift(250);
  animator->apply(0.0f, true);
  expectPosition(50, 0);
  // An explicit time is taken as it is.
  animator->apply(750.0f, true);
  expectPosition(100, 100);
}

TEST_F(KeyFrameAnimatorTest, NegativeTimeShiftStartsAtARandomPointOfTheDuration) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  // A negative shift asks for a random start between 1 and the 1000 ms duration.
  animator->setTimeShift(-1);
  // The carry stream of the engine's generator decides: (draw mod 1000) + 1.
  CMersenneTwister predicted(*EngineServices::get()->getRandom());
  for (int entry = 0; entry < 20; ++entry) {
    const u32 expected = predicted.nextMwc() % 1000 + 1;
    animator->apply(0.0f, false);
    EXPECT_FLOAT_EQ(animator->getElapsedTime(), static_cast<f32>(expected));
  }
}

TEST_F(KeyFrameAnimatorTest, NegativeTimeWithoutDurationShowsTheFirstKeyFrame) {
  // Both frames take no time, so there is no duration to draw a random start from; the shift of
  // -100 is used as the time itself.
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(
      "<Animator TimeShift=\"-100\">"
      "<Properties><vector3d Name=\"Position\"/></Properties>"
      "<KeyFrame Value0=\"1;0;0\"/><KeyFrame i=\"0\" Value0=\"2;0;0\"/>"
      "</Animator>"));
  play(animator);
  expectPosition(1, 0);
  // The segment time is negative, so the first key frame stays shown until the clock passes zero.
  EXPECT_FLOAT_EQ(animator->getSegmentTime(), -100);
  scheduler->update(60);
  expectPosition(1, 0);
  // After 120 ms the clock is at 20, past the zero-length linear segment, so key frame 1 shows.
  scheduler->update(60);
  expectPosition(2, 0);
}

TEST_F(KeyFrameAnimatorTest, StopToEndShowsTheLastKeyFrame) {
  struct Case {
    bool toEnd;
    f32 x, y;
  };
  // Each case stops 250 ms in. With toEnd the last key frame is written; otherwise the halfway
  // position stays. Both release the scheduler, so later ticks change nothing.
  for (const Case& c : {Case{true, 100, 200}, Case{false, 50, 0}}) {
    SCOPED_TRACE(c.toEnd);
    CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
    play(animator);
    scheduler->update(250);
    animator->stop(c.toEnd, false);
    expectPosition(c.x, c.y);
    EXPECT_EQ(animator->getScheduler(), nullptr);
    scheduler->update(250);
    expectPosition(c.x, c.y);
  }
  // Neither stop asked to notify, so nothing was reported.
  EXPECT_TRUE(recorder->finishes.empty());
}

TEST_F(KeyFrameAnimatorTest, MisspeltPropertyIsSkippedWhileTheOthersAnimate) {
  // Positon names no property of the node, so that value is skipped while TintColor still
  // interpolates.
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(
      "<Animator>"
      "<Properties><vector3d Name=\"Positon\"/><color Name=\"TintColor\" Value=\"ff000000\"/></Properties>"
      "<KeyFrame Value0=\"0;0;0\" Value1=\"ff000000\"/>"
      "<KeyFrame t=\"500\" i=\"0\" Value0=\"100;0;0\" Value1=\"ff0000c8\"/>"
      "</Animator>"));
  node->setPosition(vector3df(5, 5, 5));
  animator->apply(250.0f, true);
  // The low byte goes halfway from 0x00 to 0xc8 (200), giving 0x64 (100); the top byte stays 0xff.
  EXPECT_EQ(node->getTintColor().value, 0xff000064u);
  expectPosition(5, 5);
}

TEST_F(KeyFrameAnimatorTest, ReadsItsElementThroughTheReader) {
  RefHolder<io::IXMLReader> reader = readerOnFirstElement(
      "<State Name=\"S\">"
      "<Animator Type=\"KeyFrame\" Name=\"Ignored\" Period=\"40\" TimeShift=\"-3\">"
      "<Properties><vector3d Name=\"Position\" Value=\"1;2;3\"/><bool Name=\"Visible\"/></Properties>"
      "<Unknown><KeyFrameLike/></Unknown>"
      "<KeyFrame t=\"100\" g=\"2\" i=\"31\" Value0=\"4;5;6\" Value1=\"true\"/>"
      "<KeyFrame t=\"200\" i=\"-5\"/>"
      "<KeyFrame i=\"30\" Value1=\"true\"/>"
      "</Animator>"
      "<After/>"
      "</State>");
  // readerOnFirstElement leaves the reader on the State element; one read moves it onto Animator.
  ASSERT_TRUE(reader->read());  // onto the animator element
  CKeyFrameAnimator animator;
  animator.readXml(reader.get(), nullptr, reader->getNodeName());

  EXPECT_EQ(animator.getPeriod(), 40u);
  EXPECT_EQ(animator.getTimeShift(), -3);
  EXPECT_EQ(animator.getName().getId(), -1);  // the state reads the name
  ASSERT_NE(animator.getTemplate(), nullptr);
  // The template holds Position and Visible; the Unknown element and its child are skipped.
  EXPECT_EQ(animator.getTemplate()->getCount(), 2u);

  const array<SKeyFrame>& frames = animator.getKeyFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].t, 100u);
  EXPECT_EQ(frames[0].g, 2);
  EXPECT_EQ(frames[0].i, -1);  // 31 is no curve
  // An out-of-range negative i also reads as no curve, and a missing t reads as 0.
  EXPECT_EQ(frames[1].t, 200u);
  EXPECT_EQ(frames[1].g, -1);
  EXPECT_EQ(frames[1].i, -1);
  EXPECT_EQ(frames[2].t, 0u);
  EXPECT_EQ(frames[2].i, 30);
  ASSERT_EQ(frames[0].values.size(), 2u);
  EXPECT_EQ(propertyAsString(frames[0].values[0]), stringc("4;5;6"));
  EXPECT_TRUE(propertyToBool(frames[0].values[1]));
  // A missing value attribute is the empty text, not the template's value.
  EXPECT_EQ(propertyAsString(frames[1].values[0]), stringc("0;0;0"));
  EXPECT_FALSE(propertyToBool(frames[1].values[1]));

  // The reader stops at the animator's end: the state's next element is still to come.
  while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
  }
  EXPECT_EQ(reader->getNodeName(), stringw(u"After"));
}

TEST_F(KeyFrameAnimatorTest, EmptyElementReadsNothingMore) {
  // A self-closing element has no children, so readXml must not read past it into the sibling.
  RefHolder<io::IXMLReader> reader = readerOnFirstElement("<State><Animator Period=\"5\"/><After/></State>");
  ASSERT_TRUE(reader->read());
  CKeyFrameAnimator animator;
  animator.readXml(reader.get(), nullptr, reader->getNodeName());
  EXPECT_EQ(animator.getPeriod(), 5u);
  EXPECT_TRUE(animator.getKeyFrames().empty());
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeName(), stringw(u"After"));
}

TEST_F(KeyFrameAnimatorTest, WritesItsElementAndReadsItBack) {
  // Not adopted: this test owns the reference and drops it at the end.
  CKeyFrameAnimator* animator = loadKeyFrames(
      "<Animator Period=\"40\" TimeShift=\"-1\">"
      "<Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/><float Name=\"Alpha\" Value=\"1\"/></Properties>"
      "<KeyFrame t=\"0\" Value0=\"0;0;0\" Value1=\"0\"/>"
      "<KeyFrame t=\"250\" i=\"2\" Value0=\"10;20;0\" Value1=\"0.5\"/>"
      "<KeyFrame t=\"250\" g=\"1\" i=\"0\" Value0=\"10;20;0\" Value1=\"1\"/>"
      "</Animator>");
  // readXml leaves the name alone, so it is set here to be written.
  animator->setName(NameId(stringc("Pulse")));
  // A key frame without values is left out.
  animator->addKeyFrame(frame(99));
  // The writer indents with tabs and ends lines with CRLF. i and g appear only where they are not
  // -1.
  const std::string expected =
      "<Animator Type=\"KeyFrame\" Name=\"Pulse\" Period=\"40\" TimeShift=\"-1\">\r\n"
      "\t<Properties>\r\n"
      "\t\t<vector3d Name=\"Position\" Value=\"0;0;0\" />\r\n"
      "\t\t<float Name=\"Alpha\" Value=\"1\" />\r\n"
      "\t</Properties>\r\n"
      "\t<KeyFrame t=\"0\" Value0=\"0;0;0\" Value1=\"0\" />\r\n"
      "\t<KeyFrame t=\"250\" i=\"2\" Value0=\"10;20;0\" Value1=\"0.5\" />\r\n"
      "\t<KeyFrame t=\"250\" g=\"1\" i=\"0\" Value0=\"10;20;0\" Value1=\"1\" />\r\n"
      "</Animator>\r\n";
  const std::string text = written(*animator, u"Animator");
  EXPECT_EQ(text, expected);

  CKeyFrameAnimator* again = loadKeyFrames(text);
  // The name is not read back, so it is copied over for the two texts to match.
  again->setName(animator->getName());
  EXPECT_EQ(written(*again, u"Animator"), expected);
  again->drop();
  animator->drop();

  // Defaults are left out.
  CKeyFrameAnimator plain;
  // With default settings and no key frames, only the type attribute is written.
  EXPECT_EQ(written(plain, u"EndAnimator"), "<EndAnimator Type=\"KeyFrame\">\r\n</EndAnimator>\r\n");
}

TEST_F(KeyFrameAnimatorTest, AnEntryOfUnknownTypeLeavesTheOtherValuesOnTheirPropertiesThroughASave) {
  // The mystery entry has an unknown type. After a save and reload the template keeps only
  // Position and Alpha, and each frame's Alpha value moves from index 2 to index 1 along with its
  // property.
  CKeyFrameAnimator* animator = loadKeyFrames(
      "<Animator>"
      "<Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/><mystery Name=\"Odd\" Value=\"1\"/>"
      "<float Name=\"Alpha\" Value=\"1\"/></Properties>"
      "<KeyFrame t=\"0\" Value0=\"1;2;0\" Value1=\"x\" Value2=\"0.25\"/>"
      "<KeyFrame t=\"100\" i=\"0\" Value0=\"3;4;0\" Value1=\"y\" Value2=\"0.75\"/>"
      "</Animator>");
  const std::string text = written(*animator, u"Animator");
  animator->drop();
  CKeyFrameAnimator* again = loadKeyFrames(text);
  ASSERT_NE(again->getTemplate(), nullptr);
  ASSERT_EQ(again->getTemplate()->getCount(), 2u);
  EXPECT_EQ(again->getTemplate()->getNameAt(1), stringc("Alpha"));
  const array<SKeyFrame>& frames = again->getKeyFrames();
  ASSERT_EQ(frames.size(), 2u);
  const char* const positions[] = {"1;2;0", "3;4;0"};
  const f32 alphas[] = {0.25f, 0.75f};
  for (u32 f = 0; f < 2; ++f) {
    ASSERT_EQ(frames[f].values.size(), 2u) << f;
    EXPECT_EQ(propertyAsString(frames[f].values[0]), stringc(positions[f])) << f;
    EXPECT_FLOAT_EQ(propertyToFloat(frames[f].values[1]), alphas[f]) << f;
  }
  again->drop();
}

TEST_F(KeyFrameAnimatorTest, CloneCopiesSettingsAndKeyFramesButNotItsPlace) {
  CKeyFrameAnimator* original = adopt(loadKeyFrames(kLoop));
  original->setName(NameId(stringc("Walk")));
  original->setPeriod(33);
  original->setTimeShift(120);
  original->setSpeed(3.0f);
  play(original);

  // The clone shares neither its template nor its values with the original; its run-time place
  // (scheduler, target, owner state, running) starts empty.
  CBaseAnimator* copy = original->clone();
  CKeyFrameAnimator* clone = animatorCast<CKeyFrameAnimator>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->getName(), original->getName());
  EXPECT_EQ(clone->getPeriod(), 33u);
  EXPECT_EQ(clone->getTimeShift(), 120);
  // Speed was set to 3, but the clone starts at 1.
  EXPECT_FLOAT_EQ(clone->getSpeed(), 1.0f);
  EXPECT_EQ(clone->getScheduler(), nullptr);
  EXPECT_EQ(clone->getTarget(), nullptr);
  EXPECT_EQ(clone->getOwnerState(), nullptr);
  EXPECT_FALSE(clone->isRunning());
  ASSERT_NE(clone->getTemplate(), nullptr);
  EXPECT_NE(clone->getTemplate(), original->getTemplate());
  ASSERT_EQ(clone->getKeyFrames().size(), 3u);
  EXPECT_EQ(clone->getKeyFrames()[2].g, 0);

  // Editing the copy's values leaves the original's alone.
  clone->getKeyFrames()[1].values[0]->fromString(stringc("9;9;9"));
  EXPECT_EQ(propertyAsString(original->getKeyFrames()[1].values[0]), stringc("100;0;0"));
  copy->drop();
}

TEST_F(KeyFrameAnimatorTest, NewTemplateKeepsValuesByNameAndStartsNewOnesFromItself) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  // The new template lists TintColor first, then Position, so the key frames' values are rebuilt
  // in that order.
  CPropertyCollection* replacement = new CPropertyCollection();
  replacement->setColor(stringc("TintColor"), SColor(0xff102030));
  PropertyHolder position;
  makeVector3dProperty(position, vector3df(0, 0, 0));
  replacement->addProperty(stringc("Position"), position);
  // Values are matched by name. Position keeps each frame's own value, while TintColor, new to the
  // animator, starts from the template's value.
  animator->setTemplate(replacement);
  // The animator holds its own reference, since the template is still used below after this drop.
  replacement->drop();

  const array<SKeyFrame>& frames = animator->getKeyFrames();
  ASSERT_EQ(frames[1].values.size(), 2u);
  EXPECT_EQ(propertyAsString(frames[1].values[0]), stringc("ff102030"));
  EXPECT_EQ(propertyAsString(frames[1].values[1]), stringc("100;0;0"));
  // The values are the key frames' own, not the template's.
  EXPECT_NE(frames[1].values[0].get(), animator->getTemplate()->getAt(0).get());

  // 750 ms still lands 250 ms into the second segment. The tint is the same in every frame, so it
  // stays constant.
  animator->apply(750.0f, true);
  expectPosition(100, 100);
  EXPECT_EQ(node->getTintColor().value, 0xff102030u);
}

TEST_F(KeyFrameAnimatorTest, KindsAndSafeCast) {
  CKeyFrameAnimator keyFrames;
  CSetPropsAnimator setProps;
  CSetStatesAnimator setStates;
  struct Case {
    CBaseAnimator* animator;
    const char16_t* name;
    s32 id;
  };
  // Type ids are 1, 2 and 3; id 0 is the common base kind every animator reports.
  for (const Case& c : {Case{&keyFrames, u"KeyFrame", 1}, Case{&setProps, u"SetProps", 2},
                        Case{&setStates, u"SetStates", 3}}) {
    EXPECT_EQ(c.animator->getTypeName(), stringw(c.name));
    EXPECT_EQ(c.animator->getClassName(), stringw(c.name));
    EXPECT_EQ(c.animator->getTypeId(), c.id);
    // isKindOf holds only for 0 and for the animator's own id.
    for (s32 id = 0; id <= 3; ++id) EXPECT_EQ(c.animator->isKindOf(id), id == 0 || id == c.id) << id;
    // animatorCast returns null for any other kind.
    EXPECT_EQ(animatorCast<CKeyFrameAnimator>(c.animator) != nullptr, c.id == 1);
  }
  // The defaults are a period of 20 and intervals of 1.
  EXPECT_EQ(keyFrames.getPeriod(), 20u);
  EXPECT_EQ(setProps.interval, 1u);
  EXPECT_EQ(setStates.interval, 1u);
  EXPECT_EQ(animatorCast<CKeyFrameAnimator>(nullptr), nullptr);
}

// --- what every animator inherits ---

TEST_F(KeyFrameAnimatorTest, FinishWithoutOwnerStateOnlyClearsRunning) {
  // With no owner state, finish has nobody to report to, so it returns false and only clears the
  // running flag.
  CKeyFrameAnimator animator;
  animator.start(scheduler);
  EXPECT_TRUE(animator.isRunning());
  EXPECT_FALSE(animator.finish(10, false));
  EXPECT_FALSE(animator.isRunning());
  // Releases the scheduler, as stop does in the stop-to-end test, before this stack animator goes
  // out of scope.
  animator.stop(false, false);
}

TEST_F(KeyFrameAnimatorTest, NotifyingStopReportsTimeZeroEvenWhenNeverStarted) {
  // A notifying stop reports even without a run: time 0, not looped.
  CKeyFrameAnimator* animator = adopt(new CKeyFrameAnimator());
  animator->stop(false, true);
  ASSERT_EQ(recorder->finishes.size(), 1u);
  EXPECT_EQ(recorder->finishes[0].animator, animator);
  EXPECT_EQ(recorder->finishes[0].time, 0);
  EXPECT_FALSE(recorder->finishes[0].looped);

  // Without notify nothing is reported.
  play(animator);
  animator->stop(false, false);
  EXPECT_EQ(recorder->finishes.size(), 1u);
  // The running flag stays as start set it.
  EXPECT_TRUE(animator->isRunning());
}

TEST_F(KeyFrameAnimatorTest, StartingOnAnotherSchedulerMovesTheTask) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  core::CTaskScheduler* other = new core::CTaskScheduler();
  play(animator);
  // Starting elsewhere moves the registration: the first scheduler lets go and the new one takes a
  // reference.
  animator->start(other);
  EXPECT_EQ(animator->getScheduler(), other);
  // The state's reference and the new scheduler's.
  EXPECT_EQ(animator->getReferenceCount(), 2);

  // The old scheduler no longer drives the animator, so its tick moves nothing.
  scheduler->update(250);
  expectPosition(0, 0);
  other->update(250);
  expectPosition(50, 0);

  // Starting again on the same scheduler keeps the one registration.
  animator->start(other);
  EXPECT_EQ(animator->getReferenceCount(), 2);
  // 250 ms more makes 500 ms on the other scheduler, the end of the first segment, so x = 100.
  other->update(250);
  expectPosition(100, 0);
  animator->stop(false, false);
  // Once stopped, the animator no longer refers to the other scheduler when that scheduler is
  // dropped.
  other->drop();
}

TEST_F(KeyFrameAnimatorTest, EnteredStateRunsItsAnimatorToTheEnd) {
  CKeyFrameAnimator* animator = adopt(loadKeyFrames(kMove));
  // Entering the state applies and starts its animators, as play does by hand.
  state->enter(scheduler, NameId());
  expectPosition(0, 0);
  EXPECT_EQ(state->getRunningCount(), 1u);
  scheduler->update(500);
  expectPosition(100, 0);
  scheduler->update(500);
  expectPosition(100, 200);
  // The finished animator leaves the running count, is reported once through the recorder and is
  // released by the scheduler.
  EXPECT_EQ(state->getRunningCount(), 0u);
  EXPECT_EQ(recorder->finishes.size(), 1u);
  EXPECT_EQ(animator->getScheduler(), nullptr);
}

}  // namespace
