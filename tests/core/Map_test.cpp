// Red-black map: tree invariants after insertion, the exact shape of the rebalancing, key order
// for integers and pointers, and the three traversal orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace quarl {
namespace {

using IntMap = map<s32, std::string>;

// Black height of the subtree; broken rules are reported through gtest on the way.
template <typename Node>
int checkSubtree(const Node* n, const Node* parent) {
  // A null child counts as one black leaf, so every path's height starts at 1.
  if (!n) return 1;
  // The parent link of every node must point back to the node that reached it.
  EXPECT_EQ(n->getParent(), parent);
  if (n->isRed() && parent) {
    EXPECT_FALSE(parent->isRed()) << "red node with a red parent";
  }
  const int l = checkSubtree(n->getLeft(), n);
  const int r = checkSubtree(n->getRight(), n);
  EXPECT_EQ(l, r) << "black heights differ below a node";
  // Red nodes add nothing to the height: a lone black node with two null children returns 1 + 0 +
  // 1 = 2.
  return l + (n->isRed() ? 0 : 1);
}

template <typename K, typename V>
void checkRedBlack(const map<K, V>& m) {
  // An empty map must have a null root and a size of 0.
  if (!m.getRoot()) {
    EXPECT_EQ(m.size(), 0u);
    return;
  }
  // The root must be black.
  EXPECT_FALSE(m.getRoot()->isRed());
  // A typed nullptr lets the template deduce Node, and it is the parent the root must have.
  checkSubtree(m.getRoot(), static_cast<const typename map<K, V>::Node*>(nullptr));
}

template <typename Node>
void preOrder(const Node* n, std::vector<const Node*>& out) {
  if (!n) return;
  // A recursive reference walk, used to check the map's iterators.
  out.push_back(n);
  preOrder(n->getLeft(), out);
  preOrder(n->getRight(), out);
}

template <typename Node>
void postOrder(const Node* n, std::vector<const Node*>& out) {
  if (!n) return;
  postOrder(n->getLeft(), out);
  postOrder(n->getRight(), out);
  out.push_back(n);
}

std::vector<s32> keysInOrder(const IntMap& m) {
  std::vector<s32> keys;
  // Range-for visits nodes in order, so the keys come out ascending.
  for (const auto& node : m) keys.push_back(node.getKey());
  return keys;
}

TEST(Map, RandomInsertionsKeepRedBlackRulesAndOrder) {
  // A fixed seed makes all 40 rounds reproducible.
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + static_cast<int>(rng() % 300);
    // Odd rounds draw from only 50 keys, so repeated inserts are frequent; even rounds draw from
    // 100000, so they are rare.
    const int range = round % 2 ? 50 : 100000;  // many duplicates, or few
    IntMap m;
    std::set<s32> expected;
    for (int i = 0; i < count; ++i) {
      const s32 key = static_cast<s32>(rng() % range);
      const auto result = m.insert(key, std::to_string(key));
      // insert must report inserted exactly when std::set does, and the returned iterator points
      // at the key whether or not the key was new.
      EXPECT_EQ(result.inserted, expected.insert(key).second);
      EXPECT_EQ(result.iterator->getKey(), key);
      // Checking every 16th insertion also catches rule breaks part-way through the build.
      if (i % 16 == 0) checkRedBlack(m);
    }
    checkRedBlack(m);
    ASSERT_EQ(m.size(), expected.size());
    EXPECT_EQ(keysInOrder(m), std::vector<s32>(expected.begin(), expected.end()));
    for (s32 key : expected) {
      auto it = m.find(key);
      ASSERT_FALSE(it.atEnd());
      EXPECT_EQ(it->getValue(), std::to_string(key));
    }
  }
}

TEST(Map, SortedInsertionsStayBalanced) {
  for (bool ascending : {true, false}) {
    IntMap m;
    for (int i = 0; i < 1000; ++i) m.insert(ascending ? i : 999 - i, "");
    checkRedBlack(m);
    // A red-black tree of n nodes is at most 2 log2(n + 1) deep.
    int depth = 0;
    for (const auto& node : m) {
      int d = 0;
      // Depth is counted along parent links up to and including the root, so a root alone has
      // depth 1.
      for (const IntMap::Node* n = &node; n; n = n->getParent()) ++d;
      depth = std::max(depth, d);
    }
    // 2 log2(1001) is about 19.9, so 20 is the bound for 1000 keys.
    EXPECT_LE(depth, 20);
  }
}

TEST(Map, RebalancingGivesTheExpectedShape) {
  // Keys 1..8 ascending: the rotations and recolourings end in
  //            4B
  //       2R        6R
  //     1B  3B    5B  7B
  //                     8R
  IntMap m;
  for (int i = 1; i <= 8; ++i) m.insert(i, "");
  std::string pre;
  for (auto it = m.getPreOrderIterator(); !it.atEnd(); ++it)
    pre += std::to_string(it->getKey()) + (it->isRed() ? "R " : "B ");
  EXPECT_EQ(pre, "4B 2R 1B 3B 6R 5B 7B 8R ");

  std::string post;
  for (auto it = m.getPostOrderIterator(); !it.atEnd(); ++it) post += std::to_string(it->getKey());
  // Post-order of the same tree visits the left subtree 1, 3, 2, then the right subtree 5, 8, 7,
  // 6, and the root 4 last.
  EXPECT_EQ(post, "13258764");

  // Inner case: the new node is a right child of a left child.
  IntMap inner;
  // Inserting 3, 1, 2 makes 2 the right child of the left child 1. The double rotation lifts 2 to
  // a black root with two red children.
  inner.insert(3, "");
  inner.insert(1, "");
  inner.insert(2, "");
  std::string shape;
  for (auto it = inner.getPreOrderIterator(); !it.atEnd(); ++it)
    shape += std::to_string(it->getKey()) + (it->isRed() ? "R " : "B ");
  EXPECT_EQ(shape, "2B 1R 3R ");
}

TEST(Map, TraversalsVisitEveryNodeInTheirOrder) {
  std::mt19937 rng(7);
  IntMap m;
  for (int i = 0; i < 200; ++i) m.insert(static_cast<s32>(rng() % 1000), "");
  using Node = IntMap::Node;

  std::vector<const Node*> expected, seen;
  preOrder<Node>(m.getRoot(), expected);
  for (auto it = m.getPreOrderIterator(); !it.atEnd(); ++it) seen.push_back(it.getNode());
  EXPECT_EQ(seen, expected);

  expected.clear();
  seen.clear();
  postOrder<Node>(m.getRoot(), expected);
  // The const reference exercises the const post-order iterator.
  const IntMap& view = m;
  for (auto it = view.getPostOrderIterator(); !it.atEnd(); ++it) seen.push_back(it.getNode());
  EXPECT_EQ(seen, expected);

  // Backwards from the last node is the reverse of the forward order.
  std::vector<s32> forward = keysInOrder(m), backward;
  IntMap::Iterator it = m.getIterator();
  // reset(false) places the iterator on the last node, and -- walks back until atEnd.
  it.reset(false);
  for (; !it.atEnd(); --it) backward.push_back(it->getKey());
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);

  IntMap empty;
  EXPECT_TRUE(empty.getIterator().atEnd());
  EXPECT_TRUE(empty.getPreOrderIterator().atEnd());
  EXPECT_TRUE(empty.getPostOrderIterator().atEnd());
  EXPECT_TRUE(empty.begin() == empty.end());
}

TEST(Map, InsertingAnExistingKeyKeepsTheFirstValue) {
  IntMap m;
  const auto first = m.insert(5, "first");
  EXPECT_TRUE(first.inserted);
  m.insert(3, "three");
  // A duplicate insert leaves the stored value alone and returns the existing node.
  const auto again = m.insert(5, "second");
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.iterator.getNode(), first.iterator.getNode());
  EXPECT_EQ(m.find(5)->getValue(), "first");
  EXPECT_EQ(m.size(), 2u);
}

TEST(Map, SubscriptInsertsADefaultValueAndOverwrites) {
  map<u32, int> numbers;
  // Subscripting an absent key inserts a value-initialised entry (0, nullptr or an empty string)
  // and grows the size by one.
  EXPECT_EQ(numbers[7], 0);
  EXPECT_EQ(numbers.size(), 1u);
  numbers[7] = 42;
  // The subscript returns a reference, so += changes the stored value in place.
  numbers[7] += 1;
  EXPECT_EQ(numbers.find(7)->getValue(), 43);
  EXPECT_EQ(numbers.size(), 1u);

  map<u32, void*> pointers;
  EXPECT_EQ(pointers[1], nullptr);
  map<u32, std::string> strings;
  EXPECT_EQ(strings[1], "");
}

TEST(Map, FindOfAnAbsentKeyIsTheEnd) {
  IntMap m;
  EXPECT_TRUE(m.find(1).atEnd());
  m.insert(1, "one");
  m.insert(2, "two");
  EXPECT_TRUE(m.find(3) == m.end());
  EXPECT_FALSE(m.find(2) == m.end());
  const IntMap& view = m;
  EXPECT_EQ(view.find(2)->getValue(), "two");
  // A mutable iterator converts to a ConstIterator.
  const IntMap::ConstIterator fromMutable = m.find(1);
  EXPECT_EQ(fromMutable->getValue(), "one");
  EXPECT_TRUE(view.find(0).atEnd());
}

TEST(Map, IntegerKeysOrderAsUnsigned) {
  IntMap m;
  for (s32 k : {5, -1, 0, 2147483647, -2147483647 - 1, -2}) m.insert(k, "");
  // As unsigned values, INT_MIN is 0x80000000, -2 is 0xFFFFFFFE and -1 is 0xFFFFFFFF, so the
  // negative keys follow INT_MAX.
  EXPECT_EQ(keysInOrder(m), (std::vector<s32>{0, 5, 2147483647, -2147483647 - 1, -2, -1}));
  EXPECT_FALSE(m.find(-1).atEnd());
  checkRedBlack(m);

  enum class Kind : s32 { A = 1, Minus = -1, B = 2 };
  // An enum class with a signed underlying type orders the same way, so Minus sorts last.
  map<Kind, int> kinds;
  kinds[Kind::Minus] = 0;
  kinds[Kind::B] = 0;
  kinds[Kind::A] = 0;
  std::vector<Kind> order;
  for (const auto& n : kinds) order.push_back(n.getKey());
  EXPECT_EQ(order, (std::vector<Kind>{Kind::A, Kind::B, Kind::Minus}));
}

TEST(Map, PointerKeysOrderByAddress) {
  int slots[6] = {};
  map<int*, int> m;
  // Keys are inserted out of order, but the array's elements rise in address, so iteration yields
  // the values 0 to 5.
  for (int i : {4, 0, 5, 2, 1, 3}) m[&slots[i]] = i;
  std::vector<int> order;
  for (const auto& n : m) order.push_back(n.getValue());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Map, StringKeysFollowTheStringOrder) {
  // Narrow text orders its bytes as signed, wide text its units as unsigned; a prefix goes first.
  map<stringc, int> narrow;
  // The byte 0x80 is a negative char, so "\x80" sorts before "a"; the empty string comes first and
  // each prefix precedes its longer forms.
  for (const char* k : {"b", "abc", "ab", "\x80", "a", ""}) narrow.insert(k, 0);
  std::vector<std::string> order;
  for (const auto& n : narrow) order.push_back(n.getKey().c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"", "\x80", "a", "ab", "abc", "b"}));
  EXPECT_FALSE(narrow.insert("ab", 1).inserted);
  EXPECT_FALSE(narrow.find("abc").atEnd());
  EXPECT_TRUE(narrow.find("abd").atEnd());
  checkRedBlack(narrow);

  map<stringw, int> wide;
  // Taken as unsigned, 0xFF80 sorts after 'a', so values come out 0, 1, 2.
  const wchar high[] = {0xFF80, 0};
  wide[high] = 2;
  wide[u"a"] = 1;
  wide[u""] = 0;
  std::vector<int> values;
  for (const auto& n : wide) values.push_back(n.getValue());
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));
}

// A key that counts its less-than calls, to see that equality is asked first.
struct CountedKey {
  std::string text;
  static inline int lessCalls = 0;
  // Sizes are compared first, and no less-than call is made.
  bool operator==(const CountedKey& o) const { return text.size() == o.text.size() && text == o.text; }
  bool operator<(const CountedKey& o) const {
    ++lessCalls;
    return text < o.text;
  }
};

TEST(Map, EqualityIsTestedBeforeOrder) {
  map<CountedKey, int> m;
  for (const char* t : {"m", "c", "x", "a", "e"}) m.insert(CountedKey{t}, 0);
  // Looking up the root's key means the first node visited is the match.
  const std::string root = m.getRoot()->getKey().text;
  CountedKey::lessCalls = 0;
  EXPECT_FALSE(m.find(CountedKey{root}).atEnd());
  // No less-than calls were made, so each node was tested for equality before order.
  EXPECT_EQ(CountedKey::lessCalls, 0);
  // A duplicate insert of the root's key also stops on equality with no less-than call.
  EXPECT_FALSE(m.insert(CountedKey{root}, 1).inserted);
  EXPECT_EQ(CountedKey::lessCalls, 0);
}

TEST(Map, ClearFreesEverythingAndTheMapIsReusable) {
  map<std::string, std::string> m;
  // Both keys and values hold long heap strings, so any node left unfreed shows up in leak
  // checking.
  for (int i = 0; i < 100; ++i) m.insert("key number " + std::to_string(i) + " on the heap", std::string(40, 'v'));
  EXPECT_EQ(m.size(), 100u);
  checkRedBlack(m);
  m.clear();
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.getRoot(), nullptr);
  EXPECT_TRUE(m.begin() == m.end());
  m["again"] = "value";
  EXPECT_EQ(m.size(), 1u);
  // The first node in a reused map is a black root.
  EXPECT_FALSE(m.getRoot()->isRed());
  // Leak checking covers the nodes left at destruction.
}

}  // namespace
}  // namespace quarl
