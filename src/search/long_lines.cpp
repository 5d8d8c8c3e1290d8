// Testing long logical lines: walking them, reading them in pieces, giving way to keys.
#include <algorithm>

#include "engine/file_lines_db.h"
#include "engine/line_access.h"
#include "search/driver_lines.h"
#include "search/kmp_pattern.h"

namespace orvane::search::detail {

namespace {

SearchHost* probeHost = nullptr;  // the host of the step running on this (the viewer) thread
std::size_t longLineUnits = kLongLineUnits;

// The text of display lines read one after another, kept only from where it is still needed.
class Pieces {
 public:
  Pieces(engine::CFileLinesDB& source, std::size_t lookahead) : source_(source), lookahead_(lookahead) {}

  // Appends display line l; returns its units and whether it ends with a line feed.
  std::uint32_t Append(std::uint64_t l, bool* endsWithLineFeed) {
    const engine::LineRef line = engine::GetLineOfRange(source_, l);
    const std::uint32_t units = line->HasText() ? line->length : 0;
    if (units) text_.insert(text_.end(), line->Text(), line->Text() + units);
    *endsWithLineFeed = units > 0 && line->Text()[units - 1] == 10;
    return units;
  }
  // Whether enough is held for a piece: kLongLineUnits units and the lookahead after them.
  bool Full() const { return text_.size() >= longLineUnits + lookahead_; }
  // Occurrences of every pattern that begin in the piece: all of them at the end of the line
  // (final), else those that begin before the lookahead. Calls found(pattern index, absolute
  // start) in pattern order, then in order of start; then keeps only the lookahead.
  template <typename Found>
  void Scan(const std::vector<const KmpPattern*>& patterns, bool final, Found found) {
    const std::size_t n = text_.size();
    const std::size_t own = final ? n : n - std::min(n, lookahead_);
    text_.push_back(0);  // matchers' texts end with a NUL
    const char16_t* text = reinterpret_cast<const char16_t*>(text_.data());
    for (std::size_t t = 0; t < patterns.size(); ++t) {
      if (patterns[t]->Length() == 0) continue;
      for (std::ptrdiff_t p = patterns[t]->Find(text, n, 0); p >= 0 && static_cast<std::size_t>(p) < own;
           p = patterns[t]->Find(text, n, static_cast<std::size_t>(p) + 1))
        found(t, start_ + static_cast<std::uint64_t>(p));
    }
    text_.pop_back();
    text_.erase(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(own));
    start_ += own;
  }
  // Where the held text begins in the logical line.
  std::uint64_t Start() const { return start_; }
  // Begins again at display line offset `at` of the logical line, holding nothing.
  void Restart(std::uint64_t at) {
    text_.clear();
    start_ = at;
  }

 private:
  engine::CFileLinesDB& source_;
  std::size_t lookahead_;               // units a pattern may reach past where it begins, minus 1
  std::vector<std::uint16_t> text_;     // the held text
  std::uint64_t start_ = 0;             // its offset in the logical line
};

}  // namespace

std::size_t LongLineUnits() { return longLineUnits; }
void SetLongLineUnits(std::size_t units) { longLineUnits = std::max<std::size_t>(units, 1); }

GiveWayProbe::GiveWayProbe(SearchHost& host) { probeHost = &host; }
GiveWayProbe::~GiveWayProbe() { probeHost = nullptr; }

void GiveWayProbe::Check() {
  if (probeHost && probeHost->KeysWaiting()) throw StepGivesWay{};
}

LineWalk WalkLogicalLine(engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit, bool stopWhenLong) {
  LineWalk walk;
  walk.last = first;
  std::uint64_t sinceCheck = 0;
  for (std::uint64_t l = first; l < limit; ++l) {
    bool endsWithLineFeed = false;
    {
      const engine::LineRef line = engine::GetLineOfRange(source, l);
      const std::uint32_t units = line->HasText() ? line->length : 0;
      walk.units += units;
      sinceCheck += units;
      endsWithLineFeed = units > 0 && line->Text()[units - 1] == 10;
    }
    walk.last = l;
    if (endsWithLineFeed) break;
    if (walk.units > longLineUnits) {
      walk.long_ = true;
      if (stopWhenLong) break;
    }
    if (sinceCheck > longLineUnits) {
      sinceCheck = 0;
      GiveWayProbe::Check();
    }
  }
  return walk;
}

LogicalLineTest TestLongLine(SearchMatcher& matcher, const std::vector<const KmpPattern*>& patterns,
                             engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit,
                             bool narrow, std::uint64_t cap, MatchRanges* ranges) {
  std::size_t longest = 1;
  for (const KmpPattern* p : patterns) longest = std::max<std::size_t>(longest, static_cast<std::size_t>(p->Length()));
  Pieces pieces(source, longest - 1);

  // One pass: where each pattern's last occurrence begins (-1: none), and each line's units.
  std::vector<std::int64_t> lastAt(patterns.size(), -1);
  std::vector<std::uint64_t> starts;  // where each display line begins in the logical line
  std::uint64_t units = 0, last = first;
  const auto note = [&](std::size_t t, std::uint64_t at) { lastAt[t] = static_cast<std::int64_t>(at); };
  for (std::uint64_t l = first; l < limit; ++l) {
    bool endsWithLineFeed = false;
    starts.push_back(units);
    units += pieces.Append(l, &endsWithLineFeed);
    last = l;
    if (endsWithLineFeed) break;
    if (pieces.Full()) {
      pieces.Scan(patterns, false, note);
      GiveWayProbe::Check();
    }
  }
  pieces.Scan(patterns, true, note);
  for (std::size_t t = 0; t < patterns.size(); ++t)
    if (patterns[t]->Length() == 0) lastAt[t] = static_cast<std::int64_t>(units);  // in every text

  LogicalLineTest result;
  result.hit = first;
  result.next = last + 1;
  std::vector<char> present(patterns.size());
  const auto presentFrom = [&](std::uint64_t at) {
    for (std::size_t t = 0; t < patterns.size(); ++t) present[t] = lastAt[t] >= static_cast<std::int64_t>(at);
    return matcher.MatchesWith(present);
  };
  result.matched = presentFrom(0);
  if (!result.matched) return result;
  // The hit is the last display line from which the rest still matches (stopping at the first
  // that does not), as matching each rest in turn would find.
  const std::uint64_t end = narrow ? std::min(last, std::max(cap, first)) : first;
  std::uint64_t h = first;
  while (h < end && presentFrom(starts[static_cast<std::size_t>(h + 1 - first)])) ++h;
  result.hit = h;
  if (!ranges) return result;

  // The ranges: every occurrence from the hit line on, read again in pieces from there; none
  // lies past the last occurrence of any pattern.
  const std::uint64_t from = starts[static_cast<std::size_t>(h - first)];
  const std::int64_t lastOfAll = lastAt.empty() ? -1 : *std::max_element(lastAt.begin(), lastAt.end());
  MatchRanges found, piece;
  const auto collect = [&](std::size_t t, std::uint64_t at) {
    const std::uint64_t rel = at - from;
    if (rel <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      piece.push_back({static_cast<std::int32_t>(rel), patterns[t]->Length()});
  };
  const auto flush = [&] {
    // Each piece holds the occurrences that begin in it: ordered by start there, as a whole.
    std::stable_sort(piece.begin(), piece.end(), [](const MatchRange& a, const MatchRange& b) { return a.start < b.start; });
    piece.erase(std::unique(piece.begin(), piece.end()), piece.end());
    found.insert(found.end(), piece.begin(), piece.end());
    piece.clear();
  };
  pieces.Restart(from);
  for (std::uint64_t l = h; l <= last && static_cast<std::int64_t>(pieces.Start()) <= lastOfAll; ++l) {
    bool endsWithLineFeed = false;
    pieces.Append(l, &endsWithLineFeed);
    if (pieces.Full() && l < last) {
      pieces.Scan(patterns, false, collect);
      flush();
      GiveWayProbe::Check();
    }
  }
  pieces.Scan(patterns, true, collect);
  flush();
  *ranges = std::move(found);
  return result;
}

}  // namespace orvane::search::detail
