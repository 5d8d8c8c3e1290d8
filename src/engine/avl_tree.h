// An AVL-balanced search tree keyed by unsigned 64-bit integers, with a choice of where its nodes
// live:
//   PooledNodes - every node of a fixed capacity is allocated at construction as one array with
//                 a stack of free slots; inserting never allocates and fails when the pool is
//                 used up. For caches whose capacity is known up front (the block cache).
//   HeapNodes   - each node is allocated on its own; the tree counts its live nodes.
//
// Nodes never move: removing one key relinks the tree around the removed node instead of
// copying a neighbour's value into it, so a pointer returned by Find stays valid until that
// key itself is removed (or the tree is cleared or destroyed).
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvane::engine {

template <typename Value>
struct AvlNode {
  AvlNode* left = nullptr;
  AvlNode* right = nullptr;
  std::int8_t height = 1;  // height of the subtree rooted here; a leaf is 1
  std::uint64_t key = 0;
  Value value;

  template <typename... A>
  explicit AvlNode(std::uint64_t k, A&&... args) : key(k), value(std::forward<A>(args)...) {}
};

// Node storage: one array of capacity slots, a stack of free slot numbers (slot 0 on top at
// the start) and an in-use byte per slot.
template <typename Value>
class PooledNodes {
 public:
  using Node = AvlNode<Value>;

  explicit PooledNodes(std::uint32_t capacity)
      : capacity_(capacity),
        slots_(static_cast<Node*>(::operator new(sizeof(Node) * std::max<std::uint32_t>(capacity, 1),
                                                 std::align_val_t{alignof(Node)}))),
        inUse_(capacity, 0) {
    freeSlots_.reserve(capacity);
    for (std::uint32_t i = capacity; i > 0; --i) freeSlots_.push_back(i - 1);
  }
  ~PooledNodes() {
    for (std::uint32_t i = 0; i < capacity_; ++i)
      if (inUse_[i]) slots_[i].~Node();
    ::operator delete(slots_, std::align_val_t{alignof(Node)});
  }
  PooledNodes(const PooledNodes&) = delete;
  PooledNodes& operator=(const PooledNodes&) = delete;

  // Null when every slot is taken.
  template <typename... A>
  Node* Take(std::uint64_t key, A&&... args) {
    if (freeSlots_.empty()) return nullptr;
    const std::uint32_t slot = freeSlots_.back();
    Node* node = new (&slots_[slot]) Node(key, std::forward<A>(args)...);
    freeSlots_.pop_back();
    inUse_[slot] = 1;
    return node;
  }
  void Give(Node* node) {
    const auto slot = static_cast<std::uint32_t>(node - slots_);
    node->~Node();
    inUse_[slot] = 0;
    freeSlots_.push_back(slot);
  }
  std::uint32_t Live() const { return capacity_ - static_cast<std::uint32_t>(freeSlots_.size()); }

 private:
  std::uint32_t capacity_;
  Node* slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint8_t> inUse_;
};

template <typename Value>
class HeapNodes {
 public:
  using Node = AvlNode<Value>;

  explicit HeapNodes(std::uint32_t /*capacity*/ = 0) {}
  HeapNodes(const HeapNodes&) = delete;
  HeapNodes& operator=(const HeapNodes&) = delete;

  template <typename... A>
  Node* Take(std::uint64_t key, A&&... args) {
    Node* node = new Node(key, std::forward<A>(args)...);
    ++live_;
    return node;
  }
  void Give(Node* node) {
    delete node;
    --live_;
  }
  std::uint32_t Live() const { return live_; }

 private:
  std::uint32_t live_ = 0;
};

template <typename Value, template <typename> class Storage = HeapNodes>
class AvlTree {
 public:
  using Node = AvlNode<Value>;

  // capacity: the pool size for PooledNodes; ignored by HeapNodes.
  explicit AvlTree(std::uint32_t capacity = 0) : nodes_(capacity) {}
  ~AvlTree() { Clear(); }
  AvlTree(const AvlTree&) = delete;
  AvlTree& operator=(const AvlTree&) = delete;

  Value* Find(std::uint64_t key) {
    Node* n = root_;
    while (n) {
      if (key == n->key) return &n->value;
      n = key < n->key ? n->left : n->right;
    }
    return nullptr;
  }
  const Value* Find(std::uint64_t key) const { return const_cast<AvlTree*>(this)->Find(key); }

  // Inserts key with a value built from args; an existing key gets the new value in place (the
  // shape does not change). Returns the stored value, or null when a pool is full.
  template <typename... A>
  Value* Insert(std::uint64_t key, A&&... args) {
    if (Value* existing = Find(key)) {
      *existing = Value(std::forward<A>(args)...);
      return existing;
    }
    Node* fresh = nodes_.Take(key, std::forward<A>(args)...);
    if (!fresh) return nullptr;
    root_ = InsertNode(root_, fresh);
    return &fresh->value;
  }

  // False when the key is absent.
  bool Remove(std::uint64_t key) {
    Node* removed = nullptr;
    root_ = RemoveKey(root_, key, &removed);
    if (!removed) return false;
    nodes_.Give(removed);
    return true;
  }

  void Clear() {
    FreeAll(root_);
    root_ = nullptr;
  }

  std::uint32_t Count() const { return nodes_.Live(); }

  // Calls f(key, value&) in ascending key order. f must not change the tree.
  template <typename F>
  void ForEach(F&& f) {
    Walk(root_, f);
  }

  // Height of the tree (0 when empty) and a full check of order and balance, for tests.
  int Height() const { return H(root_); }
  bool CheckInvariants() const { return Check(root_, 0, ~std::uint64_t{0}, true, true) >= 0; }

 private:
  static int H(const Node* n) { return n ? n->height : 0; }
  static void Update(Node* n) { n->height = static_cast<std::int8_t>(1 + std::max(H(n->left), H(n->right))); }

  static Node* RotateRight(Node* n) {
    Node* l = n->left;
    n->left = l->right;
    l->right = n;
    Update(n);
    Update(l);
    return l;
  }
  static Node* RotateLeft(Node* n) {
    Node* r = n->right;
    n->right = r->left;
    r->left = n;
    Update(n);
    Update(r);
    return r;
  }
  // Restores the AVL condition at n after one of its subtrees changed height by one; single or
  // double rotation as needed.
  static Node* Rebalance(Node* n) {
    Update(n);
    const int balance = H(n->left) - H(n->right);
    if (balance > 1) {
      if (H(n->left->left) < H(n->left->right)) n->left = RotateLeft(n->left);
      return RotateRight(n);
    }
    if (balance < -1) {
      if (H(n->right->right) < H(n->right->left)) n->right = RotateRight(n->right);
      return RotateLeft(n);
    }
    return n;
  }

  static Node* InsertNode(Node* n, Node* fresh) {
    if (!n) return fresh;
    if (fresh->key < n->key)
      n->left = InsertNode(n->left, fresh);
    else
      n->right = InsertNode(n->right, fresh);
    return Rebalance(n);
  }

  // Detaches the largest node of the subtree n into *max and returns the rest, rebalanced.
  static Node* DetachMax(Node* n, Node** max) {
    if (!n->right) {
      *max = n;
      return n->left;
    }
    n->right = DetachMax(n->right, max);
    return Rebalance(n);
  }

  // Removes key from the subtree n. A node with a left subtree is replaced by its in-order
  // predecessor, otherwise by its right child (its successor in a balanced tree).
  static Node* RemoveKey(Node* n, std::uint64_t key, Node** removed) {
    if (!n) return nullptr;
    if (key < n->key) {
      n->left = RemoveKey(n->left, key, removed);
    } else if (key > n->key) {
      n->right = RemoveKey(n->right, key, removed);
    } else {
      *removed = n;
      if (!n->left) return n->right;
      Node* predecessor = nullptr;
      Node* rest = DetachMax(n->left, &predecessor);
      predecessor->left = rest;
      predecessor->right = n->right;
      return Rebalance(predecessor);
    }
    return Rebalance(n);
  }

  void FreeAll(Node* n) {
    if (!n) return;
    FreeAll(n->left);
    FreeAll(n->right);
    nodes_.Give(n);
  }

  template <typename F>
  static void Walk(Node* n, F& f) {
    if (!n) return;
    Walk(n->left, f);
    f(n->key, n->value);
    Walk(n->right, f);
  }

  // Returns the subtree height, or -1 when order, stored heights or balance are wrong.
  static int Check(const Node* n, std::uint64_t lo, std::uint64_t hi, bool loOpen, bool hiOpen) {
    if (!n) return 0;
    if ((!loOpen && n->key <= lo) || (!hiOpen && n->key >= hi)) return -1;
    const int l = Check(n->left, lo, n->key, loOpen, false);
    const int r = Check(n->right, n->key, hi, false, hiOpen);
    if (l < 0 || r < 0 || l - r > 1 || r - l > 1 || n->height != 1 + std::max(l, r)) return -1;
    return 1 + std::max(l, r);
  }

  Node* root_ = nullptr;
  Storage<Value> nodes_;
};

}  // namespace orvane::engine
