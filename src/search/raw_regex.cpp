#include "search/raw_regex.h"

#include <optional>

#include "search/leading_bytes.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace orvane::search {

struct RawRegex::Code {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  // Where the matcher's own search for a start would stop too often: the places a pair of
  // neighbouring bytes among the first of a match can stand, and the expression anchored there.
  std::optional<LeadingPairFinder> pairs;
  pcre2_code* anchored = nullptr;
  ~Code() {
    if (match) pcre2_match_data_free(match);
    if (code) pcre2_code_free(code);
    if (anchored) pcre2_code_free(anchored);
  }
};

RawRegex::RawRegex(std::unique_ptr<Code> code, bool blanks) : code_(std::move(code)), blanks_(blanks) {}
RawRegex::~RawRegex() = default;

namespace {

// The most byte pairs (of 65,536) a pair of sets may accept for the search of where a match may
// start to run before the matcher's own.
constexpr std::size_t kFewPlaces = 1024;

// The end of the class that starts at e[i] == '[' (its closing ']'); npos when it has none.
std::size_t ClassEnd(const std::string& e, std::size_t i) {
  std::size_t j = i + 1;
  if (j < e.size() && e[j] == '^') ++j;
  if (j < e.size() && e[j] == ']') ++j;
  while (j < e.size() && e[j] != ']') j += e[j] == '\\' ? 2 : 1;
  return j < e.size() ? j : std::string::npos;
}

// Whether the expression might match one of the bytes (or test for one in a negative
// lookahead), read conservatively: `safe` names the escape letters that cannot stand for any of
// them; '.', negated classes and classes with escapes or POSIX names might.
bool MayTouch(const std::string& e, const std::string& bytes, const char* safe) {
  const auto in = [&bytes](unsigned char c) { return bytes.find(static_cast<char>(c)) != std::string::npos; };
  for (std::size_t i = 0; i < e.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(e[i]);
    const unsigned char n = i + 1 < e.size() ? static_cast<unsigned char>(e[i + 1]) : 0;
    if (in(c) || c == '.') return true;
    if (c == '\\') {
      const bool letter = (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9');
      if (n == 0 || in(n) || (letter && std::string(safe).find(static_cast<char>(n)) == std::string::npos))
        return true;
      ++i;
    } else if (c == '[') {
      const std::size_t end = ClassEnd(e, i);
      if (end == std::string::npos || e[i + 1] == '^') return true;
      for (std::size_t j = i + 1; j < end; ++j) {
        const unsigned char x = static_cast<unsigned char>(e[j]);
        if (in(x) || x == '\\' || x == '[') return true;
        if (x == '-' && j > i + 1 && j + 1 < end) {
          const auto lo = static_cast<unsigned char>(e[j - 1]), hi = static_cast<unsigned char>(e[j + 1]);
          for (unsigned char b : bytes)
            if (lo <= b && b <= hi) return true;
        }
      }
      i = end;
    } else if (c == '(' && n == '?' && i + 2 < e.size() && e[i + 2] == '!') {
      return true;
    }
  }
  return false;
}

bool Has(const std::string& e, char what) {
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] == '\\') ++i;
    else if (e[i] == '[') i = ClassEnd(e, i);
    else if (e[i] == what) return true;
    if (i == std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool RawRegex::Usable(const std::string& e) {
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    const char n = i + 1 < e.size() ? e[i + 1] : '\0';
    if (c == '\\') {
      if (n == 'A' || n == 'G' || n == 'b' || n == 'B' || n == 'z' || n == 'Z') return false;
      ++i;  // the escaped character is not read as syntax
    } else if (c == '[') {
      i = ClassEnd(e, i);  // a ^ in a class negates it
      if (i == std::string::npos) return false;
    } else if (c == '^') {
      return false;
    } else if (c == '(' && (n == '*' || (n == '?' && i + 2 < e.size() && e[i + 2] == '<'))) {
      return false;
    }
  }
  // A line's text ends after its line feed, the file goes on: what follows a line feed the
  // expression took ($, a negative lookahead) must not matter.
  return !(MayTouch(e, "\n", "SVwdhHNbBAzZGKEtrfae") && Has(e, '$'));
}

bool RawRegex::TouchesBlanks(const std::string& e) { return MayTouch(e, " \t", "SHvwdRbBAzZGKEnrfae"); }

std::unique_ptr<RawRegex> RawRegex::Compile(const std::string& source, bool caseless) {
  if (!Usable(source)) return nullptr;
  auto code = std::make_unique<Code>();
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::uint32_t options = PCRE2_MULTILINE | (caseless ? PCRE2_CASELESS : 0u);
  code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options, &error,
                             &offset, nullptr);
  if (!code->code) return nullptr;
  std::uint32_t shortest = 0;
  if (pcre2_pattern_info(code->code, PCRE2_INFO_MINLENGTH, &shortest) != 0 || shortest == 0) return nullptr;
  // Without JIT in the build (or for this expression) the interpreter runs it.
  (void)pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE);
  // PCRE2's compiled search for a start takes one or two possible first bytes in vector steps
  // and more byte by byte, and tries a match wherever it stops: a pair of neighbouring sets that
  // leaves few places is searched here instead.
  if (const std::optional<std::vector<ByteSet>> leading = LeadingBytes(source, caseless)) {
    const std::size_t k = RarestPair(*leading);
    const std::size_t places = (*leading)[k].count() * (*leading)[k + 1].count();
    if (places <= kFewPlaces && (k > 0 || (*leading)[0].count() > 2)) {
      code->anchored = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                     options | PCRE2_ANCHORED, &error, &offset, nullptr);
      if (code->anchored) {
        (void)pcre2_jit_compile(code->anchored, PCRE2_JIT_COMPLETE);
        code->pairs.emplace((*leading)[k], (*leading)[k + 1], k);
      }
    }
  }
  code->match = pcre2_match_data_create(1, nullptr);
  if (!code->match) return nullptr;
  return std::unique_ptr<RawRegex>(new RawRegex(std::move(code), TouchesBlanks(source)));
}

std::size_t RawRegex::Find(const std::uint8_t* data, std::size_t n, std::size_t from) {
  if (code_->pairs) {
    // The first match begins at the first place where the expression anchored matches.
    for (std::size_t at = from;; ++at) {
      at = code_->pairs->Find(data, n, at);
      if (at >= n) return n;
      const int rc = pcre2_match(code_->anchored, data, n, at, 0, code_->match, nullptr);
      if (rc >= 0) return static_cast<std::size_t>(pcre2_get_ovector_pointer(code_->match)[0]);
      if (rc != PCRE2_ERROR_NOMATCH) return at;  // a limit reached: the caller tests the line
    }
  }
  const int rc = pcre2_match(code_->code, data, n, from, 0, code_->match, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return n;
  if (rc < 0) return from;  // a limit reached: the caller tests the line
  return static_cast<std::size_t>(pcre2_get_ovector_pointer(code_->match)[0]);
}

}  // namespace orvane::search
