// The control-byte and word-break masks against a plain loop: the portable ones (what targets
// without SSE2 run) exactly, the fast ones as supersets limited to bytes below 14 (or 33).
#include <gtest/gtest.h>

#include <random>

#include "engine/byte_scan.h"

namespace orvane::engine {
namespace {

TEST(TextControlMask, MarksEveryControlByte) {
  std::mt19937 rng(7);
  std::uint8_t block[64];
  for (int round = 0; round < 2000; ++round) {
    // Mostly control bytes and their neighbours (8, 11, 12, 14, 0x80, 0x89, 0x8A...).
    static const std::uint8_t kNear[] = {0, 1, 8, 9, 10, 11, 12, 13, 14, 31, 32, 33, 0x80, 0x89, 0x8A, 0x8D, 0xA0, 0xFF, 'a'};
    for (auto& b : block) b = round % 3 == 0 ? static_cast<std::uint8_t>(rng()) : kNear[rng() % sizeof kNear];
    std::uint64_t expected = 0, breaks = 0;
    for (int i = 0; i < 64; ++i) {
      if (IsTextControl(block[i])) expected |= std::uint64_t{1} << i;
      if (IsWordBreak(block[i])) breaks |= std::uint64_t{1} << i;
    }
    ASSERT_EQ((ByteMaskPortable<0, 9, 10, 13, 32>(block)), breaks) << round;
    const std::uint64_t breakCandidates = WordBreakCandidates(block);
    ASSERT_EQ(breakCandidates & breaks, breaks) << round;
    ASSERT_EQ(TextControlMaskPortable(block), expected) << round;
    // The fast form may mark other bytes below 14 too, never a byte that could matter less.
    const std::uint64_t candidates = TextControlCandidates(block);
    ASSERT_EQ(candidates & expected, expected) << round;
    for (int i = 0; i < 64; ++i)
      if (candidates >> i & 1) {
        ASSERT_LT(block[i], 14) << round;
      }
    for (int i = 0; i < 64; ++i)
      if (breakCandidates >> i & 1) {
        ASSERT_LE(block[i], 32) << round;
      }
  }
}

TEST(OnlyNulOrCr, TrueOnlyWhenEveryByteIsNulOrCr) {
  std::mt19937 rng(11);
  std::uint8_t block[64];
  for (int round = 0; round < 64; ++round) {
    for (auto& b : block) b = round == 0 ? 0 : round == 1 ? 13 : (rng() % 2 ? 0 : 13);
    ASSERT_TRUE(OnlyNulOrCr(block)) << round;
    const std::uint8_t saved = block[round];
    for (std::uint8_t other : {1, 9, 10, 12, 14, 0x80, 0x8D, 0xFF}) {
      block[round] = other;
      ASSERT_FALSE(OnlyNulOrCr(block)) << round << " " << int{other};
    }
    block[round] = saved;
  }
}

}  // namespace
}  // namespace orvane::engine
