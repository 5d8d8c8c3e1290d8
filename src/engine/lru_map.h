// A map from 64-bit keys to a payload with a fixed capacity and least-recently-used order: an
// AvlTree whose entries are threaded into a recency list. Used by the block cache (pooled
// nodes), the line database's chunk cache and the hex view's line cache (heap nodes).
//
// The map never evicts on its own: Insert fails when the map is full and the owner decides what
// to drop (usually Oldest()), because dropping an entry means releasing what its payload owns.
// The key kNone is reserved and cannot be stored.
//
// Payload pointers returned by Find stay valid until that key is removed; Touch and inserts of
// other keys do not move entries.
#pragma once
#include <cstdint>
#include <utility>

#include "engine/avl_tree.h"

namespace orvane::engine {

template <typename Payload, template <typename> class Storage = HeapNodes>
class LruMap {
 public:
  static constexpr std::uint64_t kNone = 0xFFFFFFFFFFFFFFFFull;

  explicit LruMap(std::uint32_t capacity) : tree_(capacity), capacity_(capacity) {}
  LruMap(const LruMap&) = delete;
  LruMap& operator=(const LruMap&) = delete;

  // The payload of key, or null. Does not change the recency order.
  Payload* Find(std::uint64_t key) {
    Entry* e = tree_.Find(key);
    return e ? &e->payload : nullptr;
  }

  // Makes key the most recently used entry; false when absent.
  bool Touch(std::uint64_t key) {
    Entry* e = tree_.Find(key);
    if (!e) return false;
    if (e != newest_) {
      Unlink(e);
      LinkNewest(e);
    }
    return true;
  }

  // Stores payload under key as the newest entry. An existing key takes the new payload (even
  // when the map is full). Returns the stored payload, or null when the map is full (or key is
  // kNone).
  Payload* Insert(std::uint64_t key, Payload payload) {
    if (key == kNone) return nullptr;
    if (Entry* e = tree_.Find(key)) {
      e->payload = std::move(payload);
      Touch(key);
      return &e->payload;
    }
    if (Count() >= capacity_) return nullptr;
    Entry* e = tree_.Insert(key, key, std::move(payload));
    if (!e) return nullptr;
    LinkNewest(e);
    return &e->payload;
  }

  // Unlinks and deletes key; false when absent. Removing Oldest() is eviction.
  bool Remove(std::uint64_t key) {
    Entry* e = tree_.Find(key);
    if (!e) return false;
    Unlink(e);
    return tree_.Remove(key);
  }

  void Clear() {
    tree_.Clear();
    oldest_ = newest_ = nullptr;
  }

  // Keys at the two ends of the recency list, kNone when empty.
  std::uint64_t Oldest() const { return oldest_ ? oldest_->key : kNone; }
  std::uint64_t Newest() const { return newest_ ? newest_->key : kNone; }
  // The key used just after / just before key (kNone at the end or when absent).
  std::uint64_t NewerThan(std::uint64_t key) const {
    const Entry* e = tree_.Find(key);
    return e && e->newer ? e->newer->key : kNone;
  }
  std::uint64_t OlderThan(std::uint64_t key) const {
    const Entry* e = tree_.Find(key);
    return e && e->older ? e->older->key : kNone;
  }

  std::uint32_t Count() const { return tree_.Count(); }
  std::uint32_t Capacity() const { return capacity_; }
  bool Full() const { return Count() >= capacity_; }

  // Calls f(key, payload&) for every entry in ascending key order; f must not change the map.
  template <typename F>
  void ForEach(F&& f) {
    tree_.ForEach([&](std::uint64_t key, Entry& e) { f(key, e.payload); });
  }

 private:
  // One entry: its key (so list ends can report it), its neighbours in recency order and the
  // payload. Entries never move (see AvlTree), so the list links are plain pointers.
  struct Entry {
    std::uint64_t key;
    Entry* newer = nullptr;  // towards the newest end
    Entry* older = nullptr;  // towards the oldest end
    Payload payload;
    Entry(std::uint64_t k, Payload p) : key(k), payload(std::move(p)) {}
  };

  void Unlink(Entry* e) {
    if (e->newer) e->newer->older = e->older; else newest_ = e->older;
    if (e->older) e->older->newer = e->newer; else oldest_ = e->newer;
    e->newer = e->older = nullptr;
  }
  void LinkNewest(Entry* e) {
    e->older = newest_;
    e->newer = nullptr;
    if (newest_) newest_->newer = e; else oldest_ = e;
    newest_ = e;
  }

  AvlTree<Entry, Storage> tree_;
  Entry* oldest_ = nullptr;  // eviction end
  Entry* newest_ = nullptr;
  std::uint32_t capacity_;
};

}  // namespace orvane::engine
