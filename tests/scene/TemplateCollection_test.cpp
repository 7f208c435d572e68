// The template collection: templates by name (first child of a name wins), copying a template
// into a node, cloning a collection, and loading one from a scene file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/MemoryFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using scenetest::id;

namespace {

// A child of parent (which holds the only reference) with that name.
CBaseNode* addNamedChild(CBaseNode* parent, const char* childName) {
  CBaseNode* child = new CBaseNode(nullptr, parent, nullptr);
  // The constructor's reference is released at once, so the parent's reference is the only one and
  // the returned pointer is borrowed; test FirstChildOfANameIsTheTemplate relies on this when it
  // expects a count of 1 for a child that is not a template.
  child->drop();
  child->setName(id(childName));
  return child;
}

void addState(CBaseNode* node, const char* stateName) {
  CNodeState* state = new CNodeState(id(stateName));
  // The node is expected to keep the state through its own reference, so the local one is dropped
  // right after adding it and the node becomes its holder.
  node->addState(state);
  state->drop();
}

// A collection with the templates "Button" (two parts, a state "Normal", bounds 120 x 40) and a second child also named "Button", entered through onLoaded as loading
// does.
RefHolder<CTemplateCollectionNode> makeCollection() {
  RefHolder<CTemplateCollectionNode> collection(new CTemplateCollectionNode(nullptr, nullptr, nullptr));
  CBaseNode* button = addNamedChild(collection.get(), "Button");
  button->setBounds(vector3df(120.0f, 40.0f, 0.0f));
  addNamedChild(button, "Back");
  addNamedChild(button, "Label");
  addState(button, "Normal");
  // This second child named "Button" is added after the first, so onLoaded must skip it; it
  // carries a different part ("Other") to make a wrong pick visible.
  CBaseNode* duplicate = addNamedChild(collection.get(), "Button");
  addNamedChild(duplicate, "Other");
  addNamedChild(collection.get(), "Panel");
  // onLoaded is what enters the children as templates, so it has to run after every child is
  // attached; children added later are not entered.
  collection->onLoaded();
  return collection;
}

TEST(TemplateCollection, IdentityAndSharedContent) {
  RefHolder<CTemplateCollectionNode> collection(new CTemplateCollectionNode(nullptr, nullptr, nullptr));
  EXPECT_EQ(collection->getTypeName(), stringw(u"TemplateCollectionNode"));
  EXPECT_EQ(collection->getClassName(), stringw(u"TemplateCollectionNode"));
  EXPECT_EQ(collection->getTypeId(), NodeClassId::TemplateCollection);
  EXPECT_TRUE(collection->isKindOf(NodeClassId::TemplateCollection));
  EXPECT_TRUE(collection->isKindOf(NodeClassId::Base));
  EXPECT_FALSE(collection->isKindOf(NodeClassId::Control));
  // Shared content means one loaded collection is handed to every requester, as the file-loading
  // test below checks.
  EXPECT_EQ(collection->getContentFlags(), ContentFlags::Shared);
  EXPECT_EQ(castToTemplateCollectionNode(collection.get()), collection.get());

  RefHolder<CNodeFactory> factory(new CNodeFactory());
  // The factory builds the node from its type name alone, so the collection's type name must be
  // registered with it.
  RefHolder<CBaseNode> created(factory->createNode(stringw(u"TemplateCollectionNode"), nullptr));
  ASSERT_NE(created.get(), nullptr);
  EXPECT_EQ(created->getTypeId(), NodeClassId::TemplateCollection);
}

TEST(TemplateCollection, FirstChildOfANameIsTheTemplate) {
  RefHolder<CTemplateCollectionNode> collection = makeCollection();
  EXPECT_EQ(collection->getChildCount(), 3u);
  // There are three children but only two templates, because the duplicate "Button" is skipped;
  // "Panel" sits at index 2 behind that duplicate.
  EXPECT_EQ(collection->getTemplateCount(), 2u);
  EXPECT_EQ(collection->findTemplate(id("Button")), collection->getChild(0));
  EXPECT_EQ(collection->findTemplate(id("Panel")), collection->getChild(2));
  EXPECT_EQ(collection->findTemplate(id("Missing")), nullptr);
  // The map holds a reference of its own besides the children array's.
  EXPECT_EQ(collection->getChild(0)->getReferenceCount(), 2);
  // The skipped duplicate is held only by the children array, so its count stays at 1 while the
  // first "Button" reaches 2.
  EXPECT_EQ(collection->getChild(1)->getReferenceCount(), 1);

  // Loaded again (as a second onLoaded would), nothing is entered twice.
  collection->onLoaded();
  // The count stays at 2 after the second onLoaded, so a name already in the map is neither
  // grabbed nor entered again.
  EXPECT_EQ(collection->getChild(0)->getReferenceCount(), 2);
}

TEST(TemplateCollection, AddTemplateEntersWithoutAdopting) {
  RefHolder<CTemplateCollectionNode> collection = makeCollection();
  RefHolder<CBaseNode> extra(new CBaseNode(nullptr, nullptr, nullptr));
  extra->setName(id("Extra"));
  EXPECT_TRUE(collection->addTemplate(extra.get()));
  // The count of 2 is the holder's reference plus the map's, and the parent stays null, so the
  // collection enters the node without adopting it and its child count stays 3.
  EXPECT_EQ(extra->getReferenceCount(), 2);
  EXPECT_EQ(extra->getParent(), nullptr);
  EXPECT_EQ(collection->getChildCount(), 3u);
  EXPECT_EQ(collection->findTemplate(id("Extra")), extra.get());

  RefHolder<CBaseNode> clash(new CBaseNode(nullptr, nullptr, nullptr));
  clash->setName(id("Button"));
  // An existing name is refused without grabbing, which leaves the count at 1; null is refused as
  // well.
  EXPECT_FALSE(collection->addTemplate(clash.get()));
  EXPECT_EQ(clash->getReferenceCount(), 1);
  EXPECT_FALSE(collection->addTemplate(nullptr));
}

TEST(TemplateCollection, ApplyCopiesChildrenStatesAndBoundsOnly) {
  RefHolder<CTemplateCollectionNode> collection = makeCollection();
  RefHolder<CBaseNode> target(new CBaseNode(nullptr, nullptr, nullptr));
  target->setName(id("OkButton"));
  target->setPosition(vector3df(7.0f, 8.0f, 0.0f));
  // This child and state belong to the target and must be gone after the apply.
  addNamedChild(target.get(), "OwnChild");
  addState(target.get(), "OwnState");
  // The target's own default state, which the template supplies.
  target->setDefaultState(id("Normal"));

  // The apply runs twice to show that it replaces the target's content: with appending, the second
  // pass would leave four children.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(collection->applyTemplate(id("Button"), target.get()));
    // Emptied first: one copy after two applications.
    ASSERT_EQ(target->getChildCount(), 2u);
    EXPECT_EQ(target->getChild(0)->getName(), id("Back"));
    EXPECT_EQ(target->getChild(1)->getName(), id("Label"));
    EXPECT_EQ(target->getState(id("OwnState")), nullptr);
    ASSERT_NE(target->getState(id("Normal")), nullptr);
    // The copied state must name the target as its owner, not the template's node.
    EXPECT_EQ(target->getState(id("Normal"))->getOwner(), target.get());
    // The target enters its default state among the copied ones.
    EXPECT_EQ(target->getCurrentState(), target->getState(id("Normal")));
    // Bounds come from the template and mark the transform dirty, while the position (7, 8) and
    // the name are the target's own and survive.
    EXPECT_TRUE(target->getBounds().equals(vector3df(120.0f, 40.0f, 0.0f)));
    EXPECT_TRUE(target->isTransformDirty());
    EXPECT_TRUE(target->getPosition().equals(vector3df(7.0f, 8.0f, 0.0f)));
    EXPECT_EQ(target->getName(), id("OkButton"));
  }
  // The template itself is untouched.
  EXPECT_EQ(collection->findTemplate(id("Button"))->getChildCount(), 2u);
}

TEST(TemplateCollection, ApplyWithNoNameOrAnUnknownNameEmptiesTheTarget) {
  RefHolder<CTemplateCollectionNode> collection = makeCollection();
  RefHolder<CBaseNode> target(new CBaseNode(nullptr, nullptr, nullptr));
  const vector3df bounds(33.0f, 44.0f, 0.0f);

  target->setBounds(bounds);
  addNamedChild(target.get(), "Child");
  addState(target.get(), "State");
  // An empty name counts as success but still empties the target; bounds are not reset, so 33 x 44
  // remains.
  EXPECT_TRUE(collection->applyTemplate(NameId(), target.get()));
  EXPECT_EQ(target->getChildCount(), 0u);
  EXPECT_EQ(target->getState(id("State")), nullptr);
  EXPECT_TRUE(target->getBounds().equals(bounds));

  addNamedChild(target.get(), "Child");
  // An unknown name fails yet still clears the target, so the child added just before is gone
  // afterwards.
  EXPECT_FALSE(collection->applyTemplate(id("Missing"), target.get()));
  EXPECT_EQ(target->getChildCount(), 0u);
  EXPECT_TRUE(target->getBounds().equals(bounds));

  EXPECT_FALSE(collection->applyTemplate(id("Button"), nullptr));
}

TEST(TemplateCollection, CloneFindsItsOwnCopiesByTheSameNames) {
  RefHolder<CTemplateCollectionNode> collection = makeCollection();
  RefHolder<CBaseNode> copy(collection->clone(nullptr, nullptr));
  CTemplateCollectionNode* clone = castToTemplateCollectionNode(copy.get());
  ASSERT_NE(clone, nullptr);
  // The clone has no parent, so the caller's holder has the only reference.
  EXPECT_EQ(clone->getReferenceCount(), 1);
  EXPECT_EQ(clone->getContentFlags(), ContentFlags::Shared);
  EXPECT_EQ(clone->getTemplateCount(), 2u);
  for (const char* templateName : {"Button", "Panel"}) {
    CBaseNode* found = clone->findTemplate(id(templateName));
    ASSERT_NE(found, nullptr) << templateName;
    EXPECT_EQ(found->getParent(), clone);
    // The clone's map points at its own copies, whose parent is the clone, never at the source's
    // templates.
    EXPECT_NE(found, collection->findTemplate(id(templateName)));
  }
  // The clone keeps child order, so the first "Button" is again the one entered and the duplicate
  // is skipped.
  EXPECT_EQ(clone->findTemplate(id("Button")), clone->getChild(0));

  // Cloned under a parent, the parent holds the only reference.
  RefHolder<CBaseNode> parent(new CBaseNode(nullptr, nullptr, nullptr));
  CBaseNode* child = collection->clone(parent.get(), nullptr);
  // With a parent given, the clone's own reference is released, so there is nothing for the caller
  // to drop.
  EXPECT_EQ(child->getReferenceCount(), 1);
  EXPECT_EQ(parent->getChild(0), child);
}

TEST(TemplateCollection, LoadedFromAFileAndSharedByTheManager) {
  installSceneServices();
  const std::string xml =
      "<SceneNode Type=\"TemplateCollectionNode\">"
      "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Button\"/></Properties>"
      "    <SceneNode Type=\"BaseNode\"></SceneNode>"
      "  </SceneNode>"
      "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Button\"/></Properties>"
      "  </SceneNode>"
      "</SceneNode>";
  content::installContentServices();
  test::ContentBed bed(nullptr, EngineServices::get()->getNodeFactory());
  bed.write("scenes/TemplateCollectionMenu.qscn", xml);

  // Shared content: every request for the file gets the one collection, read once.
  IContentObject* first =
      bed.manager->getContent(ContentTypes::SceneNode, stringw(u"scenes/TemplateCollectionMenu.qscn"), false);
  // The file is deleted between the two requests, so the second one can only succeed by returning
  // what the first one loaded.
  std::filesystem::remove(bed.dir.file("scenes/TemplateCollectionMenu.qscn"));
  IContentObject* second =
      bed.manager->getContent(ContentTypes::SceneNode, stringw(u"scenes/TemplateCollectionMenu.qscn"), false);
  CTemplateCollectionNode* collection = castToTemplateCollectionNode(contentToNode(first));
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->getChildCount(), 2u);
  // Both children are named "Button", so only the first is entered as a template.
  ASSERT_EQ(collection->getTemplateCount(), 1u);
  EXPECT_EQ(collection->findTemplate(id("Button")), collection->getChild(0));
  EXPECT_EQ(first, second);
  // Each of the two requests returned a reference and one more is held besides, which gives 3;
  // both returned references are dropped below.
  EXPECT_EQ(collection->getReferenceCount(), 3);
  first->drop();
  second->drop();
}

}  // namespace
