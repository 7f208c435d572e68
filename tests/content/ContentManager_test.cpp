// The content manager against real files: return rules by flags with exact reference counts,
// search paths, the ".qimg" retry, the cache and its garbage collection, saving, and device
// events passed to the processors of cached types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/content/ContentTestSupport.h"

namespace quarl::test {
namespace {

using content::CContentManager;

// Each case asks twice for the same file. Shared: both requests return the cached object, whose
// count of 3 is the two callers plus the cache. Cloned: each caller gets its own clone at 1, while
// the cache keeps the prototype at 1 and the file is read once. NotCached: every request reads the
// file again, so there are two reads and no entry.
TEST(ContentManagerTest, ReturnRuleByFlagsWithExactReferenceCounts) {
  struct Case {
    const char* name;
    u32 flags;
    bool sameObject;
    s32 countOfFirst;  // after both requests
    s32 cachedCount;   // of the cache's object, -1 when nothing is cached
    // The number of times the processor's load ran, one per file opened.
    size_t fileReads;
  };
  const Case cases[] = {
      {"shared", ContentFlags::Shared, true, 3, 3, 1},
      {"cloned", 0, false, 1, 1, 1},
      {"never cached", ContentFlags::NotCached, false, 1, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentBed bed;
    CTestProcessor* processor = bed.addProcessor("font", c.flags);
    bed.write("scenes/fonts/arial14.qfnt", "glyphs");

    CTestContent* first = bed.get("font", "scenes/fonts/arial14.qfnt");
    CTestContent* second = bed.get("font", "scenes/fonts/arial14.qfnt");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first == second, c.sameObject);
    EXPECT_EQ(first->getReferenceCount(), c.countOfFirst);
    EXPECT_EQ(first->text, "glyphs");
    EXPECT_EQ(processor->loads.size(), c.fileReads);

    // The lookup uses a freshly built key from the manager and the path, not a key taken from
    // either returned object.
    IContentObject* cached =
        bed.manager->findCached(typeCode("font"), ContentKey(bed.manager, stringw(u"scenes/fonts/arial14.qfnt")));
    if (c.cachedCount < 0) {
      EXPECT_EQ(cached, nullptr);
    } else {
      ASSERT_NE(cached, nullptr);
      EXPECT_EQ(cached->getReferenceCount(), c.cachedCount);
      // A clone is never the prototype.
      if (!c.sameObject) {
        EXPECT_NE(cached, first);
      }
    }
    first->drop();
    second->drop();
  }
}

// An empty path gives null before any file is opened, so the processor records no load.
TEST(ContentManagerTest, EmptyPathGivesNullWithoutOpening) {
  ContentBed bed;
  CTestProcessor* processor = bed.addProcessor("font", ContentFlags::Shared);
  EXPECT_EQ(bed.get("font", ""), nullptr);
  EXPECT_TRUE(processor->loads.empty());
}

// Two separate failures: a path that does not exist, and a file that exists but whose type code
// has no registered processor. Neither leaves a cache entry.
TEST(ContentManagerTest, MissingFileOrProcessorGivesNullAndCachesNothing) {
  ContentBed bed;
  bed.addProcessor("font", ContentFlags::Shared);
  bed.write("a.snd", "x");
  EXPECT_EQ(bed.get("font", "absent.qfnt"), nullptr);
  EXPECT_EQ(bed.get("isnd", "a.snd"), nullptr);  // no processor
  EXPECT_EQ(bed.manager->getCachedCount(), 0u);
}

// With the content "fail" the load gives null and nothing is cached. The second request therefore
// reads the rewritten file instead of reusing anything, which makes two loads in total.
TEST(ContentManagerTest, FailedLoadCachesNothingAndIsTriedAgain) {
  ContentBed bed;
  CTestProcessor* processor = bed.addProcessor("font", ContentFlags::Shared);
  bed.write("a.qfnt", "fail");
  EXPECT_EQ(bed.get("font", "a.qfnt"), nullptr);
  EXPECT_EQ(bed.manager->getCachedCount(), 0u);
  bed.write("a.qfnt", "good");
  CTestContent* font = bed.get("font", "a.qfnt");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->text, "good");
  EXPECT_EQ(processor->loads.size(), 2u);
  font->drop();
}

// Loaded while caching is on, early is held by the caller and the cache (2). Once caching is off,
// late stays at 1 and is not stored, but a request for early is still answered from the cache
// (count 3). addToCache is refused while caching is off.
TEST(ContentManagerTest, CachingDisabledReturnsNewObjectsAndStillAnswersFromTheCache) {
  ContentBed bed;
  bed.addProcessor("font", ContentFlags::Shared);
  bed.write("early.qfnt", "e");
  bed.write("late.qfnt", "l");
  CTestContent* early = bed.get("font", "early.qfnt");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->getReferenceCount(), 2);

  bed.manager->setCachingEnabled(false);
  CTestContent* late = bed.get("font", "late.qfnt");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->getReferenceCount(), 1);
  EXPECT_EQ(bed.manager->findCached(typeCode("font"), late->getContentKey()), nullptr);

  CTestContent* again = bed.get("font", "early.qfnt");
  EXPECT_EQ(again, early);
  EXPECT_EQ(early->getReferenceCount(), 3);
  EXPECT_FALSE(bed.manager->addToCache(late));
  again->drop();
  early->drop();
  late->drop();
}

// The folder of the top search path is put in front of a relative request. For example, top
// "scenes/OptionsScene.qscn" and request "atlas/x" give "scenes/atlas/x"; "../" climbs out of that
// folder and "./" adds nothing. With no pushed path, or a top path with no folder, the request is
// used as written.
TEST(ContentManagerTest, RelativeRequestsJoinTheTopSearchPath) {
  struct Case {
    const char* top;  // null: only the initial empty entry
    const char* request;
    const char* resolved;
  };
  const Case cases[] = {
      {"scenes/OptionsScene.qscn", "atlases/Common1.xml", "scenes/atlases/Common1.xml"},
      {"scenes/OptionsScene.qscn", "../atlases/Common1.xml", "atlases/Common1.xml"},
      {"scenes/OptionsScene.qscn", "./atlases/Common1.xml", "scenes/atlases/Common1.xml"},
      {nullptr, "atlases/Common1.xml", "atlases/Common1.xml"},
      {"OptionsScene.qscn", "atlases/Common1.xml", "atlases/Common1.xml"},  // no folder in the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ContentBed bed;
    CTestProcessor* processor = bed.addProcessor("font", ContentFlags::Shared);
    bed.write(c.resolved, "x");
    if (c.top) bed.manager->pushSearchPath(wide(c.top));
    // getAbsolutePath resolves the path without loading, and it must agree with the key the loaded
    // object gets.
    EXPECT_EQ(narrow(bed.manager->getAbsolutePath(wide(c.request))), c.resolved);
    CTestContent* loaded = bed.get("font", c.request);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(narrow(loaded->getContentKey().getName()), c.resolved);
    ASSERT_EQ(processor->loads.size(), 1u);
    // Not relative: the path is taken as written.
    CTestContent* asWritten = bed.get("font", c.resolved, false);
    // The cache key is the resolved path, so asking with that path as written finds the object
    // already loaded.
    EXPECT_EQ(asWritten, loaded);
    asWritten->drop();
    loaded->drop();
  }
}

// The first entry cannot be popped: popping it gives an empty string and the count stays at 1.
// getRelativePath removes the top path's folder, so "scenes/fonts/a.qfnt" under "scenes/a.qscn"
// becomes "fonts/a.qfnt".
TEST(ContentManagerTest, PopSearchPathNeverRemovesTheLastEntry) {
  ContentBed bed;
  EXPECT_EQ(bed.manager->popSearchPath(), stringw());
  EXPECT_EQ(bed.manager->getSearchPathCount(), 1u);
  bed.manager->pushSearchPath(stringw(u"scenes/a.qscn"));
  bed.manager->pushSearchPath(stringw(u"scenes/sub/b.qscn"));
  EXPECT_EQ(narrow(bed.manager->popSearchPath()), "scenes/sub/b.qscn");
  EXPECT_EQ(narrow(bed.manager->getTopSearchPath()), "scenes/a.qscn");
  EXPECT_EQ(narrow(bed.manager->getRelativePath(stringw(u"scenes/fonts/a.qfnt"))), "fonts/a.qfnt");
  EXPECT_EQ(narrow(bed.manager->popSearchPath()), "scenes/a.qscn");
  EXPECT_EQ(bed.manager->popSearchPath(), stringw());
  EXPECT_EQ(bed.manager->getSearchPathCount(), 1u);
}

// When the requested file is missing, only the imag, itex and atex kinds retry with ".qimg". The
// retry replaces whatever follows the last dot of the file name, not of the folder:
// "walk.0001.png" becomes "walk.0001.qimg", and "data.v2/Cursor" has no dot in its file name so it
// becomes "data.v2/Cursor.qimg", never "data.qimg".
TEST(ContentManagerTest, QimgRetryOnlyForImageKindsAndCutAtTheFileNamesDot) {
  struct Case {
    const char* code;
    const char* request;
    const char* onDisk;
    bool loads;
  };
  const Case cases[] = {
      {"imag", "scenes/images/Cursor.png", "scenes/images/Cursor.qimg", true},
      {"itex", "scenes/images/Cursor.png", "scenes/images/Cursor.qimg", true},
      {"atex", "scenes/images/Cursor.png", "scenes/images/Cursor.qimg", true},
      {"atex", "images/walk.0001.png", "images/walk.0001.qimg", true},
      {"imag", "data.v2/Cursor", "data.v2/Cursor.qimg", true},
      {"imag", "data.v2/Cursor", "data.qimg", false},
      {"font", "scenes/images/Cursor.png", "scenes/images/Cursor.qimg", false},
      {"snod", "scenes/Menu.qscn", "scenes/Menu.qimg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.request);
    ContentBed bed;
    CTestProcessor* processor = bed.addProcessor(c.code, ContentFlags::Shared);
    bed.write(c.onDisk, "pixels");
    CTestContent* loaded = bed.get(c.code, c.request);
    EXPECT_EQ(loaded != nullptr, c.loads);
    if (!loaded) continue;
    ASSERT_EQ(processor->loads.size(), 1u);
    // The processor is given the ".qimg" path that exists on disk.
    EXPECT_EQ(processor->loads[0], c.onDisk);
    // Cached under the requested path: the next request opens nothing.
    EXPECT_EQ(narrow(loaded->getContentKey().getName()), c.request);
    CTestContent* again = bed.get(c.code, c.request);
    EXPECT_EQ(again, loaded);
    EXPECT_EQ(processor->loads.size(), 1u);
    again->drop();
    loaded->drop();
  }
}

// A successful addToCache takes a reference (count 2). A second object with the same type and key
// is refused and keeps its count of 1, as are a NotCached object and null.
TEST(ContentManagerTest, AddToCacheRefusesDuplicatesNullAndUncachedObjects) {
  ContentBed bed;
  const ContentKey key(bed.manager, stringw(u"a.qfnt"));
  CTestContent* first = new CTestContent(typeCode("font"), key, ContentFlags::Shared, "1");
  CTestContent* second = new CTestContent(typeCode("font"), key, ContentFlags::Shared, "2");
  CTestContent* never =
      new CTestContent(typeCode("font"), ContentKey(bed.manager, stringw(u"b")), ContentFlags::NotCached, "");
  EXPECT_TRUE(bed.manager->addToCache(first));
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_FALSE(bed.manager->addToCache(second));
  EXPECT_EQ(second->getReferenceCount(), 1);
  EXPECT_FALSE(bed.manager->addToCache(never));
  EXPECT_FALSE(bed.manager->addToCache(nullptr));
  EXPECT_EQ(bed.manager->findCached(typeCode("font"), key), first);

  // Under a key of its own choosing.
  EXPECT_TRUE(bed.manager->addToCache(ContentKey(bed.manager, stringw(u"Sparks")), second));
  // A key built with a null manager finds the entry stored under a manager's key, so this lookup
  // matches on the name.
  EXPECT_EQ(bed.manager->findCached(typeCode("font"), ContentKey(nullptr, stringw(u"Sparks"))), second);

  // Removal gives back the cache's reference (2 to 1). Removing an object that is no longer
  // cached, or null, changes nothing.
  bed.manager->removeFromCache(first);
  EXPECT_EQ(first->getReferenceCount(), 1);
  EXPECT_EQ(bed.manager->findCached(typeCode("font"), key), nullptr);
  bed.manager->removeFromCache(first);  // absent: ignored
  bed.manager->removeFromCache(nullptr);
  EXPECT_EQ(first->getReferenceCount(), 1);

  // clearCache gives back the reference held for second and leaves the cache with no entries.
  bed.manager->clearCache();
  EXPECT_EQ(second->getReferenceCount(), 1);
  EXPECT_EQ(bed.manager->getCachedCount(), 0u);
  first->drop();
  second->drop();
  never->drop();
}

// Content that counts how many of its kind are alive.
class CCountedContent : public CTestContent {
public:
  // alive goes up in the constructor and down in the destructor, so the test can check that every
  // object made during a run has been freed.
  CCountedContent(const ContentKey& key, u32 flags, const std::string& text)
      : CTestContent(typeCode("font"), key, flags, text) {
    ++alive;
  }
  ~CCountedContent() override { --alive; }
  static int alive;
};
// It starts at 0 and must be back at 0 after each bed is destroyed.
int CCountedContent::alive = 0;

// While it reads, something else is cached under the file's own name (as a nested load or a
// processor that registers names may do), so the loaded object cannot be cached.
class CPreemptedProcessor : public CTestProcessor {
public:
  explicit CPreemptedProcessor(u32 flags) : CTestProcessor(typeCode("font"), flags) {}
  // Before returning, load caches an "earlier" object under the same key and drops its own
  // reference, leaving the cache as its only owner. The object it then returns finds that key
  // already taken.
  IContentObject* load(content::CContentManager* manager, io::IReadFile*, const ContentKey& key) override {
    CCountedContent* earlier = new CCountedContent(key, flags, "earlier");
    manager->addToCache(earlier);
    earlier->drop();
    return new CCountedContent(key, flags, "loaded");
  }
};

// A loaded object that the cache refuses belongs to the caller alone, as it is: no clone that
// leaves it without an owner, no reference the caller does not know of.
TEST(ContentManagerTest, ALoadedObjectTheCacheRefusesIsHandedOverAsItIs) {
  // Four runs: cloned and shared flags, each through getContent and through loadContent on an open
  // file.
  for (u32 flags : {0u, static_cast<u32>(ContentFlags::Shared)}) {
    for (bool throughOpenFile : {false, true}) {
      SCOPED_TRACE(std::string(flags ? "shared" : "cloned") + (throughOpenFile ? ", loadContent" : ", getContent"));
      {
        ContentBed bed;
        CPreemptedProcessor* processor = new CPreemptedProcessor(flags);
        bed.processors->registerProcessor(processor);
        processor->drop();
        bed.write("fonts/a.qfnt", "a");
        IContentObject* object = nullptr;
        if (throughOpenFile) {
          io::IReadFile* file = bed.fileSystem->createAndOpenFile(stringw(u"fonts/a.qfnt"));
          ASSERT_NE(file, nullptr);
          object = bed.manager->loadContent(typeCode("font"), file);
          file->drop();
        } else {
          object = bed.manager->getContent(typeCode("font"), u"fonts/a.qfnt", false);
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<CTestContent*>(object)->text, "loaded");
        // A count of 1 means neither the refused object nor a clone of it kept a reference inside
        // the manager. Two objects are alive, the cached "earlier" one and this one; dropping this
        // one leaves 1, and destroying the bed frees the last.
        EXPECT_EQ(object->getReferenceCount(), 1);
        const IContentObject* cached =
            bed.manager->findCached(typeCode("font"), ContentKey(bed.manager, stringw(u"fonts/a.qfnt")));
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(static_cast<const CTestContent*>(cached)->text, "earlier");
        EXPECT_EQ(CCountedContent::alive, 2);
        object->drop();
        EXPECT_EQ(CCountedContent::alive, 1);
      }
      EXPECT_EQ(CCountedContent::alive, 0);
    }
  }
}

// loadContent names the object after the file itself and ignores the pushed search path. The
// second call on the same file hits the cache, so there is one load and the same object, which the
// test then drops twice.
TEST(ContentManagerTest, LoadContentCachesUnderTheFilesOwnName) {
  ContentBed bed;
  CTestProcessor* processor = bed.addProcessor("font", ContentFlags::Shared);
  bed.write("fonts/a.qfnt", "a");
  bed.manager->pushSearchPath(stringw(u"scenes/x.qscn"));  // not applied
  io::IReadFile* file = bed.fileSystem->createAndOpenFile(stringw(u"fonts/a.qfnt"));
  ASSERT_NE(file, nullptr);
  IContentObject* first = bed.manager->loadContent(typeCode("font"), file);
  IContentObject* second = bed.manager->loadContent(typeCode("font"), file);
  file->drop();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(processor->loads.size(), 1u);
  EXPECT_EQ(narrow(first->getContentKey().getName()), "fonts/a.qfnt");
  first->drop();
  second->drop();
}

// One pass in ascending type code (prtc, atxc, isnd, snod, imag, sndp, pemt, font, atex, itex):
// what a freed object held goes in the same call when its type comes later, else in the next.
TEST(ContentManagerTest, CollectGarbageFreesInTypeCodeOrderInOnePass) {
  // The seven entries are the snod and pemt prototypes, font, atex, one itex shared by the atlas
  // and the font, isnd and imag. In the first pass, freeing snod releases font and atex, which
  // come later in the order and release itex, also later, so all go in that pass. Freeing pemt
  // releases isnd, which the pass has already gone by, so isnd stays until the next call.
  ContentBed bed;
  // Shared kinds are handed out themselves; the scene and the emitter are prototypes.
  for (const char* code : {"snod", "pemt"}) bed.addProcessor(code, 0);
  for (const char* code : {"font", "atex", "itex", "imag", "isnd"}) bed.addProcessor(code, ContentFlags::Shared);

  bed.write("pages/p.png", "page");
  bed.write("atlas/button.png", "uses itex ../pages/p.png");
  bed.write("fonts/a.qfnt", "uses itex ../pages/p.png");
  bed.write("scenes/Options.qscn", "uses font ../fonts/a.qfnt uses atex ../atlas/button.png");
  // A later type that holds an earlier one: the sound it held outlives this call.
  bed.write("fx/sparks.pemt", "uses isnd ../sounds/click.ogg");
  bed.write("sounds/click.ogg", "sound");
  bed.write("images/kept.png", "kept");

  // Each clone is dropped straight away, so only the cache holds the prototypes and what they
  // refer to.
  for (auto [code, path] :
       std::vector<std::pair<const char*, const char*>>{{"snod", "scenes/Options.qscn"}, {"pemt", "fx/sparks.pemt"}}) {
    CTestContent* clone = bed.get(code, path);
    ASSERT_NE(clone, nullptr) << path;
    clone->drop();
  }
  CTestContent* kept = bed.get("imag", "images/kept.png");
  ASSERT_NE(kept, nullptr);

  // Gives 0 for a type that has no cache at all, so it can be used after a type's entries are
  // gone.
  auto cached = [&](const char* code) {
    const content::CContentTypeCache* cache = bed.manager->getCache(typeCode(code));
    return cache ? cache->size() : 0u;
  };
  ASSERT_EQ(bed.manager->getCachedCount(), 7u);

  bed.manager->collectGarbage();
  // The scene, its font and atlas texture, and the page texture went in one call; so did the
  // emitter, but the sound it held comes earlier in the order.
  EXPECT_EQ(cached("snod"), 0u);
  EXPECT_EQ(cached("font"), 0u);
  EXPECT_EQ(cached("atex"), 0u);
  EXPECT_EQ(cached("itex"), 0u);
  EXPECT_EQ(cached("pemt"), 0u);
  EXPECT_EQ(cached("isnd"), 1u);
  EXPECT_EQ(cached("imag"), 1u);  // held by the test

  bed.manager->collectGarbage();
  EXPECT_EQ(cached("isnd"), 0u);
  EXPECT_EQ(cached("imag"), 1u);
  // After two passes kept is still held by the test and the cache; the final pass frees it only
  // once the test's reference has been dropped.
  EXPECT_EQ(kept->getReferenceCount(), 2);
  kept->drop();
  bed.manager->collectGarbage();
  EXPECT_EQ(bed.manager->getCachedCount(), 0u);
}

TEST(ContentManagerTest, SaveContentWritesThroughTheProcessorOrCreatesNothing) {
  ContentBed bed;
  bed.addProcessor("font", ContentFlags::Shared);
  CTestContent* object = new CTestContent(typeCode("font"), ContentKey(), ContentFlags::Shared, "saved text");
  // With no processor for snod the save fails and no file is created. With the font processor the
  // object's text is written to the file as it is.
  EXPECT_FALSE(bed.manager->saveContent(typeCode("snod"), object, stringw(u"none.qscn"), nullptr));
  EXPECT_FALSE(bed.exists("none.qscn"));
  EXPECT_TRUE(bed.manager->saveContent(typeCode("font"), object, stringw(u"out.qfnt"), nullptr));
  EXPECT_EQ(readFileBytes(bed.dir.file("out.qfnt")), "saved text");
  object->drop();
}

TEST(ContentManagerTest, DeviceEventsUpdateProcessorsOfCachedTypesByPriority) {
  ContentBed bed;
  std::vector<std::string> updates;
  for (auto [code, priority] :
       std::vector<std::pair<const char*, s32>>{{"itex", 1}, {"font", 0}, {"snod", 0}, {"isnd", 1}, {"imag", -1}}) {
    bed.addProcessor(code, ContentFlags::Shared, priority)->updates = &updates;
  }
  bed.write("a", "a");
  // The returned objects are dropped at once, but because they are shared they stay cached, which
  // keeps their types counted as cached. Nothing of snod is loaded, so its processor gets no
  // update.
  for (const char* code : {"itex", "font", "isnd", "imag"}) bed.get(code, "a")->drop();  // nothing of snod

  CEventDeviceParametersApplied event;
  // sendEvent returns false even though the processors were updated, and acceptsEvent is true for
  // the parameters event but false for a flow update.
  EXPECT_FALSE(bed.manager->sendEvent(SendMode::SelfThenChildren, &event));
  // Ascending priority; equal priorities in ascending code (isnd before itex).
  const std::vector<std::string> expected = {"imag:10:1", "font:10:1", "isnd:10:1", "itex:10:1"};
  EXPECT_EQ(updates, expected);
  EXPECT_TRUE(bed.manager->acceptsEvent(&event));
  CEventSystemFlowUpdate update(15);
  EXPECT_FALSE(bed.manager->acceptsEvent(&update));
}

// A second processor for the same code is not kept, so its count stays at 1 and the test's drop
// frees it. Null is ignored, and lookup returns the first processor registered.
TEST(ContentProcessorsManagerTest, RegistrationFindsFirstAndRefusesSecond) {
  ContentBed bed;
  CTestProcessor* first = bed.addProcessor("font", 0);
  EXPECT_EQ(first->getReferenceCount(), 1);
  CTestProcessor* second = new CTestProcessor(typeCode("font"), 0);
  bed.processors->registerProcessor(second);
  EXPECT_EQ(second->getReferenceCount(), 1);
  second->drop();
  bed.processors->registerProcessor(nullptr);
  EXPECT_EQ(bed.processors->findProcessor(typeCode("font")), first);
  EXPECT_EQ(bed.processors->findProcessor(typeCode("atex")), nullptr);
  EXPECT_EQ(bed.processors->getProcessorCount(), 1u);
}

// The fourth argument to addProcessor decides whether a processor listens. Only itex and isnd get
// the parameters event, and flow update and render events sent to the children reach none of them.
TEST(ContentProcessorsManagerTest, DeviceEventsReachOnlyListeningProcessors) {
  ContentBed bed;
  std::vector<std::string> hooks;
  bed.addProcessor("itex", 0, 0, true)->updates = &hooks;
  bed.addProcessor("snod", 0, 0, false)->updates = &hooks;
  bed.addProcessor("isnd", 0, 0, true)->updates = &hooks;

  CEventDeviceParametersApplied device;
  EXPECT_FALSE(bed.processors->sendEvent(SendMode::SelfThenChildren, &device));
  EXPECT_EQ(hooks, (std::vector<std::string>{"itex:hook10", "isnd:hook10"}));

  hooks.clear();
  CEventSystemFlowUpdate update(15);
  CEventSystemFlowRender render;
  bed.processors->sendEventToChildren(SendMode::SelfThenChildren, &update);
  bed.processors->sendEventToChildren(SendMode::SelfThenChildren, &render);
  EXPECT_TRUE(hooks.empty());
}

// Installed creators make the processors of every later manager, the engine's kinds in their
// fixed order whatever the order of installation, then other kinds by code.
std::vector<std::string> made;

// Each instantiation records its code in made and returns a test processor of that code, so the
// order of creation can be compared.
struct Creator {
  template <char A, char B, char C, char D>
  static content::IContentProcessor* make(const content::SContentProcessorServices&) {
    made.push_back(std::string{A, B, C, D});
    return new CTestProcessor(fourcc(A, B, C, D), 0);
  }
};

// Creators are installed in a mixed order. A new manager makes itex, imag, font and sndp first,
// then aaaa and zzzz by ascending code, which puts font at index 2. Installing nullptr removes a
// creator, so the next manager has no processors.
TEST(ContentProcessorsManagerTest, InstalledCreatorsRegisterInTheFixedOrder) {
  made.clear();
  using M = content::CContentProcessorsManager;
  M::installProcessor(typeCode("zzzz"), &Creator::make<'z', 'z', 'z', 'z'>);
  M::installProcessor(typeCode("sndp"), &Creator::make<'s', 'n', 'd', 'p'>);
  M::installProcessor(typeCode("aaaa"), &Creator::make<'a', 'a', 'a', 'a'>);
  M::installProcessor(typeCode("font"), &Creator::make<'f', 'o', 'n', 't'>);
  M::installProcessor(typeCode("itex"), &Creator::make<'i', 't', 'e', 'x'>);
  M::installProcessor(typeCode("imag"), &Creator::make<'i', 'm', 'a', 'g'>);

  // All four constructor arguments are null; the creators used here ignore the services they are
  // given.
  M* manager = new M(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(made, (std::vector<std::string>{"itex", "imag", "font", "sndp", "aaaa", "zzzz"}));
  ASSERT_EQ(manager->getProcessorCount(), 6u);
  EXPECT_EQ(manager->getProcessor(2)->getContentType(), typeCode("font"));
  manager->drop();

  for (const char* code : {"zzzz", "sndp", "aaaa", "font", "itex", "imag"})
    M::installProcessor(typeCode(code), nullptr);
  made.clear();
  manager = new M(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(manager->getProcessorCount(), 0u);
  manager->drop();
}

}  // namespace
}  // namespace quarl::test
