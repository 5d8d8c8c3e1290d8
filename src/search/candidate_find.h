// The vectorised part of the raw-byte prefilter: finds the first candidate position of a
// CandidatePlan in a buffer.
//
// Each needle is probed at two of its positions, the two whose bytes are least frequent in
// ordinary text (so that few positions pass), sixteen or thirty-two positions at a time; the
// positions that pass are then compared in full. Drop bytes are found in the same pass. The
// widest vector unit the processor has is chosen at run time; without one a plain loop gives
// the same answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/candidate_plan.h"

namespace orvane::search {

class CandidateFinder {
 public:
  // One needle as it is probed: at offsets one and two from its start (the same offset for a
  // needle of one byte), each accepting one or two byte values.
  struct Probe {
    std::size_t one = 0, two = 0;
    NeedleByte atOne, atTwo;
    const Needle* needle = nullptr;
  };

  // The vector unit a search uses: the best one the processor has, or a lesser one (for
  // tests, which compare them all).
  enum class Unit { kBest, kAvx2, kSse2, kPlain };

  explicit CandidateFinder(const CandidatePlan& plan);

  // The first position p in [from, limit) where a needle begins (all of it within data[0, n))
  // or a drop byte stands whose next byte is not a line feed (a drop byte at n - 1 counts only
  // when `more` says data follows the buffer); limit when there is none. limit <= n.
  std::size_t Find(const std::uint8_t* data, std::size_t n, std::size_t from, std::size_t limit,
                   bool more, Unit unit = Unit::kBest) const;
  // Bytes past a position that deciding it may look at: a caller scanning a stream in pieces
  // keeps this many bytes of overlap.
  std::size_t Reach() const { return reach_; }

  // Whether position p is a candidate (for the vector loops and the plain one).
  bool IsCandidate(const std::uint8_t* data, std::size_t n, std::size_t p, bool more) const;
  const std::vector<Probe>& Probes() const { return probes_; }
  // The drop bytes below 0x80; HighDrops: whether any byte from 0x80 up is one (the vector
  // loops then stop at every such byte, which IsCandidate decides: the UTF-8 parser has dozens
  // of them, all rare in mostly ASCII text).
  const std::vector<std::uint8_t>& DropList() const { return dropList_; }
  bool HighDrops() const { return highDrops_; }

 private:
  std::size_t FindScalar(const std::uint8_t* data, std::size_t n, std::size_t from, std::size_t limit,
                         bool more) const;

  std::vector<Needle> needles_;
  std::vector<Probe> probes_;
  std::vector<std::uint8_t> dropList_;
  bool drop_[256] = {};
  bool highDrops_ = false;
  std::size_t reach_ = 1;
};

}  // namespace orvane::search
