// Growth, element moves, ownership and the heap sort of array<T>. Strings longer than the small
// string buffer are used so that a wrong destroy or a raw move shows up under AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Array.h"

namespace quarl {
namespace {

// Every expected and actual value goes through this suffix, so two strings compare equal only when
// they came from the same tag.
std::string longText(const std::string& tag) { return tag + " -- long enough to live on the heap"; }

// Filled by push_back, so capacity follows the growth rule: six tags fill the first block of 6
// exactly, which the full-array tests rely on.
array<std::string> makeStrings(std::initializer_list<const char*> tags) {
  array<std::string> a;
  for (const char* t : tags) a.push_back(longText(t));
  return a;
}

// Copies into a std::vector so that gtest can compare and print whole sequences at once.
std::vector<std::string> contents(const array<std::string>& a) { return std::vector<std::string>(a.begin(), a.end()); }

std::vector<std::string> texts(std::initializer_list<const char*> tags) {
  std::vector<std::string> v;
  for (const char* t : tags) v.push_back(longText(t));
  return v;
}

TEST(Array, EmptyState) {
  array<int> a;
  EXPECT_EQ(a.const_pointer(), nullptr);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.allocated_size(), 0u);
  EXPECT_FALSE(a.ownsMemory());
  EXPECT_TRUE(a.isSorted());
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
}

// Trace of the rule: 0+1+5=6, then 6+1+6=13, doubling plus one up to 447+1+447=895, then
// 895+1+223=1119 and 1119+1+279=1399. After 500 pushes the capacity is still 895, so
// afterPush[499] is 895.
TEST(Array, GrowthFromEmptyFollowsTheCapacitySequence) {
  array<int> a;
  std::vector<u32> afterPush, capacities;
  for (int i = 0; i < 1120; ++i) {
    a.push_back(i);
    afterPush.push_back(a.allocated_size());
    if (capacities.empty() || capacities.back() != a.allocated_size()) capacities.push_back(a.allocated_size());
  }
  EXPECT_EQ(afterPush[0], 6u);
  EXPECT_EQ(afterPush[6], 13u);
  EXPECT_EQ(afterPush[499], 895u);
  EXPECT_EQ(capacities, (std::vector<u32>{6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399}));
  for (int i = 0; i < 1120; ++i) ASSERT_EQ(a[i], i);
}

TEST(Array, GrowthStepDependsOnCapacityBand) {
  // The band is chosen by the capacity, the step by the element count.
  struct Case {
    u32 reserved;
    u32 pushes;
    u32 capacity;
  };
  // Growth happens on the push that finds the array full. For reserved 500 the capacity already
  // falls in the top band, so the step is 500/4=125.
  const Case cases[] = {
      {3, 4, 3 + 1 + 5},      // below 5: fixed step of 5
      {4, 5, 4 + 1 + 5},      //
      {5, 6, 5 + 1 + 5},      // from 5: step = used
      {10, 11, 10 + 1 + 10},  //
      {499, 500, 499 + 1 + 499},
      {500, 501, 500 + 1 + 125},  // from 500: step = used / 4
      {1000, 1001, 1000 + 1 + 250},
  };
  for (const Case& c : cases) {
    array<int> a;
    // Sets the capacity exactly, so the pushes fill it and the last one is the push that grows.
    a.reallocate(c.reserved);
    for (u32 i = 0; i < c.pushes; ++i) a.push_back(static_cast<int>(i));
    EXPECT_EQ(a.allocated_size(), c.capacity) << "reserved " << c.reserved;
    EXPECT_EQ(a.size(), c.pushes);
  }
}

TEST(Array, InsertShiftsUpAndEraseKeepsOrder) {
  array<std::string> a = makeStrings({"a", "b"});
  a.insert(longText("x"), 0);
  EXPECT_EQ(contents(a), texts({"x", "a", "b"}));
  a.insert(longText("y"), 2);
  EXPECT_EQ(contents(a), texts({"x", "a", "y", "b"}));
  // An index equal to size() appends.
  a.insert(longText("z"), a.size());
  EXPECT_EQ(contents(a), texts({"x", "a", "y", "b", "z"}));
  EXPECT_FALSE(a.isSorted());

  a.erase(0);
  EXPECT_EQ(contents(a), texts({"a", "y", "b", "z"}));
  a.erase(1);
  EXPECT_EQ(contents(a), texts({"a", "b", "z"}));
  a.erase(2);
  EXPECT_EQ(contents(a), texts({"a", "b"}));
  EXPECT_EQ(a.getLast(), longText("b"));
}

// erase shifts the later elements down and so keeps order. eraseFast moves the last element into
// the gap: erasing index 0 of {a,c,d} gives {d,c}.
TEST(Array, EraseLeavesSortedFlagEraseFastClearsIt) {
  array<std::string> a = makeStrings({"c", "a", "b", "d"});
  a.sort();
  ASSERT_TRUE(a.isSorted());
  a.erase(1);
  EXPECT_TRUE(a.isSorted());
  EXPECT_EQ(contents(a), texts({"a", "c", "d"}));

  a.eraseFast(0);
  EXPECT_FALSE(a.isSorted());
  EXPECT_EQ(contents(a), texts({"d", "c"}));

  // Removing the last element by the fast path copies nothing.
  a.eraseFast(1);
  EXPECT_EQ(contents(a), texts({"d"}));
  a.eraseFast(0);
  EXPECT_TRUE(a.empty());
  // Erasing never shrinks the buffer.
  EXPECT_EQ(a.allocated_size(), 6u);
}

TEST(Array, InsertingOwnElementWhileFull) {
  array<std::string> a = makeStrings({"0", "1", "2", "3", "4", "5"});
  ASSERT_EQ(a.size(), a.allocated_size());
  // a[0] refers into the buffer that growth replaces, so the value has to be copied before the old
  // buffer is destroyed.
  a.push_back(a[0]);
  EXPECT_EQ(contents(a), texts({"0", "1", "2", "3", "4", "5", "0"}));

  while (a.size() < a.allocated_size()) a.push_back(longText("f"));
  ASSERT_EQ(a.size(), 13u);
  // With 13 used and 13 allocated, this insert grows the buffer to 27 while its source again lies
  // in the old buffer.
  a.insert(a[12], 0);
  EXPECT_EQ(a.size(), 14u);
  EXPECT_EQ(a[0], longText("f"));
  EXPECT_EQ(a[1], longText("0"));
  EXPECT_EQ(a.getLast(), longText("f"));
}

TEST(Array, InsertingOwnElementWithRoomToSpare) {
  // Shifting moves the source element before it is copied, so it is copied first.
  array<std::string> a = makeStrings({"a", "b", "c"});
  ASSERT_LT(a.size(), a.allocated_size());
  // A plain shift would move "b" into slot 2 before the copy is made, so the inserted value would
  // then depend on the order of steps.
  a.insert(a[1], 0);
  EXPECT_EQ(contents(a), texts({"b", "a", "b", "c"}));
  a.insert(a[2], 2);
  EXPECT_EQ(contents(a), texts({"b", "a", "b", "b", "c"}));
  a.push_back(a[4]);
  EXPECT_EQ(contents(a), texts({"b", "a", "b", "b", "c", "c"}));
}

TEST(Array, ClearForgetsABufferItDoesNotOwn) {
  std::string buffer[3] = {longText("a"), longText("b"), longText("c")};
  array<std::string> a;
  // As the checks after each call show, the third argument sets the sorted flag and the fourth
  // sets ownership. Clearing an array that does not own its buffer only forgets the buffer and
  // leaves its strings alive.
  a.set_pointer(buffer, 3, true, false);
  EXPECT_EQ(a.pointer(), buffer);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a.allocated_size(), 3u);
  EXPECT_TRUE(a.isSorted());
  a.clear();
  EXPECT_EQ(a.const_pointer(), nullptr);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.allocated_size(), 0u);
  EXPECT_EQ(buffer[0], longText("a"));
  EXPECT_EQ(buffer[2], longText("c"));

  // Growing copies out of the borrowed buffer and leaves it intact.
  a.set_pointer(buffer, 3, false, false);
  a.push_back(longText("d"));
  EXPECT_NE(a.pointer(), buffer);
  EXPECT_TRUE(a.ownsMemory());
  EXPECT_EQ(contents(a), texts({"a", "b", "c", "d"}));
  EXPECT_EQ(buffer[1], longText("b"));
}

TEST(Array, AdoptedBufferIsFreedWhenOwned) {
  allocator<std::string> alloc;
  std::string* buffer = alloc.allocate(2);
  alloc.construct(&buffer[0], longText("a"));
  alloc.construct(&buffer[1], longText("b"));
  array<std::string> a;
  // With ownership the array destroys the elements and frees the block when it goes out of scope.
  a.set_pointer(buffer, 2, false, true);
  EXPECT_TRUE(a.ownsMemory());
  EXPECT_EQ(contents(a), texts({"a", "b"}));
  // Leak checking reports the buffer if destruction skips it.
}

// Assignment copies the elements into a buffer of its own, with the same capacity and the same
// sorted flag. Self-assignment keeps the existing buffer, and assigning an empty array leaves a
// null pointer and capacity 0.
TEST(Array, AssignmentCopiesElementsAndState) {
  array<std::string> a = makeStrings({"b", "a", "c"});
  a.sort();
  array<std::string> b;
  b.push_back(longText("old"));
  b = a;
  EXPECT_EQ(contents(b), contents(a));
  EXPECT_EQ(b.allocated_size(), a.allocated_size());
  EXPECT_TRUE(b.isSorted());
  EXPECT_NE(b.const_pointer(), a.const_pointer());
  b[0] = longText("changed");
  EXPECT_EQ(a[0], longText("a"));

  const std::string* before = a.const_pointer();
  a = *&a;
  EXPECT_EQ(a.const_pointer(), before);
  EXPECT_EQ(contents(a), texts({"a", "b", "c"}));

  array<std::string> empty;
  b = empty;
  EXPECT_EQ(b.const_pointer(), nullptr);
  EXPECT_EQ(b.allocated_size(), 0u);
  EXPECT_TRUE(b.isSorted());

  // A copy of a borrowed buffer owns its own.
  std::string buffer[2] = {longText("x"), longText("y")};
  array<std::string> borrowed;
  borrowed.set_pointer(buffer, 2, false, false);
  array<std::string> copy(borrowed);
  EXPECT_TRUE(copy.ownsMemory());
  EXPECT_EQ(contents(copy), texts({"x", "y"}));
}

TEST(Array, ReallocateAndSetUsed) {
  array<std::string> a = makeStrings({"a", "b", "c", "d"});
  a.sort();
  // Shrinking below the count drops the elements at the end and keeps the sorted flag.
  a.reallocate(2);
  EXPECT_EQ(a.allocated_size(), 2u);
  EXPECT_EQ(contents(a), texts({"a", "b"}));
  EXPECT_TRUE(a.isSorted());
  a.reallocate(20);
  EXPECT_EQ(a.allocated_size(), 20u);
  EXPECT_EQ(contents(a), texts({"a", "b"}));

  array<u32> n;
  // On an empty array, setUsed allocates exactly the requested count. Lowering the count later
  // keeps the capacity, so raising it again shows the old slot, where n[4] is 4*3=12.
  n.setUsed(7);
  EXPECT_EQ(n.size(), 7u);
  EXPECT_EQ(n.allocated_size(), 7u);
  for (u32 i = 0; i < 7; ++i) n[i] = i * 3;
  n.setUsed(3);
  EXPECT_EQ(n.allocated_size(), 7u);
  n.setUsed(5);
  EXPECT_EQ(n[4], 12u);  // slots beyond the count keep what they held
}

TEST(Array, SortMatchesAscendingOrder) {
  // A fixed seed makes the inputs repeatable. A range of 3 gives many equal keys, and a range of
  // 1000 gives few.
  std::mt19937 rng(1234);
  for (u32 size : {0u, 1u, 2u, 3u, 7u, 8u, 31u, 64u, 257u}) {
    for (int range : {3, 1000}) {
      std::uniform_int_distribution<int> dist(-range, range);
      array<int> a;
      std::vector<int> expected;
      for (u32 i = 0; i < size; ++i) {
        const int v = dist(rng);
        a.push_back(v);
        expected.push_back(v);
      }
      a.sort();
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(std::vector<int>(a.begin(), a.end()), expected) << "size " << size << " range " << range;
      EXPECT_EQ(a.isSorted(), size >= 2 || size == 0) << size;
    }
  }

  array<std::string> s = makeStrings({"m", "c", "x", "a", "q", "c", "b"});
  s.sort();
  EXPECT_EQ(contents(s), texts({"a", "b", "c", "c", "m", "q", "x"}));
}

TEST(Array, SortOrderOfEqualKeysFollowsTheHeap) {
  // The heap sort is not stable; where equal keys end up is part of its behaviour.
  struct Item {
    int key;
    char tag;
    bool operator<(const Item& o) const { return key < o.key; }
  };
  struct Case {
    std::vector<Item> input;
    std::string tags;
  };
  const Case cases[] = {
      {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "bca"},
      {{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}}, "bdcea"},
  };
  for (const Case& c : cases) {
    array<Item> a;
    for (const Item& i : c.input) a.push_back(i);
    a.sort();
    std::string tags;
    for (const Item& i : a) tags += i.tag;
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(Array, SortTrustsTheSortedFlag) {
  int buffer[3] = {3, 1, 2};
  array<int> a;
  a.set_pointer(buffer, 3, true, false);
  // With the flag set, sort returns without touching the elements, so buffer[0] stays 3. With the
  // flag cleared, it sorts the borrowed buffer in place.
  a.sort();
  EXPECT_EQ(buffer[0], 3);
  a.set_pointer(buffer, 3, false, false);
  a.sort();
  EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 2, 3}));
}

TEST(Array, LinearSearch) {
  array<std::string> a = makeStrings({"a", "b", "a"});
  // Returns the index of the first match, so the second "a" is never reported. It returns -1 when
  // nothing matches, including on an empty array.
  EXPECT_EQ(a.linear_search(longText("a")), 0);
  EXPECT_EQ(a.linear_search(longText("b")), 1);
  EXPECT_EQ(a.linear_search(longText("z")), -1);
  EXPECT_EQ(array<int>().linear_search(0), -1);
}

}  // namespace
}  // namespace quarl
