// The button node: its label and picture live in the button and reach whatever "Text" and
// "Image" children its template has, across template changes.
#include "engine/ui/ButtonNode.h"

#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;
using namespace quarl::scene;
using namespace quarl::scene::scenetest;

namespace {

// Each test gets a 64 by 64 page with two frames registered as "play.png" and "stop.png", a
// collection of two templates set on the manager, and a fresh button that has no parent and no
// scene manager.
class ButtonNodeTest : public SceneFixture {
protected:
  // Runs once for the whole suite, before any fixture is set up.
  static void SetUpTestSuite() { installUIServices(); }

  void SetUp() override {
    SceneFixture::SetUp();
    page = test::makePage(64, 64);
    frame = test::addFrame(manager_, u"play.png", page, rectf(0.0f, 0.0f, 0.5f, 0.5f));
    other = test::addFrame(manager_, u"stop.png", page, rectf(0.5f, 0.5f, 1.0f, 1.0f));

    // "Labelled" has a text and a picture; "Swapped" has them under each other's names.
    collection = new CTemplateCollectionNode(nullptr, nullptr, nullptr);
    // Each template node is created under the collection and its creation reference dropped at
    // once, so the collection owns it.
    CBaseNode* labelled = new CBaseNode(nullptr, collection, nullptr);
    labelled->setName(id("Labelled"));
    labelled->drop();
    add<CTextNode>(labelled, "Text");
    add<CSpriteNode>(labelled, "Image");
    CBaseNode* swapped = new CBaseNode(nullptr, collection, nullptr);
    swapped->setName(id("Swapped"));
    swapped->drop();
    add<CSpriteNode>(swapped, "Text");
    add<CTextNode>(swapped, "Image");
    // Called only after every template and child exists; the button reaches these templates
    // through the manager, which is why the tests call attach() before setTemplateName.
    collection->onLoaded();
    manager->setTemplateCollection(collection);

    button = new CButtonNode(nullptr, nullptr, nullptr);
  }

  // Runs in reverse of SetUp, so the button lets go of its template children and image before the
  // collection and the page go.
  void TearDown() override {
    button->drop();
    manager->setTemplateCollection(nullptr);
    collection->drop();
    page->drop();
    SceneFixture::TearDown();
  }

  // Creates a T named name under parentNode and drops the creation reference, leaving the parent
  // as owner.
  template <typename T>
  static void add(CBaseNode* parentNode, const char* name) {
    T* node = new T(nullptr, parentNode, nullptr);
    node->setName(id(name));
    node->drop();
  }

  void attach() { button->setSceneManager(manager, nullptr); }

  // manager_ holds the frames by file name; it is a separate object from manager, the fixture's
  // scene manager.
  test::UIContent manager_;
  test::PageTexture* page = nullptr;
  SAtlasTexture* frame = nullptr;
  SAtlasTexture* other = nullptr;
  CTemplateCollectionNode* collection = nullptr;
  CButtonNode* button = nullptr;
};

TEST_F(ButtonNodeTest, LabelAndPictureSurviveTemplateChanges) {
  // Set before there is any template: stored, shown once it is applied.
  button->setText(u"Play");
  button->setImage(frame);
  // The text is already stored, but with no template applied there is no child to show it.
  EXPECT_EQ(button->getTextChild(), nullptr);
  attach();
  button->setTemplateName(id("Labelled"));
  ASSERT_NE(button->getTextChild(), nullptr);
  ASSERT_NE(button->getImageChild(), nullptr);
  EXPECT_EQ(test::narrow(button->getTextChild()->getText()), "Play");
  EXPECT_EQ(button->getImageChild()->getAtlasTexture(), frame);
  // The label sits under the template root, not directly under the button.
  EXPECT_EQ(button->getTextChild()->getParent(), button->getTemplateRoot());

  // Children of the wrong kind are no label and no picture; the button keeps both.
  button->setTemplateName(id("Swapped"));
  // In "Swapped", "Text" is a sprite and "Image" a text node, so neither child is accepted, yet
  // the button's own text survives, and text set now shows once "Labelled" is back.
  EXPECT_EQ(button->getTextChild(), nullptr);
  EXPECT_EQ(button->getImageChild(), nullptr);
  EXPECT_EQ(test::narrow(button->getText()), "Play");
  button->setText(u"Stop");

  button->setTemplateName(id("Labelled"));
  EXPECT_EQ(test::narrow(button->getTextChild()->getText()), "Stop");
  EXPECT_EQ(button->getImageChild()->getAtlasTexture(), frame);
}

TEST_F(ButtonNodeTest, SettingTheSameImageAppliesItAgain) {
  attach();
  button->setTemplateName(id("Labelled"));
  button->setImage(frame);
  // The image child is changed behind the button's back, so the second setImage with the same
  // frame must push it down again instead of skipping it as unchanged.
  button->getImageChild()->setAtlasTexture(other);
  button->setImage(frame);
  EXPECT_EQ(button->getImageChild()->getAtlasTexture(), frame);
  EXPECT_EQ(frame->getReferenceCount(), 3);  // manager, button, image child
}

TEST_F(ButtonNodeTest, SerialisesOnlyWhatItHolds) {
  CPropertyCollection plain;
  // With no text and no image the button writes as many properties as a plain control.
  button->serialize(plain);
  CControlNode control(nullptr, nullptr, nullptr);
  CPropertyCollection controlKeys;
  control.serialize(controlKeys);
  EXPECT_EQ(plain.getCount(), controlKeys.getCount());

  button->setText(u"Go");
  button->setImage(frame);
  // Built on manager_ so the image can be written by its file name and read back to the same
  // frame.
  CPropertyCollection written(manager_.get());
  button->serialize(written);
  EXPECT_EQ(test::narrow(written.getStringW("Text")), "Go");
  EXPECT_EQ(test::narrow(written.getStringW("Image")), "play.png");

  CButtonNode* copy = new CButtonNode(nullptr, nullptr, nullptr);
  copy->deserialize(written);
  EXPECT_EQ(test::narrow(copy->getText()), "Go");
  EXPECT_EQ(copy->getImage(), frame);
  copy->drop();
}

TEST_F(ButtonNodeTest, CloneKeepsLabelAndPicture) {
  button->setText(u"Copy me");
  button->setImage(frame);
  CBaseNode* clone = button->clone(nullptr, nullptr);
  CButtonNode* copy = castToButtonNode(clone);
  ASSERT_NE(copy, nullptr);
  // The clone still counts as a control, and it shares the frame rather than a new one.
  EXPECT_TRUE(copy->isKindOf(NodeClassId::Control));
  EXPECT_EQ(test::narrow(copy->getText()), "Copy me");
  EXPECT_EQ(copy->getImage(), frame);
  clone->drop();
}

}  // namespace
