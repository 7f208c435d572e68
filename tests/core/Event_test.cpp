// Event classes: ids, parent chains, categories and payloads, checked against a hand-written
// table so that a slip in the generating table shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventPool.h"
#include "engine/core/Events.h"

namespace quarl {
namespace {

// One row per event class: a display name for traces, a factory, the ids the object must report as
// kinds of itself, and the category it must return. The tests below loop over every row, so adding
// a class means adding a row here and nowhere else.
struct ClassCase {
  const char* name;
  std::function<IEvent*()> make;
  std::vector<u32> chain;  // own id first, then up to 0
  u32 category;
};

// Args are deduced from the call, so maker<CEventWindowResized>(800u, 600u) stores two unsigned
// values and builds the event from them on every call.
template <typename E, typename... Args>
std::function<IEvent*()> maker(Args... args) {
  // The lambda captures by value, so make() can be called any number of times. Each call returns a
  // fresh heap event with a reference count of 1 that the caller must drop; the class-name test
  // calls it twice per row.
  return [=] { return new E(args...); };
}

// Because maker deduces its argument types, these constants hand it typed null pointers instead of
// std::nullptr_t.
scene::CBaseNode* const noNode = nullptr;
scene::CSceneNode* const noScene = nullptr;
const NameId noName;

const std::vector<ClassCase>& allClasses() {
  using namespace EventCategory;
  // Function-local static: the table is built on first use and shared by every test that reads it.
  static const std::vector<ClassCase> cases = {
      {"CEventDevice", maker<CEventDevice>(), {1, 0}, Device},
      {"IEventSystemFlow", maker<IEventSystemFlow>(), {2, 0}, SystemFlow},
      {"IEventKeyInput", maker<IEventKeyInput>(u'a', 65u, false, false, false), {4, 3, 0}, KeyInput},
      {"IEventMouseInput", maker<IEventMouseInput>(1, 2), {5, 3, 0}, MouseInput},
      {"IEventNode", maker<IEventNode>(), {8, 0}, Node},
      {"CEventSound", maker<CEventSound>(), {9, 0}, Sound},
      {"CEventDeviceParametersApplied", maker<CEventDeviceParametersApplied>(), {10, 1, 0}, Device},
      {"CEventVideoDriverCreated", maker<CEventVideoDriverCreated>(nullptr), {11, 1, 0}, Device},
      {"CEventAudioDriverChanging", maker<CEventAudioDriverChanging>(), {12, 1, 0}, Device},
      {"CEventAudioDriverCreated", maker<CEventAudioDriverCreated>(nullptr), {13, 1, 0}, Device},
      {"CEventDisplayChanged", maker<CEventDisplayChanged>(32u, 800u, 600u), {14, 1, 0}, Device},
      {"CEventWindowResized", maker<CEventWindowResized>(800u, 600u), {15, 1, 0}, Device},
      {"CEventSystemFlowUpdate", maker<CEventSystemFlowUpdate>(16u), {19, 2, 0}, SystemFlow},
      {"CEventSystemFlowRender", maker<CEventSystemFlowRender>(), {20, 2, 0}, SystemFlow},
      {"CEventSystemFlowWindowActivate", maker<CEventSystemFlowWindowActivate>(true), {22, 2, 0}, SystemFlow},
      {"CEventSystemFlowAppActivate", maker<CEventSystemFlowAppActivate>(true), {23, 2, 0}, SystemFlow},
      {"CEventSystemFlowCloseRequest", maker<CEventSystemFlowCloseRequest>(), {24, 2, 0}, SystemFlow},
      {"CEventSystemFlowClose", maker<CEventSystemFlowClose>(), {25, 2, 0}, SystemFlow},
      {"CEventMouseInputMove", maker<CEventMouseInputMove>(1, 2), {26, 5, 3, 0}, MouseInput},
      {"CEventMouseInputLMouseDown", maker<CEventMouseInputLMouseDown>(1, 2), {27, 5, 3, 0}, MouseInput},
      {"CEventMouseInputRMouseDown", maker<CEventMouseInputRMouseDown>(1, 2), {28, 5, 3, 0}, MouseInput},
      {"CEventMouseInputMMouseDown", maker<CEventMouseInputMMouseDown>(1, 2), {29, 5, 3, 0}, MouseInput},
      {"CEventMouseInputLMouseUp", maker<CEventMouseInputLMouseUp>(1, 2), {30, 5, 3, 0}, MouseInput},
      {"CEventMouseInputRMouseUp", maker<CEventMouseInputRMouseUp>(1, 2), {31, 5, 3, 0}, MouseInput},
      {"CEventMouseInputMMouseUp", maker<CEventMouseInputMMouseUp>(1, 2), {32, 5, 3, 0}, MouseInput},
      {"CEventMouseInputWheel", maker<CEventMouseInputWheel>(1, 2, 1.0f), {36, 5, 3, 0}, MouseInput},
      {"CEventKeyInputDown", maker<CEventKeyInputDown>(u'a', 65u, false, false, false), {37, 4, 3, 0}, KeyInput},
      {"CEventKeyInputUp", maker<CEventKeyInputUp>(u'a', 65u, false, false, false), {38, 4, 3, 0}, KeyInput},
      {"CEventSceneAttached", maker<CEventSceneAttached>(nullptr), {42, 8, 0}, Node},
      {"CEventTemplateCollectionChanged", maker<CEventTemplateCollectionChanged>(noNode), {43, 8, 0}, Node},
      {"CEventSceneTransition", maker<CEventSceneTransition>(noScene, noScene, true), {45, 8, 0}, Node},
      {"CEventSceneTransitionFinished", maker<CEventSceneTransitionFinished>(noScene, noScene, true), {46, 45, 8, 0}, Node},
      {"CEventSceneTransitionStarted", maker<CEventSceneTransitionStarted>(noScene, noScene, true), {47, 45, 8, 0}, Node},
      {"CEventMessageBoxResult", maker<CEventMessageBoxResult>(1), {48, 8, 0}, Node},
      {"CEventTab", maker<CEventTab>(noNode, noNode), {49, 8, 0}, Node},
      {"CEventTabSelected", maker<CEventTabSelected>(noNode, noNode), {50, 49, 8, 0}, Node},
      {"CEventTabChanged", maker<CEventTabChanged>(noNode, noNode), {51, 49, 8, 0}, Node},
      {"CEventNodePress", maker<CEventNodePress>(noNode, noNode), {52, 8, 0}, Node},
      {"CEventNodePressNotify", maker<CEventNodePressNotify>(noNode, noNode), {53, 52, 8, 0}, Node},
      {"CEventNodeRelease", maker<CEventNodeRelease>(noNode, noNode), {54, 8, 0}, Node},
      {"CEventNodeReleaseNotify", maker<CEventNodeReleaseNotify>(noNode, noNode), {55, 54, 8, 0}, Node},
      {"CEventNodeHover", maker<CEventNodeHover>(noNode, noNode), {56, 8, 0}, Node},
      {"CEventNodeHoverNotify", maker<CEventNodeHoverNotify>(noNode, noNode), {57, 56, 8, 0}, Node},
      {"CEventNodeUnhover", maker<CEventNodeUnhover>(noNode, noNode), {58, 8, 0}, Node},
      {"CEventNodeUnhoverNotify", maker<CEventNodeUnhoverNotify>(noNode, noNode), {59, 58, 8, 0}, Node},
      {"CEventNodeFocus", maker<CEventNodeFocus>(noNode, noNode), {60, 8, 0}, Node},
      {"CEventNodeFocusNotify", maker<CEventNodeFocusNotify>(noNode, noNode), {61, 60, 8, 0}, Node},
      {"CEventNodeUnfocus", maker<CEventNodeUnfocus>(noNode, noNode), {62, 8, 0}, Node},
      {"CEventNodeUnfocusNotify", maker<CEventNodeUnfocusNotify>(noNode, noNode), {63, 62, 8, 0}, Node},
      {"CEventNodeClick", maker<CEventNodeClick>(noNode), {64, 8, 0}, Node},
      {"CEventNodeClickNotify", maker<CEventNodeClickNotify>(noNode), {65, 64, 8, 0}, Node},
      {"CEventNodePressed", maker<CEventNodePressed>(noNode), {66, 8, 0}, Node},
      {"CEventNodePressedNotify", maker<CEventNodePressedNotify>(noNode), {67, 66, 8, 0}, Node},
      {"CEventValueChanged", maker<CEventValueChanged>(noNode), {68, 8, 0}, Node},
      {"CEventListSelectionChanged", maker<CEventListSelectionChanged>(noNode, 0), {69, 8, 0}, Node},
      {"CEventListItemPressed", maker<CEventListItemPressed>(noNode, 0, noName), {70, 8, 0}, Node},
      {"CEventListItemChecked", maker<CEventListItemChecked>(noNode, 0, true), {71, 8, 0}, Node},
      {"CEventListItemHovered", maker<CEventListItemHovered>(noNode, 0), {72, 8, 0}, Node},
      {"CEventListItemUnhovered", maker<CEventListItemUnhovered>(noNode, 0), {73, 8, 0}, Node},
      {"CEventAnimatorFinished", maker<CEventAnimatorFinished>(nullptr, 0, false), {75, 8, 0}, Node},
      {"CEventStateEntered", maker<CEventStateEntered>(nullptr, noName), {76, 8, 0}, Node},
      {"CEventStateLeft", maker<CEventStateLeft>(nullptr, noName, false), {77, 8, 0}, Node},
      {"CEventNodeStateEnd", maker<CEventNodeStateEnd>(noNode, noName), {78, 8, 0}, Node},
      {"CEventNodeStateFinished", maker<CEventNodeStateFinished>(noNode, noName), {80, 8, 0}, Node},
      {"CEventNodeStateRequest", maker<CEventNodeStateRequest>(noNode, noName), {82, 8, 0}, Node},
      {"CEventNodeStateCompleted", maker<CEventNodeStateCompleted>(noNode, noName), {84, 8, 0}, Node},
      {"CEventSoundFinished", maker<CEventSoundFinished>(nullptr), {88, 9, 0}, Sound},
      {"IEventUser", maker<IEventUser>(), {4096, 0}, User},
      {"GEventTextEdited", maker<game::GEventTextEdited>(stringw(u"x")), {4096, 0}, User},
      {"GEventFBLogin", maker<game::GEventFBLogin>(true), {4097, 4096, 0}, User},
      {"GEventTWLogin", maker<game::GEventTWLogin>(true), {4098, 4096, 0}, User},
  };
  return cases;
}

// Every type id up to a little past the user range, plus a few far ones.
std::vector<u32> probeIds() {
  // Ids 0 to 4200 inclusive give 4201 values, and the two far values bring it to 4203, so each
  // class answers 4203 isKindOf queries.
  std::vector<u32> ids;
  for (u32 id = 0; id <= 4200; ++id) ids.push_back(id);
  ids.push_back(0x10000u);
  ids.push_back(0xFFFFFFFFu);
  return ids;
}

TEST(Event, EveryClassHasItsIdChainAndCategory) {
  // Built once outside the loop, since the same list is probed for every class.
  const std::vector<u32> ids = probeIds();
  for (const ClassCase& c : allClasses()) {
    SCOPED_TRACE(c.name);
    // Made per row so every class is checked starting from its own fresh reference count.
    IEvent* event = c.make();
    EXPECT_EQ(event->getType(), c.chain.front());
    EXPECT_EQ(event->getCategory(), c.category);
    EXPECT_EQ(event->getReferenceCount(), 1);
    for (u32 id : ids) {
      // An id is expected to match only if it appears in the row's chain. For
      // CEventSceneTransitionFinished, with {46, 45, 8, 0}, isKindOf(45) must be true while its
      // sibling's id 47 must be false.
      const bool expected = std::find(c.chain.begin(), c.chain.end(), id) != c.chain.end();
      EXPECT_EQ(event->isKindOf(id), expected) << "id " << id;
    }
    // drop returns true here because the factory's reference was the only one, so the event is
    // freed; the kept-event test below shows the false case.
    EXPECT_TRUE(event->drop());
  }
}

TEST(Event, TableCoversEveryGeneratedClass) {
// Each row of the generating tables expands to +1, so generated becomes 0 followed by one +1 per
// row, a count known at compile time.
#define COUNT_ROW(...) +1
  // The four arguments are the row macros the table macros take. Passing COUNT_ROW for all of them
  // makes every kind of row count as one.
  constexpr int generated = 0 QUARL_EVENT_TABLE(COUNT_ROW, COUNT_ROW, COUNT_ROW, COUNT_ROW)
      QUARL_GAME_EVENT_TABLE(COUNT_ROW, COUNT_ROW, COUNT_ROW, COUNT_ROW);
#undef COUNT_ROW
  // IEventGenericInput cannot be made on its own: its category comes from the class below it.
  EXPECT_EQ(static_cast<int>(allClasses().size()) + 1, generated);
}

TEST(Event, IdsAreUniqueAndReservedIdsHaveNoClass) {
  std::set<u32> seen;
  for (const ClassCase& c : allClasses()) {
    // The front of the chain is the class's own id.
    const u32 id = c.chain.front();
    // No class may own any of these five ids. The list of excluded ids is written out here by hand
    // rather than taken from the event headers.
    EXPECT_FALSE(id == 16 || id == 18 || id == 33 || id == 44 || id == 74) << c.name;
    // The game's text-edited event shares its parent's id, and only that one.
    if (std::string(c.name) == "GEventTextEdited") continue;
    // insert reports false in .second when the id is already in the set, so a second class with
    // the same id fails here with its name attached.
    EXPECT_TRUE(seen.insert(id).second) << c.name;
  }
}

TEST(Event, StaticTypeMatchesObjectTypeAndIdConstants) {
  // The root event class has id 0, which ends every chain in the table.
  EXPECT_EQ(IEvent::getStaticType(), 0u);
  EXPECT_EQ(CEventSystemFlowUpdate::getStaticType(), 19u);
  // The static id and the EventTypeId enumerator of the same name must agree.
  EXPECT_EQ(CEventSystemFlowUpdate::getStaticType(), static_cast<u32>(EventTypeId::CEventSystemFlowUpdate));
  EXPECT_EQ(CEventMouseInputWheel::getStaticType(), 36u);
  EXPECT_EQ(CEventNodeStateCompleted::getStaticType(), 84u);
  // GEventTextEdited reports IEventUser's id as its own static id, which is why the uniqueness
  // test skips it.
  EXPECT_EQ(game::GEventTextEdited::getStaticType(), IEventUser::getStaticType());
  // 33 is a named constant even though no class in the table owns it.
  EXPECT_EQ(static_cast<u32>(EventTypeId::LeftDoubleClick), 33u);
  // Usable where a constant is needed, e.g. a switch.
  static_assert(CEventKeyInputDown::getStaticType() == 37);
}

TEST(Event, ClassNameIsTheSameFixedTextForEveryClass) {
  for (const ClassCase& c : allClasses()) {
    IEvent* event = c.make();
    // Compared by value against text that is expected to be identical for all classes.
    EXPECT_TRUE(event->getClassName() == u"#thisClassName") << c.name;
    // Built once per class: a second object of the class hands out the same string.
    IEvent* again = c.make();
    // Address equality, rather than value equality, is what shows the string is shared instead of
    // rebuilt per object.
    EXPECT_EQ(&event->getClassName(), &again->getClassName()) << c.name;
    // Both objects are dropped so nothing leaks from one row into the next.
    again->drop();
    event->drop();
  }
}

TEST(Event, KeyAndMousePayloadsKeepTheirValuesAndCategory) {
  // Arguments are the character, the key code, then the shift, control and alt flags, as the
  // accessors below read them back. A character above the ASCII range checks that the value comes
  // back unchanged.
  CEventKeyInputDown key(u'\u00e9', 0x41u, true, false, true);
  EXPECT_EQ(key.getCharacter(), u'\u00e9');
  EXPECT_EQ(key.getKeyCode(), 0x41u);
  EXPECT_TRUE(key.isShiftDown());
  EXPECT_FALSE(key.isControlDown());
  EXPECT_TRUE(key.isAltDown());

  // A negative x and a negative fractional delta check that signed and float values come back
  // unchanged.
  CEventMouseInputWheel wheel(-5, 7, -0.5f);
  EXPECT_EQ(wheel.getX(), -5);
  EXPECT_EQ(wheel.getY(), 7);
  EXPECT_EQ(wheel.getWheelDelta(), -0.5f);
  EXPECT_EQ(wheel.getCategory(), 0x8u);

  // The base-class accessor must see the same coordinates the wheel constructor was given.
  const IEventMouseInput& asMouse = wheel;
  EXPECT_EQ(asMouse.getX(), -5);
}

TEST(Event, PayloadFieldsComeBackInConstructorOrder) {
  int a = 0, b = 0;
  // The int addresses serve only as two distinct pointer values to compare against; nothing here
  // reads through them.
  auto* nodeA = reinterpret_cast<scene::CBaseNode*>(&a);
  auto* nodeB = reinterpret_cast<scene::CBaseNode*>(&b);
  auto* sceneA = reinterpret_cast<scene::CSceneNode*>(&a);
  auto* sceneB = reinterpret_cast<scene::CSceneNode*>(&b);
  // One name is reused across several events so each getter can be compared against it.
  const NameId stateName(stringc("Press"));

  CEventDisplayChanged display(32u, 1366u, 768u);
  EXPECT_EQ(display.getBitsPerPixel(), 32u);
  EXPECT_EQ(display.getWidth(), 1366u);
  EXPECT_EQ(display.getHeight(), 768u);

  // from and to are different pointers, so a class that swapped them would fail these checks.
  CEventSceneTransitionStarted transition(sceneA, sceneB, false);
  EXPECT_EQ(transition.getFrom(), sceneA);
  EXPECT_EQ(transition.getTo(), sceneB);
  EXPECT_FALSE(transition.isForward());

  // A null from is accepted and returned as it was given.
  CEventNodeHoverNotify hover(nullptr, nodeB);
  EXPECT_EQ(hover.getFrom(), nullptr);
  EXPECT_EQ(hover.getTo(), nodeB);

  // Constructor order is list, index, item name, matching the three getters below.
  CEventListItemPressed pressed(nodeA, 3, stateName);
  EXPECT_EQ(pressed.getList(), nodeA);
  EXPECT_EQ(pressed.getIndex(), 3);
  EXPECT_EQ(pressed.getItemName(), stateName);

  // The last argument is read back as the aborted flag.
  CEventStateLeft left(reinterpret_cast<scene::CNodeState*>(&a), stateName, true);
  EXPECT_EQ(left.getState(), reinterpret_cast<scene::CNodeState*>(&a));
  EXPECT_EQ(left.getEnteredAs(), stateName);
  EXPECT_TRUE(left.isAborted());

  // The animator pointer is not checked here; only the time and the looped flag are.
  CEventAnimatorFinished finished(reinterpret_cast<scene::CBaseAnimator*>(&b), 250, true);
  EXPECT_EQ(finished.getTime(), 250);
  EXPECT_TRUE(finished.isLooped());

  CEventNodeStateCompleted completed(nodeA, stateName);
  EXPECT_EQ(completed.getNode(), nodeA);
  EXPECT_EQ(completed.getStateName(), stateName);
}

TEST(Event, TextEditedKeepsItsOwnCopyOfTheText) {
  // Assigning to the local string after construction must not change what the event returns.
  stringw text(u"hello");
  game::GEventTextEdited* event = new game::GEventTextEdited(text);
  text = u"changed";
  EXPECT_TRUE(event->getText() == u"hello");
  EXPECT_TRUE(event->isKindOf(IEventUser::getStaticType()));
  event->drop();
}

TEST(Event, KeptEventSurvivesTheProducersDrop) {
  IEvent* event = new CEventNodeClickNotify(nullptr);
  event->grab();  // a queue keeps it
  // With two holders, the first drop only lowers the count and returns false, so the object stays
  // readable until the second drop returns true.
  EXPECT_FALSE(event->drop());
  EXPECT_EQ(event->getType(), 65u);
  EXPECT_TRUE(event->drop());
}

// The pool hands an event out again only when its producer was the last to hold it, keeps at
// most eight idle ones, and once closed frees whatever it is given back.
TEST(Event, PoolReusesOnlyEventsNobodyElseHolds) {
  using Edited = game::GEventTextEdited;
  // Release at a count of 1 puts the event on the idle list; at a higher count the pool only gives
  // up one reference.
  EventPool<Edited> pool;
  Edited* first = pool.acquire(stringw(u"first"));
  EXPECT_EQ(first->getReferenceCount(), 1);
  // The count is 1, so the event goes idle and the next acquire returns this same object.
  pool.release(first);
  Edited* again = pool.acquire(stringw(u"again"));
  // Same address, but the text has been replaced by the new constructor argument and the count is
  // back to 1.
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->getText() == u"again");
  EXPECT_EQ(again->getReferenceCount(), 1);

  again->grab();  // a queue keeps it
  // The count is 2 at release, so the pool drops one reference and keeps nothing idle, leaving the
  // queue as the sole owner with a count of 1.
  pool.release(again);
  EXPECT_EQ(pool.getIdleCount(), 0u);
  // With nothing idle, acquire has to build a new event, so other differs from again.
  Edited* other = pool.acquire(stringw(u"other"));
  EXPECT_NE(other, again);
  EXPECT_TRUE(again->getText() == u"again");
  EXPECT_EQ(again->getReferenceCount(), 1);
  EXPECT_TRUE(again->drop());  // the queue's drop frees it
  pool.release(other);
  // other was held only by its producer, so it is now the one idle event.
  EXPECT_EQ(pool.getIdleCount(), 1u);

  std::vector<Edited*> out;
  // The first acquire reuses that idle event and the other nine are newly built.
  for (int i = 0; i < 10; ++i) out.push_back(pool.acquire(stringw(u"many")));
  for (Edited* event : out) pool.release(event);
  // Ten events are released, but the idle list stops at eight.
  EXPECT_EQ(pool.getIdleCount(), 8u);

  // Closing empties the idle list.
  pool.close();
  EXPECT_EQ(pool.getIdleCount(), 0u);
  // After close, an event handed back does not join the idle list, so the count stays 0.
  pool.release(pool.acquire(stringw(u"late")));
  EXPECT_EQ(pool.getIdleCount(), 0u);
}

}  // namespace
}  // namespace quarl
