// The instant animators on real nodes and node states: property sets written through the
// property table, states set on children or named descendants, and their XML forms through the
// real reader and writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyCollection.h"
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
using scenetest::id;
using scenetest::written;

namespace {

// Reads the animator from the first child element of a wrapper and checks that reading stopped
// at the animator's end, leaving the wrapper's next element "After".
void readWrapped(CBaseAnimator& animator, const std::string& animatorXml) {
  // The trailing After element is the marker that readXml consumed exactly the animator's own
  // element. If it read too little or ran past the end tag, the next read would not land on After.
  RefHolder<io::IXMLReader> reader = readerOnFirstElement("<State>" + animatorXml + "<After/></State>");
  // Steps from the wrapper onto the animator element, so getNodeName hands readXml the element's
  // own tag: StartAnimator, EndAnimator or Animator.
  ASSERT_TRUE(reader->read());
  animator.readXml(reader.get(), nullptr, reader->getNodeName());
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->getNodeName(), stringw(u"After"));
}

// Counts the node events that reach a handler before its own map does.
class EventCounter : public IEventHandler {
public:
  // Tallies each event under its type id and returns false for every event, so counting adds no
  // handling of its own.
  bool onEvent(IEvent* event) override {
    ++counts[event->getType()];
    return false;
  }
  // Ids outside the table read as zero instead of indexing past it.
  u32 count(u32 type) const { return type < counts.size() ? counts[type] : 0; }

  // One zeroed slot for each event type id from 0 to 127.
  std::vector<u32> counts = std::vector<u32>(128, 0);
};

class PropertyAnimatorsTest : public ::testing::Test {
protected:
  // The node has no key, parent or scene manager. The counter is installed as a pre-handler so
  // tests can see events such as state completion and state leave that reach the node.
  PropertyAnimatorsTest() : node(new CBaseNode(nullptr, nullptr, nullptr)), counter(new EventCounter()) {
    node->addPreHandler(counter);
  }
  // Releases the two references the constructor took with new.
  ~PropertyAnimatorsTest() override {
    node->drop();
    counter->drop();
  }

  // A named child of parent with one empty state of each given name; the parent holds it.
  CBaseNode* addChild(CBaseNode* parent, const char* childName, std::initializer_list<const char*> stateNames) {
    // Constructed with parent as its parent, which attaches it. After the drop below, the parent's
    // reference is the only one, so the returned pointer is valid only while the parent keeps the
    // child.
    CBaseNode* child = new CBaseNode(nullptr, parent, nullptr);
    child->setName(id(childName));
    for (const char* stateName : stateNames) {
      // Each state starts empty, with no animators, and the child keeps it after the local drop.
      CNodeState* state = new CNodeState(id(stateName));
      child->addState(state);
      state->drop();
    }
    child->drop();
    return child;
  }

  static NameId currentStateOf(const CBaseNode* child) {
    // A child that has entered no state yields a default NameId. Tests compare that against
    // NameId() to mean "no state".
    return child->getCurrentState() ? child->getCurrentState()->getName() : NameId();
  }

  CBaseNode* node;
  EventCounter* counter;
};

// --- SetProps ---

TEST_F(PropertyAnimatorsTest, SetPropsWritesItsValuesWhenApplied) {
  CSetPropsAnimator animator;
  // Reading keeps all three entries, including the misspelt Positon. Names only meet the node's
  // properties once there is a target, so the count is 3 regardless.
  readWrapped(animator,
              "<StartAnimator Type=\"SetProps\">"
              "<bool Name=\"Visible\" Value=\"false\"/>"
              "<vector3d Name=\"Positon\" Value=\"1;1;1\"/>"
              "<color Name=\"TintColor\" Value=\"ff102030\"/>"
              "</StartAnimator>");
  ASSERT_EQ(animator.getProperties()->getCount(), 3u);
  animator.setTarget(node);
  // A distinct position lets the later check show that the misspelt entry wrote nothing.
  node->setPosition(vector3df(5, 5, 5));

  // With the second argument false nothing is written, so the node keeps its default visibility.
  animator.apply(0.0f, false);
  EXPECT_TRUE(node->isVisible());

  // The time argument does not matter. At 123 the values are written just as they are at 0 further
  // down.
  animator.apply(123.0f, true);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getTintColor().value, 0xff102030u);
  // The misspelt name matches nothing and is skipped.
  EXPECT_FLOAT_EQ(node->getPosition().x, 5.0f);

  // Every apply writes again.
  node->setVisible(true);
  animator.apply(0.0f, true);
  EXPECT_FALSE(node->isVisible());
  // Applying never advances the animator: elapsed time stays 0 and the duration is 0.
  EXPECT_EQ(animator.getElapsedTime(), 0.0f);
  EXPECT_EQ(animator.getDuration(), 0);
}

TEST_F(PropertyAnimatorsTest, SetPropsWritesItsElementAndReadsItBack) {
  CSetPropsAnimator animator;
  // The read element has no Type attribute. The writer still emits Type="SetProps", so the type
  // comes from the class rather than from the markup.
  readWrapped(animator,
              "<EndAnimator><bool Name=\"Visible\" Value=\"false\"/><int Name=\"AnchorX\" Value=\"3\"/></EndAnimator>");
  animator.setName(id("Reset"));
  const std::string expected =
      "<EndAnimator Type=\"SetProps\" Name=\"Reset\">\r\n"
      "\t<bool Name=\"Visible\" Value=\"false\" />\r\n"
      "\t<int Name=\"AnchorX\" Value=\"3\" />\r\n"
      "</EndAnimator>\r\n";
  // The written form uses CRLF line ends and tab indentation. Each property is a self-closing
  // element with a space before "/>", and Name follows Type.
  EXPECT_EQ(written(animator, u"EndAnimator"), expected);

  CSetPropsAnimator again;
  // The name is set again before writing, so this comparison checks the round trip of the
  // properties whatever reading does with Name.
  readWrapped(again, expected);
  again.setName(id("Reset"));
  EXPECT_EQ(written(again, u"EndAnimator"), expected);

  CSetPropsAnimator empty;
  // An unnamed, empty animator still writes its start and end tags with the type, and no Name
  // attribute.
  EXPECT_EQ(written(empty, u"StartAnimator"), "<StartAnimator Type=\"SetProps\">\r\n</StartAnimator>\r\n");
}

TEST_F(PropertyAnimatorsTest, SetPropsCloneAndReplacedSet) {
  CSetPropsAnimator animator;
  readWrapped(animator, "<EndAnimator><bool Name=\"Visible\" Value=\"false\"/></EndAnimator>");
  animator.setName(id("Hide"));
  animator.setTarget(node);

  // The clone is a new reference owned by the caller and is dropped at the end of this block.
  CBaseAnimator* copy = animator.clone();
  auto* clone = animatorCast<CSetPropsAnimator>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->getName(), id("Hide"));
  // The clone has no target, so it must be given one before it can write anything.
  EXPECT_EQ(clone->getTarget(), nullptr);
  // The clone has its own collection, not the original's pointer, holding the same single entry.
  EXPECT_NE(clone->getProperties(), animator.getProperties());
  EXPECT_EQ(clone->getProperties()->getCount(), 1u);
  EXPECT_EQ(clone->interval, 1u);
  copy->drop();

  // A new set is resolved against the current target at once.
  CPropertyCollection* replacement = new CPropertyCollection();
  replacement->setColor(stringc("TintColor"), SColor(0xff000001));
  // Dropping the caller's reference right after does not stop the animator from using the set, as
  // the apply below shows.
  animator.setProperties(replacement);
  replacement->drop();
  animator.apply(0.0f, true);
  EXPECT_EQ(node->getTintColor().value, 0xff000001u);
  // Visible stays true: the earlier Visible=false entry went with the old set, because the
  // replacement is not merged with it.
  EXPECT_TRUE(node->isVisible());

  // A null set leaves getProperties returning a collection with zero entries rather than null.
  animator.setProperties(nullptr);
  EXPECT_EQ(animator.getProperties()->getCount(), 0u);
  node->setTintColor(SColor(0xffffffff));
  // With no entries apply writes nothing, so the white tint set just before survives.
  animator.apply(0.0f, true);
  EXPECT_EQ(node->getTintColor().value, 0xffffffffu);
}

TEST_F(PropertyAnimatorsTest, SetPropsEndAnimatorRestoresAfterKeyFrames) {
  struct Case {
    const char* name;
    bool stopEarly;
  };
  // The same check runs twice, once letting the key frames finish and once stopping the state part
  // way. The end animator must restore Position in both cases.
  for (const Case& c : {Case{"finished", false}, Case{"stopped", true}}) {
    SCOPED_TRACE(c.name);
    // A fresh scheduler and state per case, so the cases share only the fixture node.
    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    CNodeState* state = new CNodeState(id("Move"));
    state->setOwner(node);

    CKeyFrameAnimator* move = new CKeyFrameAnimator();
    // Two key frames take x of Position from 0 to 100 over 500 ms, which is why x is expected to
    // be 50 after 250 ms.
    readWrapped(*move,
                "<Animator><Properties><vector3d Name=\"Position\"/></Properties>"
                "<KeyFrame Value0=\"0;0;0\"/><KeyFrame t=\"500\" i=\"0\" Value0=\"100;0;0\"/></Animator>");
    state->addAnimator(move);
    move->drop();
    CSetPropsAnimator* restore = new CSetPropsAnimator();
    readWrapped(*restore, "<EndAnimator><vector3d Name=\"Position\" Value=\"5;6;7\"/></EndAnimator>");
    state->addEndAnimator(restore);
    restore->drop();

    state->enter(scheduler, NameId());
    scheduler->update(250);
    EXPECT_FLOAT_EQ(node->getPosition().x, 50.0f);
    // Either path ends the key frames: stop(false) halfway, or 250 more ms reaching the last
    // frame. Both end with 5;6;7, so the end animator writes after the key frames and overrides
    // their last value.
    if (c.stopEarly)
      state->stop(false);
    else
      scheduler->update(250);
    EXPECT_EQ(node->getPosition(), vector3df(5, 6, 7));

    state->drop();
    scheduler->drop();
  }
}

TEST_F(PropertyAnimatorsTest, SetPropsInTheAnimatorListIsAppliedButNeverFinishesTheState) {
  core::CTaskScheduler* scheduler = new core::CTaskScheduler();
  CNodeState* state = new CNodeState(id("Look"));
  state->setOwner(node);
  // Placed in the ordinary animator list, not among start or end animators.
  CSetPropsAnimator* look = new CSetPropsAnimator();
  readWrapped(*look, "<Animator><bool Name=\"Visible\" Value=\"false\"/></Animator>");
  state->addAnimator(look);
  look->drop();

  state->enter(scheduler, NameId());
  // The value is written as the state is entered, before any update.
  EXPECT_FALSE(node->isVisible());
  // Five updates of 20 ms, 100 ms in all, give the state time to finish if it were going to.
  for (int i = 0; i < 5; ++i) scheduler->update(20);
  // The state still counts this animator as running and never raises a leave event, so an instant
  // animator here holds the state open.
  EXPECT_EQ(state->getRunningCount(), 1u);
  EXPECT_EQ(counter->count(EventTypeId::CEventStateLeft), 0u);
  // Its task had nothing to do and left the scheduler on its first run.
  EXPECT_EQ(look->getScheduler(), nullptr);
  // After the local drop, the only reference left is the one reached through the state.
  EXPECT_EQ(look->getReferenceCount(), 1);

  state->drop();
  scheduler->drop();
}

// --- SetStates ---

TEST_F(PropertyAnimatorsTest, SetStatesReadsEntriesAndDropsNamelessOnes) {
  CSetStatesAnimator animator;
  // Input: Show without Children; Hide with a padded list containing an empty item, a tab and
  // CR/LF; one entry with no Name; one with an empty Name; and a non-State element. Only the two
  // named State entries are kept.
  readWrapped(animator,
              "<StartAnimator Type=\"SetStates\">"
              "<State Name=\"Show\"/>"
              "<State Name=\"Hide\" Children=\" a ;; \tb\r\n\"/>"
              "<State Children=\"x\"/>"
              "<State Name=\"\" Children=\"y\"/>"
              "<Other Name=\"Skip\"/>"
              "</StartAnimator>");
  const array<SStateSetting>& entries = animator.getEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].state, id("Show"));
  EXPECT_TRUE(entries[0].children.empty());
  EXPECT_EQ(entries[1].state, id("Hide"));
  // Children is split on ';', each item is trimmed of whitespace and empty items are dropped. So "
  // a ;; \tb\r\n" gives exactly a and b.
  ASSERT_EQ(entries[1].children.size(), 2u);
  EXPECT_EQ(entries[1].children[0], id("a"));
  EXPECT_EQ(entries[1].children[1], id("b"));

  // Writing gives every entry a Children attribute, empty when there are none, with names joined
  // by ';' and no spaces.
  const std::string expected =
      "<StartAnimator Type=\"SetStates\">\r\n"
      "\t<State Name=\"Show\" Children=\"\" />\r\n"
      "\t<State Name=\"Hide\" Children=\"a;b\" />\r\n"
      "</StartAnimator>\r\n";
  EXPECT_EQ(written(animator, u"StartAnimator"), expected);

  animator.setName(id("Flip"));
  // The clone keeps the name and every entry, including each entry's children list, and writes the
  // same markup apart from Name.
  CBaseAnimator* copy = animator.clone();
  auto* clone = animatorCast<CSetStatesAnimator>(copy);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->getName(), id("Flip"));
  ASSERT_EQ(clone->getEntries().size(), 2u);
  EXPECT_EQ(clone->getEntries()[1].children.size(), 2u);
  EXPECT_EQ(written(*clone, u"StartAnimator"),
            "<StartAnimator Type=\"SetStates\" Name=\"Flip\">\r\n"
            "\t<State Name=\"Show\" Children=\"\" />\r\n"
            "\t<State Name=\"Hide\" Children=\"a;b\" />\r\n"
            "</StartAnimator>\r\n");
  copy->drop();
}

TEST_F(PropertyAnimatorsTest, SetStatesWithoutChildrenPlaysTheStateOnAllChildren) {
  CBaseNode* children[] = {addChild(node, "a", {"Show"}), addChild(node, "b", {"Show"}),
                           addChild(node, "c", {"Show"})};
  CSetStatesAnimator animator;
  // An empty children list targets every direct child of the animator's target.
  animator.addEntry(id("Show"), array<NameId>());
  animator.setTarget(node);

  // With false, no child enters any state.
  animator.apply(0.0f, false);
  for (CBaseNode* child : children) EXPECT_EQ(currentStateOf(child), NameId());

  // With true, every child enters Show.
  animator.apply(0.0f, true);
  for (CBaseNode* child : children) EXPECT_EQ(currentStateOf(child), id("Show"));
  // Outside a scene the children's states never complete, so the target is still waiting.
  EXPECT_EQ(counter->count(EventTypeId::CEventNodeStateCompleted), 0u);
}

TEST_F(PropertyAnimatorsTest, SetStatesPlayedOnChildrenWithoutTheStateCompletesAtOnce) {
  // Children have no states, so none of them can play Show.
  addChild(node, "a", {});
  addChild(node, "b", {});
  CSetStatesAnimator animator;
  animator.addEntry(id("Show"), array<NameId>());
  animator.setTarget(node);
  animator.apply(0.0f, true);
  // One completion event reaches the target during the apply itself, for the whole entry, because
  // no child has a Show state to wait on.
  EXPECT_EQ(counter->count(EventTypeId::CEventNodeStateCompleted), 1u);
}

TEST_F(PropertyAnimatorsTest, SetStatesWithNamesSetsTheStateOnTheNamedDescendantsOnly) {
  CBaseNode* a = addChild(node, "a", {"Hide"});
  CBaseNode* b = addChild(node, "b", {"Hide"});
  CBaseNode* c = addChild(node, "c", {"Hide"});
  // d is a grandchild under c, so a name match has to search below the direct children.
  CBaseNode* d = addChild(c, "d", {"Hide"});
  CSetStatesAnimator animator;
  // The names are a and d, with blank items between them, plus zz, which matches no node.
  readWrapped(animator, "<Animator><State Name=\"Hide\" Children=\" a ; ; d;zz\"/></Animator>");
  animator.setTarget(node);
  animator.apply(0.0f, true);

  // The search reaches d through c without setting c's state. b, c and the target itself stay in
  // no state, and the unknown zz is ignored.
  EXPECT_EQ(currentStateOf(a), id("Hide"));
  EXPECT_EQ(currentStateOf(d), id("Hide"));
  EXPECT_EQ(currentStateOf(b), NameId());
  EXPECT_EQ(currentStateOf(c), NameId());
  EXPECT_EQ(currentStateOf(node), NameId());
}

}  // namespace
