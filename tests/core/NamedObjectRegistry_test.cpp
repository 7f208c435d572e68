/*
 * Checks a registry that keeps objects under case-sensitive names. Registering grabs one
 * reference. findObject returns the stored pointer. A second object under a name already taken is
 * ignored. Dropping the registry releases its objects in ascending name order. Named writes its
 * label into a shared log when destroyed, so the tests can assert lifetimes and release order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/NamedObjectRegistry.h"

namespace quarl {
namespace {

// Logs its name when destroyed, so tests see the order of the registry's drops.
class Named : public IReferenceCounted {
public:
  Named(std::vector<std::string>* destroyedLog, const char* label) : log(destroyedLog), name(label) {}
  ~Named() override { log->push_back(name); }
  std::vector<std::string>* log;
  std::string name;
};

TEST(NamedObjectRegistry, HoldsOneReferenceOfEachObjectAndReleasesThemInNameOrder) {
  std::vector<std::string> destroyed;
  // The registry is itself reference counted and starts at 1. Dropping that reference is what
  // releases every object it holds.
  CNamedObjectRegistry* registry = new CNamedObjectRegistry();
  EXPECT_EQ(registry->getReferenceCount(), 1);
  const char* names[] = {"beta", "Alpha", "alpha", "a", "zeta"};
  for (const char* name : names) {
    Named* object = new Named(&destroyed, name);
    registry->registerObject(name, object);
    // The count is 2: the creation reference plus the one the registry grabbed. The drop below
    // leaves the registry as the sole owner, so nothing is destroyed until the registry goes.
    EXPECT_EQ(object->getReferenceCount(), 2);
    EXPECT_EQ(registry->findObject(name), object);
    object->drop();
  }
  EXPECT_TRUE(destroyed.empty());
  registry->drop();
  // Ascending order of the name map: a prefix first, capitals before small letters.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"Alpha", "a", "alpha", "beta", "zeta"}));
}

TEST(NamedObjectRegistry, FirstObjectUnderANameStays) {
  std::vector<std::string> destroyed;
  CNamedObjectRegistry registry;
  Named* first = new Named(&destroyed, "first");
  Named* second = new Named(&destroyed, "second");
  registry.registerObject("key", first);
  registry.registerObject("key", second);
  EXPECT_EQ(registry.findObject("key"), first);
  // The rejected object was never grabbed, so its single drop destroys it. The first object
  // survives its drop because the registry still holds it.
  EXPECT_EQ(second->getReferenceCount(), 1);
  second->drop();
  first->drop();
  EXPECT_EQ(destroyed, std::vector<std::string>{"second"});
}

TEST(NamedObjectRegistry, LooksUpExactCaseSensitiveNamesOnly) {
  std::vector<std::string> destroyed;
  CNamedObjectRegistry registry;
  Named* object = new Named(&destroyed, "x");
  registry.registerObject("Font", object);
  object->drop();
  // A null pointer may be registered under a name, and the cases below expect findObject to give
  // null for it.
  registry.registerObject("Null", nullptr);

  struct Case {
    const char* name;
    bool found;
  };
  // Only the exact name matches. Another case, a prefix, an extension or the empty name all miss.
  const Case cases[] = {{"Font", true}, {"font", false}, {"Fon", false}, {"Fonts", false}, {"", false}, {"Null", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.findObject(c.name) != nullptr, c.found);
  }
}

TEST(NamedObjectRegistry, HandlesNoEvent) {
  CNamedObjectRegistry registry;
  // A mask of 0 asks for no events, and onEvent reports that nothing was handled.
  EXPECT_EQ(registry.getEventMask(), 0u);
  CEventDevice* event = new CEventDevice();
  EXPECT_FALSE(registry.onEvent(event));
  event->drop();
}

}  // namespace
}  // namespace quarl
