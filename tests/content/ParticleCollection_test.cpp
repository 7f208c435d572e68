// Particle collections and emitter files through the real content manager: emitters registered
// in the cache under their names, duplicates and unknown types, rereading, garbage collection
// and the refused saves.
#include "engine/content/ParticleCollection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ParticleEmitter.h"
#include "engine/content/ParticleProcessors.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::content {
namespace {

using test::ContentBed;
using test::wide;

// The emitter type is the one the cache fills, keyed both by emitter name and by emitter file
// path; the collection type is only ever loaded, never cached.
const ContentType kCollection = ContentTypes::ParticleSystem;
const ContentType kEmitter = ContentTypes::ParticleEmitter;

// An empty name leaves out the Name property entirely, which is how the tests make an unnamed
// emitter; pps is vector2d text in the form "x;y".
std::string emitterElement(const std::string& type, const std::string& name, const std::string& pps = "10;10") {
  std::string text = "  <ParticleEmitter Type=\"" + type + "\">\n    <Properties>\n";
  if (!name.empty()) text += "      <string Name=\"Name\" Value=\"" + name + "\"/>\n";
  text += "      <vector2d Name=\"PPSRange\" Value=\"" + pps + "\"/>\n    </Properties>\n  </ParticleEmitter>\n";
  return text;
}

// The body must already be complete ParticleEmitter elements; this only adds the declaration and
// the root element around them.
std::string collectionFile(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<ParticleCollection>\n" + body + "</ParticleCollection>\n";
}

class ParticleContent : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installParticleServices(); }

  // Reads the cache entry directly rather than requesting content, so the reference counts the
  // tests read through it are the cache's and the collection's alone. The result is null when
  // nothing is cached under the name or when the entry is not an emitter.
  CBaseEmitter* cached(ContentBed& bed, const char16_t* name) {
    return dynamic_cast<CBaseEmitter*>(bed.manager->findCached(kEmitter, ContentKey(bed.manager, stringw(name))));
  }
  // Collections are not cached, so each call reads the file again and returns a new object;
  // ReadingAgainKeepsTheFirstPrototypesInTheCache relies on this.
  CParticleCollection* loadCollection(ContentBed& bed, const char16_t* path) {
    return createContent<CParticleCollection>(bed.manager, stringw(path), false);
  }
};

TEST_F(ParticleContent, CollectionRegistersEveryNamedEmitterInTheCache) {
  ContentBed bed;
  bed.write("scenes/ParticleCollection.xml",
            collectionFile(emitterElement("PointEmitter", "A", "5;5") + emitterElement("RectangleEmitter", "B")));
  CParticleCollection* collection = loadCollection(bed, u"scenes/ParticleCollection.xml");
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->getEmitterCount(), 2u);
  CBaseEmitter* a = cached(bed, u"A");
  CBaseEmitter* b = cached(bed, u"B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getTypeId(), EmitterTypeId::Point);
  EXPECT_EQ(a->getPPSRange(), vector2df(5, 5));
  EXPECT_EQ(b->getTypeId(), EmitterTypeId::Rectangle);
  EXPECT_EQ(collection->findEmitter("A"), a);
  // Names are matched case-sensitively: "a" does not find "A".
  EXPECT_EQ(collection->findEmitter("a"), nullptr);
  // The cache and the collection hold one reference each.
  EXPECT_EQ(a->getReferenceCount(), 2);
  // Collections are never cached.
  EXPECT_EQ(bed.manager->getCache(kCollection), nullptr);
  // A request by name hands out a clone of the prototype.
  IContentObject* clone = bed.manager->getContent(kEmitter, u"A", false);
  ASSERT_NE(clone, nullptr);
  // A clone is a different object from the cached prototype but carries its settings, here the 5;5
  // rate.
  EXPECT_NE(clone, static_cast<IContentObject*>(a));
  EXPECT_EQ(dynamic_cast<CBaseEmitter*>(clone)->getPPSRange(), vector2df(5, 5));
  clone->drop();
  collection->drop();
}

// A type unknown to the factory ("Sparkler"), a type written in the wrong case, and an emitter
// with no name are all dropped. Only Z reaches the collection and the cache.
TEST_F(ParticleContent, UnknownTypesAndUnnamedEmittersAreSkipped) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("Sparkler", "X") + emitterElement("pointemitter", "Y") +
                                    emitterElement("PointEmitter", "") + emitterElement("PointEmitter", "Z")));
  CParticleCollection* collection = loadCollection(bed, u"p.xml");
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->getEmitterCount(), 1u);
  EXPECT_NE(collection->findEmitter("Z"), nullptr);
  EXPECT_EQ(cached(bed, u"X"), nullptr);
  EXPECT_EQ(cached(bed, u"Y"), nullptr);
  // The cache holds exactly one entry, so the unnamed emitter is not cached under an empty name
  // either.
  EXPECT_EQ(bed.manager->getCache(kEmitter)->size(), 1u);
  collection->drop();
}

// The second "Dup" is dropped even though its type differs. The collection and the cache share the
// first one, with rate 1;1 and a reference count of 2.
TEST_F(ParticleContent, TheFirstEmitterOfANameStays) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "Dup", "1;1") +
                                    emitterElement("RectangleEmitter", "Dup", "2;2")));
  CParticleCollection* collection = loadCollection(bed, u"p.xml");
  ASSERT_EQ(collection->getEmitterCount(), 1u);
  CBaseEmitter* kept = collection->findEmitter("Dup");
  EXPECT_EQ(kept->getPPSRange(), vector2df(1, 1));
  EXPECT_EQ(cached(bed, u"Dup"), kept);
  EXPECT_EQ(kept->getReferenceCount(), 2);
  collection->drop();
}

// The rewritten file gives the second collection a new emitter with rate 7;7, but the cache keeps
// the first "A". The second emitter's count of 1 shows that only its collection holds it.
TEST_F(ParticleContent, ReadingAgainKeepsTheFirstPrototypesInTheCache) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "A", "1;1")));
  CParticleCollection* first = loadCollection(bed, u"p.xml");
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "A", "7;7")));
  CParticleCollection* second = loadCollection(bed, u"p.xml");
  ASSERT_NE(second, first);
  EXPECT_EQ(second->findEmitter("A")->getPPSRange(), vector2df(7, 7));
  EXPECT_EQ(cached(bed, u"A"), first->findEmitter("A"));
  EXPECT_EQ(second->findEmitter("A")->getReferenceCount(), 1);
  first->drop();
  second->drop();
}

// Once the collection is dropped, the cache is the only holder of each prototype (count 1), and
// collectGarbage removes both entries.
TEST_F(ParticleContent, PrototypesOutliveTheirCollectionUntilGarbageCollection) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "A") + emitterElement("PointEmitter", "B")));
  CParticleCollection* collection = loadCollection(bed, u"p.xml");
  collection->drop();
  ASSERT_NE(cached(bed, u"A"), nullptr);
  EXPECT_EQ(cached(bed, u"A")->getReferenceCount(), 1);
  bed.manager->collectGarbage();
  EXPECT_EQ(cached(bed, u"A"), nullptr);
  EXPECT_EQ(cached(bed, u"B"), nullptr);
  // After garbage collection nothing answers to "A": there is no prototype left to clone, and no
  // file by that name.
  EXPECT_EQ(bed.manager->getContent(kEmitter, u"A", false), nullptr);
}

TEST_F(ParticleContent, ACollectionWithoutAManagerReadsNothing) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "A")));
  RefHolder<io::IXMLReader> reader(bed.fileSystem->createXMLReader(stringw(u"p.xml")));
  ASSERT_NE(reader.get(), nullptr);
  // A default ContentKey carries no manager, so readFromXml adds no emitters even though the
  // reader holds a valid emitter element.
  CParticleCollection collectionWithoutManager(ContentKey{});
  collectionWithoutManager.readFromXml(reader.get());
  EXPECT_EQ(collectionWithoutManager.getEmitterCount(), 0u);
}

// Saving is refused for both types, and both log the same collection message. Each case expects a
// false result, exactly one error-level entry, and an empty target file.
TEST_F(ParticleContent, SavingParticleContentIsRefused) {
  ContentBed bed;
  bed.write("p.xml", collectionFile(emitterElement("PointEmitter", "A")));
  CParticleCollection* collection = loadCollection(bed, u"p.xml");
  struct Case {
    ContentType type;
    IContentObject* object;
    const char* path;
  };
  const Case cases[] = {{kCollection, collection, "saved.xml"}, {kEmitter, cached(bed, u"A"), "emitter.xml"}};
  for (const Case& c : cases) {
    test::LogCapture log;
    EXPECT_FALSE(bed.manager->saveContent(c.type, c.object, wide(c.path), nullptr));
    EXPECT_EQ(log.count(2), 1u);
    EXPECT_TRUE(log.contains(std::string("Particle collection can't be saved: ") + c.path)) << c.path;
    EXPECT_EQ(test::readFileBytes(bed.dir.file(c.path)), "");
  }
  collection->drop();
}

TEST_F(ParticleContent, EmitterFileCachesEveryNamedEmitterAndAnswersTheLast) {
  ContentBed bed;
  bed.write("fx/three.pemt", emitterElement("PointEmitter", "One", "1;1") +
                                 emitterElement("RectangleEmitter", "Two", "2;2") +
                                 emitterElement("PointEmitter", "Three", "3;3"));
  // The emitter file has no collection root; its emitters follow one another at the top level.
  IContentObject* object = bed.manager->getContent(kEmitter, u"fx/three.pemt", false);
  CBaseEmitter* result = dynamic_cast<CBaseEmitter*>(object);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->getName(), "Three");
  // The caller is the only holder of its clone.
  EXPECT_EQ(result->getReferenceCount(), 1);
  CBaseEmitter* third = cached(bed, u"Three");
  ASSERT_NE(third, nullptr);
  // The caller gets a clone; the prototype is cached under its name, and a copy of it under the
  // file, so that each entry has one holder.
  EXPECT_NE(result, third);
  CBaseEmitter* byFile = cached(bed, u"fx/three.pemt");
  ASSERT_NE(byFile, nullptr);
  EXPECT_NE(byFile, third);
  EXPECT_EQ(byFile->getName(), "Three");
  EXPECT_EQ(byFile->getPPSRange(), vector2df(3, 3));
  EXPECT_EQ(cached(bed, u"One")->getPPSRange(), vector2df(1, 1));
  EXPECT_EQ(cached(bed, u"Two")->getTypeId(), EmitterTypeId::Rectangle);
  // Only the cache holds them, so they can be freed once nobody uses them.
  for (const char16_t* name : {u"One", u"Two", u"Three", u"fx/three.pemt"})
    EXPECT_EQ(cached(bed, name)->getReferenceCount(), 1) << test::narrow(stringw(name));
  // A second request answers from the cache.
  IContentObject* again = bed.manager->getContent(kEmitter, u"fx/three.pemt", false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dynamic_cast<CBaseEmitter*>(again)->getName(), "Three");
  again->drop();
  result->drop();
  // Once the last outside references are dropped, all four entries are held only by the cache, so
  // garbage collection empties it.
  bed.manager->collectGarbage();
  EXPECT_EQ(bed.manager->getCache(kEmitter)->size(), 0u);
}

// Reading stops at the unknown type. "Kept", read before it, stays cached, but "AfterTheEnd" is
// never read, and the request returns null even though an emitter was cached.
TEST_F(ParticleContent, EmitterFileEndingInAnUnknownTypeAnswersNothing) {
  ContentBed bed;
  bed.write("fx.pemt", emitterElement("PointEmitter", "Kept") + emitterElement("Sparkler", "Lost") +
                           emitterElement("PointEmitter", "AfterTheEnd"));
  EXPECT_EQ(bed.manager->getContent(kEmitter, u"fx.pemt", false), nullptr);
  EXPECT_NE(cached(bed, u"Kept"), nullptr);
  EXPECT_EQ(cached(bed, u"Lost"), nullptr);
  EXPECT_EQ(cached(bed, u"AfterTheEnd"), nullptr);
}

}  // namespace
}  // namespace quarl::content
