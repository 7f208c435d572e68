// Content-carrying property values (nested properties, font, sound, atlas texture) against the
// real content manager over small prepared files: loading relative to the search path, writing relative paths,
// sharing, cloning, and stepping atlas frames. Also the frame-name rule and the path rules of the search path.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/ContentPropertyData.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "tests/content/ContentTestSupport.h"

using namespace quarl;
using quarl::test::CRecordingContentManager;

namespace {

// Converts between the engine's wide strings and UTF-8, so expectations can be plain narrow
// literals and gtest failures print readable text.
std::string utf8(const stringw& s) { return utf16ToUtf8(s.c_str()); }
stringw wide(const char* s) { return utf8ToUtf16(s); }

// Renders a value through its wide-text form, the form most checks compare against; a value
// holding no content gives "".
std::string textOf(const IPropertyData& value) {
  stringw text;
  value.toStringW(text);
  return utf8(text);
}

// What a writer puts into a file while `body` runs, as UTF-8 without the byte-order mark.
template <typename Body>
std::string written(Body body) {
  // The file lives only in memory, so nothing touches the disk.
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"out.xml"), 64);
  io::IXMLWriter* writer = io::createXMLWriter(file);
  body(*writer);
  // The writer is dropped before the file is read back, so its output has reached the file.
  writer->drop();
  // The file holds UTF-16 units, so half its byte size is the unit count. The extra zero unit
  // terminates the string for utf16ToUtf8: 10 bytes give 5 units plus the terminator.
  std::vector<char16_t> units(static_cast<size_t>(file->getSize()) / 2 + 1, 0);
  file->seek(0);
  file->read(units.data(), file->getSize());
  file->drop();
  // A leading mark is skipped, so results compare against the bare text.
  const char16_t* start = units[0] == 0xFEFF ? units.data() + 1 : units.data();
  return utf16ToUtf8(start);
}

// A reader over UTF-8 text, standing on its first element.
class XmlText {
public:
  // The memory file reads over the member copy `bytes`, not over the caller's string, so the
  // buffer lasts as long as this object.
  explicit XmlText(const std::string& text) : bytes(text) {
    io::CMemoryFile* file =
        new io::CMemoryFile(bytes.data(), static_cast<s32>(bytes.size()), stringw(u"in.xml"), false);
    reader = io::createXMLReader(file);
    file->drop();
    // Reads past the declaration, whitespace and comments until the first element, so readFromXml
    // starts on the root element. On text with no element, the loop stops when read() returns
    // false.
    while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
    }
  }
  ~XmlText() { reader->drop(); }
  io::IXMLReader& get() { return *reader; }

private:
  // Declared before `reader`, so it is filled before the constructor body hands its data to the
  // memory file.
  std::string bytes;
  io::IXMLReader* reader;
};

// Gives every test its own recording manager. The test registers the objects that can be found,
// and the manager records each load request with its type, path, relative flag and whether it was
// found.
class ContentValues : public ::testing::Test {
protected:
  // Four frames of a walk cycle and one more of a longer sequence; frames are shared, as the
  // atlas collection's cached textures are.
  void addWalkFrames(const char* prefix, s32 first, s32 last) {
    // Registers one atlas texture per frame from first to last inclusive, with at least four
    // digits: prefix "walk" and 3 give "walk0003.png", while 10001 keeps all five digits.
    for (s32 f = first; f <= last; ++f) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%04d.png", prefix, f);
      manager.addAtlasTexture(wide(name));
    }
  }

  // Builds an atlas value bound to the fixture's manager and loads it from the path, so each call
  // adds a recorded load; a path that is not registered leaves the value empty.
  PropertyHolder atlasValue(const char* path) {
    PropertyHolder value(new CPropertyDataAtlasTexture(&manager));
    value->fromStringW(wide(path));
    return value;
  }

  // The frame number of the atlas held, or -100 when the value holds none. -100 is distinct from
  // -1, the number a name without digits gets.
  static s32 frameOf(const PropertyHolder& value) {
    IAtlasTexture* atlas = static_cast<CPropertyDataAtlasTexture*>(value.get())->getAtlasTexture();
    return atlas ? atlas->getFrameNumber() : -100;
  }

  // Declared as a member so every test starts with an empty record and no registered content.
  CRecordingContentManager manager;
};

// --- the frame-name rule ---

TEST(FrameName, SplitsPathIntoPrefixFrameAndSuffix) {
  // Each case gives a path and the prefix, frame number and suffix that splitFrameName must
  // produce.
  struct Case {
    const char* path;
    const char* prefix;
    s32 frame;
    const char* suffix;
  };
  // The suffix starts at the last point, and the frame is the run of digits just before it. In
  // "v1.2.png" the last point follows "2", so the prefix is "v1.". Without a usable point, the
  // prefix and suffix are empty and the frame is -1. 2147483648 is one past the largest s32, so
  // its frame is -1 while the prefix stays "x". Leading zeros do not count towards overflow.
  const Case cases[] = {
      {"sprites/walk0003.png", "sprites/walk", 3, ".png"},
      {"walk12.png", "walk", 12, ".png"},
      {"12.png", "", 12, ".png"},
      {"walk.png", "walk", -1, ".png"},           // no digits before the point
      {"walk0003", "", -1, ""},                  // no point at all
      {".png", "", -1, ""},                      // the point is the first character
      {"v1.2.png", "v1.", 2, ".png"},            // only the last point counts
      {"a.b/c", "a", -1, ".b/c"},                // even when it lies in a folder name
      {"x2147483647.png", "x", 2147483647, ".png"},
      {"x2147483648.png", "x", -1, ".png"},      // too large for a frame number
      {"x00000000000000000007.png", "x", 7, ".png"},
  };
  for (const Case& c : cases) {
    // The outputs start with junk values, so each case shows that all three are overwritten,
    // including the empty and -1 results.
    stringw prefix(u"junk"), suffix(u"junk");
    s32 frame = 99;
    splitFrameName(wide(c.path), prefix, frame, suffix);
    EXPECT_EQ(utf8(prefix), c.prefix) << c.path;
    EXPECT_EQ(frame, c.frame) << c.path;
    EXPECT_EQ(utf8(suffix), c.suffix) << c.path;
  }
}

// An atlas texture registered under a key splits that key by the same rule. Its content type is
// the four-character code built from 'a', 't', 'e', 'x'.
TEST(FrameName, AtlasTextureTakesItsFrameFieldsFromItsKey) {
  CRecordingContentManager manager;
  IAtlasTexture* atlas = manager.addAtlasTexture(stringw(u"sprites/walk0003.png"));
  EXPECT_EQ(atlas->getFrameNumber(), 3);
  EXPECT_EQ(utf8(atlas->getFramePrefix()), "sprites/walk");
  EXPECT_EQ(utf8(atlas->getFrameSuffix()), ".png");
  EXPECT_EQ(atlas->getContentType(), fourcc('a', 't', 'e', 'x'));
}

// --- paths against the search path ---

TEST(SearchPath, ResolvesPathsAgainstTheTopEntrysFolder) {
  // Paths resolve against the folder of the top search-path entry: ".." drops one folder, "."
  // stays, and a drive or a leading slash keeps the path as given. Surplus ".." stop at the top,
  // so "a/b/c.xml" with "../../../x.png" gives "x.png". An empty base, or one with no folder,
  // leaves the path unchanged.
  const char* const cases[][3] = {
      // base, path, resolved
      {"scenes/menu/main.xml", "../fonts/a.xml", "scenes/fonts/a.xml"},
      {"scenes/menu/main.xml", "./a.xml", "scenes/menu/a.xml"},
      {"scenes/menu/main.xml", "./../a.xml", "scenes/a.xml"},
      {"scenes/menu/main.xml", "C:/x.xml", "C:/x.xml"},
      {"scenes/menu/main.xml", "/abs/x.xml", "/abs/x.xml"},
      {"a/b/c.xml", "../../../x.png", "x.png"},
      {"a/b.xml", "c/d.xml", "a/c/d.xml"},
      {"", "c/d.xml", "c/d.xml"},
      {"main.xml", "a.png", "a.png"},  // a base without a folder
  };
  // A fresh manager per case, so only this case's base is on the search path.
  for (const auto& c : cases) {
    CRecordingContentManager manager;
    manager.pushSearchPath(wide(c[0]));
    EXPECT_EQ(utf8(manager.getAbsolutePath(wide(c[1]))), c[2]) << c[0] << " + " << c[1];
  }
}

TEST(SearchPath, WritesPathsRelativeToTheTopEntrysFolder) {
  // The reverse direction: "scenes/menu" and "scenes/fonts/a.xml" share "scenes", so one level up
  // gives "../fonts/a.xml". Backslashes on either side are read as separators and written as
  // slashes. A target whose root differs from the base's comes back unchanged.
  const char* const cases[][3] = {
      // base, path, relative
      {"scenes/menu/main.xml", "scenes/fonts/a.xml", "../fonts/a.xml"},
      {"a/b.xml", "c/d.xml", "../c/d.xml"},
      {"", "c/d.xml", "c/d.xml"},
      {"scenes/main.qscn", "scenes/img/logo.png", "img/logo.png"},
      {"scenes\\main.xml", "scenes/img\\a.png", "img/a.png"},
      {"scenes/main.xml", "/abs/x.png", "/abs/x.png"},  // different roots
      {"C:/a/b.xml", "D:/c.xml", "D:/c.xml"},
  };
  for (const auto& c : cases) {
    CRecordingContentManager manager;
    manager.pushSearchPath(wide(c[0]));
    stringw out;
    manager.makeRelativePath(out, wide(c[1]));
    EXPECT_EQ(utf8(out), c[2]) << c[0] << " + " << c[1];
  }
}

// --- kinds and the factory ---

TEST(ContentKinds, FactoryMakesEmptyValuesThatRememberTheManager) {
  CRecordingContentManager manager;
  RefHolder<CPropertyDataFactory> factory(new CPropertyDataFactory());
  struct Case {
    const char16_t* typeName;
    s32 typeId;
    const char* className;
  };
  // The four content kinds by type name, with the type id and class name that each made value must
  // report.
  const Case cases[] = {
      {u"properties", 12, "CPropertyDataProperties"},
      {u"atlasTexture", 13, "CPropertyDataAtlasTexture"},
      {u"font", 14, "CPropertyDataFont"},
      {u"sound", 15, "CPropertyDataSound"},
  };
  for (const Case& c : cases) {
    PropertyHolder value(factory->create(stringw(c.typeName), &manager));
    ASSERT_FALSE(value.isNull()) << utf8(stringw(c.typeName));
    EXPECT_EQ(value->getTypeName(), stringw(c.typeName));
    EXPECT_EQ(value->getTypeId(), c.typeId);
    EXPECT_EQ(utf8(value->getClassName()), c.className);
    EXPECT_TRUE(value->isKindOf(c.typeId));
    EXPECT_TRUE(value->isKindOf(0));
    // Picks another content kind to reject: sound for the font case, font for every other case.
    EXPECT_FALSE(value->isKindOf(c.typeId == 14 ? 15 : 14));
    // A value made by the factory starts with no content, so its text is empty.
    EXPECT_EQ(textOf(*value.get()), "");
  }
  PropertyHolder font(factory->create(stringw(u"font"), &manager));
  PropertyHolder atlas(factory->create(stringw(u"atlasTexture"), &manager));
  PropertyHolder sound(factory->create(stringw(u"sound"), &manager));
  // Each value keeps the manager given to create, even though it holds no content yet.
  EXPECT_EQ(static_cast<CPropertyDataFont*>(font.get())->getContentManager(), &manager);
  EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(atlas.get())->getContentManager(), &manager);
  EXPECT_EQ(static_cast<CPropertyDataSound*>(sound.get())->getContentManager(), &manager);
  // Type names are matched with their case, so "Font" is unknown and gives null.
  EXPECT_EQ(factory->create(stringw(u"Font"), &manager), nullptr);
}

// --- loading and writing paths ---

TEST_F(ContentValues, LoadsRelativeToTheSearchPathAndWritesRelativePaths) {
  // The objects are registered under full paths; the values below name them relative to
  // scenes/menu.
  manager.addObject(ContentTypes::Font, stringw(u"scenes/fonts/big.fnt"));
  manager.addObject(ContentTypes::Sound, stringw(u"scenes/sounds/click.ogg"));
  manager.addAtlasTexture(stringw(u"scenes/menu/button.png"));

  // With scenes/menu/main.qscn on top, "../fonts/big.fnt" resolves to scenes/fonts/big.fnt, and
  // "button.png" resolves to scenes/menu/button.png.
  manager.pushSearchPath(stringw(u"scenes/menu/main.qscn"));
  PropertyHolder font(new CPropertyDataFont(&manager));
  PropertyHolder sound(new CPropertyDataSound(&manager));
  PropertyHolder atlas(new CPropertyDataAtlasTexture(&manager));
  font->fromStringW(stringw(u"../fonts/big.fnt"));
  // The narrow fromString loads the same way as fromStringW, as the recorded sound load shows.
  sound->fromString(stringc("../sounds/click.ogg"));
  atlas->fromStringW(stringw(u"button.png"));

  // Loads are recorded in call order, and each is marked relative and found.
  const ContentType expectedTypes[] = {ContentTypes::Font, ContentTypes::Sound, ContentTypes::AtlasTexture};
  ASSERT_EQ(manager.getLoads().size(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(manager.getLoads()[i].type, expectedTypes[i]);
    EXPECT_TRUE(manager.getLoads()[i].relative);
    EXPECT_TRUE(manager.getLoads()[i].found);
  }

  // Text is written relative to the top entry, so with the same entry on top each value reads back
  // exactly as it was given.
  EXPECT_EQ(textOf(*font.get()), "../fonts/big.fnt");
  EXPECT_EQ(textOf(*sound.get()), "../sounds/click.ogg");
  EXPECT_EQ(textOf(*atlas.get()), "button.png");
  stringc narrow;
  font->toString(narrow);
  EXPECT_EQ(narrow, "../fonts/big.fnt");

  // Written from another file, the same content gets a path relative to that file.
  manager.pushSearchPath(stringw(u"scenes/game/level.qscn"));
  // From scenes/game, the atlas stored at scenes/menu/button.png is reached through "../menu".
  EXPECT_EQ(textOf(*atlas.get()), "../menu/button.png");
  manager.popSearchPath();
  manager.popSearchPath();
  // With the search path empty, the text is the stored full path.
  EXPECT_EQ(textOf(*font.get()), "scenes/fonts/big.fnt");
}

TEST_F(ContentValues, FailedLoadEmptiesTheValueButKeepsItsManager) {
  manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  manager.addObject(ContentTypes::Sound, stringw(u"a.ogg"));
  manager.addAtlasTexture(stringw(u"a.png"));
  struct Case {
    PropertyHolder value;
    const char16_t* good;
  };
  // One value of each loadable kind, each with a path its manager can find.
  Case cases[] = {
      {PropertyHolder(new CPropertyDataFont(&manager)), u"a.fnt"},
      {PropertyHolder(new CPropertyDataSound(&manager)), u"a.ogg"},
      {PropertyHolder(new CPropertyDataAtlasTexture(&manager)), u"a.png"},
  };
  for (Case& c : cases) {
    c.value->fromStringW(stringw(c.good));
    ASSERT_EQ(textOf(*c.value.get()), utf8(stringw(c.good)));
    // A path the manager cannot find empties the value. Loading the good path again succeeds, so
    // the value did not lose its manager along with its content.
    c.value->fromStringW(stringw(u"missing"));
    EXPECT_EQ(textOf(*c.value.get()), "") << utf8(c.value->getTypeName());
    c.value->fromStringW(stringw(c.good));
    EXPECT_EQ(textOf(*c.value.get()), utf8(stringw(c.good))) << utf8(c.value->getTypeName());
  }
}

TEST_F(ContentValues, EmptyTextEmptiesFontAndSoundButLeavesAnAtlasAlone) {
  manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  manager.addAtlasTexture(stringw(u"a.png"));
  PropertyHolder font(new CPropertyDataFont(&manager));
  PropertyHolder atlas(new CPropertyDataAtlasTexture(&manager));
  font->fromStringW(stringw(u"a.fnt"));
  atlas->fromStringW(stringw(u"a.png"));
  // Forgets the loads so far, so the count below covers only the two empty-text calls.
  manager.clearRecord();

  // Empty text makes the font drop its content after asking the manager once.
  font->fromStringW(stringw());
  // The atlas value ignores empty text without asking the manager, so it keeps showing a.png.
  atlas->fromStringW(stringw());
  EXPECT_EQ(textOf(*font.get()), "");
  EXPECT_EQ(textOf(*atlas.get()), "a.png");
  EXPECT_EQ(manager.getLoads().size(), 1u);  // only the font asked
}

TEST_F(ContentValues, ValueWithoutManagerNeverLoads) {
  manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  // Built without a manager, neither value has anything to load from. The font stays empty, and
  // the fixture's manager sees no request even though it holds a.fnt.
  PropertyHolder font(new CPropertyDataFont());
  PropertyHolder atlas(new CPropertyDataAtlasTexture());
  font->fromStringW(stringw(u"a.fnt"));
  atlas->fromStringW(stringw(u"a.png"));
  EXPECT_EQ(textOf(*font.get()), "");
  EXPECT_EQ(manager.getLoads().size(), 0u);
}

TEST_F(ContentValues, ObjectOfTheWrongClassUnderTheAtlasCodeIsNotAnAtlas) {
  // Registered under the atlas-texture type but made by addObject rather than addAtlasTexture.
  IContentObject* impostor = manager.addObject(ContentTypes::AtlasTexture, stringw(u"fake.png"));
  PropertyHolder atlas(new CPropertyDataAtlasTexture(&manager));
  atlas->fromStringW(stringw(u"fake.png"));
  EXPECT_EQ(textOf(*atlas.get()), "");
  // The value stays empty and the object's count stays at 1, so the rejected object is not held.
  EXPECT_EQ(impostor->getReferenceCount(), 1);
}

TEST_F(ContentValues, XmlRoundTripThroughACollection) {
  manager.addObject(ContentTypes::Font, stringw(u"scenes/fonts/big.fnt"));
  manager.addAtlasTexture(stringw(u"scenes/img/logo.png"));
  // Paths in the XML below resolve against the folder "scenes".
  manager.pushSearchPath(stringw(u"scenes/main.qscn"));

  // The sound's file is not registered, so that value loads empty; NoFont is given empty text.
  XmlText xml(
      "<Properties>\n"
      "<font Name=\"Font\" Value=\"fonts/big.fnt\" />\n"
      "<font Name=\"NoFont\" Value=\"\" />\n"
      "<atlasTexture Name=\"Image\" Value=\"img/logo.png\" />\n"
      "<sound Name=\"Click\" Value=\"missing.ogg\" />\n"
      "</Properties>\n");
  // The collection carries the manager, so the content values it reads can load.
  RefHolder<CPropertyCollection> collection(new CPropertyCollection(&manager));
  ASSERT_TRUE(collection->readFromXml(&xml.get(), true, stringw()));
  ASSERT_EQ(collection->getCount(), 4u);
  EXPECT_TRUE(collection->getProperty("Font")->isKindOf(EPDT_FONT));
  EXPECT_NE(static_cast<CPropertyDataFont*>(collection->getProperty("Font").get())->getFont(), nullptr);

  // Written back with tab indentation and CRLF line ends. Names, types and order are kept, and the
  // paths come out relative to "scenes" again. The sound that failed to load is written with an
  // empty value.
  const std::string out = written([&](io::IXMLWriter& w) { collection->writeToXml(&w, false, stringw(), true); });
  EXPECT_EQ(out,
            "<Properties>\r\n"
            "\t<font Name=\"Font\" Value=\"fonts/big.fnt\" />\r\n"
            "\t<font Name=\"NoFont\" Value=\"\" />\r\n"
            "\t<atlasTexture Name=\"Image\" Value=\"img/logo.png\" />\r\n"
            "\t<sound Name=\"Click\" Value=\"\" />\r\n"
            "</Properties>\r\n");
}

// --- sharing, equality, cloning, lifetime ---

TEST_F(ContentValues, ValuesAreEqualOnlyWhenTheyHoldTheSameObject) {
  // One font is flagged Shared and one has no flags; the flagless one gives each load a separate
  // object under the same path.
  manager.addObject(ContentTypes::Font, stringw(u"shared.fnt"), ContentFlags::Shared);
  manager.addObject(ContentTypes::Font, stringw(u"cloned.fnt"), 0);
  PropertyHolder a(new CPropertyDataFont(&manager));
  PropertyHolder b(new CPropertyDataFont(&manager));
  EXPECT_TRUE(a->equals(*b.get()));  // both empty

  a->fromStringW(stringw(u"shared.fnt"));
  b->fromStringW(stringw(u"shared.fnt"));
  EXPECT_TRUE(a->equals(*b.get()));

  a->fromStringW(stringw(u"cloned.fnt"));
  b->fromStringW(stringw(u"cloned.fnt"));
  // Equality compares the held objects, not their text: the two cloned.fnt values differ while
  // their text matches.
  EXPECT_FALSE(a->equals(*b.get()));
  EXPECT_EQ(textOf(*a.get()), textOf(*b.get()));
}

TEST_F(ContentValues, ClonesShareTheObjectAndFollowItsOwner) {
  // Registering the font leaves it with the single reference that remains at the end of the test.
  IContentObject* font = manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  CRecordingContentManager other;

  // Never given content; it serves below as an empty font clone whose source has a manager.
  PropertyHolder loaded(new CPropertyDataFont(&other));
  // A value built from an object takes the object's owner as its manager.
  PropertyHolder fromObject(new CPropertyDataFont(font));
  EXPECT_EQ(static_cast<CPropertyDataFont*>(fromObject.get())->getContentManager(), &manager);

  // Cloning shares the object rather than copying it, so the copy equals its source.
  PropertyHolder copy = fromObject.clone();
  EXPECT_TRUE(copy->equals(*fromObject.get()));
  // 3 is the one reference held before, plus one each for fromObject and copy.
  EXPECT_EQ(font->getReferenceCount(), 3);
  EXPECT_EQ(static_cast<CPropertyDataFont*>(copy.get())->getContentManager(), &manager);

  // An empty font or sound clone has no manager; an empty atlas clone keeps it.
  PropertyHolder emptyFontCopy = loaded.clone();
  EXPECT_EQ(static_cast<CPropertyDataFont*>(emptyFontCopy.get())->getContentManager(), nullptr);
  PropertyHolder emptySound(new CPropertyDataSound(&other));
  PropertyHolder emptySoundCopy = emptySound.clone();
  EXPECT_EQ(static_cast<CPropertyDataSound*>(emptySoundCopy.get())->getContentManager(), nullptr);
  PropertyHolder emptyAtlas(new CPropertyDataAtlasTexture(&other));
  PropertyHolder emptyAtlasCopy = emptyAtlas.clone();
  EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(emptyAtlasCopy.get())->getContentManager(), &other);

  // Releasing both values brings the count back to 1, so each released its reference.
  copy.reset(nullptr);
  fromObject.reset(nullptr);
  EXPECT_EQ(font->getReferenceCount(), 1);
}

TEST_F(ContentValues, FontAndSoundInterpolateAsAStep) {
  manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  manager.addObject(ContentTypes::Font, stringw(u"b.fnt"));
  PropertyHolder from(new CPropertyDataFont(&manager));
  PropertyHolder to(new CPropertyDataFont(&manager));
  // Out starts without a manager and takes the source's manager when it is written.
  PropertyHolder out(new CPropertyDataFont());
  from->fromStringW(stringw(u"a.fnt"));
  to->fromStringW(stringw(u"b.fnt"));

  // At t = 0, out takes the start font; true reports that out changed.
  EXPECT_TRUE(from->interpolateLinear(*to.get(), *out.get(), 0.0f));
  EXPECT_EQ(textOf(*out.get()), "a.fnt");
  EXPECT_EQ(static_cast<CPropertyDataFont*>(out.get())->getContentManager(), &manager);
  // Below 1 the step still shows a.fnt, so out does not change and false is returned.
  EXPECT_FALSE(from->interpolateLinear(*to.get(), *out.get(), 0.999f));  // already showing it
  // The generic form at t = 1 switches out to b.fnt.
  EXPECT_TRUE(from->interpolate(*to.get(), *out.get(), 1.0f, 7, 0.0f, 0.0f));
  EXPECT_EQ(textOf(*out.get()), "b.fnt");

  // Towards an empty value, out becomes empty at the end.
  PropertyHolder none(new CPropertyDataFont(&manager));
  // Towards an empty value at t = 1, out becomes empty. A repeat returns false because out is
  // already empty.
  EXPECT_TRUE(from->interpolateLinear(*none.get(), *out.get(), 1.0f));
  EXPECT_EQ(static_cast<CPropertyDataFont*>(out.get())->getFont(), nullptr);
  EXPECT_FALSE(from->interpolateLinear(*none.get(), *out.get(), 1.0f));
}

// --- atlas frame animation ---

TEST_F(ContentValues, AtlasInterpolatesThroughTheFramesInBetween) {
  addWalkFrames("walk", 0, 12);
  struct Case {
    const char* from;
    const char* to;
    f32 t;
    s32 frame;
  };
  // The step count is t times the frame distance, truncated, and the start frame moves by that
  // many steps. At 0.99, 12 × 0.99 = 11.88 gives 11 steps: frame 11 going up and 12 - 11 = 1 going
  // down. Equal ends give that frame at any t.
  const Case cases[] = {
      {"walk0000.png", "walk0012.png", 0.5f, 6},   {"walk0012.png", "walk0000.png", 0.5f, 6},
      {"walk0000.png", "walk0012.png", 0.99f, 11}, {"walk0012.png", "walk0000.png", 0.99f, 1},
      {"walk0000.png", "walk0012.png", 0.0f, 0},   {"walk0000.png", "walk0012.png", 1.0f, 12},
      {"walk0003.png", "walk0003.png", 0.5f, 3},
  };
  for (const Case& c : cases) {
    // Each case runs with and without prepareInterpolation, so the cached path and the on-demand
    // path must agree.
    for (bool prepared : {false, true}) {
      PropertyHolder from = atlasValue(c.from);
      PropertyHolder to = atlasValue(c.to);
      PropertyHolder out(new CPropertyDataAtlasTexture());
      if (prepared) from->prepareInterpolation(*to.get());
      EXPECT_TRUE(from->interpolateLinear(*to.get(), *out.get(), c.t));
      EXPECT_EQ(frameOf(out), c.frame) << c.from << " -> " << c.to << " at " << c.t << (prepared ? " prepared" : "");
    }
  }
}

TEST_F(ContentValues, PreparedFramesAreServedFromTheCache) {
  addWalkFrames("walk", 0, 12);
  PropertyHolder from = atlasValue("walk0012.png");
  PropertyHolder to = atlasValue("walk0000.png");
  // Preparing loads every frame from 12 down to 0 into the start value's cache: 13 entries.
  from->prepareInterpolation(*to.get());

  CPropertyDataAtlasTexture* atlas = static_cast<CPropertyDataAtlasTexture*>(from.get());
  ASSERT_EQ(atlas->getFrameCacheCount(), 13u);
  EXPECT_EQ(atlas->getCachedFrame(6)->getFrameNumber(), 6);  // entry k is frame a - k
  EXPECT_EQ(atlas->getCachedFrame(12)->getFrameNumber(), 0);
  // Frames go by their full name, not relative to the search path.
  for (u32 i = 2; i < manager.getLoads().size(); ++i) EXPECT_FALSE(manager.getLoads()[i].relative);
  // The first two records are the two atlasValue loads, so the preparation loads start at index 2,
  // beginning with the start frame itself.
  EXPECT_EQ(utf8(manager.getLoads()[2].path), "walk0012.png");

  // After the record is cleared, interpolating at several t loads nothing, because every frame
  // comes from the cache.
  manager.clearRecord();
  PropertyHolder out(new CPropertyDataAtlasTexture());
  // At 0.9, 0.9 × 12 = 10.8 gives 10 steps, frame 2. At 0.91 the 10.92 still gives 10 steps, so
  // out does not change and false is returned.
  for (f32 t : {0.1f, 0.5f, 0.9f}) from->interpolateLinear(*to.get(), *out.get(), t);
  EXPECT_EQ(manager.getLoads().size(), 0u);

  // The value changes only when the frame does.
  EXPECT_FALSE(from->interpolateLinear(*to.get(), *out.get(), 0.91f));
}

TEST_F(ContentValues, FrameNamesHaveAtLeastFourDigitsAndComeFromTheStartValue) {
  // walk12.png has two digits, yet the generated name is padded to four digits. It takes the start
  // value's prefix and suffix, not "run" and ".jpg".
  manager.addAtlasTexture(stringw(u"walk12.png"));
  manager.addAtlasTexture(stringw(u"run0020.jpg"));
  addWalkFrames("walk", 12, 20);
  PropertyHolder from = atlasValue("walk12.png");
  PropertyHolder to = atlasValue("run0020.jpg");
  PropertyHolder out(new CPropertyDataAtlasTexture());
  manager.clearRecord();

  // 12 + trunc(0.5 × 8) = 16; without preparation, that one frame is loaded on demand.
  EXPECT_TRUE(from->interpolateLinear(*to.get(), *out.get(), 0.5f));
  EXPECT_EQ(frameOf(out), 16);
  ASSERT_EQ(manager.getLoads().size(), 1u);
  EXPECT_EQ(utf8(manager.getLoads()[0].path), "walk0016.png");
  EXPECT_EQ(textOf(*out.get()), "walk0016.png");
}

TEST_F(ContentValues, FramesPastFourDigitsKeepAllTheirDigits) {
  addWalkFrames("walk", 9998, 10001);
  PropertyHolder from = atlasValue("walk9998.png");
  PropertyHolder to = atlasValue("walk10001.png");
  manager.clearRecord();
  // Preparing from 9998 to 10001 loads four frames in order; numbers past four digits are written
  // in full.
  from->prepareInterpolation(*to.get());

  std::vector<std::string> names;
  for (u32 i = 0; i < manager.getLoads().size(); ++i) names.push_back(utf8(manager.getLoads()[i].path));
  EXPECT_EQ(names, (std::vector<std::string>{"walk9998.png", "walk9999.png", "walk10000.png", "walk10001.png"}));
  PropertyHolder out(new CPropertyDataAtlasTexture());
  // 0.7 × 3 = 2.1 gives 2 steps from 9998, which is frame 10000.
  from->interpolateLinear(*to.get(), *out.get(), 0.7f);
  EXPECT_EQ(frameOf(out), 10000);
}

TEST_F(ContentValues, AtlasWithoutFrameNumberInterpolatesAsAStep) {
  manager.addAtlasTexture(stringw(u"idle.png"));
  addWalkFrames("walk", 0, 4);
  PropertyHolder from = atlasValue("idle.png");
  PropertyHolder to = atlasValue("walk0004.png");
  PropertyHolder out(new CPropertyDataAtlasTexture());
  // idle.png has no frame number (-1), so preparing caches nothing, as the count of 0 below shows.
  // Interpolation becomes a step: the start value at 0.9 and the end value at 1.
  from->prepareInterpolation(*to.get());
  manager.clearRecord();

  EXPECT_TRUE(from->interpolate(*to.get(), *out.get(), 0.9f, 3, 0.0f, 0.0f));
  EXPECT_EQ(textOf(*out.get()), "idle.png");
  EXPECT_TRUE(from->interpolateLinear(*to.get(), *out.get(), 1.0f));
  EXPECT_EQ(textOf(*out.get()), "walk0004.png");
  // Both ends are already loaded and the step hands them to out directly, so no load is made.
  EXPECT_EQ(manager.getLoads().size(), 0u);
  EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(from.get())->getFrameCacheCount(), 0u);
}

TEST_F(ContentValues, MissingFrameIsTriedAgainAtEveryStepAndLeavesOutEmpty) {
  addWalkFrames("walk", 0, 4);
  // 0 to 4 and 10 are registered, so the frames from 5 to 9 cannot be found.
  manager.addAtlasTexture(stringw(u"walk0010.png"));  // 5 to 9 are missing
  PropertyHolder from = atlasValue("walk0000.png");
  PropertyHolder to = atlasValue("walk0010.png");
  // The cache has one slot for each frame from 0 to 10, and the slots of the missing frames are
  // null.
  from->prepareInterpolation(*to.get());
  CPropertyDataAtlasTexture* atlas = static_cast<CPropertyDataAtlasTexture*>(from.get());
  ASSERT_EQ(atlas->getFrameCacheCount(), 11u);
  EXPECT_EQ(atlas->getCachedFrame(6), nullptr);

  PropertyHolder out(new CPropertyDataAtlasTexture());
  from->interpolateLinear(*to.get(), *out.get(), 0.2f);
  ASSERT_EQ(frameOf(out), 2);
  manager.clearRecord();
  // 0.6 × 10 = 6 steps lands on missing frame 6. Out becomes empty, and true is returned because
  // it changed from frame 2.
  EXPECT_TRUE(from->interpolateLinear(*to.get(), *out.get(), 0.6f));
  EXPECT_EQ(frameOf(out), -100);
  // 0.65 × 10 = 6.5 is again frame 6. The manager is asked again, but out stays empty, so false is
  // returned.
  EXPECT_FALSE(from->interpolateLinear(*to.get(), *out.get(), 0.65f));
  ASSERT_EQ(manager.getLoads().size(), 2u);
  // Each step on frame 6 made its own request, so the second record is again for walk0006.png.
  EXPECT_EQ(utf8(manager.getLoads()[1].path), "walk0006.png");
}

TEST_F(ContentValues, AtlasValueReleasesItsFrameAndCacheReferences) {
  // Only the middle frame is kept, to follow its count; registration leaves it at 1.
  addWalkFrames("walk", 0, 0);
  IAtlasTexture* middle = manager.addAtlasTexture(stringw(u"walk0001.png"));
  addWalkFrames("walk", 2, 2);
  ASSERT_EQ(middle->getReferenceCount(), 1);
  {
    PropertyHolder from = atlasValue("walk0000.png");
    PropertyHolder to = atlasValue("walk0002.png");
    // Preparing from 0 to 2 caches frames 0, 1 and 2, adding one reference to the middle frame.
    from->prepareInterpolation(*to.get());
    EXPECT_EQ(middle->getReferenceCount(), 2);
    // The clone carries the cached frames too, adding another reference.
    PropertyHolder copy = from.clone();
    EXPECT_EQ(middle->getReferenceCount(), 3);
    // Preparing again replaces the cache rather than adding to it.
    from->prepareInterpolation(*to.get());
    EXPECT_EQ(middle->getReferenceCount(), 3);
    PropertyHolder out(new CPropertyDataAtlasTexture());
    // 0.5 × 2 = 1 step gives the middle frame, and out's hold on it makes 4.
    from->interpolateLinear(*to.get(), *out.get(), 0.5f);
    EXPECT_EQ(middle->getReferenceCount(), 4);
  }
  // Leaving the scope releases every value, cache and clone, so the count is back to 1.
  EXPECT_EQ(middle->getReferenceCount(), 1);
}

// --- nested properties ---

TEST_F(ContentValues, NestedPropertiesReadAndWriteTheirWholeCollection) {
  manager.addObject(ContentTypes::Font, stringw(u"a.fnt"));
  XmlText xml(
      "<Properties>\n"
      "  <int Name=\"Before\" Value=\"1\" />\n"
      "  <properties Name=\"Sub\">\n"
      "    <int Name=\"A\" Value=\"2\" />\n"
      "    <font Name=\"F\" Value=\"a.fnt\" />\n"
      "    <properties Name=\"Deeper\">\n"
      "      <bool Name=\"B\" Value=\"true\" />\n"
      "    </properties>\n"
      "  </properties>\n"
      "  <int Name=\"After\" Value=\"3\" />\n"
      "</Properties>\n");
  RefHolder<CPropertyCollection> collection(new CPropertyCollection(&manager));
  ASSERT_TRUE(collection->readFromXml(&xml.get(), true, stringw()));
  // The top level holds only Before, Sub and After; the nested elements belong to Sub.
  ASSERT_EQ(collection->getCount(), 3u);
  EXPECT_EQ(collection->getInt("After"), 3);

  const PropertyHolder subValue = collection->getProperty("Sub");
  CPropertyCollection* sub = static_cast<CPropertyDataProperties*>(subValue.get())->getCollection();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getInt("A"), 2);
  // The nested collection has no content manager, so its font cannot load.
  EXPECT_EQ(sub->getContentManager(), nullptr);
  EXPECT_EQ(static_cast<CPropertyDataFont*>(sub->getProperty("F").get())->getFont(), nullptr);
  // The nested font's load never reaches the fixture's manager.
  EXPECT_EQ(manager.getLoads().size(), 0u);

  // Each nesting level is written one tab deeper. F could not load, so it is written with an empty
  // value.
  const std::string out = written([&](io::IXMLWriter& w) { collection->writeToXml(&w, false, stringw(), true); });
  EXPECT_EQ(out,
            "<Properties>\r\n"
            "\t<int Name=\"Before\" Value=\"1\" />\r\n"
            "\t<properties Name=\"Sub\">\r\n"
            "\t\t<int Name=\"A\" Value=\"2\" />\r\n"
            "\t\t<font Name=\"F\" Value=\"\" />\r\n"
            "\t\t<properties Name=\"Deeper\">\r\n"
            "\t\t\t<bool Name=\"B\" Value=\"true\" />\r\n"
            "\t\t</properties>\r\n"
            "\t</properties>\r\n"
            "\t<int Name=\"After\" Value=\"3\" />\r\n"
            "</Properties>\r\n");
}

TEST_F(ContentValues, NestedPropertiesWithoutCollectionWriteNothing) {
  RefHolder<CPropertyCollection> collection(new CPropertyCollection(&manager));
  collection->setInt("A", 1);
  // A nested-properties value that holds no collection.
  collection->setProperty("Empty", PropertyHolder(new CPropertyDataProperties()));
  const std::string out = written([&](io::IXMLWriter& w) { collection->writeToXml(&w, false, stringw(), true); });
  // In place of its element, the empty value leaves only a blank line.
  EXPECT_EQ(out,
            "<Properties>\r\n"
            "\t<int Name=\"A\" Value=\"1\" />\r\n"
            "\r\n"
            "</Properties>\r\n");
}

TEST_F(ContentValues, NestedPropertiesCloneDeeplyAndNeverInterpolate) {
  RefHolder<CPropertyCollection> inner(new CPropertyCollection());
  inner->setInt("A", 1);
  // The value takes a reference to inner, so the count is 2.
  PropertyHolder value(new CPropertyDataProperties(inner.get()));
  EXPECT_EQ(inner->getReferenceCount(), 2);

  // Cloning copies the collection into a new one, so a change to the copy leaves inner's A at 1.
  PropertyHolder copy = value.clone();
  CPropertyCollection* copied = static_cast<CPropertyDataProperties*>(copy.get())->getCollection();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, inner.get());
  copied->setInt("A", 5);
  EXPECT_EQ(inner->getInt("A"), 1);
  EXPECT_FALSE(value->equals(*copy.get()));
  EXPECT_TRUE(value->equals(*value.get()));

  // Text neither reads nor writes a nested collection: fromStringW is ignored and the text stays
  // empty.
  value->fromStringW(stringw(u"ignored"));
  EXPECT_EQ(textOf(*value.get()), "");
  // Both interpolation forms return false and leave the target alone, so the copy's A is still 5.
  EXPECT_FALSE(value->interpolateLinear(*copy.get(), *copy.get(), 1.0f));
  EXPECT_FALSE(value->interpolate(*copy.get(), *copy.get(), 1.0f, 1, 0.0f, 0.0f));
  EXPECT_EQ(copied->getInt("A"), 5);

  // A value without a collection clones to one without a collection, and the two compare equal.
  PropertyHolder empty(new CPropertyDataProperties());
  PropertyHolder emptyCopy = empty.clone();
  EXPECT_EQ(static_cast<CPropertyDataProperties*>(emptyCopy.get())->getCollection(), nullptr);
  EXPECT_TRUE(empty->equals(*emptyCopy.get()));

  // Releasing the value drops its reference, leaving only the test's.
  value.reset(nullptr);
  EXPECT_EQ(inner->getReferenceCount(), 1);
}

// --- nesting ---

// levels "properties" values, one inside the other, in a "Properties" element.
std::string nestedProperties(u32 levels) {
  // Two levels give two nested "properties" elements around the int. The trailing "After" int lies
  // outside the root element.
  std::string xml = "<Properties>";
  for (u32 i = 0; i < levels; ++i) xml += "<properties Name=\"Inner\">";
  xml += "<int Name=\"Deepest\" Value=\"7\" />";
  for (u32 i = 0; i < levels; ++i) xml += "</properties>";
  return xml + "</Properties><int Name=\"After\" Value=\"1\" />";
}

// Counts error-level log lines while it exists, by installing itself as the logger's observer. The
// destructor removes the observer, so later tests are not counted and no dangling context is left.
struct ErrorLines {
  ErrorLines() { CLogger::setObserver(&observe, this); }
  ~ErrorLines() { CLogger::setObserver(nullptr, nullptr); }
  // Lines of other levels are ignored.
  static void observe(void* context, s32 level, const stringw&) {
    if (level == ELL_ERROR) ++static_cast<ErrorLines*>(context)->count;
  }
  u32 count = 0;
};

TEST(NestedProperties, TooDeepIsRefusedWithOneErrorAndTheLimitItselfReads) {
  // At exactly kMaxPropertyNesting nested values, and far past it, reading fails with a single
  // error rather than one per level.
  for (u32 levels : {kMaxPropertyNesting, 30000u}) {
    ErrorLines log;
    XmlText xml(nestedProperties(levels));
    RefHolder<CPropertyCollection> collection(new CPropertyCollection(nullptr));
    EXPECT_FALSE(collection->readFromXml(&xml.get(), true, stringw())) << levels;
    EXPECT_EQ(log.count, 1u) << levels;
  }

  // The outer collection plus kMaxPropertyNesting - 1 nested values: the deepest value arrives.
  ErrorLines log;
  // The outer collection plus kMaxPropertyNesting - 1 nested values reach the limit itself and
  // read without error.
  XmlText xml(nestedProperties(kMaxPropertyNesting - 1));
  RefHolder<CPropertyCollection> collection(new CPropertyCollection(nullptr));
  ASSERT_TRUE(collection->readFromXml(&xml.get(), true, stringw()));
  EXPECT_EQ(log.count, 0u);
  const CPropertyCollection* level = collection.get();
  // Walks down one nested collection per level, each holding exactly one entry, to the deepest
  // int.
  for (u32 i = 0; i + 1 < kMaxPropertyNesting; ++i) {
    ASSERT_EQ(level->getCount(), 1u) << i;
    level = static_cast<CPropertyDataProperties*>(level->getAt(0).get())->getCollection();
    ASSERT_NE(level, nullptr) << i;
  }
  EXPECT_EQ(level->getInt("Deepest"), 7);
}

}  // namespace
