// Testing long logical lines with a regular expression, read in pieces (see driver_lines.h).
//
// The expression is start-independent (CSearchRegex::StartIndependent): where a match of the
// text from any offset begins does not depend on where the text began, so "a match begins at
// p" is a fact about the line alone. What the search needs of a line follows from the last
// such p: the rest from display line j matches exactly when p >= its start (the one-pass
// narrowing of CSearchRegex::NarrowHit, here without joining the line).
#include <algorithm>
#include <deque>
#include <limits>
#include <string>

#include "engine/file_lines_db.h"
#include "engine/line_access.h"
#include "search/driver_lines.h"
#include "search/search_regex.h"

namespace orvane::search::detail {

namespace {

constexpr std::uint64_t kNoStart = ~std::uint64_t{0};

// The display lines of a logical line from one of them on, read in order as 8-bit text (each
// unit's low byte, as CSearchRegex narrows a line), holding only from where matching must
// still look.
class RegexWindow {
 public:
  // readUnits: how much to read ahead at a time (more while a match is undecided).
  RegexWindow(CSearchRegex& matcher, engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit,
              std::size_t readUnits)
      : matcher_(matcher), source_(source), next_(first), limit_(limit), last_(first), readUnits_(readUnits) {}

  // The leftmost match that begins at or after `from` and before `before` (offsets from the
  // start of the first display line): its start in *start and, when found is not null, its
  // ranges relative to that line. False when there is none.
  bool Next(std::uint64_t from, std::uint64_t before, std::uint64_t* start, MatchRanges* found) {
    GiveWayProbe::Check();  // a match may cost a pass over all that is held
    for (;;) {
      if (from >= before) return false;
      Hold(from);
      while (!atEnd_ && End() <= from) {
        Read(readUnits_);
        Hold(from);
      }
      if (from > End()) return false;  // past the end of the line
      if (!atEnd_ && End() - from < readUnits_) Read(readUnits_);
      std::size_t at = 0;
      const auto r = matcher_.FindInPiece(bytes_.data(), bytes_.size(), static_cast<std::size_t>(from - base_), atEnd_,
                                          &at, found);
      const std::uint64_t s = base_ + at;
      if (r == CSearchRegex::PieceMatch::kFound) {
        if (s >= before) return false;
        *start = s;
        if (found)
          for (MatchRange& m : *found) m.start = Clip(base_ + static_cast<std::uint64_t>(m.start));
        return true;
      }
      if (r == CSearchRegex::PieceMatch::kNone) {
        if (atEnd_) return false;
        from = End();  // no match begins in what is held
        continue;
      }
      // Undecided from s on: keep it, and read as much again as is held (so that a long
      // undecided match is matched again only a logarithmic number of times).
      if (s >= before) return false;
      from = s;
      Hold(from);
      Read(std::max(readUnits_, bytes_.size()));
    }
  }

  // Reads the rest of the logical line.
  void ReadToEnd() {
    while (!atEnd_) {
      Hold(End());
      Read(readUnits_);
    }
  }

  bool AtEnd() const { return atEnd_; }
  std::uint64_t End() const { return base_ + bytes_.size(); }
  std::uint64_t LastLine() const { return last_; }
  // Where each display line read begins.
  const std::vector<std::uint64_t>& Starts() const { return starts_; }

 private:
  static std::int32_t Clip(std::uint64_t v) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
  }
  // Forgets the text before `at` (no further than what is held).
  void Hold(std::uint64_t at) {
    const std::size_t drop = static_cast<std::size_t>(std::min(at, End()) - base_);
    bytes_.erase(0, drop);
    base_ += drop;
  }
  // Appends display lines until `units` more are held or the logical line ends, then gives way
  // to waiting keys.
  void Read(std::size_t units) {
    std::size_t added = 0;
    while (!atEnd_ && added < units) {
      if (next_ >= limit_) {
        atEnd_ = true;
        break;
      }
      const engine::LineRef line = engine::GetLineOfRange(source_, next_);
      const std::uint32_t n = line->HasText() ? line->length : 0;
      starts_.push_back(End());
      const std::uint16_t* text = line->Text();
      const std::size_t at = bytes_.size();
      bytes_.resize(at + n);
      for (std::uint32_t i = 0; i < n; ++i) bytes_[at + i] = static_cast<char>(text[i] & 0xFF);
      added += n;
      last_ = next_++;
      if (n > 0 && text[n - 1] == 10) atEnd_ = true;
    }
    GiveWayProbe::Check();
  }

  CSearchRegex& matcher_;
  engine::CFileLinesDB& source_;
  std::uint64_t next_, limit_, last_;  // the next display line to read, the limit, the last one read
  std::size_t readUnits_;
  std::string bytes_;                  // the held text
  std::uint64_t base_ = 0;             // where it begins
  bool atEnd_ = false;                 // it reaches the end of the logical line
  std::vector<std::uint64_t> starts_;
};

// What the search learnt of a logical line (from display line `first` to `last`), measured from
// its end so that it stays true when display lines above are added: for each display line the
// units from its start to the end, and the units from the last start of a match to the end
// (kNoStart: no match), taken from a match in the display line of the last one (further
// matches in a line change nothing of what the search decides). The rest from line j matches
// exactly when nearEnd <= rest[j]. No match begins after the display line of that match, which
// ends boundEnd units before the end.
struct RegexFacts {
  const CSearchRegex* matcher = nullptr;
  std::uint64_t step = 0, first = 0, last = 0, limit = 0;
  std::deque<std::uint64_t> rest;
  std::uint64_t nearEnd = kNoStart, boundEnd = kNoStart;
};

// Those of the step running on this (the viewer) thread.
thread_local RegexFacts regexFacts;

void MeasureRegex(CSearchRegex& matcher, engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit,
                  RegexFacts* f) {
  RegexWindow window(matcher, source, first, limit, LongLineUnits());
  std::uint64_t lastStart = kNoStart, from = 0, s = 0;
  while (window.Next(from, kNoStart, &s, nullptr)) {
    lastStart = s;
    // Further matches in the same display line change nothing: go on from the next one.
    const std::vector<std::uint64_t>& starts = window.Starts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), s);
    from = after != starts.end() ? *after : s + 1;
  }
  window.ReadToEnd();
  const std::uint64_t units = window.End();
  f->first = first;
  f->last = window.LastLine();
  f->limit = limit;
  f->rest.clear();
  for (std::uint64_t at : window.Starts()) f->rest.push_back(units - at);
  f->nearEnd = f->boundEnd = kNoStart;
  if (lastStart != kNoStart) {
    const std::vector<std::uint64_t>& starts = window.Starts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), lastStart);
    f->nearEnd = units - lastStart;
    f->boundEnd = units - (after != starts.end() ? *after : units);
  }
}

// Adds display line f->first - 1, reading only it and what a match beginning in it needs after
// it. False when that line ends its own logical line.
bool ExtendRegexBack(CSearchRegex& matcher, engine::CFileLinesDB& source, RegexFacts* f) {
  const std::uint64_t l = f->first - 1;
  std::uint64_t own = 0;
  {
    const engine::LineRef line = engine::GetLineOfRange(source, l);
    own = line->HasText() ? line->length : 0;
    if (own > 0 && line->Text()[own - 1] == 10) return false;
  }
  RegexWindow window(matcher, source, l, f->limit, static_cast<std::size_t>(own) + 256);
  std::uint64_t lastStart = kNoStart, s = 0;
  for (std::uint64_t from = 0; window.Next(from, own, &s, nullptr); from = s + 1) lastStart = s;
  const std::uint64_t restHere = own + f->rest.front();
  if (lastStart != kNoStart && f->nearEnd == kNoStart) {
    f->nearEnd = restHere - lastStart;
    f->boundEnd = f->rest.front();
  }
  f->rest.push_front(restHere);
  f->first = l;
  return true;
}

}  // namespace

LogicalLineTest TestLongRegexLine(CSearchRegex& matcher, engine::CFileLinesDB& source, std::uint64_t first,
                                  std::uint64_t limit, bool narrow, std::uint64_t cap, MatchRanges* ranges) {
  // Facts learnt earlier in this step serve when the line starts inside them, or one line above
  // (an upward search tests every display line as a start, going up).
  RegexFacts local;
  RegexFacts* f = &local;
  if (const std::uint64_t step = GiveWayProbe::Step()) {
    f = &regexFacts;
    const bool same = f->step == step && f->matcher == &matcher && f->limit == limit;
    const bool inside = same && first >= f->first && first <= f->last;
    const bool above = same && !inside && first + 1 == f->first && ExtendRegexBack(matcher, source, f);
    if (!inside && !above) {
      f->step = 0;
      MeasureRegex(matcher, source, first, limit, f);
      f->matcher = &matcher;
      f->step = step;
    }
  } else {
    MeasureRegex(matcher, source, first, limit, f);
  }
  const auto restOf = [f](std::uint64_t j) { return f->rest[static_cast<std::size_t>(j - f->first)]; };

  LogicalLineTest result;
  result.hit = first;
  result.next = f->last + 1;
  result.matched = f->nearEnd <= restOf(first);
  if (!result.matched) return result;
  // The hit is the last display line (up to the cap) at or before the last start of a match.
  const std::uint64_t end = narrow ? std::min(f->last, std::max(cap, first)) : first;
  std::uint64_t h = first;
  while (h < end && f->nearEnd <= restOf(h + 1)) ++h;
  result.hit = h;
  if (!ranges) return result;

  // The ranges: every match from the hit line up to the last one, read again from there.
  const std::uint64_t bound = restOf(h) - f->boundEnd;  // relative to line h
  RegexWindow window(matcher, source, h, limit, LongLineUnits());
  std::vector<std::size_t> at, firsts;
  MatchRanges all, found;
  std::uint64_t s = 0;
  for (std::uint64_t from = 0; window.Next(from, bound + 1, &s, &found); from = s + 1) {
    at.push_back(static_cast<std::size_t>(s));
    firsts.push_back(all.size());
    all.insert(all.end(), found.begin(), found.end());
  }
  firsts.push_back(all.size());
  *ranges = CSearchRegex::MergedRanges(at, firsts, all, 0);
  return result;
}

}  // namespace orvane::search::detail
