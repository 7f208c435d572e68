// Text nodes under a scene manager scaled as the game fits its canvas to the window (720 / 768,
// 1, 1024 / 768, 1080 / 768), drawn by the OpenGL driver on a real window: every glyph keeps
// its top row (and its bottom one) on the screen, and no ink leaves the node's box. The font is
// the test pack's DejaVu Sans 14, whose "E" and "5" have a solid top bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/BitmapFont.h"
#include "engine/ui/TextNode.h"
#include "tests/ui/ScaledCanvasTest.h"

using namespace quarl;
using namespace quarl::scene;

namespace text_on_scaled_canvas {

constexpr u32 kWidth = 200;
constexpr u32 kHeight = 360;
// Lines in boxes as tall as the game's task lines, at whole design units 5 apart.
constexpr u32 kLines = 8;
constexpr f32 kBoxWidth = 80.0f, kBoxHeight = 24.0f, kBoxStep = 29.0f;
// Red of a pixel where a row of full ink lands (bilinear filtering may share it between two
// rows of pixels, never below half); and of a pixel with no ink at all.
constexpr u32 kInk = 96, kNoInk = 8;

class TextOnScaledCanvas : public test::ScaledCanvasTest {
protected:
  TextOnScaledCanvas() : ScaledCanvasTest(kWidth, kHeight, u"Text on a scaled canvas") {}

  void SetUp() override {
    ScaledCanvasTest::SetUp();
    if (!bed) return;
    const std::string fonts = std::string(QUARL_TEST_DATA_DIR) + "/scenes/fonts/";
    for (const char* file : {"DejaVuSans14.qfnt", "DejaVuSans14_0.png"})
      bed->write(std::string("fonts/") + file, test::readFileBytes(fonts + file));
  }
};

// The brightest red over the pixels whose centres fall in the screen rectangle, widened to
// every row the rectangle's rows touch.
u32 inkIn(const video::CImage* shot, f32 left, f32 right, f32 top, f32 bottom) {
  u32 most = 0;
  const s32 firstRow = static_cast<s32>(std::floor(top)), lastRow = static_cast<s32>(std::ceil(bottom)) - 1;
  for (s32 y = firstRow; y <= lastRow; ++y)
    for (s32 x = static_cast<s32>(std::ceil(left - 0.5f)); static_cast<f32>(x) + 0.5f < right; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<s32>(kWidth) || y >= static_cast<s32>(kHeight)) continue;
      const u32 red = shot->getPixel(static_cast<u32>(x), static_cast<u32>(y)).getRed();
      if (red > most) most = red;
    }
  return most;
}

TEST_P(TextOnScaledCanvas, EveryGlyphKeepsItsTopAndBottomRowsInsideItsBox) {
  const f32 s = GetParam().scale;
  IContentObject* object = bed->manager->getContent(ContentTypes::Font, u"fonts/DejaVuSans14.qfnt", false);
  content::CFontBase* font = dynamic_cast<content::CFontBase*>(object);
  ASSERT_NE(font, nullptr);

  CSceneNode* scene = new CSceneNode(nullptr, nullptr, manager);
  scene->setBounds(vector3df(kWidth, kHeight, 0.0f));
  std::vector<CTextNode*> lines;
  for (u32 k = 0; k < kLines; ++k) {
    CTextNode* text = new CTextNode(nullptr, scene, manager);
    text->setPosition(vector3df(10.0f + static_cast<f32>(k), 6.0f + kBoxStep * static_cast<f32>(k), 2.0f));
    text->setBounds(vector3df(kBoxWidth, kBoxHeight, 0.0f));
    text->setTextVAlign(TextAlign::Middle);
    text->setFont(font);
    text->setText(u"E5 5E");
    lines.push_back(text);
    text->drop();
  }
  font->drop();
  video::CImage* shot = drawScaled(scene, "text_on_scaled_canvas_");
  ASSERT_NE(shot, nullptr);

  // Texel columns 2 to 4 of both glyphs lie under their top bar and have no ink in the row
  // below it; "E" has a bar along its bottom row too.
  u32 checked = 0;
  for (u32 k = 0; k < kLines; ++k) {
    const CTextNode* text = lines[k];
    const video::matrix4& world = text->getWorldMatrix();
    // The node draws on whole pixels.
    const f32 originX = std::floor(world[12] + 0.5f), originY = std::floor(world[13] + 0.5f);
    const stringw& line = text->getLines()[0];
    for (u32 column = 0; column < line.size(); ++column) {
      const wchar c = line[column];
      if (c == u' ') continue;
      // The quad reaches half a unit past the glyph's image on every side.
      const rectf quad = text->getCharRect(0, static_cast<s32>(column));
      const f32 glyphLeft = quad.upperLeft.x + 0.5f, glyphTop = quad.upperLeft.y + 0.5f;
      const f32 glyphBottom = quad.lowerRight.y - 0.5f;
      const f32 left = originX + s * (glyphLeft + 2.0f), right = originX + s * (glyphLeft + 5.0f);
      const u32 top = inkIn(shot, left, right, originY + s * glyphTop, originY + s * (glyphTop + 1.0f));
      EXPECT_GE(top, kInk) << "top row of '" << static_cast<char>(c) << "', line " << k << ", column " << column;
      if (c == u'E') {
        const u32 bottom = inkIn(shot, left, right, originY + s * (glyphBottom - 1.0f), originY + s * glyphBottom);
        EXPECT_GE(bottom, kInk) << "bottom row of 'E', line " << k << ", column " << column;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4 * kLines);

  // Ink only inside the boxes, give or take the pixel a box edge cuts.
  u32 outside = 0;
  std::string first;
  for (u32 y = 0; y < kHeight; ++y)
    for (u32 x = 0; x < kWidth; ++x) {
      if (shot->getPixel(x, y).getRed() <= kNoInk) continue;
      bool inside = false;
      for (const CTextNode* text : lines) {
        const video::matrix4& world = text->getWorldMatrix();
        const f32 boxLeft = std::floor(world[12] + 0.5f), boxTop = std::floor(world[13] + 0.5f);
        inside = inside || (static_cast<f32>(x) >= boxLeft - 1.0f && static_cast<f32>(x) < boxLeft + s * kBoxWidth + 1.0f &&
                            static_cast<f32>(y) >= boxTop - 1.0f && static_cast<f32>(y) < boxTop + s * kBoxHeight + 1.0f);
      }
      if (inside) continue;
      if (outside++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(outside, 0u) << "inked pixels outside every box, the first at " << first;
  shot->drop();
}

INSTANTIATE_TEST_SUITE_P(Scales, TextOnScaledCanvas, ::testing::ValuesIn(test::kGameScales), test::scaleCaseName);

}  // namespace text_on_scaled_canvas
