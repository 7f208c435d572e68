// Event handlers: the five send orders over a small tree, category masks in the walks,
// listener lists, and event maps inherited and overridden between classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"

namespace quarl {
namespace {

using Log = std::vector<std::string>;

// A handler in a tree, walking like the scene graph does: children from the last to the first,
// each only when its mask matches the event's category.
class TreeHandler : public IEventHandler {
public:
  TreeHandler(const char* handlerName, Log* sharedLog, u32 mask = EventCategory::All)
      : name(handlerName), log(sharedLog) {
    addEventMask(mask);
  }

  void addChild(TreeHandler* child) {
    children.push_back(child);
    child->parent = this;
  }

  bool onEvent(IEvent*) override {
    log->push_back(name);
    return consumes;
  }
  bool sendEventToParent(u32 mode, IEvent* event) override {
    if (parent && parent->acceptsEvent(event)) return parent->sendEvent(mode, event);
    return false;
  }
  bool sendEventToChildren(u32 mode, IEvent* event) override {
    for (size_t i = children.size(); i-- > 0;) {
      if (children[i]->acceptsEvent(event) && children[i]->sendEvent(mode, event)) return true;
    }
    return false;
  }

  std::string name;
  Log* log;
  bool consumes = false;
  TreeHandler* parent = nullptr;
  std::vector<TreeHandler*> children;
};

// root -> a -> {a1, a2}
struct Tree {
  Log log;
  TreeHandler root{"root", &log}, a{"a", &log}, a1{"a1", &log}, a2{"a2", &log};
  Tree() {
    root.addChild(&a);
    a.addChild(&a1);
    a.addChild(&a2);
  }
  TreeHandler* find(const std::string& n) {
    for (TreeHandler* h : {&root, &a, &a1, &a2})
      if (h->name == n) return h;
    return nullptr;
  }
};

struct SendCase {
  u32 mode;
  const char* consumer;  // handler answering true, or "" for none
  Log expectedOrder;
  bool expectedResult;
};

TEST(EventHandlerSend, ModesVisitTheTreeInTheirOrderAndStopAtTheConsumer) {
  const SendCase cases[] = {
      {0, "", {"a"}, false},
      {0, "a", {"a"}, true},
      {1, "", {"a", "a2", "a1"}, false},
      {1, "a", {"a"}, true},  // a consumer never lets its children see the event
      {1, "a2", {"a", "a2"}, true},
      {2, "", {"a2", "a1", "a"}, false},
      {2, "a", {"a2", "a1", "a"}, true},  // the children come first even when the node takes it
      {2, "a2", {"a2"}, true},
      {3, "", {"a", "root"}, false},
      {3, "a", {"a"}, true},
      {3, "root", {"a", "root"}, true},
      {4, "", {"root", "a"}, false},
      {4, "root", {"root"}, true},
      {4, "a", {"root", "a"}, true},
      {5, "", {}, false},
      {5, "a", {}, false},
      {0xFFFFFFFFu, "a", {}, false},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", consumer '" << c.consumer << "'");
    Tree tree;
    if (*c.consumer) tree.find(c.consumer)->consumes = true;
    CEventNodeClick event(nullptr);
    EXPECT_EQ(tree.a.sendEvent(c.mode, &event), c.expectedResult);
    EXPECT_EQ(tree.log, c.expectedOrder);
  }
}

TEST(EventHandlerSend, ModeTravelsDownAndUpTheWholeChain) {
  Tree tree;
  CEventNodeClick event(nullptr);
  tree.root.sendEvent(SendMode::ChildrenThenSelf, &event);
  EXPECT_EQ(tree.log, (Log{"a2", "a1", "a", "root"}));

  tree.log.clear();
  tree.a1.sendEvent(SendMode::ParentsThenSelf, &event);
  EXPECT_EQ(tree.log, (Log{"root", "a", "a1"}));
}

TEST(EventHandlerMask, WalksSkipHandlersWhoseMaskMissesTheCategory) {
  Log log;
  TreeHandler root("root", &log, EventCategory::MouseInput);
  TreeHandler keys("keys", &log, EventCategory::KeyInput);
  TreeHandler mouse("mouse", &log, EventCategory::MouseInput | EventCategory::Node);
  TreeHandler deaf("deaf", &log, 0);
  root.addChild(&keys);
  root.addChild(&mouse);
  root.addChild(&deaf);

  CEventKeyInputDown key(u'a', 'A', false, false, false);
  CEventMouseInputMove move(1, 2);
  // The root is called directly, so its own mask is not tested.
  root.sendEvent(SendMode::SelfThenChildren, &key);
  EXPECT_EQ(log, (Log{"root", "keys"}));

  log.clear();
  root.sendEvent(SendMode::SelfThenChildren, &move);
  EXPECT_EQ(log, (Log{"root", "mouse"}));

  EXPECT_EQ(deaf.getEventMask(), 0u);
  EXPECT_FALSE(deaf.acceptsEvent(&move));
  EXPECT_TRUE(mouse.acceptsEvent(&move));
  EXPECT_FALSE(mouse.acceptsEvent(&key));
}

TEST(EventHandlerMask, BaseHandlerStartsDeafAndHandlesNothing) {
  IEventHandler* handler = new IEventHandler;
  CEventSystemFlowRender render;
  EXPECT_EQ(handler->getEventMask(), 0u);
  EXPECT_TRUE(handler->getPreHandlers().empty());
  EXPECT_TRUE(handler->getPostHandlers().empty());
  for (u32 mode = 0; mode <= 5; ++mode) EXPECT_FALSE(handler->sendEvent(mode, &render)) << mode;
  EXPECT_EQ(IEventHandler::getEventMap().size(), 0u);
  handler->drop();
}

// --- event maps ---

class CBaseHandler : public IEventHandler {
  QUARL_DECLARE_EVENT_MAP()
  CBaseHandler() { addEventMask(EventCategory::All); }
  Log log;
  bool answer = true;

protected:
  virtual bool onUpdate(CEventSystemFlowUpdate*) { return record("base update"); }
  virtual bool onRender(CEventSystemFlowRender*) { return record("base render"); }
  // One member for a family: the base entry is the transition class, the member takes it.
  virtual bool onTransition(CEventSceneTransition* e) {
    return record(e->isForward() ? "base transition forward" : "base transition back");
  }
  virtual bool onReserved(IEvent*) { return record("base reserved"); }
  bool record(const char* what) {
    log.push_back(what);
    return answer;
  }
};

QUARL_BEGIN_EVENT_MAP(CBaseHandler, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdate)
  QUARL_EVENT_ENTRY(CEventSystemFlowRender, onRender)
  QUARL_EVENT_ENTRY(CEventSceneTransitionStarted, onTransition)
  QUARL_EVENT_ENTRY(CEventSceneTransitionFinished, onTransition)
  QUARL_EVENT_ENTRY_ID(EventTypeId::Reserved44, onReserved)
QUARL_END_EVENT_MAP()

class CDerivedHandler : public CBaseHandler {
  QUARL_DECLARE_EVENT_MAP()

protected:
  // Reached through the base class's entry because the member is virtual.
  bool onUpdate(CEventSystemFlowUpdate*) override { return record("derived update"); }
  // Takes over the base's entry for the render id.
  virtual bool onDerivedRender(CEventSystemFlowRender*) { return record("derived render"); }
  virtual bool onClose(CEventSystemFlowClose*) { return record("derived close"); }
};

QUARL_BEGIN_EVENT_MAP(CDerivedHandler, CBaseHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowRender, onDerivedRender)
  QUARL_EVENT_ENTRY(CEventSystemFlowClose, onClose)
QUARL_END_EVENT_MAP()

// An event carrying an id that no event class has, as the reserved map entries expect.
class ReservedEvent : public IEventNode {
public:
  u32 getType() const override { return EventTypeId::Reserved44; }
};

std::vector<u32> keysOf(const EventMap& eventMap) {
  std::vector<u32> keys;
  for (const auto& entry : eventMap) keys.push_back(entry.getKey());
  return keys;
}

TEST(EventMap, ChildMapHoldsTheParentsEntriesPlusItsOwn) {
  EXPECT_EQ(keysOf(CBaseHandler::getEventMap()), (std::vector<u32>{19, 20, 44, 46, 47}));
  EXPECT_EQ(keysOf(CDerivedHandler::getEventMap()), (std::vector<u32>{19, 20, 25, 44, 46, 47}));
  // Built once: every call hands out the same map.
  EXPECT_EQ(&CDerivedHandler::getEventMap(), &CDerivedHandler::getEventMap());
  EXPECT_NE(CBaseHandler::getEventMap().find(20)->getValue(), CDerivedHandler::getEventMap().find(20)->getValue());
  EXPECT_EQ(CBaseHandler::getEventMap().find(44)->getValue(), CDerivedHandler::getEventMap().find(44)->getValue());
}

TEST(EventMap, EventsReachTheMemberOfTheMostDerivedEntryOrOverride) {
  struct Case {
    IEvent* event;
    const char* base;     // what CBaseHandler records, "" for not handled
    const char* derived;  // what CDerivedHandler records
  };
  const NameId none;
  Case cases[] = {
      {new CEventSystemFlowUpdate(16), "base update", "derived update"},
      {new CEventSystemFlowRender, "base render", "derived render"},
      {new CEventSystemFlowClose, "", "derived close"},
      {new CEventSceneTransitionStarted(nullptr, nullptr, true), "base transition forward", "base transition forward"},
      {new CEventSceneTransitionFinished(nullptr, nullptr, false), "base transition back", "base transition back"},
      {new ReservedEvent, "base reserved", "base reserved"},
      // In no map of the chain, even though its parent class's id family is mapped.
      {new CEventSceneTransition(nullptr, nullptr, true), "", ""},
      {new CEventSystemFlowAppActivate(true), "", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.event->getType());
    CBaseHandler base;
    CDerivedHandler derived;
    EXPECT_EQ(base.onEvent(c.event), *c.base != 0);
    EXPECT_EQ(derived.onEvent(c.event), *c.derived != 0);
    EXPECT_EQ(base.log, *c.base ? Log{c.base} : Log{});
    EXPECT_EQ(derived.log, *c.derived ? Log{c.derived} : Log{});
    c.event->drop();
  }
}

TEST(EventMap, MemberResultIsTheHandlersResult) {
  CDerivedHandler handler;
  handler.answer = false;
  CEventSystemFlowRender render;
  EXPECT_FALSE(handler.onEvent(&render));
  EXPECT_EQ(handler.log, (Log{"derived render"}));
  // Sending goes through the same map.
  handler.answer = true;
  EXPECT_TRUE(handler.sendEvent(SendMode::SelfThenChildren, &render));
}

// A listener that records what it sees and answers as told.
class Listener : public IEventHandler {
public:
  Listener(const char* listenerName, Log* sharedLog, bool takes) : name(listenerName), log(sharedLog), answer(takes) {}
  bool onEvent(IEvent*) override {
    log->push_back(name);
    return answer;
  }
  std::string name;
  Log* log;
  bool answer;
};

TEST(EventListeners, PreListenersComeFirstAndCanHideTheEvent) {
  CBaseHandler handler;
  Listener first("pre1", &handler.log, false), second("pre2", &handler.log, true), third("pre3", &handler.log, true);
  CEventSystemFlowRender render;

  handler.addPreHandler(&first);
  EXPECT_TRUE(handler.onEvent(&render));
  EXPECT_EQ(handler.log, (Log{"pre1", "base render"}));

  handler.log.clear();
  handler.addPreHandler(&second);
  handler.addPreHandler(&third);
  EXPECT_TRUE(handler.onEvent(&render));
  EXPECT_EQ(handler.log, (Log{"pre1", "pre2"}));

  handler.log.clear();
  EXPECT_TRUE(handler.removePreHandler(&second));
  EXPECT_FALSE(handler.removePreHandler(&second));
  EXPECT_TRUE(handler.onEvent(&render));
  EXPECT_EQ(handler.log, (Log{"pre1", "pre3"}));
}

TEST(EventListeners, PostListenersSeeOnlyWhatTheMapDidNotTake) {
  struct Case {
    IEvent* event;
    bool memberAnswer;
    bool withPost;
    Log expected;
    bool result;
  };
  Case cases[] = {
      {new CEventSystemFlowRender, true, true, {"base render"}, true},
      {new CEventSystemFlowRender, false, true, {"base render", "post1", "post2"}, true},
      {new CEventSystemFlowClose, true, true, {"post1", "post2"}, true},  // id not in the map
      {new CEventSystemFlowClose, true, false, {}, false},
      {new CEventSystemFlowRender, false, false, {"base render"}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.event->getType() << " member " << c.memberAnswer << " post "
                                    << c.withPost);
    CBaseHandler handler;
    handler.answer = c.memberAnswer;
    Listener post1("post1", &handler.log, false), post2("post2", &handler.log, true), post3("post3", &handler.log, true);
    if (c.withPost) {
      handler.addPostHandler(&post1);
      handler.addPostHandler(&post2);
      handler.addPostHandler(&post3);
    }
    EXPECT_EQ(handler.onEvent(c.event), c.result);
    EXPECT_EQ(handler.log, c.expected);
    c.event->drop();
  }
}

// Adds a post listener from inside its own map entry.
class SelfListening : public IEventHandler {
  QUARL_DECLARE_EVENT_MAP()
  SelfListening(Listener* toAdd) : listener(toAdd) {}
  Listener* listener;

protected:
  virtual bool onClose(CEventSystemFlowClose*) {
    addPostHandler(listener);
    return false;
  }
};

QUARL_BEGIN_EVENT_MAP(SelfListening, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowClose, onClose)
QUARL_END_EVENT_MAP()

TEST(EventListeners, PostListIsReadBeforeTheEntryRuns) {
  Log log;
  Listener late("late", &log, true);
  SelfListening handler(&late);
  CEventSystemFlowClose close;
  EXPECT_FALSE(handler.onEvent(&close));
  EXPECT_TRUE(log.empty());
  // From now on the list was non-empty before the entry.
  EXPECT_TRUE(handler.onEvent(&close));
  EXPECT_EQ(log, (Log{"late"}));
}

// A class that reaches the handler base through a virtual base still routes through its map.
class CVirtualBase : public virtual IEventHandler {
  QUARL_DECLARE_EVENT_MAP()
  int updates = 0;

protected:
  virtual bool onUpdate(CEventSystemFlowUpdate* e) {
    updates += static_cast<int>(e->getStep());
    return true;
  }
};

QUARL_BEGIN_EVENT_MAP(CVirtualBase, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdate)
QUARL_END_EVENT_MAP()

TEST(EventMap, WorksThroughAVirtualHandlerBase) {
  CVirtualBase handler;
  CEventSystemFlowUpdate update(16);
  EXPECT_TRUE(handler.sendEvent(SendMode::Self, &update));
  EXPECT_EQ(handler.updates, 16);
}

}  // namespace
}  // namespace quarl
