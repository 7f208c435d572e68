// Event 44 on a text node: the texts are expanded again and the font is read again from its
// file through the real content manager, while other holders keep the old font.
#include <gtest/gtest.h>

#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "tests/content/ContentTestSupport.h"

using namespace quarl;
using namespace quarl::scene;

namespace {

TEST(TextReloadTest, ReloadReadsTheFontFileAndTheDictionaryAgain) {
  installUIServices();
  content::installContentServices();
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  dictionary->set("Word", u"ab");

  test::ContentBed bed;
  bed.write("fonts/f.qfnt", "<Font Type=\"Bitmap\"><c c=\"a\" r=\"0,0,8,10\"/><c c=\"b\" r=\"0,0,8,10\"/></Font>");
  const ContentKey key(bed.manager, u"scenes/menu.qscn");
  CTextNode* node = new CTextNode(&key, nullptr, nullptr);
  node->setBounds(vector3df(12.0f, 40.0f, 0.0f));
  node->setWordWrap(true);
  dictionary->set("IsCharWrapOn", u"true");
  node->setFontFromFile(u"fonts/f.qfnt");
  content::CFontBase* before = node->getFont();
  ASSERT_NE(before, nullptr);
  before->grab();
  node->setText(u"%Word%");
  EXPECT_EQ(node->getLines().size(), 1u);

  // Wider glyphs in the file and another text in the dictionary.
  bed.write("fonts/f.qfnt", "<Font Type=\"Bitmap\"><c c=\"a\" r=\"0,0,10,10\"/><c c=\"b\" r=\"0,0,10,10\"/>"
                            "<c c=\"c\" r=\"0,0,10,10\"/></Font>");
  dictionary->set("Word", u"abc");
  node->OnEvent44(nullptr);
  EXPECT_NE(node->getFont(), before);
  ASSERT_NE(node->getFont(), nullptr);
  EXPECT_EQ(node->getFont()->getGlyphCount(), 3u);
  EXPECT_EQ(test::narrow(node->getDisplayText()), "abc");
  EXPECT_EQ(before->getGlyphCount(), 2u);
  // The reloaded font is the cached one now.
  IContentObject* cached = bed.manager->getContent(ContentTypes::Font, u"fonts/f.qfnt", false);
  EXPECT_EQ(cached, node->getFont());
  cached->drop();

  before->drop();
  node->drop();
  dictionary->clear();
}

}  // namespace
