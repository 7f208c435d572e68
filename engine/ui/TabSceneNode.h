// The tab scene: a sub-scene with a row of tab buttons ("Tab1Button", "Tab2Button" ...) and one
// page per tab ("Tab1", "Tab2" ...). One page is shown at a time; a switch plays a state named
// after the two tabs ("1To3") on the leaving and the arriving page and blocks input until both
// have finished it. The pages and the parents hear of each switch through the tab events.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Events.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneNode.h"

namespace quarl::scene {

class CTabSceneNode : public CSceneNode {
public:
  QUARL_PROPERTY_TABLE
  QUARL_DECLARE_EVENT_MAP()

  CTabSceneNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the pages and buttons it holds.
  ~CTabSceneNode() override;

  static const stringw& staticTypeName();
  // The state every page plays when a tab is shown without a page to leave: "Default".
  static NameId defaultTabState();

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // The children in list order, except that the active page takes the last page's place and
  // the active button the last button's. No template root is drawn.
  void collectRenderItems(array<SRenderItem>& items) override;
  // Looks up the pages and buttons of TabsCount tabs among the direct children.
  void onLoaded() override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;

  // The control's template step, then the active tab is shown afresh.
  bool OnEventSceneManagerAttached(CEventSceneAttached* event) override;
  // The end of the switch state on a page; every other report goes on as for any scene.
  bool onStateCompleted(CEventNodeStateCompleted* event) override;
  // Input reaches only the active page and the buttons, and nothing while a switch runs.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  void serialize(CPropertyCollection& collection) override;
  // Stores the keys only; the tab is shown when the node is attached to a scene manager.
  void deserialize(const CPropertyCollection& collection) override;

  virtual bool onTabButtonPressStarted(CEventNodeClickNotify* event);
  // A press of tab button i selects tab i; the press goes on up to the scene.
  virtual bool onTabButtonPressed(CEventNodePressedNotify* event);

  // Switches to the tab of that index (from 0). Ignored for an index without a page, and for
  // the active index unless forced; forcing the active index replays "Default" on it.
  void selectTab(s32 index, bool force);

  s32 getActiveTabIndex() const { return activeTabIndex; }
  s32 getTabsCount() const { return tabsCount; }
  // Only stored: the pages are looked up again by onLoaded.
  void setTabsCount(s32 count) { tabsCount = count; }
  bool getHideTabButtonOnSelect() const { return hideTabButtonOnSelect; }
  void setHideTabButtonOnSelect(bool value) { hideTabButtonOnSelect = value; }

  // Page or button of a tab; null when missing or out of range.
  CBaseNode* getPage(s32 index) const { return entryAt(pages, index); }
  CBaseNode* getTabButton(s32 index) const { return entryAt(buttons, index); }
  // The state of the running switch, -1 when none runs.
  NameId getTransitionState() const { return transitionState; }
  u32 getPendingPages() const { return pendingPages; }
  s32 getPreviousTab() const { return previousTab; }

private:
  static CBaseNode* entryAt(const array<CBaseNode*>& entries, s32 index) {
    return index >= 0 && static_cast<u32>(index) < entries.size() ? entries[static_cast<u32>(index)] : nullptr;
  }
  void releaseTabs();
  // One page done with the switch state: the leaving page is hidden, and when both are done
  // the tab-selected event goes out.
  void pageFinished(CBaseNode* page);
  // Queues a tab event to both pages, bubbling up from each.
  void queueToPages(CEventTab* event, CBaseNode* oldPage, CBaseNode* newPage);

  // One reference per found entry; null for a missing page or button.
  array<CBaseNode*> pages;
  array<CBaseNode*> buttons;
  NameId transitionState;
  u32 pendingPages;
  // Which of the two pages still owe the end of the switch state, so that no page counts twice.
  bool oldPagePending;
  bool newPagePending;
  s32 previousTab;
  s32 lastPagePosition;
  s32 lastButtonPosition;
  s32 tabsCount;
  s32 activeTabIndex;
  bool hideTabButtonOnSelect;
};

template <typename T = CTabSceneNode>
T* castToTabSceneNode(CBaseNode* node) {
  return nodeCast<T>(node, NodeClassId::TabScene);
}

}  // namespace quarl::scene
