// Scene files through the real XML reader and writer: round trips of whole trees, the root and
// child creation rules, sub-scenes loaded through a content manager with relative paths, and the
// refusal of files that include themselves or nest too deeply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLWriter.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/PropertyAnimators.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using scenetest::id;

namespace {

// The memory file gets a heap copy of the text rather than the string's own storage, whose
// lifetime ends with the string.
io::IReadFile* memoryFileOf(const std::string& text, const stringw& fileName) {
  u8* copy = new u8[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  return io::createMemoryReadFile(copy, static_cast<s32>(text.size()), fileName, true);
}

// Loads a document from text as the scene processor would.
CBaseNode* loadText(const std::string& xml, IContentManager* manager, const stringw& path,
                    CNodeFactory* factory = nullptr) {
  // The same path names the file and is passed to the loader, so relative File and Uses paths
  // resolve against that path's folder.
  io::IReadFile* file = memoryFileOf(xml, path);
  // A null factory still loads the engine's own node types, as the tests that pass none show.
  CBaseNode* root = loadSceneFile(file, manager, path, factory);
  file->drop();
  return root;
}

// The bytes a save writes, and the same document as ASCII for looking at the markup.
struct SavedScene {
  std::vector<u8> bytes;
  std::string text;
};

SavedScene saveToMemory(CBaseNode* root, IContentManager* manager, const stringw& path) {
  io::CVirtualFile* file = new io::CVirtualFile(path, 256);
  // EXPECT rather than ASSERT, so a failed save still returns whatever was written.
  EXPECT_TRUE(saveSceneFile(file, root, manager));
  SavedScene saved;
  // Writing left the position at the end; the size is taken first, then the file is rewound to
  // read everything back.
  saved.bytes.resize(static_cast<size_t>(file->getSize()));
  file->seek(0);
  file->read(saved.bytes.data(), file->getSize());
  file->drop();
  // UTF-16LE after a two-byte mark; everything the tests write is ASCII.
  for (size_t i = 2; i + 1 < saved.bytes.size(); i += 2) saved.text += static_cast<char>(saved.bytes[i]);
  return saved;
}

CBaseNode* reload(const SavedScene& saved, IContentManager* manager, const stringw& path) {
  // Reloads from the saved bytes, not the ASCII text, so the loader sees the real UTF-16 document.
  // No factory is passed.
  u8* copy = new u8[saved.bytes.size()];
  std::memcpy(copy, saved.bytes.data(), saved.bytes.size());
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(saved.bytes.size()), path, true);
  CBaseNode* root = loadSceneFile(file, manager, path, nullptr);
  file->drop();
  return root;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Each search resumes one past the last hit, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The real content manager over scene files the test writes into its working folder; it notes
// every 'snod' path asked for, resolved.
class SceneTextManager : public content::CContentManager {
public:
  // No video driver is passed. The folder is held by reference and must outlive the manager.
  SceneTextManager(const test::ContentFolder& folder, io::IFileSystem* fileSystem,
                   content::CContentProcessorsManager* processors)
      : CContentManager(nullptr, fileSystem, processors), folder(folder) {}

  // Writes the XML to disk under the test folder, where the real manager later finds it by path.
  void addScene(const stringw& path, const std::string& xml) { folder.write(test::narrow(path), xml); }

  IContentObject* getContent(ContentType type, const stringw& path, bool relative) override {
    // Relative requests are recorded after getAbsolutePath, so the list shows which folder each
    // File path resolved against. Empty paths and other content types are not recorded.
    if (type == ContentTypes::SceneNode && !path.empty()) sceneRequests.push_back(relative ? getAbsolutePath(path) : path);
    return CContentManager::getContent(type, path, relative);
  }

  // Tests expect 1 after each load, meaning every search path a load adds, refused or not, has
  // been removed again.
  u32 getSearchPathDepth() const { return getSearchPathCount(); }

  std::vector<stringw> sceneRequests;

private:
  const test::ContentFolder& folder;
};

// Counts error lines while it lives.
class ErrorCounter {
public:
  // Only one observer is held at a time, and the destructor resets it to null rather than to any
  // earlier observer. Counters must therefore not overlap.
  ErrorCounter() { CLogger::setObserver(&observe, this); }
  ~ErrorCounter() { CLogger::setObserver(nullptr, nullptr); }
  ErrorCounter(const ErrorCounter&) = delete;
  ErrorCounter& operator=(const ErrorCounter&) = delete;

  std::vector<stringw> errors;

private:
  static void observe(void* context, s32 level, const stringw& text) {
    // Only ELL_ERROR lines are kept; other levels are ignored.
    if (level == ELL_ERROR) static_cast<ErrorCounter*>(context)->errors.push_back(text);
  }
};

// A plain substring search. An empty part matches at position 0, and a part longer than the text
// never matches.
bool contains(const stringw& text, const stringw& part) {
  if (part.size() > text.size()) return false;
  for (u32 i = 0; i + part.size() <= text.size(); ++i) {
    bool same = true;
    for (u32 j = 0; j < part.size() && same; ++j) same = text[i + j] == part[j];
    if (same) return true;
  }
  return false;
}

// Records when its properties are read and when it is told it is loaded.
class RecordingNode : public CBaseNode {
public:
  RecordingNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager) : CBaseNode(key, parent, manager) {}

  // Reads through the base class first, then notes whether the node was already attached. The
  // tests use this to show children get their parent before their properties are read.
  void deserialize(const CPropertyCollection& collection) override {
    CBaseNode::deserialize(collection);
    hadParentWhenRead = getParent() != nullptr;
  }
  // The list is shared by every RecordingNode, in the order onLoaded runs, and must be cleared
  // before each test that uses it.
  void onLoaded() override { loadedOrder().push_back(getName()); }

  static std::vector<NameId>& loadedOrder() {
    static std::vector<NameId> order;
    return order;
  }

  bool hadParentWhenRead = false;
};

// One chain of depth BaseNode elements, each inside the previous. For example, nested(2) is two
// open tags followed by two close tags.
std::string nested(u32 depth) {
  std::string xml;
  for (u32 i = 0; i < depth; ++i) xml += "<SceneNode Type=\"BaseNode\">";
  for (u32 i = 0; i < depth; ++i) xml += "</SceneNode>";
  return xml;
}

// Follows first children only, counting the root and each first child below it. A lone node gives
// 1 and null gives 0.
u32 chainDepth(CBaseNode* node) {
  u32 depth = 0;
  for (; node; node = node->getChildCount() ? node->getChild(0) : nullptr) ++depth;
  return depth;
}

class SceneFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Installs the scene and content services once for the suite, before any fixture builds its
    // manager.
    installSceneServices();
    content::installContentServices();
    // Atlas collections are read by a test processor here, which sees what the scene asks for.
    content::CContentProcessorsManager::installProcessor(ContentTypes::AtlasTextureCollection, nullptr);
  }

  // Drops the manager first, then the processors and file system it was built on.
  ~SceneFileTest() override {
    manager->drop();
    processors->drop();
    fileSystem->drop();
  }

  // Declared first, so it is built before the manager that refers to it, and it outlives the
  // destructor's drops.
  test::ContentFolder folder;
  io::IFileSystem* fileSystem = io::createFileSystem(nullptr);
  content::CContentProcessorsManager* processors =
      new content::CContentProcessorsManager(nullptr, nullptr, fileSystem, EngineServices::get()->getNodeFactory());
  SceneTextManager* manager = new SceneTextManager(folder, fileSystem, processors);
};

// --- round trips ---

TEST_F(SceneFileTest, RoundTripKeepsOrderNamesPropertiesAndStates) {
  // The root's key names this manager and path, and the loaded root is expected to carry the same
  // key.
  const ContentKey key(manager, stringw(u"scenes/built.qscn"));
  RefHolder<CBaseNode> root(new CSceneNode(&key, nullptr, nullptr));
  root->setName(id("Root"));

  // Each child is attached through its constructor and dropped at once, leaving the parent's
  // reference as the owner.
  CBaseNode* a = new CBaseNode(nullptr, root.get(), nullptr);
  a->drop();
  a->setName(id("A"));
  a->setPosition(vector3df(10.0f, 20.5f, 5.0f));
  a->setVisible(false);
  CBaseNode* a1 = new CControlNode(nullptr, a, nullptr);
  a1->drop();
  a1->setName(id("A1"));
  a1->setTintColor(SColor(0x80FF0000u));

  CBaseNode* b = new CTemplateCollectionNode(nullptr, root.get(), nullptr);
  b->drop();
  b->setName(id("B"));
  b->setCanBeHit(false);
  b->setLayoutField(NodeLayoutShift::AlignmentX, 3);
  b->setLayoutField(NodeLayoutShift::SizePolicyY, 2);
  b->setBubbleAnimStateEvents(true);
  b->setChildrenClipped(true);
  b->setScale(vector3df(2.0f, 2.0f, 1.0f));
  b->setRotation(vector3df(0.0f, 0.0f, 45.0f));
  b->setBounds(vector3df(300.0f, 40.0f, 0.0f));
  b->setPivotPoint(vector2df(5.0f, 6.0f));
  // DebugDataVisible is set so the save writes it; the load below shows it is ignored on read.
  b->setDebugDataVisible(true);

  CBaseNode* c = new CBaseNode(nullptr, root.get(), nullptr);
  c->drop();
  c->setName(id("C"));
  CNodeState* show = new CNodeState(id("Show"));
  show->setNextState(id("Hide"));
  // Show gets a SetProps start animator with Visible=true, so the file holds a state with an
  // animator and a NextState.
  CSetPropsAnimator* setProps = new CSetPropsAnimator();
  CPropertyCollection* values = new CPropertyCollection();
  values->setBool("Visible", true);
  setProps->setProperties(values);
  values->drop();
  show->addStartAnimator(setProps);
  setProps->drop();
  c->addState(show);
  show->drop();
  CNodeState* hide = new CNodeState(id("Hide"));
  c->addState(hide);
  hide->drop();
  c->setDefaultState(id("Show"));

  // d has neither name nor children and comes back with name id -1.
  CBaseNode* d = new CBaseNode(nullptr, root.get(), nullptr);
  d->drop();

  // Saved and reloaded through the same manager under the same path, so the key comparisons below
  // are meaningful.
  const SavedScene saved = saveToMemory(root.get(), manager, stringw(u"scenes/built.qscn"));
  RefHolder<CBaseNode> loaded(reload(saved, manager, stringw(u"scenes/built.qscn")));
  ASSERT_NE(loaded.get(), nullptr);

  EXPECT_EQ(loaded->getTypeId(), NodeClassId::Scene);
  EXPECT_EQ(loaded->getName(), id("Root"));
  EXPECT_EQ(loaded->getContentKey().getOwner(), manager);
  EXPECT_EQ(loaded->getContentKey().getName(), stringw(u"scenes/built.qscn"));
  ASSERT_EQ(loaded->getChildCount(), 4u);

  CBaseNode* la = loaded->getChild(0);
  EXPECT_EQ(la->getName(), id("A"));
  EXPECT_EQ(la->getTypeId(), NodeClassId::Base);
  EXPECT_TRUE(la->getPosition().equals(vector3df(10.0f, 20.5f, 5.0f)));
  EXPECT_FALSE(la->isVisible());
  // Nodes made from elements carry the manager and no path.
  EXPECT_EQ(la->getContentKey().getOwner(), manager);
  // A key name id of -1 is how a node made from an element, with no file of its own, shows up.
  EXPECT_EQ(la->getContentKey().getNameId(), -1);
  ASSERT_EQ(la->getChildCount(), 1u);
  EXPECT_EQ(la->getChild(0)->getTypeId(), NodeClassId::Control);
  EXPECT_EQ(la->getChild(0)->getName(), id("A1"));
  EXPECT_EQ(la->getChild(0)->getTintColor().value, 0x80FF0000u);

  CBaseNode* lb = loaded->getChild(1);
  EXPECT_EQ(lb->getName(), id("B"));
  EXPECT_EQ(lb->getTypeId(), NodeClassId::TemplateCollection);
  EXPECT_FALSE(lb->getCanBeHit());
  // The layout is compared as the whole value from the original node, covering the alignment, size
  // policy and default fields together.
  EXPECT_EQ(lb->getNodeLayout(), b->getNodeLayout());
  EXPECT_TRUE(lb->getBubbleAnimStateEvents());
  EXPECT_TRUE(lb->isChildrenClipped());
  EXPECT_TRUE(lb->getScale().equals(vector3df(2.0f, 2.0f, 1.0f)));
  EXPECT_TRUE(lb->getRotation().equals(vector3df(0.0f, 0.0f, 45.0f)));
  EXPECT_TRUE(lb->getBounds().equals(vector3df(300.0f, 40.0f, 0.0f)));
  EXPECT_EQ(lb->getPivotPoint().x, 5.0f);
  EXPECT_EQ(lb->getPivotPoint().y, 6.0f);
  // Written, but not read back.
  EXPECT_FALSE(lb->isDebugDataVisible());

  CBaseNode* lc = loaded->getChild(2);
  EXPECT_EQ(lc->getName(), id("C"));
  EXPECT_EQ(lc->getDefaultState(), id("Show"));
  // Loading alone enters no state.
  EXPECT_EQ(lc->getCurrentState(), nullptr);
  CNodeState* loadedShow = lc->getState(id("Show"));
  ASSERT_NE(loadedShow, nullptr);
  EXPECT_EQ(loadedShow->getOwner(), lc);
  EXPECT_EQ(loadedShow->getNextState(), id("Hide"));
  ASSERT_EQ(loadedShow->getStartAnimators().size(), 1u);
  EXPECT_EQ(loadedShow->getStartAnimators()[0]->getTypeId(), CSetPropsAnimator::kTypeId);
  ASSERT_NE(lc->getState(id("Hide")), nullptr);
  // An unset next state reads back as id -1.
  EXPECT_EQ(lc->getState(id("Hide"))->getNextState().getId(), -1);

  EXPECT_EQ(loaded->getChild(3)->getName().getId(), -1);
  EXPECT_EQ(loaded->getChild(3)->getChildCount(), 0u);

  // Only what is not read back (DebugDataVisible) differs in a second save.
  b->setDebugDataVisible(false);
  // With the one unread flag cleared on the original, the original tree and the reloaded tree save
  // to identical bytes.
  const SavedScene first = saveToMemory(root.get(), manager, stringw(u"scenes/built.qscn"));
  const SavedScene second = saveToMemory(loaded.get(), manager, stringw(u"scenes/built.qscn"));
  EXPECT_EQ(first.bytes, second.bytes);
  EXPECT_EQ(manager->getSearchPathDepth(), 1u);
}

TEST_F(SceneFileTest, WriterOmitsDefaultsAndNeverWritesUsesOverridesOrFiles) {
  // The sub-scene has a Name and one empty child. Once included, both are written inline.
  manager->addScene(stringw(u"scenes/parts/part.qscn"),
                    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Part\"/></Properties>"
                    "<SceneNode Type=\"BaseNode\"/></SceneNode>");
  // The root has an unregistered ClassOverride, a Uses element, an empty BaseNode child written
  // with an end tag, and a File child resolving to scenes/parts/part.qscn.
  RefHolder<CBaseNode> root(loadText(
      "<?xml version=\"1.0\"?>\n"
      "<SceneNode Type=\"SceneNode\" ClassOverride=\"NotAClass\">\n"
      "  <Uses><AtlasTextureCollection Value=\"atlas/ui.xml\"/></Uses>\n"
      "  <SceneNode Type=\"BaseNode\"></SceneNode>\n"
      "  <SceneNode File=\"parts/part.qscn\"/>\n"
      "</SceneNode>\n",
      manager, stringw(u"scenes/main.qscn")));
  ASSERT_NE(root.get(), nullptr);
  // An unregistered override falls back to Type.
  EXPECT_EQ(root->getTypeId(), NodeClassId::Scene);
  // The two children are the empty BaseNode and the loaded part; Uses adds no node.
  ASSERT_EQ(root->getChildCount(), 2u);

  // Saved under a different path to show that the output does not depend on where the tree came
  // from.
  const std::string text = saveToMemory(root.get(), manager, stringw(u"scenes/copy.qscn")).text;
  EXPECT_EQ(text.find("<?xml"), 0u);
  EXPECT_EQ(countOf(text, "<SceneNode Type=\"SceneNode\">"), 1u);
  // Three BaseNode elements: the empty child, the part's root and the part's own child.
  EXPECT_EQ(countOf(text, "<SceneNode Type=\"BaseNode\">"), 3u);
  // Every node has an end tag, the sub-scene is written inline.
  EXPECT_EQ(countOf(text, "</SceneNode>"), 4u);
  EXPECT_EQ(countOf(text, "/>"), 1u);  // only the Name value of the former sub-scene
  // Only the former sub-scene has a non-default property, its Name, so there is a single
  // Properties element.
  EXPECT_EQ(countOf(text, "<Properties>"), 1u);
  EXPECT_EQ(countOf(text, "Value=\"Part\""), 1u);
  // No node has states, so no States element is written.
  EXPECT_EQ(text.find("States"), std::string::npos);
  EXPECT_EQ(text.find("Uses"), std::string::npos);
  EXPECT_EQ(text.find("ClassOverride"), std::string::npos);
  EXPECT_EQ(text.find("File"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST_F(SceneFileTest, TemplateRootAndNullArgumentsWriteNothing) {
  RefHolder<CBaseNode> node(new CBaseNode(nullptr, nullptr, nullptr));
  node->setTemplateRoot(true);
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"out.qscn"), 64);
  io::IXMLWriter* writer = io::createXMLWriter(file);
  // A template root writes nothing, not even its own element, so the file stays empty.
  node->saveToXml(writer);
  writer->drop();
  EXPECT_EQ(file->getSize(), 0);

  // A null root or a null file makes saving fail; a null file also loads nothing.
  EXPECT_FALSE(saveSceneFile(file, nullptr, manager));
  EXPECT_FALSE(saveSceneFile(nullptr, node.get(), manager));
  file->drop();
  EXPECT_EQ(loadSceneFile(nullptr, manager, stringw(u"x.qscn"), nullptr), nullptr);
}

// --- creating nodes ---

TEST_F(SceneFileTest, RootComesFromOverrideThenTypeAndNeedsRegisteredType) {
  // A registered ClassOverride is chosen over Type.
  RefHolder<CBaseNode> overridden(loadText("<SceneNode Type=\"BaseNode\" ClassOverride=\"TemplateCollectionNode\"/>",
                                           manager, stringw(u"a.qscn")));
  ASSERT_NE(overridden.get(), nullptr);
  EXPECT_EQ(overridden->getTypeId(), NodeClassId::TemplateCollection);

  // When neither name is registered the whole file is refused, even with valid children.
  EXPECT_EQ(loadText("<SceneNode Type=\"Nope\" ClassOverride=\"AlsoNope\"><SceneNode Type=\"BaseNode\"/></SceneNode>",
                     manager, stringw(u"b.qscn")),
            nullptr);
  // The root element must be SceneNode, and empty text loads nothing.
  EXPECT_EQ(loadText("<Scene Type=\"BaseNode\"/>", manager, stringw(u"c.qscn")), nullptr);
  EXPECT_EQ(loadText("", manager, stringw(u"d.qscn")), nullptr);
  EXPECT_EQ(manager->getSearchPathDepth(), 1u);
}

TEST_F(SceneFileTest, ChildrenAreAttachedBeforeReadingAndLoadedBeforeTheirParents) {
  // A local factory knows RecordingNode, which the engine's own factory does not.
  RefHolder<CNodeFactory> factory(new CNodeFactory());
  factory->registerNodeType(u"RecordingNode", &CNodeFactory::createNodeOf<RecordingNode>);
  RecordingNode::loadedOrder().clear();

  // B's Type is unknown, but its ClassOverride is registered, so it is still created.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"RecordingNode\"><Properties><string Name=\"Name\" Value=\"Root\"/></Properties>"
      "  <SceneNode Type=\"RecordingNode\"><Properties><string Name=\"Name\" Value=\"A\"/></Properties>"
      "    <SceneNode Type=\"RecordingNode\"><Properties><string Name=\"Name\" Value=\"A1\"/></Properties>"
      "    </SceneNode>"
      "  </SceneNode>"
      "  <SceneNode Type=\"Unknown\" ClassOverride=\"RecordingNode\">"
      "    <Properties><string Name=\"Name\" Value=\"B\"/></Properties></SceneNode>"
      "</SceneNode>",
      manager, stringw(u"r.qscn"), factory.get()));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_EQ(root->getChildCount(), 2u);
  EXPECT_TRUE(static_cast<RecordingNode*>(root->getChild(0))->hadParentWhenRead);
  EXPECT_TRUE(static_cast<RecordingNode*>(root->getChild(0)->getChild(0))->hadParentWhenRead);
  EXPECT_EQ(root->getChild(1)->getName(), id("B"));

  // onLoaded runs children before parents, with siblings in document order: A1, then A, then B,
  // and Root last.
  const std::vector<NameId> expected = {id("A1"), id("A"), id("B"), id("Root")};
  EXPECT_EQ(RecordingNode::loadedOrder(), expected);
}

TEST_F(SceneFileTest, UnregisteredChildTypeMergesIntoItsParent) {
  // The child has an unregistered Type and no override. Its properties and its own child are still
  // read.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"BaseNode\">"
      "  <SceneNode Type=\"NoSuchNode\">"
      "    <Properties><string Name=\"Name\" Value=\"Merged\"/></Properties>"
      "    <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Inner\"/></Properties></SceneNode>"
      "  </SceneNode>"
      "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Late\"/></Properties></SceneNode>"
      "</SceneNode>",
      manager, stringw(u"m.qscn")));
  ASSERT_NE(root.get(), nullptr);
  // The unknown node's properties and children land on the parent, and its end tag ends the
  // parent's element: the later sibling is never read.
  EXPECT_EQ(root->getName(), id("Merged"));
  ASSERT_EQ(root->getChildCount(), 1u);
  EXPECT_EQ(root->getChild(0)->getName(), id("Inner"));
}

TEST_F(SceneFileTest, EmptyChildElementReadsOnIntoItsParentsContent) {
  // Inside Parent, a self-closing child is followed by a Properties element and then Parent's end
  // tag.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"BaseNode\">"
      "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Parent\"/></Properties>"
      "    <SceneNode Type=\"BaseNode\"/>"
      "    <Properties><string Name=\"Name\" Value=\"Swallowed\"/></Properties>"
      "  </SceneNode>"
      "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Sibling\"/></Properties>"
      "  </SceneNode>"
      "</SceneNode>",
      manager, stringw(u"e.qscn")));
  ASSERT_NE(root.get(), nullptr);
  // The empty element's node takes the parent's remaining content and end tag, so the parent
  // goes on to read its own next sibling as a child.
  ASSERT_EQ(root->getChildCount(), 1u);
  CBaseNode* parent = root->getChild(0);
  EXPECT_EQ(parent->getName(), id("Parent"));
  ASSERT_EQ(parent->getChildCount(), 2u);
  EXPECT_EQ(parent->getChild(0)->getName(), id("Swallowed"));
  EXPECT_EQ(parent->getChild(1)->getName(), id("Sibling"));
}

// --- states ---

TEST_F(SceneFileTest, StatesFirstOfANameWinsAndALaterStatesElementReplaces) {
  // The root's States holds a DefaultState property, a second Idle and Gone. The child has three
  // States elements in a row, the last empty, and then a named child.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"BaseNode\">"
      "  <States>"
      "    <Properties><string Name=\"DefaultState\" Value=\"Idle\"/></Properties>"
      "    <State Name=\"Idle\" NextState=\"First\"/>"
      "    <State Name=\"Idle\" NextState=\"Second\"></State>"
      "    <State Name=\"Gone\"></State>"
      "  </States>"
      "  <SceneNode Type=\"BaseNode\">"
      "    <States><State Name=\"Old\"/></States>"
      "    <States><State Name=\"New\"></State></States>"
      "    <States/>"
      "    <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"AfterEmpty\"/></Properties>"
      "    </SceneNode>"
      "  </SceneNode>"
      "</SceneNode>",
      manager, stringw(u"s.qscn")));
  ASSERT_NE(root.get(), nullptr);
  // The DefaultState property read inside States sets the node's default state.
  EXPECT_EQ(root->getDefaultState(), id("Idle"));
  ASSERT_NE(root->getState(id("Idle")), nullptr);
  // The first Idle is kept, with NextState First, and the second is dropped.
  EXPECT_EQ(root->getState(id("Idle"))->getNextState(), id("First"));
  EXPECT_NE(root->getState(id("Gone")), nullptr);
  EXPECT_EQ(root->getCurrentState(), nullptr);

  ASSERT_EQ(root->getChildCount(), 1u);
  CBaseNode* child = root->getChild(0);
  // Each States element starts afresh; an empty one leaves none and reads nothing beyond itself.
  EXPECT_EQ(child->getState(id("Old")), nullptr);
  EXPECT_EQ(child->getState(id("New")), nullptr);
  ASSERT_EQ(child->getChildCount(), 1u);
  EXPECT_EQ(child->getChild(0)->getName(), id("AfterEmpty"));
}

// --- content through the manager ---

TEST_F(SceneFileTest, UsesLoadsAtlasCollectionsRelativeToTheFile) {
  // NotCached means every request reaches the processor, so its load list shows each read.
  test::CTestProcessor* atlases = new test::CTestProcessor(ContentTypes::AtlasTextureCollection, ContentFlags::NotCached);
  processors->registerProcessor(atlases);
  atlases->drop();
  // Written under scenes/, since the Uses path is relative to scenes/main.qscn.
  folder.write("scenes/atlas/ui.xml", "atlas");
  // The Other entry is ignored. The empty Uses element loads nothing and does not swallow the
  // following child.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"BaseNode\">"
      "  <Uses><AtlasTextureCollection Value=\"atlas/ui.xml\"/><Other Value=\"x\"/></Uses>"
      "  <Uses/>"
      "  <SceneNode Type=\"BaseNode\"/>"
      "</SceneNode>",
      manager, stringw(u"scenes/main.qscn")));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(root->getChildCount(), 1u);

  // Read once, relative to the scene file's folder.
  EXPECT_EQ(atlases->loads, std::vector<std::string>{"scenes/atlas/ui.xml"});
}

TEST_F(SceneFileTest, SubScenesResolveAgainstTheirOwnFilesFolder) {
  // main's File child is written with an explicit end tag and followed by Lost.
  manager->addScene(stringw(u"scenes/main.qscn"),
                    "<SceneNode Type=\"SceneNode\">"
                    "  <SceneNode File=\"parts/button.qscn\"></SceneNode>"
                    "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Lost\"/></Properties>"
                    "  </SceneNode>"
                    "</SceneNode>");
  // ../common paths resolve against scenes/parts, the including file's own folder, not main's
  // folder.
  manager->addScene(stringw(u"scenes/parts/button.qscn"),
                    "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"Button\"/></Properties>"
                    "  <SceneNode File=\"../common/missing.qscn\"/>"
                    "  <SceneNode File=\"../common/icon.qscn\"/>"
                    "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Label\"/></Properties>"
                    "  </SceneNode>"
                    "</SceneNode>");
  manager->addScene(stringw(u"scenes/common/icon.qscn"),
                    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Icon\"/></Properties>"
                    "</SceneNode>");

  IContentObject* content = manager->getContent(ContentTypes::SceneNode, stringw(u"scenes/main.qscn"), true);
  RefHolder<CBaseNode> root(contentToNode(content));
  ASSERT_NE(root.get(), nullptr);

  // Requests in load order, each resolved against the folder of the file that names it. The
  // missing file is still asked for.
  const std::vector<stringw> requests = {stringw(u"scenes/main.qscn"), stringw(u"scenes/parts/button.qscn"),
                                         stringw(u"scenes/common/missing.qscn"),
                                         stringw(u"scenes/common/icon.qscn")};
  EXPECT_EQ(manager->sceneRequests, requests);
  EXPECT_EQ(manager->getSearchPathDepth(), 1u);

  // A File element written with an end tag ends the parent's element there.
  ASSERT_EQ(root->getChildCount(), 1u);
  CBaseNode* button = root->getChild(0);
  EXPECT_EQ(button->getName(), id("Button"));
  EXPECT_EQ(button->getTypeId(), NodeClassId::Control);
  EXPECT_EQ(button->getContentKey().getName(), stringw(u"scenes/parts/button.qscn"));
  // Only its parent holds the loaded sub-scene; the load leaves no extra reference behind.
  EXPECT_EQ(button->getReferenceCount(), 1);
  // The missing sub-scene is skipped; the others keep their order.
  ASSERT_EQ(button->getChildCount(), 2u);
  EXPECT_EQ(button->getChild(0)->getName(), id("Icon"));
  EXPECT_EQ(button->getChild(0)->getContentKey().getName(), stringw(u"scenes/common/icon.qscn"));
  EXPECT_EQ(button->getChild(1)->getName(), id("Label"));
}

TEST_F(SceneFileTest, SubScenesNeedAManager) {
  // Without a manager the File child is skipped, while the BaseNode after it is still read.
  RefHolder<CBaseNode> root(loadText("<SceneNode Type=\"BaseNode\"><SceneNode File=\"x.qscn\"/>"
                                     "<SceneNode Type=\"BaseNode\"/></SceneNode>",
                                     nullptr, stringw(u"scenes/a.qscn")));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(root->getChildCount(), 1u);
}

// --- refusals ---

TEST_F(SceneFileTest, FileIncludingItselfIsRefusedWithOneError) {
  // loop.qscn includes itself, followed by a named child.
  manager->addScene(stringw(u"scenes/loop.qscn"),
                    "<SceneNode Type=\"BaseNode\"><SceneNode File=\"loop.qscn\"/>"
                    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Kept\"/></Properties>"
                    "</SceneNode></SceneNode>");
  ErrorCounter log;
  IContentObject* content = manager->getContent(ContentTypes::SceneNode, stringw(u"scenes/loop.qscn"), false);
  RefHolder<CBaseNode> root(contentToNode(content));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_TRUE(contains(log.errors[0], stringw(u"scenes/loop.qscn")));
  // Only the inclusion is left out.
  ASSERT_EQ(root->getChildCount(), 1u);
  EXPECT_EQ(root->getChild(0)->getName(), id("Kept"));
  EXPECT_EQ(manager->getSearchPathDepth(), 1u);
}

TEST_F(SceneFileTest, FilesIncludingEachOtherAreRefusedWithOneError) {
  // a includes sub/b, and sub/b includes ../a, which resolves back to scenes/a.qscn.
  manager->addScene(stringw(u"scenes/a.qscn"), "<SceneNode Type=\"BaseNode\"><SceneNode File=\"sub/b.qscn\"/></SceneNode>");
  manager->addScene(stringw(u"scenes/sub/b.qscn"),
                    "<SceneNode Type=\"BaseNode\"><SceneNode File=\"../a.qscn\"/></SceneNode>");
  ErrorCounter log;
  RefHolder<CBaseNode> root(contentToNode(manager->getContent(ContentTypes::SceneNode, stringw(u"scenes/a.qscn"), false)));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(log.errors.size(), 1u);
  ASSERT_EQ(root->getChildCount(), 1u);
  // b is loaded under a, but b's inclusion of a is refused, with one error for the whole load.
  EXPECT_EQ(root->getChild(0)->getContentKey().getName(), stringw(u"scenes/sub/b.qscn"));
  EXPECT_EQ(root->getChild(0)->getChildCount(), 0u);
}

TEST_F(SceneFileTest, DeepNestingInOneFileIsRefusedWithOneError) {
  // One level past the limit and a far deeper chain are both refused with a single error, not one
  // per level.
  for (u32 depth : {kMaxSceneNodeDepth + 1, 20000u}) {
    ErrorCounter log;
    EXPECT_EQ(loadText(nested(depth), manager, stringw(u"deep.qscn")), nullptr) << depth;
    EXPECT_EQ(log.errors.size(), 1u) << depth;
    EXPECT_EQ(manager->getSearchPathDepth(), 1u);
  }

  // The limit itself loads, and a refusal does not stick to the next load.
  ErrorCounter log;
  RefHolder<CBaseNode> root(loadText(nested(kMaxSceneNodeDepth), manager, stringw(u"deep.qscn")));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(chainDepth(root.get()), kMaxSceneNodeDepth);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(SceneFileTest, ARefusedSubSceneLeavesTheFileAroundItLoading) {
  // An included file nested past the node depth limit.
  manager->addScene(stringw(u"deep.qscn"), nested(kMaxSceneNodeDepth + 10));
  ErrorCounter log;
  RefHolder<CBaseNode> root(
      loadText("<SceneNode Type=\"BaseNode\"><SceneNode File=\"deep.qscn\"/>"
               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"After\"/></Properties>"
               "</SceneNode></SceneNode>",
               manager, stringw(u"outer.qscn")));
  ASSERT_NE(root.get(), nullptr);
  // The refused sub-scene costs one error and adds no child; the sibling after it is still read.
  EXPECT_EQ(log.errors.size(), 1u);
  ASSERT_EQ(root->getChildCount(), 1u);
  EXPECT_EQ(root->getChild(0)->getName(), id("After"));
}

TEST_F(SceneFileTest, LongChainsOfSubScenesAreCutWithOneError) {
  // f0 includes f1, which includes f2, and so on, with eight more files than the depth limit.
  const u32 files = kMaxSceneFileDepth + 8;
  for (u32 i = 0; i < files; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".qscn";
    const std::string self = "f" + std::to_string(i) + ".qscn";
    manager->addScene(stringw(self.c_str()), "<SceneNode Type=\"BaseNode\"><SceneNode File=\"" + next + "\"/></SceneNode>");
  }
  ErrorCounter log;
  RefHolder<CBaseNode> root(contentToNode(manager->getContent(ContentTypes::SceneNode, stringw(u"f0.qscn"), false)));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(log.errors.size(), 1u);
  // Each file adds one node to the chain, so the depth equals the number of files loaded before
  // the cut.
  EXPECT_EQ(chainDepth(root.get()), kMaxSceneFileDepth);
}

}  // namespace

namespace {

// levels properties elements nested in one chain, each named Inner.
std::string nestedValues(u32 levels) {
  std::string xml;
  for (u32 i = 0; i < levels; ++i) xml += "<properties Name=\"Inner\">";
  for (u32 i = 0; i < levels; ++i) xml += "</properties>";
  return xml;
}

}  // namespace

TEST_F(SceneFileTest, PropertyValuesNestedTooDeeplyRefuseTheFileWithOneError) {
  // 30000 levels, enough to exceed the limit on nested property values.
  const std::string deep = nestedValues(30000);
  const std::string files[] = {
      // In the node's own properties.
      "<SceneNode Type=\"BaseNode\"><Properties>" + deep + "</Properties></SceneNode>",
      // In a child's, with content after it.
      "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\"><Properties>" + deep +
          "</Properties></SceneNode><SceneNode Type=\"BaseNode\"/></SceneNode>",
      // In an animator of a state.
      "<SceneNode Type=\"BaseNode\"><States><State Name=\"S\"><StartAnimator Type=\"SetProps\">" + deep +
          "</StartAnimator></State></States></SceneNode>",
  };
  // Each file is refused as a whole with a single error, wherever the deep values sit.
  for (const std::string& xml : files) {
    ErrorCounter log;
    EXPECT_EQ(loadText(xml, manager, stringw(u"deep.qscn")), nullptr) << xml.substr(0, 80);
    EXPECT_EQ(log.errors.size(), 1u) << xml.substr(0, 80);
  }

  // Shallow nesting loads, and the refusal does not stick.
  ErrorCounter log;
  // Eight levels are within the limit, and the previous refusals leave no error behind.
  RefHolder<CBaseNode> root(loadText(
      "<SceneNode Type=\"BaseNode\"><Properties>" + nestedValues(8) + "</Properties></SceneNode>", manager,
      stringw(u"ok.qscn")));
  EXPECT_NE(root.get(), nullptr);
  EXPECT_TRUE(log.errors.empty());
}

namespace {

// The report is a plain function with no context pointer, so the cut paths are collected in a
// global.
std::vector<std::string> gCutFiles;
void noteCut(const stringw& path) { gCutFiles.push_back(quarl::test::narrow(path)); }

}  // namespace

// A file cut inside its root keeps what was read, named in one error line; a caller's report
// takes the line's place, for a cut sub-scene as well, and a whole file reports nothing.
TEST_F(SceneFileTest, ACutFileIsNamedInOneLineOrToTheCallersReport) {
  // The file breaks off inside an attribute.
  manager->addScene(stringw(u"scenes/cut.qscn"), "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Va");
  // kept closes its Kept child but leaves the root open; the rows close it or add a sub-scene
  // after it.
  const std::string kept =
      "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Kept\"/></Properties>"
      "</SceneNode>";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> cut;
  } rows[] = {
      {"whole", kept + "</SceneNode>", {}},
      {"cut in its root", kept, {"outer.qscn"}},
      {"whole around a cut sub-scene", kept + "<SceneNode File=\"scenes/cut.qscn\"/></SceneNode>", {"scenes/cut.qscn"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool reported : {false, true}) {
      // A cached sub-scene is cloned, not read again.
      manager->collectGarbage();
      // Cleared per pass, so each pass checks only its own reports.
      gCutFiles.clear();
      ErrorCounter log;
      // setCutSceneFileReport returns the report it replaces. Restoring that value below also
      // proves noteCut was the one in place.
      const CutSceneFileReport outer = reported ? setCutSceneFileReport(&noteCut) : nullptr;
      RefHolder<CBaseNode> root(loadText(row.text, manager, stringw(u"outer.qscn")));
      if (reported) {
        EXPECT_EQ(setCutSceneFileReport(outer), &noteCut);
      }
      ASSERT_NE(root.get(), nullptr);
      EXPECT_EQ(root->getChild(0)->getName(), id("Kept"));
      // With a report installed, cut paths go to it and no error lines appear. Without one, each
      // cut file gets one error line.
      EXPECT_EQ(gCutFiles, reported ? row.cut : std::vector<std::string>());
      ASSERT_EQ(log.errors.size(), reported ? 0u : row.cut.size());
      if (!reported && !row.cut.empty()) {
        EXPECT_TRUE(contains(log.errors[0], stringw(u"Scene file ends before the end of its root node: ")));
        EXPECT_TRUE(contains(log.errors[0], quarl::test::wide(row.cut[0])));
      }
    }
  }
}
