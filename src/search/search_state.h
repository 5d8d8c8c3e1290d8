// The search state of one file view: the compiled matcher and what it was built from, where the
// next search step starts, its direction, and the last hit that the renderer highlights.
//
// Threads: everything is owned by the viewer thread. The window thread reads the flags for its
// menu check marks (and may set nextSearchLine for "search from the current line"), so those
// fields are atomics; the matcher, the string and the hit are touched by the viewer thread only.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "search/search_matcher.h"

namespace orvane::search {

class RawReader;

enum SearchType : std::int32_t { kSearchLiteral = 0, kSearchBoolean = 1, kSearchRegex = 2 };

struct SearchState {
  std::atomic<bool> searching{false};        // a search runs: the loop gives it a step per pass
  std::atomic<bool> searchStringSet{false};  // a search string has been entered
  std::atomic<std::int32_t> searchType{kSearchLiteral};
  std::unique_ptr<SearchMatcher> matcher;    // compiled from searchString for searchType
  std::string searchString;                  // narrow, as typed
  bool utf8Input = false;  // searchString is UTF-8 (the terminal's); else one byte per character
  std::atomic<std::uint64_t> nextSearchLine{0};  // text-source line the next step starts at
  std::atomic<std::int32_t> direction{1};        // +1 down, -1 up
  std::atomic<bool> caseSensitive{false};        // read when the matcher is built
  // The last hit: a text-source line and the highlight ranges relative to the start of that
  // line's text, which runs on to the end of its logical line.
  bool hitPresent = false;
  std::uint64_t hitLine = 0;
  MatchRanges hitTerms;
  // Viewer thread: whether steps may look for candidate lines in the file's raw bytes first
  // (off, every line is built and tested), and the reader they use for that, kept across steps.
  bool rawPrefilter = true;
  std::shared_ptr<RawReader> rawReader;
  // Viewer thread: where and when a downward search last reached the lines the scan has
  // published so far (nextSearchLine then, a TickCount); see SearchStep.
  std::uint64_t caughtUpLine = ~std::uint64_t{0};
  std::uint32_t caughtUpTick = 0;
};

}  // namespace orvane::search
