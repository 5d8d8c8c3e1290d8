#include "search/leading_bytes.h"

#include <algorithm>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVANE_LEADING_AVX2 1
#endif

namespace orvane::search {

namespace {

bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void SetRange(ByteSet& s, unsigned from, unsigned to) {
  for (unsigned c = from; c <= to; ++c) s.set(c);
}

// The bytes a class escape (\d, \w, \s and their negations) may match. Digits are 0-9 in every
// locale's tables; bytes from 0x80 up are taken for \w and \s too, whatever the character
// tables say of them.
std::optional<ByteSet> ClassEscape(unsigned char n) {
  ByteSet s;
  switch (n | 0x20) {
    case 'd':
      SetRange(s, '0', '9');
      break;
    case 'w':
      SetRange(s, '0', '9');
      SetRange(s, 'a', 'z');
      SetRange(s, 'A', 'Z');
      s.set('_');
      break;
    case 's':
      SetRange(s, 9, 13);
      s.set(' ');
      break;
    default:
      return std::nullopt;
  }
  if (n >= 'a') {
    if (n != 'd') SetRange(s, 0x80, 0xFF);
    return s;
  }
  return ~s;  // \D, \W, \S: everything the positive one leaves, high bytes included
}

// The byte an escape stands for when it is one character; -1 for every other escape.
int EscapedByte(unsigned char n) {
  if (n >= 0x80) return -1;
  if (!IsAsciiLetterOrDigit(n)) return n;
  switch (n) {
    case 't': return 9;
    case 'n': return 10;
    case 'r': return 13;
    case 'f': return 12;
    case 'e': return 27;
    default: return -1;
  }
}

void FoldCase(ByteSet& s) {
  for (unsigned c = 'a'; c <= 'z'; ++c) {
    if (s.test(c) || s.test(c - 32)) {
      s.set(c);
      s.set(c - 32);
    }
  }
}

// Reads the class at e[i] == '[' into *set; the index past it, or npos when it is not one
// this reading handles (POSIX names, escapes other than single characters and class escapes).
std::size_t ReadClass(const std::string& e, std::size_t i, bool caseless, ByteSet* set) {
  std::size_t j = i + 1;
  const bool negated = j < e.size() && e[j] == '^';
  if (negated) ++j;
  ByteSet s;
  // One member character at e[j] (moving j past it); -1 when it is not a single byte.
  const auto member = [&](bool classEscapeAllowed) -> int {
    const auto c = static_cast<unsigned char>(e[j]);
    if (c == '[' || c >= 0x80) return -1;
    if (c != '\\') {
      ++j;
      return c;
    }
    if (j + 1 >= e.size()) return -1;
    const auto n = static_cast<unsigned char>(e[j + 1]);
    j += 2;
    if (classEscapeAllowed) {
      if (const std::optional<ByteSet> escape = ClassEscape(n)) {
        s |= *escape;
        return 256;  // taken whole
      }
    }
    return EscapedByte(n);
  };
  for (bool first = true; j < e.size(); first = false) {
    if (e[j] == ']' && !first) {
      if (caseless) FoldCase(s);
      *set = negated ? ~s : s;
      return j + 1;
    }
    const int low = member(true);
    if (low < 0) return std::string::npos;
    if (low == 256) continue;
    if (j + 1 < e.size() && e[j] == '-' && e[j + 1] != ']') {
      ++j;
      const int high = member(false);
      if (high < low) return std::string::npos;
      SetRange(s, static_cast<unsigned>(low), static_cast<unsigned>(high));
    } else {
      s.set(static_cast<unsigned>(low));
    }
  }
  return std::string::npos;
}

// Whether the expression has an alternative at its top level (a match may then begin with
// either); also true where this reading is unsure ("\Q" quoting, a class it cannot skip).
bool MayAlternate(const std::string& e) {
  int depth = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    if (c == '\\') {
      if (i + 1 < e.size() && e[i + 1] == 'Q') return true;
      ++i;
    } else if (c == '[') {
      ByteSet ignored;
      const std::size_t end = ReadClass(e, i, false, &ignored);
      if (end == std::string::npos) return true;
      i = end - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '|' && depth == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::vector<ByteSet>> LeadingBytes(const std::string& e, bool caseless) {
  if (MayAlternate(e)) return std::nullopt;
  std::vector<ByteSet> at;  // the sets of the first bytes, in order
  std::size_t i = 0;
  while (at.size() < kMostLeading && i < e.size()) {
    // One atom.
    ByteSet atom;
    const auto c = static_cast<unsigned char>(e[i]);
    if (c == '[') {
      i = ReadClass(e, i, caseless, &atom);
      if (i == std::string::npos) return std::nullopt;
    } else if (c == '\\') {
      if (i + 1 >= e.size()) return std::nullopt;
      const auto n = static_cast<unsigned char>(e[i + 1]);
      if (const std::optional<ByteSet> escape = ClassEscape(n)) {
        atom = *escape;
      } else {
        const int b = EscapedByte(n);
        if (b < 0) return std::nullopt;
        atom.set(static_cast<unsigned>(b));
        if (caseless) FoldCase(atom);
      }
      i += 2;
    } else if (c == '.') {
      atom.set();
      ++i;
    } else if (std::string("()^$}").find(static_cast<char>(c)) != std::string::npos) {
      break;  // a group or an assertion: the reading ends before it
    } else if (c >= 0x80 || std::string("|*+?{").find(static_cast<char>(c)) != std::string::npos) {
      return std::nullopt;
    } else {
      atom.set(c);
      if (caseless) FoldCase(atom);
      ++i;
    }
    // Its repetition: exactly once goes on to the next atom; a repetition that may skip it
    // ends the reading before it; one that takes it at least once ends the reading after it.
    const char q = i < e.size() ? e[i] : '\0';
    if (q == '?' || q == '*') break;
    if (q == '+') {
      at.push_back(atom);
      break;
    }
    if (q == '{') {
      // {n}, {n,} or {n,m}: only n, the least, matters here.
      std::size_t j = i + 1, least = 0;
      bool digits = false, comma = false;
      for (; j < e.size() && e[j] != '}'; ++j) {
        if (e[j] >= '0' && e[j] <= '9') {
          if (!comma) {
            least = std::min<std::size_t>(least * 10 + static_cast<std::size_t>(e[j] - '0'), kMostLeading);
            digits = true;
          }
        } else if (e[j] == ',' && !comma) {
          comma = true;
        } else {
          return std::nullopt;
        }
      }
      if (j == e.size() || !digits || least == 0) break;  // a literal brace is not read either
      for (std::size_t k = 0; k < least && at.size() < kMostLeading; ++k) at.push_back(atom);
      if (comma) break;  // {n,} or {n,m}: the next byte may be another of these
      i = j + 1;
      continue;
    }
    at.push_back(atom);
  }
  if (at.size() < 2) return std::nullopt;
  return at;
}

std::size_t RarestPair(const std::vector<ByteSet>& sets) {
  std::size_t best = 0;
  for (std::size_t k = 1; k + 1 < sets.size(); ++k)
    if (sets[k].count() * sets[k + 1].count() < sets[best].count() * sets[best + 1].count()) best = k;
  return best;
}

LeadingPairFinder::LeadingPairFinder(const ByteSet& first, const ByteSet& second, std::size_t offset)
    : sets_{first, second}, offset_(offset) {
  for (int k = 0; k < 2; ++k) {
    for (unsigned b = 0; b < 256; ++b) {
      if (!sets_[k].test(b)) continue;
      auto& table = b < 0x80 ? low_[k] : high_[k];
      table[b & 15] = static_cast<std::uint8_t>(table[b & 15] | 1u << ((b >> 4) & 7));
    }
  }
}

// FindBytes and FindWide take the places of the pair itself: i, where i - offset_ is the start.
std::size_t LeadingPairFinder::FindBytes(const std::uint8_t* data, std::size_t n, std::size_t from) const {
  for (std::size_t i = from; i + 1 < n; ++i)
    if (sets_[0].test(data[i]) && sets_[1].test(data[i + 1])) return i;
  return n;
}

#if defined(ORVANE_LEADING_AVX2)
namespace {
bool PairSearchHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// A 16-byte table in both halves.
__attribute__((target("avx2"))) inline __m256i Table(const std::uint8_t* t) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

// Bit i set when byte i of v is in the set of the tables.
__attribute__((target("avx2"))) inline std::uint32_t Members(__m256i v, __m256i low, __m256i high, __m256i bits) {
  const __m256i row = _mm256_or_si256(_mm256_shuffle_epi8(low, v),
                                      _mm256_shuffle_epi8(high, _mm256_xor_si256(v, _mm256_set1_epi8(-128))));
  const __m256i column = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(7)));
  const __m256i absent = _mm256_cmpeq_epi8(_mm256_and_si256(row, column), _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(absent));
}
}  // namespace

__attribute__((target("avx2"))) std::size_t LeadingPairFinder::FindWide(const std::uint8_t* data, std::size_t n,
                                                                      std::size_t from) const {
  const __m256i low0 = Table(low_[0]), high0 = Table(high_[0]), low1 = Table(low_[1]), high1 = Table(high_[1]);
  const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                        32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  std::size_t i = from;
  for (; i + 33 <= n; i += 32) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
    const std::uint32_t pairs = Members(first, low0, high0, bits) & Members(second, low1, high1, bits);
    if (pairs != 0) return i + static_cast<std::size_t>(__builtin_ctz(pairs));
  }
  return FindBytes(data, n, i);
}

std::size_t LeadingPairFinder::Find(const std::uint8_t* data, std::size_t n, std::size_t from) const {
  const std::size_t at = PairSearchHasAvx2() ? FindWide(data, n, from + offset_) : FindBytes(data, n, from + offset_);
  return at >= n ? n : at - offset_;
}
#else
std::size_t LeadingPairFinder::FindWide(const std::uint8_t* data, std::size_t n, std::size_t from) const {
  return FindBytes(data, n, from);
}

std::size_t LeadingPairFinder::Find(const std::uint8_t* data, std::size_t n, std::size_t from) const {
  const std::size_t at = FindBytes(data, n, from + offset_);
  return at >= n ? n : at - offset_;
}
#endif

}  // namespace orvane::search
