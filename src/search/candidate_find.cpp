#include "search/candidate_find.h"

#include <algorithm>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVANE_X86_VECTORS 1
#endif

namespace orvane::search {

namespace {

// How often a byte turns up in ordinary text and logs, roughly (higher is more frequent): the
// probes go where the needle's bytes are rarest.
int Frequency(std::uint8_t c) {
  static const char kLower[] = "etaoinsrhldcumfpgwybvkxjqz";
  if (c >= 'a' && c <= 'z') {
    for (int k = 0; kLower[k]; ++k)
      if (kLower[k] == c) return 250 - 3 * k;
  }
  if (c >= '0' && c <= '9') return 200;
  if (c >= 'A' && c <= 'Z') return 120;
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 255;
  if (c < 32) return 5;
  if (c >= 128) return 20;
  return 100;  // punctuation
}

int Frequency(const NeedleByte& b) { return b.a == b.b ? Frequency(b.a) : Frequency(b.a) + Frequency(b.b); }

constexpr std::size_t kMostVectorProbes = 8;
constexpr std::size_t kMostVectorDrops = 8;

}  // namespace

CandidateFinder::CandidateFinder(const CandidatePlan& plan) : needles_(plan.needles) {
  for (const Needle& n : needles_) {
    if (n.empty()) continue;
    // The rarest position, then the rarest other one.
    std::size_t one = 0;
    for (std::size_t k = 1; k < n.size(); ++k)
      if (Frequency(n[k]) < Frequency(n[one])) one = k;
    std::size_t two = one;
    for (std::size_t k = 0; k < n.size(); ++k)
      if (k != one && (two == one || Frequency(n[k]) < Frequency(n[two]))) two = k;
    probes_.push_back({one, two, n[one], n[two], &n});
    reach_ = std::max(reach_, n.size() - 1);
  }
  for (int c = 0; c < 256; ++c) {
    drop_[c] = plan.drop[static_cast<std::size_t>(c)];
    if (drop_[c] && c >= 0x80) highDrops_ = true;
    else if (drop_[c]) dropList_.push_back(static_cast<std::uint8_t>(c));
  }
}

bool CandidateFinder::IsCandidate(const std::uint8_t* data, std::size_t n, std::size_t p, bool more) const {
  if (drop_[data[p]]) {
    if (p + 1 < n ? data[p + 1] != 10 : more) return true;
  }
  for (const Probe& probe : probes_) {
    const Needle& needle = *probe.needle;
    if (p + needle.size() > n) continue;
    std::size_t j = 0;
    while (j < needle.size() && needle[j].Accepts(data[p + j])) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

std::size_t CandidateFinder::FindScalar(const std::uint8_t* data, std::size_t n, std::size_t from,
                                        std::size_t limit, bool more) const {
  for (std::size_t p = from; p < limit; ++p) {
    bool maybe = drop_[data[p]];
    for (const Probe& probe : probes_)
      maybe = maybe || (p + probe.one < n && probe.atOne.Accepts(data[p + probe.one]));
    if (maybe && IsCandidate(data, n, p, more)) return p;
  }
  return limit;
}

#if defined(ORVANE_X86_VECTORS)

namespace {

// The block loop (candidate_blocks.inc) is compiled once per vector unit, each copy with its
// unit's register type and operations (intrinsics _mm<P>_..._si<B>); every function of a copy
// carries its unit's target attribute (ORVANE_UNIT), which both GCC and clang honour.
#define ORVANE_BYTE_VECTOR_OPS(P, B)                                                                  \
  using V = __m##B##i;                                                                                \
  ORVANE_UNIT inline V Load(const std::uint8_t* p) { return _mm##P##_loadu_si##B(reinterpret_cast<const V*>(p)); } \
  ORVANE_UNIT inline V Set(std::uint8_t b) { return _mm##P##_set1_epi8(static_cast<char>(b)); }       \
  ORVANE_UNIT inline V Zero() { return _mm##P##_setzero_si##B(); }                                    \
  ORVANE_UNIT inline V Eq(V a, V b) { return _mm##P##_cmpeq_epi8(a, b); }                             \
  ORVANE_UNIT inline V Or(V a, V b) { return _mm##P##_or_si##B(a, b); }                               \
  ORVANE_UNIT inline V And(V a, V b) { return _mm##P##_and_si##B(a, b); }                             \
  ORVANE_UNIT inline V AndNot(V a, V b) { return _mm##P##_andnot_si##B(a, b); } /* ~a & b */          \
  ORVANE_UNIT inline V High(V a) { return _mm##P##_cmpgt_epi8(Zero(), a); } /* bytes from 0x80 */     \
  ORVANE_UNIT inline std::uint32_t Mask(V a) { return static_cast<std::uint32_t>(_mm##P##_movemask_epi8(a)); }

#define ORVANE_UNIT __attribute__((target("avx2")))
namespace avx2 {
ORVANE_BYTE_VECTOR_OPS(256, 256)
#include "search/candidate_blocks.inc"
}  // namespace avx2
#undef ORVANE_UNIT

#define ORVANE_UNIT __attribute__((target("sse2")))
namespace sse2 {
ORVANE_BYTE_VECTOR_OPS(, 128)
#include "search/candidate_blocks.inc"
}  // namespace sse2
#undef ORVANE_UNIT

#undef ORVANE_BYTE_VECTOR_OPS

using Unit = CandidateFinder::Unit;

// What the processor has: kPlain when no vector unit is usable.
Unit BestUnit() {
  static const Unit unit = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Unit::kAvx2;
    if (__builtin_cpu_supports("sse2")) return Unit::kSse2;
    return Unit::kPlain;
  }();
  return unit;
}

}  // namespace

#endif

std::size_t CandidateFinder::Find(const std::uint8_t* data, std::size_t n, std::size_t from,
                                  std::size_t limit, bool more, Unit unit) const {
  std::size_t i = from;
#if defined(ORVANE_X86_VECTORS)
  if (probes_.size() <= kMostVectorProbes && dropList_.size() <= kMostVectorDrops) {
    // A lesser unit than asked for is fine; a better one than the processor has is not.
    const Unit best = BestUnit();
    if (unit == Unit::kBest || (unit == Unit::kAvx2 && best != Unit::kAvx2)) unit = best;
    if (unit == Unit::kSse2 && best == Unit::kPlain) unit = Unit::kPlain;
    bool found = false;
    if (unit == Unit::kAvx2) i = avx2::Run(*this, data, n, i, limit, more, &found);
    if (unit == Unit::kSse2) i = sse2::Run(*this, data, n, i, limit, more, &found);
    if (found) return i;
  }
#else
  (void)unit;
#endif
  return FindScalar(data, n, i, limit, more);
}

}  // namespace orvane::search
