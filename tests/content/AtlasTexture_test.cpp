// Atlas frames: the name parts of numbered animation frames and the page reference.
#include "engine/content/AtlasTexture.h"

#include <gtest/gtest.h>

#include "tests/support/FileTestSupport.h"
#include "tests/ui/UITestSupport.h"

using namespace quarl;

namespace {

// A trailing run of digits before the extension becomes the frame number, and the text before the
// digits becomes the base. A name without an extension, such as "frame12", gives an empty base, no
// number and no extension.
TEST(AtlasTextureTest, NameParts) {
  const struct {
    const char16_t* name;
    const char* base;
    s32 frame;
    const char* extension;
  } cases[] = {
      {u"anim/walk0003.png", "anim/walk", 3, ".png"},
      {u"walk0003.png", "walk", 3, ".png"},
      {u"walk.png", "walk", -1, ".png"},
      {u"frame12", "", -1, ""},
      {u"0007.png", "", 7, ".png"},
      {u".png", "", -1, ""},
      {u"a.b/c12.jpg", "a.b/c", 12, ".jpg"},
  };
  for (const auto& c : cases) {
    // Built with no manager and no page, just to read its name parts.
    scene::SAtlasTexture frame(ContentKey(nullptr, stringw(c.name)), nullptr, rectf(), vector2df(), vector2df());
    EXPECT_EQ(test::narrow(frame.getBaseName()), c.base) << test::narrow(stringw(c.name));
    EXPECT_EQ(frame.getFrameNumber(), c.frame) << test::narrow(stringw(c.name));
    EXPECT_EQ(test::narrow(frame.getExtension()), c.extension) << test::narrow(stringw(c.name));
    EXPECT_EQ(frame.getContentFlags(), ContentFlags::Shared);
    EXPECT_EQ(frame.getContentType(), ContentTypes::AtlasTexture);
  }
}

TEST(AtlasTextureTest, HoldsItsPageWhileItLives) {
  test::PageTexture* page = test::makePage(8, 8);
  auto* frame = new scene::SAtlasTexture(ContentKey(nullptr, u"x.png"), page, rectf(0.0f, 0.0f, 0.5f, 1.0f),
                                         vector2df(1.0f, 2.0f), vector2df(3.0f, 4.0f));
  // The frame holds its own reference to the page, making two with the test's.
  EXPECT_EQ(page->getReferenceCount(), 2);
  EXPECT_EQ(frame->getDriverTexture(), page->getTexture());
  frame->drop();
  EXPECT_EQ(page->getReferenceCount(), 1);
  page->drop();
}

}  // namespace
