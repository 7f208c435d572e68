/*
 * Checks intrusive reference counting and the RefHolder owner. A new object starts at 1, grab and
 * drop move the count, and the drop that reaches 0 deletes the object and returns true. Tracked
 * counts destructions through a shared int, so tests see exactly when deletion happens. Both
 * inherits the count twice through a virtual base, and Link holds a RefHolder to the next link.
 * RefHolder adopts a pointer without grabbing, grabs on copy, drops on destruction, assignment and
 * reset, and clone gives a separate object with its own count.
 */
#include <gtest/gtest.h>

#include "engine/core/ReferenceCounted.h"

namespace quarl {
namespace {

// Counts its destructions so tests see exactly when the last drop deletes.
class Tracked : public IReferenceCounted {
public:
  explicit Tracked(int* destroyedCount, int v = 0) : destroyed(destroyedCount), value(v) {}
  ~Tracked() override { ++*destroyed; }
  // The new object copies only the counter pointer and value, and starts with its own single
  // reference.
  Tracked* clone() const { return new Tracked(destroyed, value); }

  int* destroyed;
  int value;
};

// Two interfaces over one count, as handlers and content objects combine.
class IFirst : public virtual IReferenceCounted {};
class ISecond : public virtual IReferenceCounted {};
class Both : public IFirst, public ISecond {
public:
  explicit Both(int* destroyedCount) : destroyed(destroyedCount) {}
  ~Both() override { ++*destroyed; }
  int* destroyed;
};

TEST(ReferenceCounted, GrabAndDropCountAndLastDropDeletesOnce) {
  int destroyed = 0;
  Tracked* t = new Tracked(&destroyed);
  EXPECT_EQ(t->getReferenceCount(), 1);
  t->grab();
  EXPECT_EQ(t->getReferenceCount(), 2);
  // drop returns false while references remain and true only on the call that deletes.
  EXPECT_FALSE(t->drop());
  EXPECT_EQ(t->getReferenceCount(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(t->drop());
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, ObjectReachedThroughTwoInterfacesSharesOneCount) {
  int destroyed = 0;
  Both* object = new Both(&destroyed);
  IFirst* first = object;
  ISecond* second = object;
  // A grab through one interface is seen through the other, because the virtual base leaves a
  // single counter.
  second->grab();
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_FALSE(first->drop());
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(second->drop());
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, CopyOfAnObjectStartsWithItsOwnReference) {
  int destroyed = 0;
  Tracked* a = new Tracked(&destroyed, 1);
  a->grab();
  // The copy starts at 1 instead of taking a's count of 2, and assigning a into it leaves the
  // count at 1, so one drop deletes b.
  Tracked* b = new Tracked(*a);
  EXPECT_EQ(b->getReferenceCount(), 1);
  *b = *a;
  EXPECT_EQ(b->getReferenceCount(), 1);
  EXPECT_TRUE(b->drop());
  // a was grabbed once, so it takes two drops; only the second returns true and deletes.
  a->drop();
  EXPECT_TRUE(a->drop());
  EXPECT_EQ(destroyed, 2);
}

TEST(DropAndNull, DropsOnceAndClearsAndIgnoresNull) {
  int destroyed = 0;
  Tracked* t = new Tracked(&destroyed);
  t->grab();
  Tracked* member = t;
  // dropAndNull drops once and nulls the pointer. Calling it again on the null member changes no
  // count.
  dropAndNull(member);
  EXPECT_EQ(member, nullptr);
  EXPECT_EQ(t->getReferenceCount(), 1);
  dropAndNull(member);
  EXPECT_EQ(t->getReferenceCount(), 1);
  dropAndNull(t);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(destroyed, 1);

  // Through a virtual base the drop must reach the one shared count.
  int bothDestroyed = 0;
  ISecond* second = new Both(&bothDestroyed);
  dropAndNull(second);
  EXPECT_EQ(bothDestroyed, 1);
}

TEST(RefHolder, AdoptsWithoutGrabAndDropsOnDestruction) {
  int destroyed = 0;
  Tracked* t = new Tracked(&destroyed);
  {
    // Adopting keeps the count at 1: the holder takes over the creation reference, and leaving the
    // block drops it to 0.
    RefHolder<Tracked> holder(t);
    EXPECT_EQ(t->getReferenceCount(), 1);
    EXPECT_EQ(holder.get(), t);
    EXPECT_FALSE(holder.isNull());
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(RefHolder<Tracked>().isNull());
}

TEST(RefHolder, CopyGrabsAndCopyDestructionDrops) {
  int destroyed = 0;
  RefHolder<Tracked> holder(new Tracked(&destroyed));
  {
    RefHolder<Tracked> copy(holder);
    EXPECT_EQ(copy.get(), holder.get());
    EXPECT_EQ(holder->getReferenceCount(), 2);
  }
  EXPECT_EQ(holder->getReferenceCount(), 1);
  RefHolder<Tracked> empty;
  // Copying an empty holder grabs nothing and stays empty.
  RefHolder<Tracked> emptyCopy(empty);
  EXPECT_TRUE(emptyCopy.isNull());
  EXPECT_EQ(destroyed, 0);
}

TEST(RefHolder, Assignment) {
  int destroyed = 0;
  RefHolder<Tracked> a(new Tracked(&destroyed, 1));
  RefHolder<Tracked> sameObject(a);
  EXPECT_EQ(a->getReferenceCount(), 2);

  a = sameObject;  // same object: no count changes
  EXPECT_EQ(a->getReferenceCount(), 2);
  a = a;
  EXPECT_EQ(a->getReferenceCount(), 2);

  RefHolder<Tracked> b(new Tracked(&destroyed, 2));
  // a lets go of the first object, whose count goes from 2 to 1 because sameObject still holds it,
  // and grabs b's object, whose count goes from 1 to 2.
  a = b;
  EXPECT_EQ(a->value, 2);
  EXPECT_EQ(b->getReferenceCount(), 2);
  EXPECT_EQ(sameObject->getReferenceCount(), 1);

  sameObject = RefHolder<Tracked>();  // assigning empty drops the old object
  EXPECT_TRUE(sameObject.isNull());
  EXPECT_EQ(destroyed, 1);
}

// The old object may hold the only other reference to the new one (walking a chain); replacing
// it must not free the new object on the way.
struct Link : public IReferenceCounted {
  explicit Link(int* destroyedCount, int v) : destroyed(destroyedCount), value(v) {}
  ~Link() override { ++*destroyed; }
  int* destroyed;
  int value;
  RefHolder<Link> next;
};

TEST(RefHolder, AssigningAValueOwnedByTheOldValueKeepsItAlive) {
  int destroyed = 0;
  RefHolder<Link> head(new Link(&destroyed, 1));
  head->next.reset(new Link(&destroyed, 2));
  // Link 2 goes from 1 to 2 when head grabs it. It falls back to 1 when link 1 is destroyed and
  // its next member drops, and link 1 is the only object destroyed.
  head = head->next;
  EXPECT_EQ(destroyed, 1);
  ASSERT_FALSE(head.isNull());
  EXPECT_EQ(head->value, 2);
  EXPECT_EQ(head->getReferenceCount(), 1);
}

TEST(RefHolder, ResetAdoptsAndIgnoresTheHeldPointer) {
  int destroyed = 0;
  Tracked* first = new Tracked(&destroyed, 1);
  RefHolder<Tracked> holder(first);
  // Resetting to the pointer already held neither drops nor grabs, so first is not freed.
  holder.reset(first);
  EXPECT_EQ(first->getReferenceCount(), 1);
  EXPECT_EQ(destroyed, 0);

  Tracked* second = new Tracked(&destroyed, 2);
  // A new pointer drops the old one, which destroys first, and adopts second without grabbing.
  holder.reset(second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(second->getReferenceCount(), 1);

  holder.reset(nullptr);
  EXPECT_TRUE(holder.isNull());
  EXPECT_EQ(destroyed, 2);
}

TEST(RefHolder, CloneIsAnIndependentValueWithOneReference) {
  int destroyed = 0;
  RefHolder<Tracked> original(new Tracked(&destroyed, 5));
  RefHolder<Tracked> copy = original.clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.get(), original.get());
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(original->getReferenceCount(), 1);
  copy->value = 9;
  EXPECT_EQ(original->value, 5);

  // Cloning an empty holder gives an empty holder.
  EXPECT_TRUE(RefHolder<Tracked>().clone().isNull());
}

}  // namespace
}  // namespace quarl
