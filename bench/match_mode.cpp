// orvane-bench match FILE PATTERN --type literal|regex|boolean [--icase]
//
// Runs every line of FILE through a matcher, the way a search tests logical lines: the file is
// read in chunks, split after each line feed (the line feed belongs to its line), and widened
// one byte per UTF-16 unit as the text parser stores 8-bit text, each line followed by a NUL.
// "seconds" times only the matcher calls; "seconds_total" includes reading and widening.
// --reference runs the plain failure-link search instead of the fast one (literal, boolean).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "search/case_tables.h"
#include "search/search_boolean.h"
#include "search/search_literal.h"
#include "search/search_regex.h"

namespace orvane::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int MatchMode(const Args& args) {
  if (args.positional.size() != 2) {
    std::fprintf(stderr, "match: FILE and PATTERN required\n");
    return 2;
  }
  const std::string type = args.Option("type", "literal");
  const bool caseSensitive = !args.Flag("icase");
  std::unique_ptr<search::SearchMatcher> matcher;
  if (type == "literal") matcher = std::make_unique<search::CSearchLiteral>(caseSensitive);
  else if (type == "regex") matcher = std::make_unique<search::CSearchRegex>(caseSensitive);
  else if (type == "boolean") matcher = std::make_unique<search::CSearchBoolean>(caseSensitive);
  else {
    std::fprintf(stderr, "match: unknown --type %s\n", type.c_str());
    return 2;
  }
  search::FillCaseTables();
  std::u16string pattern;
  for (unsigned char c : args.positional[1]) pattern.push_back(c);
  if (!matcher->Compile(pattern.c_str())) {
    std::fprintf(stderr, "match: %s\n", matcher->ErrorText().c_str());
    return 1;
  }

  // --reference: the plain failure-link pass instead of the fast search (literal, boolean).
  const bool reference = args.Flag("reference");
  search::KmpPattern literalReference(pattern, caseSensitive);
  auto* boolean = dynamic_cast<search::CSearchBoolean*>(matcher.get());
  if (reference && type == "regex") {
    std::fprintf(stderr, "match: --reference applies to literal and boolean\n");
    return 2;
  }

  std::FILE* f = std::fopen(args.positional[0].c_str(), "rb");
  if (!f) {
    std::perror(args.positional[0].c_str());
    return 1;
  }
  constexpr std::size_t kChunk = 256 << 10;  // the widened chunk stays in the cache, as lines from the block cache would
  std::vector<unsigned char> bytes(kChunk);
  std::vector<char16_t> wide;              // the chunk's lines, widened, each followed by a NUL
  std::vector<std::size_t> starts;         // start of each line in wide; one more at the end
  std::uint64_t lines = 0, matches = 0, total = 0;
  std::size_t used = 0;                    // units of wide in use; wide[starts.back()..used) is unfinished
  Clock::duration matchTime{};
  const Clock::time_point begin = Clock::now();

  // Tests the complete lines starts[0..k) and keeps the unfinished one.
  auto runLines = [&] {
    const Clock::time_point t0 = Clock::now();
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      const std::size_t s = starts[i];
      const std::int32_t n = static_cast<std::int32_t>(starts[i + 1] - s - 1);
      const char16_t* text = wide.data() + s;
      if (!reference) matches += matcher->Match(text, n, nullptr);
      else if (boolean) matches += boolean->EvaluateReference(text, n);
      else matches += literalReference.SearchReference(text, static_cast<std::size_t>(n));
    }
    matchTime += Clock::now() - t0;
    lines += starts.size() - 1;
  };

  starts.assign(1, 0);
  for (;;) {
    const std::size_t got = std::fread(bytes.data(), 1, kChunk, f);
    if (got == 0) break;
    total += got;
    // Move the unfinished line to the front, then widen the chunk after it.
    const std::size_t carry = used - starts.back();
    std::copy(wide.begin() + static_cast<std::ptrdiff_t>(starts.back()), wide.begin() + static_cast<std::ptrdiff_t>(used), wide.begin());
    if (wide.size() < carry + 2 * got + 1) wide.resize(carry + 2 * got + 1);
    starts.assign(1, 0);
    char16_t* out = wide.data();
    std::size_t j = carry;
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = bytes[i];
      out[j++] = c;
      if (c == '\n') {
        out[j++] = u'\0';
        starts.push_back(j);
      }
    }
    used = j;
    runLines();
  }
  std::fclose(f);
  if (used > starts.back()) {  // a last line without a line feed
    wide[used++] = u'\0';
    starts.push_back(used);
    runLines();
  }
  const double all = Seconds(Clock::now() - begin), only = Seconds(matchTime);
  Report("type", type);
  Report("case_sensitive", std::string(caseSensitive ? "1" : "0"));
  Report("bytes", total);
  Report("lines", lines);
  Report("matches", matches);
  Report("seconds", only);
  Report("mb_per_s", only > 0 ? static_cast<double>(total) / 1e6 / only : 0.0);
  Report("seconds_total", all);
  Report("mb_per_s_total", all > 0 ? static_cast<double>(total) / 1e6 / all : 0.0);
  return 0;
}

const bool registered = RegisterMode("match", "FILE PATTERN --type literal|regex|boolean [--icase] [--reference]", MatchMode);

}  // namespace

}  // namespace orvane::bench
