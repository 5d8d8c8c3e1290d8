// The search driver: runs a search through the text lines of the open file in time slices, so
// the viewer keeps reading keys and drawing between them. Each step tests logical lines (runs of
// display lines joined where a line was broken only because it was full) in jobs of
// "SearchLinesPerJob" lines from nextSearchLine in the search direction, until a hit, the end
// of the lines, or the end of the slice. A downward search that reaches the last line while the
// file is still being scanned waits for the scanner and goes on with the next step.
//
// The driver knows the file view only through SearchHost: it reads its settings there and tells
// it what to redraw, what to show in the status line and which line to bring into view.
//
// Threads: viewer thread only. The text source's lock is held for a whole step.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/line_record.h"
#include "search/search_state.h"

namespace orvane::engine {
class BlockFile;
class CFileLinesDB;
}  // namespace orvane::engine

namespace orvane::search {

// Settings of one search step, read afresh for every step.
struct SearchStepSettings {
  std::uint32_t linesPerJob = 128;       // "SearchLinesPerJob" (0 counts as 1)
  bool prefetching = true;               // "Prefetching"
  std::uint32_t seekGranularityLog2 = 10;  // "SeekGranularityLog2"
  bool animated = false;                 // "AnimatedSearch"
  std::uint32_t sliceMs = 10;            // 10, or 100 on a remote desktop
};

class SearchHost {
 public:
  virtual ~SearchHost() = default;
  virtual SearchStepSettings ReadSearchSettings() = 0;
  virtual void PostRedrawInfo() = 0;
  virtual void PostRedrawText() = 0;
  // Shows text in the status line (CmdSetStatus).
  virtual void PostStatus(const std::string& text) = 0;
  // Moves the view so that the text-source line is visible (see TopLineToShow).
  virtual void BringIntoView(std::uint64_t textLine) = 0;
  // Whether keys wait to be read: a step in the middle of a long line then gives way to them.
  virtual bool KeysWaiting() { return false; }
};

// The units of a typed search string, laid out in cells as the wide parsers lay out lines: text
// decoded from UTF-8 as the UTF-8 parser decodes it when utf8, else one unit per byte.
std::u16string SearchUnits(const std::string& text, bool utf8);
// SearchUnits with the marks the UTF-8 parser keeps over its cells (none when !utf8).
struct SearchCells {
  std::u16string units;
  std::vector<engine::CellMarks> marks;
};
SearchCells SearchCellsOf(const std::string& text, bool utf8);

// Literal search compares the marks of the cells too (search_literal.h), in lines of the UTF-8
// parser, the one that keeps them. A regular expression and a Boolean expression see the
// characters alone: a mark typed in them is dropped, so "q\u0303" finds every q, with or
// without its tilde.

// Builds the matcher for state.searchType and state.caseSensitive from text (SearchUnits, with
// state.utf8Input). When it does not compile: searching and searchStringSet are
// cleared and the matcher's error text is posted as the status. searchString = text always.
void SetSearchString(SearchState& state, const std::string& text, SearchHost& host);

// One time slice of a running search (state.searching set). Runtime errors of the line source
// end the search with their text in the status line; they do not escape.
void SearchStep(SearchState& state, engine::CFileLinesDB& textSource, engine::BlockFile& file,
                SearchHost& host);

void SetHit(SearchState& state, std::uint64_t line, const MatchRanges& ranges);
void ClearHit(SearchState& state);

// The top line that brings `line` into a text area of rows - 2 rows starting at topLine:
// nothing when it is already visible, else 0 for lines in the first screenful and otherwise the
// line centred (line - rows / 2 + 1).
std::optional<std::uint64_t> TopLineToShow(std::uint64_t line, std::uint64_t topLine, int rows);

// The outcome of testing the logical line that starts at `first`.
struct LogicalLineTest {
  bool matched = false;
  std::uint64_t hit = 0;   // with narrowing: the last display line from which the rest matches
  std::uint64_t next = 0;  // the line after the logical line
};
LogicalLineTest TestLogicalLine(SearchMatcher& matcher, engine::CFileLinesDB& textSource,
                                std::uint64_t first, std::uint64_t limit, bool narrow,
                                MatchRanges* ranges);

}  // namespace orvane::search
