// Ordered map from K to V as a red-black tree: the name registries, event maps, type registries
// and content caches. Keys are unique and never removed one by one; clear frees everything.
#pragma once

#include <cassert>
#include <functional>
#include <type_traits>

#include "engine/core/Types.h"

namespace quarl {

// How map keys are compared. Integers and enums use the unsigned order of their width (so a
// 32-bit -1 sorts after every non-negative key), pointers the address order, anything else its
// own operator<. Equality is always operator== and is asked first: for strings it compares
// lengths before units, so most mismatches cost one comparison.
template <typename K, typename = void>
struct map_key_order {
  static bool less(const K& a, const K& b) { return a < b; }
};

template <typename K>
struct map_key_order<K, std::enable_if_t<std::is_integral_v<K> && !std::is_same_v<K, bool>>> {
  static bool less(K a, K b) {
    using U = std::make_unsigned_t<K>;
    return static_cast<U>(a) < static_cast<U>(b);
  }
};

template <typename K>
struct map_key_order<K, std::enable_if_t<std::is_enum_v<K>>> {
  static bool less(K a, K b) {
    using U = std::make_unsigned_t<std::underlying_type_t<K>>;
    return static_cast<U>(a) < static_cast<U>(b);
  }
};

template <typename K>
struct map_key_order<K, std::enable_if_t<std::is_pointer_v<K>>> {
  static bool less(K a, K b) { return std::less<K>()(a, b); }
};

template <typename K, typename V>
class map {
public:
  class Node {
  public:
    Node(const K& k, const V& v) : parent(nullptr), left(nullptr), right(nullptr), red(true), key(k), value(v) {}

    Node* getParent() const { return parent; }
    Node* getLeft() const { return left; }
    Node* getRight() const { return right; }
    bool isRed() const { return red; }
    bool isBlack() const { return !red; }
    bool isRoot() const { return parent == nullptr; }
    bool isLeftChild() const { return parent != nullptr && parent->left == this; }
    bool isRightChild() const { return parent != nullptr && parent->right == this; }
    const K& getKey() const { return key; }
    V& getValue() { return value; }
    const V& getValue() const { return value; }
    void setValue(const V& v) { value = v; }

  private:
    friend class map;
    Node* parent;
    Node* left;
    Node* right;
    bool red;
    K key;
    V value;
  };

  // Iterators hold {root, current node}; current null means past the end. NodeT is Node or
  // const Node, so the same code serves const maps.
  template <typename NodeT>
  class BasicIterator {
  public:
    BasicIterator() : root(nullptr), cur(nullptr) {}
    BasicIterator(NodeT* r, NodeT* c) : root(r), cur(c) {}
    template <typename Other, typename = std::enable_if_t<std::is_convertible_v<Other*, NodeT*>>>
    BasicIterator(const BasicIterator<Other>& other) : root(other.getRoot()), cur(other.getNode()) {}

    // To the smallest key, or the largest when atLowest is false.
    void reset(bool atLowest = true) { cur = atLowest ? leftmost(root) : rightmost(root); }
    bool atEnd() const { return cur == nullptr; }
    NodeT* getNode() const { return cur; }
    NodeT* getRoot() const { return root; }

    // Both directions stop at the end and stay there.
    BasicIterator& operator++() {
      if (cur) cur = next(cur);
      return *this;
    }
    BasicIterator& operator--() {
      if (cur) cur = prev(cur);
      return *this;
    }

    NodeT& operator*() const { return *cur; }
    NodeT* operator->() const { return cur; }
    bool operator==(const BasicIterator& o) const { return cur == o.cur; }
    bool operator!=(const BasicIterator& o) const { return cur != o.cur; }

  private:
    static NodeT* leftmost(NodeT* n) {
      if (n)
        while (n->getLeft()) n = n->getLeft();
      return n;
    }
    static NodeT* rightmost(NodeT* n) {
      if (n)
        while (n->getRight()) n = n->getRight();
      return n;
    }
    static NodeT* next(NodeT* n) {
      if (n->getRight()) return leftmost(n->getRight());
      while (n->isRightChild()) n = n->getParent();
      return n->getParent();
    }
    static NodeT* prev(NodeT* n) {
      if (n->getLeft()) return rightmost(n->getLeft());
      while (n->isLeftChild()) n = n->getParent();
      return n->getParent();
    }

    NodeT* root;
    NodeT* cur;
  };

  // A node before its children, the left subtree before the right.
  template <typename NodeT>
  class BasicPreOrderIterator {
  public:
    explicit BasicPreOrderIterator(NodeT* r) : root(r), cur(r) {}
    void reset() { cur = root; }
    bool atEnd() const { return cur == nullptr; }
    NodeT* getNode() const { return cur; }
    BasicPreOrderIterator& operator++() {
      if (cur) cur = next(cur);
      return *this;
    }
    NodeT& operator*() const { return *cur; }
    NodeT* operator->() const { return cur; }

  private:
    static NodeT* next(NodeT* n) {
      if (n->getLeft()) return n->getLeft();
      if (n->getRight()) return n->getRight();
      // Climb until we leave a left subtree whose parent still has a right one to visit.
      while (n->getParent()) {
        if (n->isLeftChild() && n->getParent()->getRight()) return n->getParent()->getRight();
        n = n->getParent();
      }
      return nullptr;
    }

    NodeT* root;
    NodeT* cur;
  };

  // Children before their parent: what clear needs, since a node is visited after both subtrees.
  template <typename NodeT>
  class BasicPostOrderIterator {
  public:
    explicit BasicPostOrderIterator(NodeT* r) : root(r), cur(deepest(r)) {}
    void reset() { cur = deepest(root); }
    bool atEnd() const { return cur == nullptr; }
    NodeT* getNode() const { return cur; }
    BasicPostOrderIterator& operator++() {
      if (cur) cur = next(cur);
      return *this;
    }
    NodeT& operator*() const { return *cur; }
    NodeT* operator->() const { return cur; }

  private:
    // Always the left child when there is one, else the right.
    static NodeT* deepest(NodeT* n) {
      if (!n) return nullptr;
      for (;;) {
        if (n->getLeft())
          n = n->getLeft();
        else if (n->getRight())
          n = n->getRight();
        else
          return n;
      }
    }
    static NodeT* next(NodeT* n) {
      NodeT* p = n->getParent();
      if (!p) return nullptr;
      if (n->isLeftChild() && p->getRight()) return deepest(p->getRight());
      return p;
    }

    NodeT* root;
    NodeT* cur;
  };

  using Iterator = BasicIterator<Node>;
  using ConstIterator = BasicIterator<const Node>;
  using PreOrderIterator = BasicPreOrderIterator<Node>;
  using ConstPreOrderIterator = BasicPreOrderIterator<const Node>;
  using PostOrderIterator = BasicPostOrderIterator<Node>;
  using ConstPostOrderIterator = BasicPostOrderIterator<const Node>;

  struct InsertResult {
    Iterator iterator;
    bool inserted;
  };

  map() : root(nullptr), count(0) {}
  ~map() { clear(); }
  // Nodes are owned by the tree; a shallow copy would free them twice.
  map(const map&) = delete;
  map& operator=(const map&) = delete;

  // Adds key with value unless key is present; an existing value is never replaced.
  InsertResult insert(const K& key, const V& value) {
    if (!root) {
      root = new Node(key, value);
      root->red = false;
      count = 1;
      return {Iterator(root, root), true};
    }
    Node* parent = root;
    bool goLeft = false;
    for (;;) {
      if (parent->key == key) return {Iterator(root, parent), false};
      goLeft = Order::less(key, parent->key);
      Node* child = goLeft ? parent->left : parent->right;
      if (!child) break;
      parent = child;
    }
    Node* n = new Node(key, value);
    n->parent = parent;
    if (goLeft)
      parent->left = n;
    else
      parent->right = n;
    ++count;
    rebalance(n);
    return {Iterator(root, n), true};
  }

  Iterator find(const K& key) { return Iterator(root, findNode(key)); }
  ConstIterator find(const K& key) const { return ConstIterator(root, findNode(key)); }

  // The value under key, inserting a default one (zero, null, empty) when key is absent.
  V& operator[](const K& key) {
    Node* n = findNode(key);
    if (!n) n = insert(key, V()).iterator.getNode();
    return n->value;
  }

  u32 size() const { return count; }
  bool empty() const { return count == 0; }
  Node* getRoot() { return root; }
  const Node* getRoot() const { return root; }

  // Frees the nodes children first, so each parent is still there while its subtree is walked.
  void clear() {
    PostOrderIterator it(root);
    while (!it.atEnd()) {
      Node* n = it.getNode();
      ++it;
      delete n;
    }
    root = nullptr;
    count = 0;
  }

  Iterator getIterator() { return begin(); }
  ConstIterator getIterator() const { return begin(); }
  PreOrderIterator getPreOrderIterator() { return PreOrderIterator(root); }
  ConstPreOrderIterator getPreOrderIterator() const { return ConstPreOrderIterator(root); }
  PostOrderIterator getPostOrderIterator() { return PostOrderIterator(root); }
  ConstPostOrderIterator getPostOrderIterator() const { return ConstPostOrderIterator(root); }

  // Range-for visits the nodes in ascending key order.
  Iterator begin() {
    Iterator it(root, nullptr);
    it.reset(true);
    return it;
  }
  Iterator end() { return Iterator(root, nullptr); }
  ConstIterator begin() const {
    ConstIterator it(root, nullptr);
    it.reset(true);
    return it;
  }
  ConstIterator end() const { return ConstIterator(root, nullptr); }

private:
  using Order = map_key_order<K>;

  Node* findNode(const K& key) const {
    Node* n = root;
    while (n) {
      if (n->key == key) return n;
      n = Order::less(key, n->key) ? n->left : n->right;
    }
    return nullptr;
  }

  // Puts x's right child y in x's place; x becomes y's left child.
  void rotateLeft(Node* x) {
    Node* y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    replaceChild(x, y);
    y->left = x;
    x->parent = y;
  }

  void rotateRight(Node* x) {
    Node* y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    replaceChild(x, y);
    y->right = x;
    x->parent = y;
  }

  // y takes x's place under x's parent, or as the root.
  void replaceChild(Node* x, Node* y) {
    Node* p = x->parent;
    y->parent = p;
    if (!p)
      root = y;
    else if (p->left == x)
      p->left = y;
    else
      p->right = y;
  }

  // Restores the red-black rules after n was added as a red leaf. A red parent is never the
  // root, so the grandparent exists inside the loop.
  void rebalance(Node* n) {
    while (n != root && n->parent->red) {
      Node* p = n->parent;
      Node* g = p->parent;
      if (p == g->left) {
        Node* uncle = g->right;
        if (uncle && uncle->red) {
          p->red = false;
          uncle->red = false;
          g->red = true;
          n = g;
        } else {
          if (n == p->right) {
            n = p;
            rotateLeft(n);
          }
          n->parent->red = false;
          n->parent->parent->red = true;
          rotateRight(n->parent->parent);
        }
      } else {
        Node* uncle = g->left;
        if (uncle && uncle->red) {
          p->red = false;
          uncle->red = false;
          g->red = true;
          n = g;
        } else {
          if (n == p->left) {
            n = p;
            rotateRight(n);
          }
          n->parent->red = false;
          n->parent->parent->red = true;
          rotateLeft(n->parent->parent);
        }
      }
    }
    root->red = false;
  }

  Node* root;
  u32 count;
};

}  // namespace quarl
