/*
 * Checks AvlTree and LruMap against standard containers. Random inserts, replacements and removals
 * go to both, and the results are compared after every step. The tree is run against std::map with
 * heap and pooled nodes, including a full pooled tree that must refuse new keys. LruMap is run
 * against a std::list in recency order, walked from Oldest through NewerThan to kNone. Small cases
 * cover balance after sorted inserts, stable value addresses, a full map, and the reserved key.
 */
#include "engine/lru_map.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>

#include "engine/avl_tree.h"

namespace orvane::engine {
namespace {

// a holds the key, b a random payload and c the writing step, so a stale value shows as a wrong c.
struct Value24 {
  std::uint64_t a = 0, b = 0, c = 0;
};

// Random inserts, replacements and removals, mirrored into std::map; keys are drawn from a
// small range (many collisions) mixed with extremes of the unsigned range.
template <template <typename> class Storage>
void DifferentialTreeRun(std::uint32_t capacity, std::uint32_t seed) {
  AvlTree<Value24, Storage> tree(capacity);
  std::map<std::uint64_t, Value24> model;
  std::mt19937_64 rng(seed);
  auto pickKey = [&]() -> std::uint64_t {
    switch (rng() % 8) {
      case 0: return ~std::uint64_t{0} - rng() % 4;  // near the top: unsigned compare matters
      // The top bit is set, so a signed compare would place these keys below the small ones.
      case 1: return std::uint64_t{1} << 63 | rng() % 4;
      default: return rng() % 600;
    }
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t key = pickKey();
    if (rng() % 3 != 0) {
      const Value24 v{key, rng(), static_cast<std::uint64_t>(step)};
      // A replacement must succeed even when full; a new key only while fewer than capacity keys
      // are stored, so at 300 of 300 it must return nullptr.
      const bool fits = model.count(key) || model.size() < capacity;
      Value24* stored = tree.Insert(key, v);
      ASSERT_EQ(stored != nullptr, fits) << "step " << step;
      if (fits) model[key] = v;
    } else {
      ASSERT_EQ(tree.Remove(key), model.erase(key) == 1) << "step " << step;
    }
    ASSERT_EQ(tree.Count(), model.size());
    // Every 97th step, ForEach must visit exactly the model's keys in ascending order with
    // matching values, and the invariants must hold.
    if (step % 97 == 0) {
      ASSERT_TRUE(tree.CheckInvariants()) << "step " << step;
      std::vector<std::uint64_t> keys;
      tree.ForEach([&](std::uint64_t k, Value24& v) {
        keys.push_back(k);
        EXPECT_EQ(v.c, model[k].c);
      });
      ASSERT_EQ(keys.size(), model.size());
      auto it = model.begin();
      for (std::uint64_t k : keys) ASSERT_EQ(k, (it++)->first);
    }
  }
  for (const auto& [k, v] : model) {
    const Value24* got = tree.Find(k);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->b, v.b);
  }
}

// 20000 steps never reach 1 << 30 entries, so heap nodes are never refused.
TEST(AvlTreeTest, MatchesStdMapWithHeapNodes) { DifferentialTreeRun<HeapNodes>(1u << 30, 1); }
TEST(AvlTreeTest, MatchesStdMapWithPooledNodesAndRefusesWhenFull) {
  DifferentialTreeRun<PooledNodes>(300, 2);
}

TEST(AvlTreeTest, StaysBalancedOnSortedInsertionAndKeepsValueAddresses) {
  AvlTree<Value24, PooledNodes> tree(4096);
  for (std::uint64_t k = 0; k < 4095; ++k) ASSERT_NE(tree.Insert(k, Value24{k, 0, 0}), nullptr);
  // A perfectly balanced tree of 4095 keys has height 12, so at most one extra level is allowed.
  EXPECT_LE(tree.Height(), 13);  // 1.44 log2(n) bound
  // The pointer is kept so removing every other even key can be shown to leave this entry where it
  // was.
  Value24* kept = tree.Find(2000);
  for (std::uint64_t k = 0; k < 4095; k += 2)
    if (k != 2000) tree.Remove(k);
  EXPECT_TRUE(tree.CheckInvariants());
  EXPECT_EQ(tree.Find(2000), kept);  // removals of other keys never move an entry
  EXPECT_EQ(kept->a, 2000u);
}

// LruMap against a model: a std::list in recency order (front = newest).
TEST(LruMapTest, MatchesARecencyListModel) {
  for (int pooled = 0; pooled < 2; ++pooled) {
    constexpr std::uint32_t kCap = 40;
    LruMap<std::uint64_t, HeapNodes> heapMap(kCap);
    LruMap<std::uint64_t, PooledNodes> poolMap(kCap);
    std::list<std::pair<std::uint64_t, std::uint64_t>> model;
    // The seed is reset on each pass, so both storages see the same sequence of operations.
    std::mt19937 rng(7);
    auto find = [&](std::uint64_t k) {
      for (auto it = model.begin(); it != model.end(); ++it)
        if (it->first == k) return it;
      return model.end();
    };
    for (int step = 0; step < 20000; ++step) {
      const std::uint64_t key = rng() % 70;
      auto it = find(key);
      const bool usePool = pooled != 0;
      switch (rng() % 4) {
        case 0:
        case 1: {  // insert, evicting the oldest first when full (as the owners do)
          // Only a new key into a full model needs an eviction; a present key is replaced in
          // place.
          if (it == model.end() && model.size() == kCap) {
            const std::uint64_t oldest = usePool ? poolMap.Oldest() : heapMap.Oldest();
            ASSERT_EQ(oldest, model.back().first);
            ASSERT_TRUE(usePool ? poolMap.Remove(oldest) : heapMap.Remove(oldest));
            model.pop_back();
          }
          const std::uint64_t payload = rng();
          ASSERT_NE(usePool ? poolMap.Insert(key, payload) : heapMap.Insert(key, payload), nullptr);
          if (it != model.end()) model.erase(it);
          model.emplace_front(key, payload);
          break;
        }
        case 2:
          ASSERT_EQ(usePool ? poolMap.Touch(key) : heapMap.Touch(key), it != model.end());
          // Touch makes the key newest, mirrored by splicing its node to the front.
          if (it != model.end()) model.splice(model.begin(), model, it);
          break;
        default:
          ASSERT_EQ(usePool ? poolMap.Remove(key) : heapMap.Remove(key), it != model.end());
          if (it != model.end()) model.erase(it);
      }
      // Walk the whole recency list from the oldest end and compare.
      auto walkAndCompare = [&](auto& m) {
        ASSERT_EQ(m.Count(), model.size());
        // An empty map must report kNone, and the walk from Oldest must reach kNone after exactly
        // Count steps.
        ASSERT_EQ(m.Newest(), model.empty() ? m.kNone : model.front().first);
        std::uint64_t k = m.Oldest();
        for (auto r = model.rbegin(); r != model.rend(); ++r) {
          ASSERT_EQ(k, r->first);
          ASSERT_EQ(*m.Find(k), r->second);
          k = m.NewerThan(k);
        }
        ASSERT_EQ(k, m.kNone);
      };
      if (usePool) walkAndCompare(poolMap); else walkAndCompare(heapMap);
    }
  }
}

TEST(LruMapTest, FullMapRefusesNewKeysButTakesReplacements) {
  LruMap<int, PooledNodes> m(2);
  ASSERT_NE(m.Insert(1, 10), nullptr);
  ASSERT_NE(m.Insert(2, 20), nullptr);
  // A full map refuses a new key instead of evicting; eviction is left to the caller.
  EXPECT_EQ(m.Insert(3, 30), nullptr);
  ASSERT_NE(m.Insert(1, 11), nullptr);  // replaces and becomes newest
  // Replacing key 1 made it newest, leaving 2 as the oldest.
  EXPECT_EQ(m.Oldest(), 2u);
  EXPECT_EQ(*m.Find(1), 11);
  EXPECT_EQ(m.Insert(m.kNone, 1), nullptr);  // the reserved key
  LruMap<int, PooledNodes> one(1);
  ASSERT_NE(one.Insert(5, 1), nullptr);
  EXPECT_EQ(one.Oldest(), one.Newest());
}

}  // namespace
}  // namespace orvane::engine
