// The tab scene node: finding pages and buttons by name, switching with its two-page state and
// the tab events, input routing to the active tab, the drawing order, and its file keys.
#include "engine/ui/TabSceneNode.h"

#include <cstdio>

#include "engine/core/PropertyData.h"

namespace quarl::scene {

namespace {

// Marks "no tab" in activeTabIndex and previousTab; getPage and getTabButton return null for it
// through the range check in entryAt.
constexpr s32 kNoTab = -1;

void setTabsCountProperty(CTabSceneNode& node, const PropertyHolder& v) { node.setTabsCount(propertyToInt(v)); }
void getTabsCountProperty(PropertyHolder& out, const CTabSceneNode& node) { makeIntProperty(out, node.getTabsCount()); }
// Goes through selectTab without forcing, so the value is dropped when its tab has no page. Before
// onLoaded has filled the pages, every value is dropped; deserialize stores the key directly
// instead.
void setActiveTabProperty(CTabSceneNode& node, const PropertyHolder& v) { node.selectTab(propertyToInt(v), false); }
void getActiveTabProperty(PropertyHolder& out, const CTabSceneNode& node) {
  makeIntProperty(out, node.getActiveTabIndex());
}
void setHideButtonProperty(CTabSceneNode& node, const PropertyHolder& v) {
  node.setHideTabButtonOnSelect(propertyToBool(v));
}
void getHideButtonProperty(PropertyHolder& out, const CTabSceneNode& node) {
  makeBoolProperty(out, node.getHideTabButtonOnSelect());
}

// Whether playing a state on the page reaches nobody: such a page reports the end only to
// itself, at once.
bool playsOnNobody(CBaseNode* page) {
  // A page with children of its own has someone to play on. A childless control page counts only
  // through children of its template root. Any other childless page, or a control without a
  // template root, plays on nobody.
  if (page->getChildCount() > 0) return false;
  CControlNode* control = castToControlNode(page);
  return !control || !control->getTemplateRoot() || control->getTemplateRoot()->getChildCount() == 0;
}

}  // namespace

// Click notices start a button press; pressed notices carry the finished press that selects a tab.
QUARL_BEGIN_EVENT_MAP(CTabSceneNode, CSceneNode)
  QUARL_EVENT_ENTRY(CEventNodeClickNotify, onTabButtonPressStarted)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, onTabButtonPressed)
QUARL_END_EVENT_MAP()

CTabSceneNode::CTabSceneNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CSceneNode(key, parentNode, manager),
      transitionState(),
      pendingPages(0),
      oldPagePending(false),
      newPagePending(false),
      previousTab(kNoTab),
      lastPagePosition(-1),
      lastButtonPosition(-1),
      tabsCount(0),
      activeTabIndex(kNoTab),
      hideTabButtonOnSelect(false) {}

// releaseTabs drops the one reference onLoaded took per found page and button.
CTabSceneNode::~CTabSceneNode() { releaseTabs(); }

const stringw& CTabSceneNode::staticTypeName() {
  static const stringw typeName(u"TabSceneNode");
  return typeName;
}

NameId CTabSceneNode::defaultTabState() {
  // Built once on first use, so each call returns the same id without building a new string.
  static const NameId id(stringc("Default"));
  return id;
}

const stringw& CTabSceneNode::getTypeName() const { return staticTypeName(); }
const stringw& CTabSceneNode::getClassName() const { return staticTypeName(); }
s32 CTabSceneNode::getTypeId() const { return NodeClassId::TabScene; }
bool CTabSceneNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::TabScene || CSceneNode::isKindOf(classId);
}

const array<PropertyDescriptor>& CTabSceneNode::staticPropertyTable() {
  using C = CTabSceneNode;
  // The base scene's descriptors come first, then the three tab keys, each mapped to the setter
  // and getter pairs above.
  static const array<PropertyDescriptor> table = extendPropertyTable<CSceneNode>({
      propertyDescriptor<C, setTabsCountProperty, getTabsCountProperty>("TabsCount"),
      propertyDescriptor<C, setActiveTabProperty, getActiveTabProperty>("ActiveTabIndex"),
      propertyDescriptor<C, setHideButtonProperty, getHideButtonProperty>("HideTabButtonOnSelect"),
  });
  return table;
}

CBaseNode* CTabSceneNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // With no manager given, the copy joins this node's manager.
  if (!manager) manager = sceneManager;
  CTabSceneNode* copy = new CTabSceneNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  // onLoaded finds the pages and buttons among the children copyFrom brought over; without it the
  // copy's page and button lists stay empty.
  copy->onLoaded();
  // The creation reference is dropped only when a parent was given; a parentless copy is returned
  // still holding it.
  if (newParent) copy->drop();
  return copy;
}

void CTabSceneNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CSceneNode::copyFrom(source, manager);
  CTabSceneNode* other = castToTabSceneNode(source);
  // Only the three stored keys are taken over. The switch in progress and the page lists are not
  // copied, and the copied active index is not shown until a select runs.
  if (!other) return;
  tabsCount = other->tabsCount;
  activeTabIndex = other->activeTabIndex;
  hideTabButtonOnSelect = other->hideTabButtonOnSelect;
}

// --- finding the tabs ---

void CTabSceneNode::releaseTabs() {
  // Entries may be null for missing pages or buttons; only found ones hold a reference.
  for (u32 i = 0; i < pages.size(); ++i)
    if (pages[i]) pages[i]->drop();
  for (u32 i = 0; i < buttons.size(); ++i)
    if (buttons[i]) buttons[i]->drop();
  pages.clear();
  buttons.clear();
}

void CTabSceneNode::onLoaded() {
  releaseTabs();
  lastPagePosition = -1;
  lastButtonPosition = -1;
  CBaseNode* lastButton = nullptr;
  // Tab numbers in names start at 1 while indices start at 0. With tabsCount 3 it looks for "Tab1"
  // to "Tab3" and "Tab1Button" to "Tab3Button" one level down, so tab 0 is "Tab1". A count of 0 or
  // less leaves both lists empty.
  for (s32 i = 1; i <= tabsCount; ++i) {
    stringc pageName("Tab");
    pageName += i;
    CBaseNode* page = findChild(NameId(pageName), 1);
    stringc buttonName(pageName);
    buttonName += "Button";
    CBaseNode* button = findChild(NameId(buttonName), 1);
    if (page) page->grab();
    if (button) {
      button->grab();
      // The anchor button is the last button found, which need not belong to the last tab; the
      // anchor page is the last tab's page, which may be null.
      lastButton = button;
    }
    pages.push_back(page);
    buttons.push_back(button);
  }
  // Without tabs or children both anchor positions stay -1, so collectRenderItems keeps every
  // child in list order.
  if (pages.empty() || buttons.empty() || children.empty()) return;
  CBaseNode* lastPage = pages.getLast();
  for (u32 i = 0; i < children.size(); ++i) {
    if (lastPage && children[i] == lastPage) lastPagePosition = static_cast<s32>(i);
    if (lastButton && children[i] == lastButton) lastButtonPosition = static_cast<s32>(i);
  }
}

// --- switching ---

bool CTabSceneNode::OnEventSceneManagerAttached(CEventSceneAttached* event) {
  CSceneNode::OnEventSceneManagerAttached(event);
  // Forced, so an already active index replays "Default" on every page. An index without a page,
  // such as kNoTab, changes nothing.
  selectTab(activeTabIndex, true);
  return false;
}

void CTabSceneNode::queueToPages(CEventTab* event, CBaseNode* oldPage, CBaseNode* newPage) {
  // On the first show there is no leaving page, and only the arriving page hears the event.
  if (oldPage) queueEvent(oldPage, SendMode::SelfThenParents, event);
  queueEvent(newPage, SendMode::SelfThenParents, event);
}

void CTabSceneNode::selectTab(s32 index, bool force) {
  CBaseNode* target = getPage(index);
  if (!target || (!force && index == activeTabIndex)) return;

  // Handlers of the events below may let go of this node.
  grab();
  // Taken before anything is reset: a nonzero count means a switch is still running, and
  // previousTab is the page it was leaving.
  CBaseNode* interrupted = pendingPages > 0 ? getPage(previousTab) : nullptr;
  // The leaving and the current page of the old switch both stop, so a late completion from them
  // cannot reach onStateCompleted as part of the new run.
  if (CBaseNode* page = getPage(previousTab)) page->stopAllStates(false);
  if (CBaseNode* page = getPage(activeTabIndex)) page->stopAllStates(false);
  // The run in progress is over: its pages' children stop now, while nothing is awaited, so
  // their end notices cannot count as the end of the new run (which may replay the same state).
  pendingPages = 0;
  transitionState = NameId();
  for (CBaseNode* page : {getPage(previousTab), getPage(activeTabIndex), target})
    if (page) page->stopChildStates(false);

  CBaseNode* oldPage = getPage(activeTabIndex);
  CBaseNode* newPage = target;
  previousTab = activeTabIndex;
  activeTabIndex = index;
  // Forcing the active index: with no page to leave, the else branch below replays "Default".
  if (previousTab == index) {
    previousTab = kNoTab;
    oldPage = nullptr;
  }
  // A switch cut short never hides the page it was leaving: that is done here, unless the page
  // takes part in the new switch.
  if (interrupted && interrupted != oldPage && interrupted != newPage) interrupted->setVisible(false);

  // Handlers of the tab events may let go of the pages; these references keep both alive until the
  // end of the method.
  if (oldPage) oldPage->grab();
  newPage->grab();

  // The tab event reaches both pages at once through onEvent, before CEventTabChanged is queued to
  // bubble up from them.
  CEventTab* tab = new CEventTab(oldPage, newPage);
  if (oldPage) oldPage->onEvent(tab);
  newPage->onEvent(tab);
  tab->drop();
  CEventTabChanged* changed = new CEventTabChanged(oldPage, newPage);
  queueToPages(changed, oldPage, newPage);
  changed->drop();

  newPage->setVisible(true);
  if (hideTabButtonOnSelect)
    if (CBaseNode* button = getTabButton(activeTabIndex)) button->setVisible(false);

  if (oldPage) {
    pendingPages = 2;
    oldPagePending = true;
    newPagePending = true;
    char stateName[32];
    // Names use 1-based tab numbers: a switch from index 0 to index 2 plays "1To3". Two s32 values
    // plus "To" and the terminator take at most 25 of the 32 bytes.
    std::snprintf(stateName, sizeof(stateName), "%dTo%d", previousTab + 1, index + 1);
    transitionState = NameId(stringc(stateName));
    // A copy, because a handler inside playState may start another switch and replace
    // transitionState. The checks below then see that the state no longer matches and leave the
    // newer switch alone.
    const NameId state = transitionState;
    // A page with nobody to play the state on is done with it at once.
    oldPage->playState(state, nullptr);
    if (oldPagePending && transitionState == state && playsOnNobody(oldPage)) pageFinished(oldPage);
    newPage->playState(state, nullptr);
    if (newPagePending && transitionState == state && playsOnNobody(newPage)) pageFinished(newPage);
    if (hideTabButtonOnSelect)
      if (CBaseNode* button = getTabButton(previousTab)) button->setVisible(true);
  } else {
    // Every page plays "Default", but only the arriving page's completion is awaited.
    pendingPages = 1;
    oldPagePending = false;
    newPagePending = true;
    transitionState = defaultTabState();
    const NameId state = transitionState;
    for (u32 i = 0; i < pages.size(); ++i) {
      CBaseNode* page = pages[i];
      if (!page) continue;
      page->playState(state, nullptr);
      if (page == newPage && newPagePending && transitionState == state && playsOnNobody(page)) pageFinished(page);
    }
    // Done after all pages have played, so every page gets the state before all but the new one
    // are hidden.
    for (u32 i = 0; i < pages.size(); ++i)
      if (pages[i] && pages[i] != newPage) pages[i]->setVisible(false);
    if (hideTabButtonOnSelect)
      for (u32 i = 0; i < buttons.size(); ++i)
        if (buttons[i]) buttons[i]->setVisible(static_cast<s32>(i) != activeTabIndex);
  }

  newPage->drop();
  if (oldPage) oldPage->drop();
  drop();
}

void CTabSceneNode::pageFinished(CBaseNode* page) {
  // A page that is not the leaving page is counted as the arriving one.
  CBaseNode* oldPage = getPage(previousTab);
  CBaseNode* newPage = getPage(activeTabIndex);
  if (page == oldPage) {
    oldPagePending = false;
  } else {
    newPagePending = false;
  }
  // Guarded so a stray call cannot wrap the unsigned count below zero.
  if (pendingPages > 0) --pendingPages;
  if (page == oldPage) oldPage->setVisible(false);
  if (pendingPages > 0) return;
  // Cleared so later completions of the same state no longer match in onStateCompleted.
  transitionState = NameId();
  CEventTabSelected* selected = new CEventTabSelected(oldPage, newPage);
  queueToPages(selected, oldPage, newPage);
  selected->drop();
}

bool CTabSceneNode::onStateCompleted(CEventNodeStateCompleted* event) {
  CBaseNode* node = event->getNode();
  // Only a direct child that finishes the running switch state counts. Any other completion,
  // including one from a deeper node, goes to the base handler.
  if (pendingPages > 0 && node && node->getParent() == this && event->getStateName() == transitionState) {
    CBaseNode* oldPage = getPage(previousTab);
    CBaseNode* newPage = getPage(activeTabIndex);
    // The pending flags stop one page from being counted twice when it reports the same state
    // again.
    if ((node == oldPage && oldPagePending) || (node == newPage && newPagePending)) {
      pageFinished(node);
      return true;
    }
  }
  return CSceneNode::onStateCompleted(event);
}

// Not consumed, so the press start goes on as usual.
bool CTabSceneNode::onTabButtonPressStarted(CEventNodeClickNotify* /*event*/) { return false; }

bool CTabSceneNode::onTabButtonPressed(CEventNodePressedNotify* event) {
  CBaseNode* node = event->getNode();
  // Because node is not null, null entries for missing buttons can never match.
  if (!node) return false;
  for (u32 i = 0; i < buttons.size(); ++i) {
    if (buttons[i] != node) continue;
    // The first matching entry wins, and it selects its own index. Selecting the active tab again
    // is ignored because the call is not forced.
    selectTab(static_cast<s32>(i), false);
    break;
  }
  return false;
}

// --- input and drawing ---

bool CTabSceneNode::sendEventToChildren(u32 mode, IEvent* event) {
  // Non-input events go to each child in list order until one handles them.
  if (!event->isKindOf(EventTypeId::IEventGenericInput)) {
    for (u32 i = 0; i < children.size(); ++i)
      if (sendEventToChild(children[i], mode, event)) return true;
    return false;
  }

  // As for every control: a hidden or disabled tab scene passes no input on. The active tab's
  // nodes are asked whatever their masks, so a plain node can hold a page's controls.
  if (!enabled || !visible || pendingPages > 0) return false;
  const s32 active = activeTabIndex;
  // The active page goes before the active button, and each is asked children first, then itself.
  CBaseNode* first[2] = {getPage(active), getTabButton(active)};
  for (CBaseNode* node : first) {
    if (!node) continue;
    // The handler may let go of this node; the reference keeps it alive through sendEvent.
    node->grab();
    const bool handled = node->sendEvent(SendMode::ChildrenThenSelf, event);
    node->drop();
    if (handled) return true;
  }
  // Handlers may switch tabs or reload the buttons meanwhile: re-check the index.
  for (u32 i = 0; i < buttons.size(); ++i) {
    CBaseNode* button = buttons[i];
    // The active tab's button was already asked above.
    if (!button || static_cast<s32>(i) == active) continue;
    button->grab();
    const bool handled = button->sendEvent(SendMode::ChildrenThenSelf, event);
    button->drop();
    if (handled) return true;
  }
  return false;
}

void CTabSceneNode::collectRenderItems(array<SRenderItem>& items) {
  if (!visible) return;
  // Brought up to date before the children are collected, so their world values build on current
  // ones.
  if (transformDirty) updateWorldTransform();
  if (colorDirty) updateWorldColor();
  const s32 count = static_cast<s32>(children.size());
  // An anchor that is no longer a child position leaves the active part in its own place.
  CBaseNode* activePage = lastPagePosition >= 0 && lastPagePosition < count ? getPage(activeTabIndex) : nullptr;
  CBaseNode* activeButton =
      lastButtonPosition >= 0 && lastButtonPosition < count ? getTabButton(activeTabIndex) : nullptr;
  for (s32 i = 0; i < count; ++i) {
    CBaseNode* child = children[static_cast<u32>(i)];
    if (child != activePage && child != activeButton) child->collectRenderItems(items);
    if (i == lastPagePosition && activePage) activePage->collectRenderItems(items);
    if (i == lastButtonPosition && activeButton) activeButton->collectRenderItems(items);
  }
}

// --- file keys ---

void CTabSceneNode::serialize(CPropertyCollection& collection) {
  CSceneNode::serialize(collection);
  // Only values that differ from the constructor's defaults are written. Keys missing on load
  // leave the current values in place.
  if (tabsCount != 0) collection.setInt("TabsCount", tabsCount);
  if (activeTabIndex != kNoTab) collection.setInt("ActiveTabIndex", activeTabIndex);
  if (hideTabButtonOnSelect) collection.setBool("HideTabButtonOnSelect", true);
}

void CTabSceneNode::deserialize(const CPropertyCollection& collection) {
  CSceneNode::deserialize(collection);
  if (collection.hasProperty("TabsCount")) tabsCount = propertyToInt(collection.getProperty("TabsCount"));
  if (collection.hasProperty("ActiveTabIndex"))
    activeTabIndex = propertyToInt(collection.getProperty("ActiveTabIndex"));
  if (collection.hasProperty("HideTabButtonOnSelect"))
    hideTabButtonOnSelect = propertyToBool(collection.getProperty("HideTabButtonOnSelect"));
}

}  // namespace quarl::scene
