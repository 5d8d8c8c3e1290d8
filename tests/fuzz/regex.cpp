// The regular-expression wrapper. Input: a flag byte (bit 0 case-sensitive, bit 1 the rest is
// UTF-16LE, bit 2 compile a second pattern over the first), then the pattern up to the first
// line feed and lines of text after it. Compiling anything never crashes (a failure leaves the
// message and a matcher that matches nothing); a line that does not match leaves the caller's
// ranges alone, and the ranges of a line that matches lie inside it, ordered by start. A line
// past PCRE2's limits throws SearchTooComplex, leaving the ranges alone.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "search/search_regex.h"

using orvane::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvane::fuzz::Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::u16string all = orvane::fuzz::Units(in.RestText(), (flags & 2) != 0);
  const std::size_t feed = all.find(u'\n');
  std::u16string pattern = all.substr(0, feed);
  std::erase(pattern, u'\0');
  const std::vector<std::u16string> lines =
      orvane::fuzz::SplitLines(feed == std::u16string::npos ? std::u16string() : all.substr(feed + 1));

  orvane::search::CSearchRegex matcher((flags & 1) != 0);
  if (flags & 4) matcher.Compile(u"(a|b)*c");  // the previous expression must be released
  const bool compiled = matcher.Compile(pattern.c_str());
  Check(compiled == matcher.ErrorText().empty(), "a message exactly when compiling fails");
  for (const std::u16string& line : lines) {
    const auto n = static_cast<std::int32_t>(line.size());
    orvane::search::MatchRanges ranges{{-1, -1}};
    bool matched = false;
    try {
      matched = matcher.Match(line.c_str(), n, &ranges);
    } catch (const orvane::search::SearchTooComplex&) {
      // An expression past PCRE2's limits on this line: no answer, and the ranges untouched.
      Check(compiled && ranges.size() == 1 && ranges[0].start == -1, "only a compiled expression gives up");
      continue;
    }
    if (!compiled) Check(!matched, "a failed compile matches nothing");
    if (!matched) {
      Check(ranges.size() == 1 && ranges[0].start == -1, "a line that does not match leaves the ranges alone");
      continue;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const orvane::search::MatchRange& r = ranges[i];
      Check(r.start >= 0 && r.length > 0 && r.start + r.length <= n, "ranges lie inside the line");
      Check(i == 0 || ranges[i - 1].start <= r.start, "ranges are ordered by start");
    }
  }
  return 0;
}
