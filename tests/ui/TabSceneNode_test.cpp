// The tab scene read from scene files and shown by a real scene manager: the tab shown on
// attachment, switches by button presses with their state names and events, input held back
// while pages animate, hidden tab buttons, the drawing order, and the file keys.
#include "engine/ui/TabSceneNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/PropertyData.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "tests/ui/ControlsTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using test::nameId;
using Strings = std::vector<std::string>;

namespace {

std::string textOf(const CBaseNode* node) { return node ? node->getName().getName().c_str() : ""; }

// A node hit inside its bounds that draws itself (one render item) before its children.
class TestBox : public CBaseNode {
public:
  TestBox(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager) : CBaseNode(key, parentNode, manager) {}
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override {
    TestBox* copy = new TestBox(&getContentKey(), newParent, manager ? manager : sceneManager);
    copy->copyFrom(this, manager);
    if (newParent) copy->drop();
    return copy;
  }
  bool hitTest(const vector3df& point) override { return isPointInside(point); }
  void collectRenderItems(array<SRenderItem>& items) override {
    if (!visible) return;
    SRenderItem item;
    item.node = this;
    items.push_back(item);
    CBaseNode::collectRenderItems(items);
  }
};

// Writes "who type old>new" for the tab events and "who in type" for input into one list.
class TabLog : public IEventHandler {
public:
  TabLog(const char* who, Strings* lines) : who(who), lines(lines) {}
  bool onEvent(IEvent* event) override {
    const u32 type = event->getType();
    if (event->isKindOf(EventTypeId::CEventTab)) {
      auto* tab = static_cast<CEventTab*>(event);
      lines->push_back(who + " " + std::to_string(type) + " " + textOf(tab->getOldPage()) + ">" +
                       textOf(tab->getNewPage()));
    } else if (event->isKindOf(EventTypeId::IEventGenericInput)) {
      lines->push_back(who + " in " + std::to_string(type));
    } else if (type == EventTypeId::CEventTemplateCollectionChanged) {
      lines->push_back(who + " 43");
    }
    return false;
  }

private:
  std::string who;
  Strings* lines;
};

std::string stateXml(const std::string& name, int ms) {
  const std::string end = std::to_string(ms);
  return "<State Name=\"" + name +
         "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
         "<KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"" + end + "\" i=\"0\" Value0=\"" + end +
         ";0;0\"/></Animator></State>";
}

std::string nameXml(const std::string& name) { return "<string Name=\"Name\" Value=\"" + name + "\"/>"; }

// Page "TabN" of a row of `tabs`: a "Panel" that plays "Default" for 100 ms and every switch for
// 100 ms, or 300 ms on the page the switch arrives at. pageType "" gives a page without children.
std::string pageXml(int n, int tabs, const std::string& pageType = "BaseNode", bool empty = false) {
  std::string xml = "<SceneNode Type=\"" + pageType + "\"><Properties>" + nameXml("Tab" + std::to_string(n)) +
                    "</Properties>";
  if (!empty) {
    std::string states = stateXml("Default", 100);
    for (int from = 1; from <= tabs; ++from)
      for (int to = 1; to <= tabs; ++to)
        if (from != to) states += stateXml(std::to_string(from) + "To" + std::to_string(to), n == to ? 300 : 100);
    xml += "<SceneNode Type=\"TestBox\"><Properties>" + nameXml("Panel") + "</Properties><States>" + states +
           "</States></SceneNode>";
  }
  return xml + "</SceneNode>";
}

// "TabNButton": a control 50 units right of the previous one, hit in its 40 x 20 face.
std::string buttonXml(int n) {
  return "<SceneNode Type=\"ControlNode\"><Properties>" + nameXml("Tab" + std::to_string(n) + "Button") +
         "<vector3d Name=\"Position\" Value=\"" + std::to_string((n - 1) * 50) +
         ";0;0\"/></Properties><SceneNode Type=\"TestBox\"><Properties>" + nameXml("Face") +
         "<vector3d Name=\"Bounds\" Value=\"40;20;0\"/></Properties></SceneNode></SceneNode>";
}

std::string tabKeys(int tabs, int active, bool hide) {
  return "<int Name=\"TabsCount\" Value=\"" + std::to_string(tabs) + "\"/><int Name=\"ActiveTabIndex\" Value=\"" +
         std::to_string(active) + "\"/><bool Name=\"HideTabButtonOnSelect\" Value=\"" + (hide ? "true" : "false") +
         "\"/>";
}

// Tabs at (100, 100): pages Tab1..TabN, then `middle`, then the buttons.
std::string tabSceneXml(int tabs, int active, bool hide = false, const std::string& middle = "") {
  std::string xml = "<SceneNode Type=\"TabSceneNode\"><Properties>" + nameXml("Tabs") +
                    "<vector3d Name=\"Position\" Value=\"100;100;0\"/>" + tabKeys(tabs, active, hide) +
                    "</Properties>";
  for (int n = 1; n <= tabs; ++n) xml += pageXml(n, tabs);
  xml += middle;
  for (int n = 1; n <= tabs; ++n) xml += buttonXml(n);
  return xml + "</SceneNode>";
}

CBaseNode* loadText(const std::string& xml) {
  u8* copy = new u8[xml.size()];
  std::memcpy(copy, xml.data(), xml.size());
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), stringw(u"tabs.qscn"), true);
  CBaseNode* root = loadSceneFile(file, nullptr, stringw(u"tabs.qscn"), nullptr);
  file->drop();
  return root;
}

void installTestBox() {
  scene::installUIServices();
  EngineServices::get()->getNodeFactory()->registerNodeType(stringw(u"TestBox"), &CNodeFactory::createNodeOf<TestBox>);
}

class TabSceneTest : public test::ControlsFixture {
protected:
  static void SetUpTestSuite() { installTestBox(); }

  void TearDown() override {
    for (auto& entry : watched) entry.first->removePreHandler(entry.second);
    for (auto& entry : watched) entry.second->drop();
    watched.clear();
    lines.clear();
    tabs = nullptr;
    ControlsFixture::TearDown();
  }

  // Loads the tab scene into the fixture's scene (not shown yet) and logs its pages and the scene.
  void load(const std::string& xml) {
    CBaseNode* root = loadText(xml);
    ASSERT_NE(root, nullptr);
    tabs = castToTabSceneNode(root);
    ASSERT_NE(tabs, nullptr);
    scene->addChild(tabs);
    tabs->drop();
    for (s32 i = 0; i < tabs->getTabsCount(); ++i)
      if (CBaseNode* page = tabs->getPage(i)) watch(page);
    watch(scene);
  }
  void watch(CBaseNode* node) {
    TabLog* log = new TabLog(textOf(node).c_str(), &lines);
    node->addPreHandler(log);
    watched.push_back({node, log});
  }

  void attach() {
    manager->setTemplateCollection(templates);
    ASSERT_TRUE(manager->setScene(scene, NameId()));
  }
  // Updates in 20 ms steps until no switch runs; false when one still runs after two seconds.
  bool finishSwitch() {
    for (int i = 0; i < 100 && tabs->getPendingPages() > 0; ++i) update(20);
    // The last tab-selected events are delivered on the next update.
    update(20);
    return tabs->getPendingPages() == 0;
  }

  CBaseNode* page(s32 i) const { return tabs->getPage(i); }
  std::string panelState(s32 i) const {
    CBaseNode* panel = page(i)->findChild(nameId("Panel"), 1);
    return panel && panel->getCurrentState() ? panel->getCurrentState()->getNameString().c_str() : "";
  }
  std::vector<bool> pagesVisible() const {
    std::vector<bool> out;
    for (s32 i = 0; i < tabs->getTabsCount(); ++i) out.push_back(page(i)->isVisible());
    return out;
  }
  std::vector<bool> buttonsVisible() const {
    std::vector<bool> out;
    for (s32 i = 0; i < tabs->getTabsCount(); ++i) out.push_back(tabs->getTabButton(i)->isVisible());
    return out;
  }
  Strings take() {
    Strings out;
    out.swap(lines);
    return out;
  }
  void pressAt(s32 x, s32 y) {
    mouse<CEventMouseInputMove>(x, y);
    mouse<CEventMouseInputLMouseDown>(x, y);
    mouse<CEventMouseInputLMouseUp>(x, y);
  }

  CTabSceneNode* tabs = nullptr;
  Strings lines;
  std::vector<std::pair<CBaseNode*, TabLog*>> watched;
};

// Centre of tab button n (from 1) in scene units.
constexpr s32 buttonX(int n) { return 100 + (n - 1) * 50 + 20; }
constexpr s32 kButtonY = 110;

TEST_F(TabSceneTest, AttachmentShowsTheActiveTabPlayingDefaultAndAnnouncesIt) {
  load(tabSceneXml(3, 1));
  EXPECT_EQ(tabs->getPage(2)->getName(), nameId("Tab3"));
  EXPECT_EQ(tabs->getTabButton(0)->getName(), nameId("Tab1Button"));
  attach();
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(panelState(1), "Default");
  EXPECT_EQ(tabs->getTransitionState(), nameId("Default"));
  EXPECT_EQ(tabs->getPendingPages(), 1u);
  // 49 goes straight to the page, before any update; 51 is queued.
  EXPECT_EQ(take(), (Strings{"Tab2 49 >Tab2"}));

  update(20);
  EXPECT_EQ(take(), (Strings{"Tab2 51 >Tab2", "Scene 51 >Tab2"}));
  ASSERT_TRUE(finishSwitch());
  EXPECT_EQ(take(), (Strings{"Tab2 50 >Tab2", "Scene 50 >Tab2"}));
  EXPECT_EQ(tabs->getTransitionState().getId(), -1);
}

TEST_F(TabSceneTest, PressingATabButtonPlaysTheSwitchStateOnBothPagesAndHidesTheOldOneWhenItEnds) {
  load(tabSceneXml(3, 1));
  attach();
  ASSERT_TRUE(finishSwitch());
  take();

  pressAt(buttonX(3), kButtonY);
  update(20);
  EXPECT_EQ(tabs->getActiveTabIndex(), 2);
  EXPECT_EQ(tabs->getTransitionState(), nameId("2To3"));
  EXPECT_EQ(tabs->getPendingPages(), 2u);
  EXPECT_EQ(panelState(1), "2To3");
  EXPECT_EQ(panelState(2), "2To3");
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{false, true, true}));
  // The press is not taken by the tabs: the scene sees it too.
  EXPECT_EQ(log->only({EventTypeId::CEventNodePressedNotify}).size(), 1u);

  // Tab2 leaves in 100 ms, Tab3 arrives in 300 ms: Tab2 is hidden at its own end, and the
  // tab-selected events wait for Tab3.
  int oldHiddenAt = -1;
  int selectedAt = -1;
  for (int step = 0; step < 40 && selectedAt < 0; ++step) {
    update(20);
    if (oldHiddenAt < 0 && !page(1)->isVisible()) oldHiddenAt = step;
    for (const std::string& line : lines)
      if (line.find(" 50 ") != std::string::npos) selectedAt = step;
  }
  ASSERT_GE(oldHiddenAt, 0);
  ASSERT_GE(selectedAt, 0);
  EXPECT_LT(oldHiddenAt, selectedAt);
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{false, false, true}));
  update(20);
  // 51 is queued while the press is being delivered, and the queue hands such events out newest
  // first; 50 is queued from a state's end, oldest first.
  Strings tabEvents;
  for (const std::string& line : take())
    if (line.find(" in ") == std::string::npos) tabEvents.push_back(line);
  EXPECT_EQ(tabEvents, (Strings{"Tab2 49 Tab2>Tab3", "Tab3 49 Tab2>Tab3", "Tab3 51 Tab2>Tab3", "Scene 51 Tab2>Tab3",
                                "Tab2 51 Tab2>Tab3", "Scene 51 Tab2>Tab3", "Tab2 50 Tab2>Tab3", "Scene 50 Tab2>Tab3",
                                "Tab3 50 Tab2>Tab3", "Scene 50 Tab2>Tab3"}));
}

TEST_F(TabSceneTest, NoInputReachesPagesOrButtonsWhileASwitchRuns) {
  load(tabSceneXml(3, 0));
  attach();
  ASSERT_TRUE(finishSwitch());
  tabs->selectTab(1, false);
  take();

  // Straight into the tabs: mouse and key events alike.
  auto offerInput = [this]() {
    IEvent* events[] = {new CEventMouseInputMove(buttonX(1), kButtonY),
                        new CEventMouseInputLMouseDown(buttonX(1), kButtonY),
                        new CEventKeyInputDown(0, 13, false, false, false)};
    for (IEvent* event : events) {
      tabs->sendEventToChildren(SendMode::ChildrenThenSelf, event);
      event->drop();
    }
  };
  ASSERT_GT(tabs->getPendingPages(), 0u);
  offerInput();
  EXPECT_TRUE(take().empty());
  // A click on the first tab's button during the switch is lost.
  pressAt(buttonX(1), kButtonY);
  EXPECT_FALSE(castToControlNode(tabs->getTabButton(0))->isPressed());

  ASSERT_TRUE(finishSwitch());
  // The button's press would have selected its tab on delivery.
  EXPECT_EQ(tabs->getActiveTabIndex(), 1);
  take();
  // Idle again: the active page gets every kind of input, the other pages none.
  offerInput();
  EXPECT_EQ(take(), (Strings{"Tab2 in 26", "Tab2 in 27", "Tab2 in 37"}));
}

// A page without children has nobody to play the switch state on: it counts as finished at
// once, whatever its class, and only once.
TEST_F(TabSceneTest, PageWithoutChildrenCountsAsFinishedAtOnce) {
  for (const char* pageType : {"BaseNode", "ControlNode", "SceneNode"}) {
    SCOPED_TRACE(pageType);
    TearDown();
    SetUp();
    std::string xml = "<SceneNode Type=\"TabSceneNode\"><Properties>" + nameXml("Tabs") + tabKeys(2, 0, false) +
                      "</Properties>" + pageXml(1, 2, pageType, true) + pageXml(2, 2) + buttonXml(1) + buttonXml(2) +
                      "</SceneNode>";
    load(xml);
    attach();
    EXPECT_EQ(tabs->getPendingPages(), 0u);
    update(20);
    EXPECT_EQ(take(), (Strings{"Tab1 49 >Tab1", "Tab1 51 >Tab1", "Scene 51 >Tab1", "Tab1 50 >Tab1", "Scene 50 >Tab1"}));

    // Leaving the empty page: it is hidden at once, and the switch waits for Tab2 alone.
    tabs->selectTab(1, false);
    EXPECT_FALSE(page(0)->isVisible());
    EXPECT_EQ(tabs->getPendingPages(), 1u);
    ASSERT_TRUE(finishSwitch());
    // Arriving at it: only Tab2's leaving state is awaited.
    tabs->selectTab(0, false);
    EXPECT_EQ(tabs->getPendingPages(), 1u);
    ASSERT_TRUE(finishSwitch());
    EXPECT_EQ(pagesVisible(), (std::vector<bool>{true, false}));
  }
}

TEST_F(TabSceneTest, SelectingTheActiveTabDoesNothingUnlessForced) {
  load(tabSceneXml(3, 1));
  attach();
  ASSERT_TRUE(finishSwitch());
  take();

  PropertyHolder same;
  makeIntProperty(same, 1);
  tabs->setProperty("ActiveTabIndex", same);
  update(20);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(tabs->getPendingPages(), 0u);

  tabs->selectTab(1, true);
  EXPECT_EQ(tabs->getTransitionState(), nameId("Default"));
  EXPECT_EQ(tabs->getPreviousTab(), -1);
  EXPECT_EQ(panelState(1), "Default");
  ASSERT_TRUE(finishSwitch());
  EXPECT_EQ(take(), (Strings{"Tab2 49 >Tab2", "Tab2 51 >Tab2", "Scene 51 >Tab2", "Tab2 50 >Tab2", "Scene 50 >Tab2"}));

  // Indexes without a page select nothing.
  for (s32 index : {-1, 3, 7}) tabs->selectTab(index, true);
  EXPECT_EQ(tabs->getActiveTabIndex(), 1);
  EXPECT_EQ(tabs->getPendingPages(), 0u);
}

TEST_F(TabSceneTest, HideTabButtonOnSelectHidesOnlyTheActiveTabsButton) {
  load(tabSceneXml(3, 1, true));
  attach();
  EXPECT_EQ(buttonsVisible(), (std::vector<bool>{true, false, true}));
  ASSERT_TRUE(finishSwitch());

  pressAt(buttonX(3), kButtonY);
  update(20);
  EXPECT_EQ(tabs->getActiveTabIndex(), 2);
  EXPECT_EQ(buttonsVisible(), (std::vector<bool>{true, true, false}));
  ASSERT_TRUE(finishSwitch());
  EXPECT_EQ(buttonsVisible(), (std::vector<bool>{true, true, false}));
}

// A new switch started while one runs must not leave the page that the first was leaving shown.
TEST_F(TabSceneTest, SwitchCutShortHidesThePageItWasLeaving) {
  load(tabSceneXml(3, 0));
  attach();
  ASSERT_TRUE(finishSwitch());
  tabs->selectTab(1, false);
  update(20);
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{true, true, false}));
  tabs->selectTab(2, false);
  EXPECT_EQ(tabs->getTransitionState(), nameId("2To3"));
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{false, true, true}));
  ASSERT_TRUE(finishSwitch());
  EXPECT_EQ(pagesVisible(), (std::vector<bool>{false, false, true}));
}

// Replaying the running state stops its run first; that stop's notice must not count as the new
// run's end, so the switch lasts the whole state and ends once.
TEST_F(TabSceneTest, AReplayedStateRunsToItsEndBeforeTheSwitchEnds) {
  load(tabSceneXml(3, 1));
  attach();
  update(20);
  update(20);
  ASSERT_EQ(tabs->getPendingPages(), 1u);
  take();

  tabs->selectTab(1, true);
  EXPECT_EQ(tabs->getPendingPages(), 1u);
  EXPECT_EQ(tabs->getTransitionState(), nameId("Default"));
  EXPECT_EQ(panelState(1), "Default");
  int elapsed = 0;
  for (; elapsed < 2000 && tabs->getPendingPages() > 0; elapsed += 20) update(20);
  EXPECT_GE(elapsed, 100);
  update(20);
  EXPECT_EQ(take(), (Strings{"Tab2 49 >Tab2", "Tab2 51 >Tab2", "Scene 51 >Tab2", "Tab2 50 >Tab2", "Scene 50 >Tab2"}));
}

TEST_F(TabSceneTest, ActiveTabIsDrawnInTheLastTabsPlace) {
  load(tabSceneXml(3, 1, false, "<SceneNode Type=\"TestBox\"><Properties>" + nameXml("Extra") + "</Properties></SceneNode>"));
  attach();
  ASSERT_TRUE(finishSwitch());
  tabs->selectTab(0, false);

  // Mid-switch Tab2 and Tab1 both show; children are Tab1 Tab2 Tab3 Extra Tab1Button ...
  array<SRenderItem> items;
  tabs->collectRenderItems(items);
  Strings order;
  for (u32 i = 0; i < items.size(); ++i) {
    CBaseNode* node = items[i].node;
    order.push_back(node->getName() == nameId("Extra") ? "Extra" : textOf(node->getParent()));
  }
  EXPECT_EQ(order, (Strings{"Tab2", "Tab1", "Extra", "Tab2Button", "Tab3Button", "Tab1Button"}));
}

TEST_F(TabSceneTest, WithoutTabsNothingIsSelectedAndOtherEventsReachEveryChildInOrder) {
  load("<SceneNode Type=\"TabSceneNode\"><Properties>" + nameXml("Tabs") + "</Properties>" + pageXml(1, 1) +
       pageXml(2, 1) + buttonXml(1) + "</SceneNode>");
  for (u32 i = 0; i < tabs->getChildCount(); ++i) watch(tabs->getChild(i));
  attach();
  update(20);
  EXPECT_EQ(tabs->getActiveTabIndex(), -1);
  EXPECT_EQ(tabs->getPage(0), nullptr);
  take();

  CEventTemplateCollectionChanged* changed = new CEventTemplateCollectionChanged(nullptr);
  tabs->sendEventToChildren(SendMode::Self, changed);
  changed->drop();
  EXPECT_EQ(take(), (Strings{"Tab1 43", "Tab2 43", "Tab1Button 43"}));
  CEventMouseInputLMouseDown* down = new CEventMouseInputLMouseDown(buttonX(1), kButtonY);
  tabs->sendEventToChildren(SendMode::ChildrenThenSelf, down);
  down->drop();
  EXPECT_TRUE(take().empty());
}

// --- file keys, without a scene manager ---

class TabSceneFile : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installTestBox(); }
};

TEST_F(TabSceneFile, KeysRoundTripThroughASavedSceneAndTheClonedTabsFindTheirOwnPages) {
  CBaseNode* loaded = loadText(tabSceneXml(3, 2, true));
  CTabSceneNode* tabs = castToTabSceneNode(loaded);
  ASSERT_NE(tabs, nullptr);
  for (s32 kind : {8, 6, 5, 0}) EXPECT_TRUE(tabs->isKindOf(kind)) << kind;
  EXPECT_FALSE(tabs->isKindOf(9));
  // Read only: nothing is selected before attachment.
  EXPECT_EQ(tabs->getActiveTabIndex(), 2);
  EXPECT_EQ(tabs->getPendingPages(), 0u);
  EXPECT_TRUE(tabs->getPage(0)->isVisible());

  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"tabs.qscn"), 256);
  ASSERT_TRUE(saveSceneFile(file, tabs, nullptr));
  std::string bytes(static_cast<size_t>(file->getSize()), '\0');
  file->seek(0);
  file->read(bytes.data(), file->getSize());
  file->drop();
  u8* copy = new u8[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  io::IReadFile* again = io::createMemoryReadFile(copy, static_cast<s32>(bytes.size()), stringw(u"tabs.qscn"), true);
  CTabSceneNode* reread = castToTabSceneNode(loadSceneFile(again, nullptr, stringw(u"tabs.qscn"), nullptr));
  again->drop();
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->getTabsCount(), 3);
  EXPECT_EQ(reread->getActiveTabIndex(), 2);
  EXPECT_TRUE(reread->getHideTabButtonOnSelect());
  EXPECT_EQ(reread->getTabButton(2)->getName(), nameId("Tab3Button"));
  reread->drop();

  CTabSceneNode* copyOfTabs = castToTabSceneNode(tabs->clone(nullptr, nullptr));
  ASSERT_NE(copyOfTabs, nullptr);
  EXPECT_EQ(copyOfTabs->getTabsCount(), 3);
  EXPECT_EQ(copyOfTabs->getActiveTabIndex(), 2);
  EXPECT_TRUE(copyOfTabs->getHideTabButtonOnSelect());
  ASSERT_NE(copyOfTabs->getPage(1), nullptr);
  EXPECT_EQ(copyOfTabs->getPage(1)->getParent(), copyOfTabs);
  EXPECT_EQ(copyOfTabs->getTabButton(1)->getParent(), copyOfTabs);
  copyOfTabs->drop();
  tabs->drop();
}

TEST_F(TabSceneFile, DefaultsAreNotWrittenAndValuesOfAnotherTypeReadAsZero) {
  CTabSceneNode tabs(nullptr, nullptr, nullptr);
  CPropertyCollection plain;
  tabs.serialize(plain);
  for (const char* key : {"TabsCount", "ActiveTabIndex", "HideTabButtonOnSelect"})
    EXPECT_FALSE(plain.hasProperty(key)) << key;

  CPropertyCollection odd;
  odd.setBool("TabsCount", true);
  odd.setFloat("ActiveTabIndex", 2.0f);
  odd.setInt("HideTabButtonOnSelect", 1);
  tabs.deserialize(odd);
  EXPECT_EQ(tabs.getTabsCount(), 0);
  EXPECT_EQ(tabs.getActiveTabIndex(), 0);
  EXPECT_FALSE(tabs.getHideTabButtonOnSelect());

  CPropertyCollection written;
  tabs.serialize(written);
  ASSERT_TRUE(written.hasProperty("ActiveTabIndex"));
  EXPECT_EQ(propertyToInt(written.getProperty("ActiveTabIndex")), 0);
  EXPECT_FALSE(written.hasProperty("TabsCount"));
}

}  // namespace
