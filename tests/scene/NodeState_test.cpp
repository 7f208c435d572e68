// Node states: entering, finishing, looping, stopping and removing animators, cloning, and the
// "State" element read through the engine's XML reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyData.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "tests/scene/SceneTestSupport.h"

namespace quarl::scene {
namespace {

using Journal = std::vector<std::string>;

using scenetest::id;

// Writes what the owner hears from its states into a journal shared with the animators.
class OwnerNode : public CBaseNode {
public:
  // The journal is shared with the test and the animators; the node does not own it.
  explicit OwnerNode(Journal* journal) : CBaseNode(nullptr, nullptr, nullptr), journal(journal) {}

  // Entered and left events are journaled under the name the state was entered as, and every other
  // event as its type number; the base result is returned unchanged.
  bool onEvent(IEvent* event) override {
    switch (event->getType()) {
      case EventTypeId::CEventStateEntered:
        journal->push_back("76 " + std::string(static_cast<CEventStateEntered*>(event)->getEnteredAs().getName().c_str()));
        break;
      case EventTypeId::CEventStateLeft: {
        auto* left = static_cast<CEventStateLeft*>(event);
        journal->push_back("77 " + std::string(left->getEnteredAs().getName().c_str()) +
                           (left->isAborted() ? " aborted" : ""));
        break;
      }
      default:
        journal->push_back(std::to_string(event->getType()));
    }
    return CBaseNode::onEvent(event);
  }

private:
  Journal* journal;
};

// Journals its applications; runs for a fixed span of scheduler time, then reports finishing
// (each lap when looping).
class JournalingAnimator : public CBaseAnimator {
public:
  // The journal may be null, as in the XML tests, so apply writes only when one is given.
  JournalingAnimator(const char* tag, Journal* journal, u32 durationMs = 100, bool loops = false)
      : tag(tag), journal(journal), duration(durationMs), loops(loops) {
    interval = 0;
  }

  void apply(f32 timeMs, bool set) override {
    if (journal) journal->push_back(tag + " apply " + std::to_string(static_cast<int>(timeMs)) + (set ? "" : " unset"));
    // An apply with set and time 0 comes at entry and rewinds the span, so each new entry begins
    // from zero.
    if (set && timeMs == 0.0f) elapsed = 0;
  }
  f32 getElapsedTime() const override { return static_cast<f32>(elapsed); }
  s32 getDuration() const override { return static_cast<s32>(duration); }
  void readXml(io::IXMLReader*, IContentManager*, const stringw&) override {}
  void writeXml(io::IXMLWriter*, const stringw&) const override {}
  // The copy keeps tag, journal, duration, loop flag and name; its elapsed time starts at zero.
  CBaseAnimator* clone() const override {
    JournalingAnimator* copy = new JournalingAnimator(tag.c_str(), journal, duration, loops);
    copy->setName(getName());
    return copy;
  }

  // With duration 100 and loops on, updates of 100 then 150 give one lap each, and each leftover
  // carries into the next lap.
  bool run(u32 elapsedMs) override {
    elapsed += elapsedMs;
    if (elapsed < duration) return true;
    elapsed -= duration;
    finish(static_cast<s32>(elapsed), loops);
    return loops;
  }

private:
  std::string tag;
  Journal* journal;
  u32 duration;
  bool loops;
  u32 elapsed = 0;
};

class NodeStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    scheduler = new core::CTaskScheduler();
    owner = new OwnerNode(&journal);
    state = new CNodeState(id("Show"));
    // The fixture keeps its creation reference to the state, so state stays usable until TearDown
    // even if the owner lets it go.
    owner->addState(state);
  }

  void TearDown() override {
    state->drop();
    owner->drop();
    scheduler->drop();
  }

  // Adds a new stub to one of the state's lists; the state holds the only reference.
  JournalingAnimator* add(void (CNodeState::*adder)(CBaseAnimator*), const char* tag, u32 durationMs = 100,
                    bool loops = false) {
    JournalingAnimator* animator = new JournalingAnimator(tag, &journal, durationMs, loops);
    (state->*adder)(animator);
    animator->drop();
    return animator;
  }

  // Swapping the journal out means each check sees only the entries made since the previous take.
  Journal take() {
    Journal taken;
    taken.swap(journal);
    return taken;
  }

  Journal journal;
  core::CTaskScheduler* scheduler = nullptr;
  OwnerNode* owner = nullptr;
  CNodeState* state = nullptr;
};

TEST_F(NodeStateTest, EnteringWithoutSchedulerShowsStartValuesButNeverRuns) {
  add(&CNodeState::addStartAnimator, "start");
  JournalingAnimator* run = add(&CNodeState::addAnimator, "run");
  add(&CNodeState::addEndAnimator, "end");

  // Without a scheduler, the start and running animators show their values at time 0 but are never
  // started, and the end animator is not applied.
  state->enter(nullptr, NameId());
  EXPECT_EQ(take(), (Journal{"76 Show", "start apply 0", "run apply 0"}));
  EXPECT_EQ(state->getEnteredAs(), id("Show"));
  EXPECT_EQ(state->getRunningCount(), 0u);
  EXPECT_FALSE(run->isRunning());

  // Entered under another name: it reports that name.
  state->enter(nullptr, id("Pressed"));
  EXPECT_EQ(take(), (Journal{"76 Pressed", "start apply 0", "run apply 0"}));
}

TEST_F(NodeStateTest, WithoutAnimatorsItFinishesInsideEnterAndKeepsItsEndLookForStop) {
  add(&CNodeState::addStartAnimator, "start");
  add(&CNodeState::addEndAnimator, "end");

  // With no running animators the state finishes within enter; the end animator is not applied at
  // that point.
  state->enter(scheduler, NameId());
  EXPECT_EQ(take(), (Journal{"76 Show", "start apply 0", "77 Show"}));
  EXPECT_FALSE(state->isEndApplied());

  // The end look is applied by stop. There is no 77 here because the state already reported its
  // finish during enter.
  state->stop(false);
  EXPECT_EQ(take(), (Journal{"end apply 0"}));
}

TEST_F(NodeStateTest, FinishesWhenEveryAnimatorHasReported) {
  add(&CNodeState::addAnimator, "quick", 100);
  add(&CNodeState::addAnimator, "slow", 200);
  add(&CNodeState::addEndAnimator, "end");
  state->enter(scheduler, NameId());
  EXPECT_EQ(take(), (Journal{"76 Show", "quick apply 0", "slow apply 0"}));
  EXPECT_EQ(state->getRunningCount(), 2u);

  // At 150 ms "quick" has finished (150 ≥ 100); "slow" is at 150 of 200.
  scheduler->update(150);
  // Each report reaches the owner before it is counted.
  EXPECT_EQ(take(), (Journal{"75"}));
  EXPECT_EQ(state->getRunningCount(), 1u);

  // "slow" reaches 250 ≥ 200. The end look is applied before the owner hears 77.
  scheduler->update(100);
  EXPECT_EQ(take(), (Journal{"75", "end apply 0", "77 Show"}));
  EXPECT_TRUE(state->isEndApplied());

  // Already finished: a stop neither applies the end again nor reports.
  state->stop(false);
  EXPECT_TRUE(take().empty());
}

TEST_F(NodeStateTest, LoopingAnimatorsFinishTheStateWithoutTheEndLookAndKeepRunning) {
  JournalingAnimator* a = add(&CNodeState::addAnimator, "a", 100, true);
  JournalingAnimator* b = add(&CNodeState::addAnimator, "b", 150, true);
  add(&CNodeState::addEndAnimator, "end");
  state->enter(scheduler, NameId());
  take();

  // At 100 ms "a" laps; at 150 ms "b" laps. Once both have reported, the state finishes, and since
  // they loop, the end look is not applied.
  scheduler->update(100);
  scheduler->update(50);
  EXPECT_EQ(take(), (Journal{"75", "75", "77 Show"}));
  EXPECT_FALSE(state->isEndApplied());

  // Further laps are passed on but no longer counted.
  scheduler->update(100);
  EXPECT_EQ(take(), (Journal{"75"}));
  // Still on the scheduler (each report clears the running flag, the task stays).
  EXPECT_EQ(a->getScheduler(), scheduler);
  EXPECT_EQ(b->getScheduler(), scheduler);

  // Stopping takes both animators off the scheduler and applies the end look.
  state->stop(false);
  EXPECT_EQ(take(), (Journal{"end apply 0"}));
  EXPECT_EQ(a->getScheduler(), nullptr);
  EXPECT_EQ(b->getScheduler(), nullptr);
}

TEST_F(NodeStateTest, StoppingTwiceAppliesTheEndOnceAndReportsTheAbortOnce) {
  JournalingAnimator* run = add(&CNodeState::addAnimator, "run");
  add(&CNodeState::addEndAnimator, "end");
  // Entered as "Asked", so the abort reports "Asked" and not "Show".
  state->enter(scheduler, id("Asked"));
  take();

  state->stop(true);
  // The second stop adds nothing to the journal.
  state->stop(true);
  EXPECT_EQ(take(), (Journal{"end apply 0", "77 Asked aborted"}));
  EXPECT_EQ(run->getScheduler(), nullptr);
  // Stopped without a report of its own: the scheduler no longer runs it.
  scheduler->update(500);
  EXPECT_TRUE(take().empty());

  // A new entry starts over: the end look is due again.
  state->enter(scheduler, NameId());
  state->stop(false);
  EXPECT_EQ(take(), (Journal{"76 Show", "run apply 0", "end apply 0", "77 Show aborted"}));
}

TEST_F(NodeStateTest, RemovingARunningAnimatorCountsItAsFinished) {
  JournalingAnimator* run = add(&CNodeState::addAnimator, "run");
  JournalingAnimator* start = add(&CNodeState::addStartAnimator, "start");
  add(&CNodeState::addEndAnimator, "end");
  state->enter(scheduler, NameId());
  take();

  // The grab keeps "run" alive after the state lets go of it, so the test can still inspect it.
  run->grab();
  // Removing the only running animator counts as its finish: the owner hears 75, the end look is
  // applied, and the state reports 77.
  EXPECT_TRUE(state->removeAnimator(run));
  EXPECT_EQ(take(), (Journal{"75", "end apply 0", "77 Show"}));
  EXPECT_EQ(state->getAnimator(0), nullptr);
  EXPECT_EQ(run->getOwnerState(), nullptr);
  EXPECT_EQ(run->getTarget(), nullptr);
  // The only reference left is the test's grab.
  EXPECT_EQ(run->getReferenceCount(), 1);
  EXPECT_FALSE(state->removeAnimator(run));
  run->drop();

  // Removing a start animator succeeds but produces no journal entry.
  EXPECT_TRUE(state->removeAnimator(start));
  EXPECT_TRUE(state->getStartAnimators().empty());
  EXPECT_TRUE(take().empty());
}

TEST_F(NodeStateTest, AnimatorsFollowTheOwnerAndAreFoundByName) {
  JournalingAnimator* run = add(&CNodeState::addAnimator, "run");
  JournalingAnimator* start = add(&CNodeState::addStartAnimator, "start");
  JournalingAnimator* end = add(&CNodeState::addEndAnimator, "end");
  run->setName(id("fade"));
  end->setName(id("fade"));
  // A null animator is ignored, so the running list still holds only "run".
  state->addAnimator(nullptr);

  EXPECT_EQ(state->getAnimators().size(), 1u);
  EXPECT_EQ(state->getAnimator(0), run);
  EXPECT_EQ(state->getAnimator(1), nullptr);
  for (CBaseAnimator* animator : {static_cast<CBaseAnimator*>(run), static_cast<CBaseAnimator*>(start),
                                  static_cast<CBaseAnimator*>(end)}) {
    EXPECT_EQ(animator->getTarget(), owner);
    EXPECT_EQ(animator->getOwnerState(), state);
  }
  // Each find searches one list only; no start animator is named "fade", so that lookup fails.
  EXPECT_EQ(state->findAnimator(id("fade")), run);
  EXPECT_EQ(state->findEndAnimator(id("fade")), end);
  EXPECT_EQ(state->findStartAnimator(id("fade")), nullptr);

  // Clearing the owner clears the target of the start and end animators as well.
  state->setOwner(nullptr);
  EXPECT_EQ(start->getTarget(), nullptr);
  EXPECT_EQ(end->getTarget(), nullptr);
}

TEST_F(NodeStateTest, CloneCopiesNameNextStateAndEveryListWithoutOwner) {
  state->setNextState(id("Idle"));
  add(&CNodeState::addAnimator, "run")->setName(id("r"));
  add(&CNodeState::addStartAnimator, "start")->setName(id("s"));
  add(&CNodeState::addEndAnimator, "end")->setName(id("e"));

  CNodeState* copy = state->clone();
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getName(), id("Show"));
  EXPECT_EQ(copy->getNextState(), id("Idle"));
  EXPECT_EQ(copy->getOwner(), nullptr);
  ASSERT_EQ(copy->getAnimators().size(), 1u);
  ASSERT_EQ(copy->getStartAnimators().size(), 1u);
  ASSERT_EQ(copy->getEndAnimators().size(), 1u);
  // The clone holds new animator objects, not shared ones; they point to the copy as their state
  // and have no target.
  EXPECT_NE(copy->getAnimator(0), state->getAnimator(0));
  EXPECT_EQ(copy->getAnimator(0)->getName(), id("r"));
  EXPECT_EQ(copy->getStartAnimators()[0]->getName(), id("s"));
  EXPECT_EQ(copy->getEndAnimators()[0]->getName(), id("e"));
  EXPECT_EQ(copy->getAnimator(0)->getOwnerState(), copy);
  EXPECT_EQ(copy->getAnimator(0)->getTarget(), nullptr);
  copy->drop();
}

TEST_F(NodeStateTest, NameIsItsOneProperty) {
  ASSERT_EQ(state->getPropertyCount(), 1u);
  EXPECT_EQ(propertyAsString(state->getProperty("Name")), stringc("Show"));
  PropertyHolder value;
  makeStringProperty(value, stringc("Hidden"));
  // Setting the Name property renames the state, and both getName and getNameString follow.
  state->setProperty("Name", value);
  EXPECT_EQ(state->getName(), id("Hidden"));
  EXPECT_EQ(state->getNameString(), stringc("Hidden"));
}

// --- XML ---

class NodeStateXml : public ::testing::Test {
protected:
  // The scene services are installed once for the whole suite, before any state is read.
  static void SetUpTestSuite() { installSceneServices(); }

  // Reads the document up to the first element of that name and the given Name attribute.
  static io::IXMLReader* openAt(const std::string& utf8, const char* stateName) {
    char* bytes = new char[utf8.size()];
    for (size_t i = 0; i < utf8.size(); ++i) bytes[i] = utf8[i];
    io::IReadFile* file = io::createMemoryReadFile(bytes, static_cast<s32>(utf8.size()), stringw(u"state.xml"), true);
    io::IXMLReader* reader = io::createXMLReader(file);
    file->drop();
    // When no such State exists, the reader is left at the end of the document.
    advanceToState(reader, stateName);
    return reader;
  }

  // The scan goes forward from the reader's current position, so a later call finds only elements
  // that come after it.
  static bool advanceToState(io::IXMLReader* reader, const char* stateName) {
    while (reader->read()) {
      if (reader->getNodeType() == io::EXN_ELEMENT && reader->getNodeName() == stringw(u"State") &&
          reader->getAttributeValue(stringw(u"Name")) == stringw(stateName))
        return true;
    }
    return false;
  }

  // Each animator is listed as "type name"; an unnamed one gives a trailing space, as in "KeyFrame
  // ".
  static std::vector<std::string> namesOf(const array<CBaseAnimator*>& list) {
    std::vector<std::string> names;
    for (CBaseAnimator* animator : list)
      names.push_back(std::string(stringc(animator->getTypeName()).c_str()) + " " + animator->getName().getName().c_str());
    return names;
  }
};

using Names = std::vector<std::string>;

// "Show" mixes readable animators with an unknown type, a wrongly cased type, an unknown wrapper
// element and unnamed entries; "Empty" and "After" check where the reader stops.
const char* const kStates = R"(<?xml version="1.0"?>
<States>
  <State Name="Show" NextState="Idle">
    <StartAnimator Type="SetProps" Name="init"><bool Name="Visible" Value="true"/></StartAnimator>
    <Animator Type="KeyFrame" Name="fade">
      <Properties><int Name="AlignmentX" Value="0"/></Properties>
      <KeyFrame t="0" Value0="0"/>
      <KeyFrame t="100" Value0="5"/>
    </Animator>
    <Animator Type="Base" Name="ghost"><Properties><int Name="AnchorX" Value="1"/></Properties><KeyFrame t="5"/></Animator>
    <Unknown><Animator Type="KeyFrame"/></Unknown>
    <EndAnimator Type="SetStates" Name="done"><State Name="Idle" Children="a;b"/></EndAnimator>
    <Animator Type="keyframe" Name="wrongCase"/>
    <Animator Type="SetProps"/>
  </State>
  <State Name="Empty"/>
  <State Name="After"><EndAnimator Type="SetProps" Name="last"/></State>
</States>
)";

TEST_F(NodeStateXml, ReadsEachAnimatorListAndLeavesOutUnknownTypes) {
  io::IXMLReader* reader = openAt(kStates, "Show");
  CNodeState* state = new CNodeState(id("Show"));
  // Left there by an earlier read: reading replaces it.
  JournalingAnimator* old = new JournalingAnimator("old", nullptr);
  state->addAnimator(old);
  old->drop();

  state->readXml(reader, nullptr, nullptr, nullptr);

  // Elements inside an unknown element are read as the state's own: an Animator is one.
  EXPECT_EQ(namesOf(state->getAnimators()), (Names{"KeyFrame fade", "KeyFrame ", "SetProps "}));
  EXPECT_EQ(namesOf(state->getStartAnimators()), (Names{"SetProps init"}));
  EXPECT_EQ(namesOf(state->getEndAnimators()), (Names{"SetStates done"}));
  auto* fade = animatorCast<CKeyFrameAnimator>(state->getAnimator(0));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->getKeyFrames().size(), 2u);
  // The duration 100 comes from the last key frame's time.
  EXPECT_EQ(fade->getDuration(), 100);
  // The State element's own attributes are its reader's business.
  EXPECT_EQ(state->getNextState(), NameId());

  // The reader stands on the end of "Show"; an empty "State" ends where it starts.
  EXPECT_EQ(reader->getNodeType(), io::EXN_ELEMENT_END);
  EXPECT_EQ(reader->getNodeName(), stringw(u"State"));
  ASSERT_TRUE(advanceToState(reader, "Empty"));
  CNodeState* empty = new CNodeState(id("Empty"));
  empty->readXml(reader, nullptr, nullptr, nullptr);
  EXPECT_TRUE(empty->getEndAnimators().empty());
  // Steps past the empty "Show"-less element and skips text nodes until the next element, which
  // must be "After".
  ASSERT_TRUE(reader->read());
  while (reader->getNodeType() != io::EXN_ELEMENT && reader->read()) {
  }
  EXPECT_EQ(reader->getAttributeValue(stringw(u"Name")), stringw(u"After"));

  empty->drop();
  state->drop();
  reader->drop();
}

TEST_F(NodeStateXml, WrittenStateReadsBackTheSame) {
  io::IXMLReader* reader = openAt(kStates, "Show");
  CNodeState* state = new CNodeState(id("Show"));
  // NextState is set by hand because readXml leaves it unread; writeXml is then expected to write
  // it out.
  state->setNextState(id("Idle"));
  state->readXml(reader, nullptr, nullptr, nullptr);
  reader->drop();

  // A fixed 16384-byte buffer; only the bytes actually written, taken from the file position, are
  // read back.
  const s32 size = 16384;
  u8* buffer = new u8[size];
  io::IWriteFile* out = io::createMemoryWriteFile(buffer, size, stringw(u"out.xml"), false);
  io::IXMLWriter* writer = io::createXMLWriter(out);
  writer->writeXMLHeader();
  state->writeXml(writer, nullptr, nullptr);
  ASSERT_FALSE(writer->hasFailed());
  const s32 written = out->getPos();
  writer->drop();
  out->drop();

  io::IReadFile* in = io::createMemoryReadFile(buffer, written, stringw(u"out.xml"), true);
  io::IXMLReader* again = io::createXMLReader(in);
  in->drop();
  ASSERT_TRUE(advanceToState(again, "Show"));
  EXPECT_EQ(again->getAttributeValue(stringw(u"NextState")), stringw(u"Idle"));
  CNodeState* copy = new CNodeState(id("Show"));
  copy->readXml(again, nullptr, nullptr, nullptr);
  // The three lists read back must match the originals in type, name and order.
  EXPECT_EQ(namesOf(copy->getAnimators()), namesOf(state->getAnimators()));
  EXPECT_EQ(namesOf(copy->getStartAnimators()), namesOf(state->getStartAnimators()));
  EXPECT_EQ(namesOf(copy->getEndAnimators()), namesOf(state->getEndAnimators()));

  copy->drop();
  again->drop();
  state->drop();
}

}  // namespace
}  // namespace quarl::scene
