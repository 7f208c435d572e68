// Scrolling a list of 1,000 items through 10 visible rows: one step moves the top item by one,
// which refreshes every row, places the rows and updates the scroll bar. Rows are either a text
// node with a bitmap font (new text and glyph quads each step), the same with a dictionary tag
// in every text, or a picture only (the list's own work). Beside them, a plain reference that
// copies the same ten strings into ten kept strings. Allocations are counted once the list is
// warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/SinglePageContent.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/Dictionary.h"
#include "engine/core/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UIServices.h"
#include "engine/video/Texture.h"

#include "bench/AllocationCounter.h"

namespace quarl {
namespace {

constexpr s32 kItems = 1000;
constexpr f32 kRowHeight = 20.0f;
constexpr s32 kRows = 10;

// Every atlas request gets one frame of a 256x256 page.
class BenchContent : public bench::SinglePageContent {
public:
  BenchContent() : SinglePageContent(256) {}
};

// Digits, letters and the space, 10 x 16 cells.
content::CBitmapFont* readFont(IContentManager* content) {
  std::string xml = "<?xml version=\"1.0\"?>\n<Font Type=\"Bitmap\">\n<Texture Filename=\"page.png\"/>\n";
  const std::string characters = " 0123456789abcdefghijklmnopqrstuvwxyz";
  for (size_t i = 0; i < characters.size(); ++i) {
    const size_t x = (i % 16) * 16, y = (i / 16) * 16;
    xml += "<c c=\"" + characters.substr(i, 1) + "\" r=\"" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(x + 10) + "," + std::to_string(y + 16) + "\" a=\"1 0\"/>\n";
  }
  xml += "</Font>\n";
  io::IReadFile* file = io::createMemoryReadFile(xml.data(), static_cast<s32>(xml.size()), u"fonts/list.qfnt", false);
  io::IXMLReader* reader = io::createXMLReader(file);
  content::CBitmapFont* font = new content::CBitmapFont(ContentKey(content, u"fonts/list.qfnt"));
  font->loadFromXml(reader);
  reader->drop();
  file->drop();
  return font;
}

// "player 17", "player 18" ...: texts of different lengths, so a step changes every row. Tagged
// texts read "%Player% 17", which the dictionary expands to the same.
stringw itemText(s32 i, bool tagged = false) {
  stringw text(tagged ? u"%Player% " : u"player ");
  text.append(static_cast<u32>(i));
  return text;
}

// A list 300 x 200 in a scene manager, with a template whose row is a base node holding a
// "Text" node 300 x 20, or an "Image" sprite.
class ListBed {
public:
  ListBed(bool textRows, bool tagged) : manager(new scene::CSceneManager(nullptr, nullptr, nullptr)) {
    font = readFont(&content);
    collection = new scene::CTemplateCollectionNode(nullptr, nullptr, nullptr);
    scene::CBaseNode* look = new scene::CBaseNode(nullptr, collection, nullptr);
    look->setName(NameId(stringc("Rows")));
    scene::CBaseNode* element = new scene::CBaseNode(nullptr, look, nullptr);
    element->setName(NameId(stringc("Element")));
    element->setBounds(vector3df(300.0f, kRowHeight, 0.0f));
    if (textRows) {
      scene::CTextNode* text = new scene::CTextNode(nullptr, element, nullptr);
      text->setName(NameId(stringc("Text")));
      text->setBounds(vector3df(300.0f, kRowHeight, 0.0f));
      text->setFont(font);
      text->drop();
    } else {
      scene::CSpriteNode* picture = new scene::CSpriteNode(nullptr, element, nullptr);
      picture->setName(NameId(stringc("Image")));
      picture->drop();
    }
    element->drop();
    look->drop();
    collection->onLoaded();
    manager->setTemplateCollection(collection);

    list = new scene::CListNode(nullptr, nullptr, nullptr);
    list->setBounds(vector3df(300.0f, kRowHeight * kRows, 0.0f));
    list->setCircular(false);
    list->setSceneManager(manager, nullptr);
    list->setTemplateName(NameId(stringc("Rows")));
    array<stringw> strings;
    for (s32 i = 0; i < kItems; ++i) strings.push_back(itemText(i, tagged));
    list->setStrings(strings);
  }
  ~ListBed() {
    list->drop();
    manager->setTemplateCollection(nullptr);
    collection->drop();
    manager->drop();
    font->drop();
  }
  ListBed(const ListBed&) = delete;
  ListBed& operator=(const ListBed&) = delete;

  BenchContent content;
  scene::CSceneManager* manager;
  content::CBitmapFont* font;
  scene::CTemplateCollectionNode* collection;
  scene::CListNode* list;
};

// Argument 1: text rows; 2: text rows with a tag; 0: picture rows.
void BM_ListScrollStep1000Items10Rows(benchmark::State& state) {
  scene::installUIServices();
  if (content::CDictionary* dictionary = EngineServices::get()->getDictionary()) dictionary->set("Player", u"player");
  ListBed bed(state.range(0) != 0, state.range(0) == 2);
  const s32 lastTop = kItems - kRows;
  // Warm: one pass over every top item, so each row's buffers have seen the longest text.
  for (s32 t = 0; t <= lastTop; ++t) bed.list->setTopItem(t);
  s32 top = 0;
  unsigned long long allocated = 0;
  unsigned long long steps = 0;
  for (auto _ : state) {
    const unsigned long long before = benchAllocations.load(std::memory_order_relaxed);
    top = top == lastTop ? 0 : top + 1;
    bed.list->setTopItem(top);
    allocated += benchAllocations.load(std::memory_order_relaxed) - before;
    ++steps;
  }
  state.counters["rows"] = bed.list->getElementCount();
  state.counters["allocs_per_step"] = static_cast<double>(allocated) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_ListScrollStep1000Items10Rows)->ArgName("textRows")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// The reference: the same ten texts of each step copied into ten kept strings.
void BM_ListScrollStepStringCopyReference(benchmark::State& state) {
  array<stringw> texts;
  for (s32 i = 0; i < kItems; ++i) texts.push_back(itemText(i));
  array<stringw> rows;
  for (s32 i = 0; i < kRows; ++i) rows.push_back(texts[static_cast<u32>(kItems - 1 - i)]);
  const s32 lastTop = kItems - kRows;
  s32 top = 0;
  for (auto _ : state) {
    top = top == lastTop ? 0 : top + 1;
    for (s32 i = 0; i < kRows; ++i) rows[static_cast<u32>(i)] = texts[static_cast<u32>(top + i)];
    benchmark::DoNotOptimize(rows[0].c_str());
  }
}
BENCHMARK(BM_ListScrollStepStringCopyReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarl
