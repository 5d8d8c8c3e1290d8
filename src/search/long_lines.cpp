// Testing long logical lines: walking them, reading them in pieces, giving way to keys.
#include <algorithm>
#include <deque>

#include "engine/file_lines_db.h"
#include "engine/line_access.h"
#include "search/driver_lines.h"
#include "search/kmp_pattern.h"

namespace orvane::search::detail {

namespace {

thread_local SearchHost* probeHost = nullptr;  // the host of the step running on this (the viewer) thread
thread_local std::uint64_t probeStep = 0, stepsBegun = 0;  // its number, and the last number given
std::size_t longLineUnits = kLongLineUnits;

constexpr std::uint64_t kNowhere = ~std::uint64_t{0};

// What one pass over a long logical line (from some display line on) learnt, measured from the
// end of the line so that it stays true when display lines before it are added (an upward
// search tests every display line as a start, one after another going up): for each display
// line the units from its start to the end, and for each pattern the fewest units from the
// start of one of its occurrences to the end (kNowhere: none). A pattern occurs in the rest
// from line j exactly when nearEnd <= rest[j].
struct LineFacts {
  const SearchMatcher* matcher = nullptr;
  std::uint64_t first = 0, last = 0, limit = 0;
  std::deque<std::uint64_t> rest;      // rest[j - first]
  std::vector<std::uint64_t> nearEnd;  // per pattern
};

// The facts of the step running on this thread (the viewer thread); kept while its probe lives, since
// the lines cannot change while the step holds the source's lock.
thread_local LineFacts stepFacts;
thread_local bool stepFactsValid = false;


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

 private:
  engine::CFileLinesDB& source_;
  std::size_t lookahead_;               // units a pattern may reach past where it begins, minus 1
  std::vector<std::uint16_t> text_;     // the held text
  std::uint64_t start_ = 0;             // its offset in the logical line
};

}  // namespace

std::size_t LongLineUnits() { return longLineUnits; }
void SetLongLineUnits(std::size_t units) { longLineUnits = std::max<std::size_t>(units, 1); }

GiveWayProbe::GiveWayProbe(SearchHost& host) {
  probeHost = &host;
  probeStep = ++stepsBegun;
  stepFactsValid = false;
}
GiveWayProbe::~GiveWayProbe() {
  probeHost = nullptr;
  probeStep = 0;
  stepFactsValid = false;
}

std::uint64_t GiveWayProbe::Step() { return probeStep; }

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

namespace {

std::size_t Lookahead(const std::vector<const KmpPattern*>& patterns) {
  std::size_t longest = 1;
  for (const KmpPattern* p : patterns) longest = std::max<std::size_t>(longest, static_cast<std::size_t>(p->Length()));
  return longest - 1;
}

// One pass over the logical line from `first`.
void Measure(const std::vector<const KmpPattern*>& patterns, engine::CFileLinesDB& source, std::uint64_t first,
             std::uint64_t limit, LineFacts* f) {
  Pieces pieces(source, Lookahead(patterns));
  std::vector<std::uint64_t> lastAt(patterns.size(), kNowhere);  // where each last occurrence begins
  std::vector<std::uint64_t> starts;
  std::uint64_t units = 0;
  f->first = f->last = first;
  f->limit = limit;
  const auto note = [&](std::size_t t, std::uint64_t at) { lastAt[t] = at; };
  for (std::uint64_t l = first; l < limit; ++l) {
    bool endsWithLineFeed = false;
    starts.push_back(units);
    units += pieces.Append(l, &endsWithLineFeed);
    f->last = l;
    if (endsWithLineFeed) break;
    if (pieces.Full()) {
      pieces.Scan(patterns, false, note);
      GiveWayProbe::Check();
    }
  }
  pieces.Scan(patterns, true, note);
  f->rest.clear();
  for (std::uint64_t at : starts) f->rest.push_back(units - at);
  f->nearEnd.assign(patterns.size(), kNowhere);
  for (std::size_t t = 0; t < patterns.size(); ++t) {
    if (patterns[t]->Length() == 0) f->nearEnd[t] = 0;  // the empty pattern is in every text
    else if (lastAt[t] != kNowhere) f->nearEnd[t] = units - lastAt[t];
  }
}

// Adds display line f->first - 1 to the facts, reading only it and the few units after it that
// an occurrence beginning in it can reach. False when that line ends its own logical line.
bool ExtendBack(const std::vector<const KmpPattern*>& patterns, engine::CFileLinesDB& source, LineFacts* f) {
  std::vector<std::uint16_t> text;
  const std::uint64_t l = f->first - 1;
  {
    const engine::LineRef line = engine::GetLineOfRange(source, l);
    const std::uint32_t units = line->HasText() ? line->length : 0;
    if (units > 0 && line->Text()[units - 1] == 10) return false;
    if (units) text.assign(line->Text(), line->Text() + units);
  }
  const std::size_t own = text.size(), lookahead = Lookahead(patterns);
  for (std::uint64_t next = f->first; next <= f->last && text.size() < own + lookahead; ++next) {
    const engine::LineRef line = engine::GetLineOfRange(source, next);
    const std::uint32_t units = line->HasText() ? line->length : 0;
    const std::size_t take = std::min<std::size_t>(units, own + lookahead - text.size());
    if (take) text.insert(text.end(), line->Text(), line->Text() + take);
  }
  const std::uint64_t restHere = own + f->rest.front();
  text.push_back(0);
  const char16_t* t16 = reinterpret_cast<const char16_t*>(text.data());
  const std::size_t n = text.size() - 1;
  for (std::size_t t = 0; t < patterns.size(); ++t) {
    if (patterns[t]->Length() == 0) continue;
    for (std::ptrdiff_t p = patterns[t]->Find(t16, n, 0); p >= 0 && static_cast<std::size_t>(p) < own;
         p = patterns[t]->Find(t16, n, static_cast<std::size_t>(p) + 1))
      f->nearEnd[t] = std::min(f->nearEnd[t], restHere - static_cast<std::uint64_t>(p));
  }
  f->rest.push_front(restHere);
  f->first = l;
  return true;
}

}  // namespace

LogicalLineTest TestLongLine(SearchMatcher& matcher, const std::vector<const KmpPattern*>& patterns,
                             engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit,
                             bool narrow, std::uint64_t cap, MatchRanges* ranges) {
  // Facts learnt earlier in this step serve when the line starts inside them, or one line above.
  LineFacts local;
  LineFacts* f = &local;
  if (probeHost) {
    f = &stepFacts;
    const bool same = stepFactsValid && f->matcher == &matcher && f->limit == limit && f->nearEnd.size() == patterns.size();
    const bool inside = same && first >= f->first && first <= f->last;
    const bool above = same && !inside && first + 1 == f->first && ExtendBack(patterns, source, f);
    if (!inside && !above) {
      stepFactsValid = false;
      Measure(patterns, source, first, limit, f);
      f->matcher = &matcher;
      stepFactsValid = true;
    }
  } else {
    Measure(patterns, source, first, limit, f);
  }
  const auto restOf = [f](std::uint64_t j) { return f->rest[static_cast<std::size_t>(j - f->first)]; };

  LogicalLineTest result;
  result.hit = first;
  result.next = f->last + 1;
  std::vector<char> present(patterns.size());
  const auto matchesRest = [&](std::uint64_t rest) {
    for (std::size_t t = 0; t < patterns.size(); ++t) present[t] = f->nearEnd[t] <= rest;
    return matcher.MatchesWith(present);
  };
  result.matched = matchesRest(restOf(first));
  if (!result.matched) return result;
  // The hit is the last display line from which the rest still matches (stopping at the first
  // that does not), as matching each rest in turn would find.
  const std::uint64_t end = narrow ? std::min(f->last, std::max(cap, first)) : first;
  std::uint64_t h = first;
  while (h < end && matchesRest(restOf(h + 1))) ++h;
  result.hit = h;
  if (!ranges) return result;

  // The ranges: every occurrence from the hit line on, read again in pieces from there up to
  // the last occurrence of any pattern that has something to highlight.
  std::uint64_t nearest = kNowhere;
  for (std::size_t t = 0; t < patterns.size(); ++t)
    if (patterns[t]->Length() > 0) nearest = std::min(nearest, f->nearEnd[t]);
  ranges->clear();
  if (nearest > restOf(h)) return result;
  const std::uint64_t lastStart = restOf(h) - nearest;  // relative to line h
  const std::uint64_t last = f->last;
  Pieces pieces(source, Lookahead(patterns));
  MatchRanges piece;
  const auto collect = [&](std::size_t t, std::uint64_t at) {
    if (at <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      piece.push_back({static_cast<std::int32_t>(at), patterns[t]->Length()});
  };
  const auto flush = [&] {
    // Each piece holds the occurrences that begin in it: ordered by start there, as a whole.
    std::stable_sort(piece.begin(), piece.end(), [](const MatchRange& a, const MatchRange& b) { return a.start < b.start; });
    piece.erase(std::unique(piece.begin(), piece.end()), piece.end());
    ranges->insert(ranges->end(), piece.begin(), piece.end());
    piece.clear();
  };
  for (std::uint64_t l = h; l <= last && pieces.Start() <= lastStart; ++l) {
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
  return result;
}

}  // namespace orvane::search::detail
