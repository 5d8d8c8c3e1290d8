#include "search/search_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_parser.h"
#include "engine/parser_registry.h"
#include "match_test_util.h"
#include "platform/clock.h"
#include "search/case_tables.h"
#include "search/driver_lines.h"
#include "support/temp_dir.h"

namespace orvane::search {
namespace {

using engine::BlockFile;
using engine::CFileLinesDB;
using engine::ReadFault;
using engine::ReadStage;
using test::TempDir;

// A text line database over a fixture file, with the 8-bit text parser.
struct TextDb {
  std::unique_ptr<BlockFile> file;
  std::unique_ptr<engine::LineParser> parser;
  std::unique_ptr<CFileLinesDB> db;
};

std::unique_ptr<BlockFile> OpenFile(const std::string& path, std::uint32_t cacheKB = 64) {
  engine::BlockFileSettings settings;
  settings.blockSizeLog2 = 12;
  settings.fileCacheSizeKB = cacheKB;
  settings.allowNonCached = false;
  return engine::OpenForViewing(path, settings);
}

// Builds the database over an opened file (so a read fault hook can be installed first).
void BuildDb(TextDb* t, std::uint16_t maxLineLength = 32766, std::uint32_t chunkShift = 4, std::size_t parser = 0) {
  engine::ParserOptions options;
  options.maxLineLength = maxLineLength;
  t->parser = engine::ParserRegistry::Create(parser, options);
  t->db = std::make_unique<CFileLinesDB>(t->file.get(), *t->parser, maxLineLength, chunkShift, 4, 8);
}

TextDb MakeDb(const std::string& path, std::uint16_t maxLineLength = 32766) {
  TextDb t;
  t.file = OpenFile(path);
  BuildDb(&t, maxLineLength);
  return t;
}

void WaitComplete(const CFileLinesDB& db) {
  while (!db.IsComplete()) platform::SleepMs(1);
}

// Records what the driver asks of the file view.
struct RecordingHost : SearchHost {
  SearchStepSettings settings;
  std::vector<std::string> statuses;
  std::vector<std::uint64_t> broughtIntoView;
  int redrawInfo = 0;
  int redrawText = 0;

  SearchStepSettings ReadSearchSettings() override { return settings; }
  void PostRedrawInfo() override { ++redrawInfo; }
  void PostRedrawText() override { ++redrawText; }
  void PostStatus(const std::string& text) override { statuses.push_back(text); }
  void BringIntoView(std::uint64_t line) override { broughtIntoView.push_back(line); }
  bool KeysWaiting() override { return keysWaiting; }
  bool keysWaiting = false;
};

// "L0000\n", "L0001\n", ...
std::string NumberedLines(int count) {
  std::string s;
  char buffer[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "L%04d\n", i);
    s += buffer;
  }
  return s;
}

// Never matches; notes the number of every line it is shown and takes longer than a slice on
// one chosen line, so that the step ends right after that line's job.
class RecordingMatcher : public SearchMatcher {
 public:
  explicit RecordingMatcher(int slowLine) : SearchMatcher(true), slowLine_(slowLine) {}
  bool Compile(const char16_t*) override { return true; }
  bool Match(const char16_t* text, std::int32_t length, MatchRanges*) override {
    int line = 0;
    for (std::int32_t i = 1; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) line = line * 10 + (text[i] - u'0');
    ++seen[line];
    if (line == slowLine_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return false;
  }
  MatchRanges FindRanges(const char16_t*, std::int32_t) override { return {}; }
  std::map<int, int> seen;

 private:
  int slowLine_;
};

class SearchDriverTest : public ::testing::Test {
 protected:
  SearchDriverTest() { FillCaseTables(); }

  void Start(const std::string& pattern, std::int32_t direction = 1, std::uint64_t from = 0,
             SearchType type = kSearchLiteral, bool caseSensitive = true) {
    state.searchType = type;
    state.caseSensitive = caseSensitive;
    SetSearchString(state, pattern, host);
    state.direction = direction;
    state.nextSearchLine = from;
    state.searching = true;
  }
  // Steps until the search ends (or maxSteps).
  void Run(TextDb& t, int maxSteps = 1000) {
    for (int i = 0; i < maxSteps && state.searching; ++i) SearchStep(state, *t.db, *t.file, host);
  }
  // A step taken while keys wait ends at once: the search still runs, from where it was.
  void StepWithKeysWaitingGivesWay(TextDb& t) {
    const std::uint64_t next = state.nextSearchLine;
    host.keysWaiting = true;
    SearchStep(state, *t.db, *t.file, host);
    host.keysWaiting = false;
    EXPECT_TRUE(state.searching);
    EXPECT_FALSE(state.hitPresent);
    EXPECT_EQ(state.nextSearchLine, next);
  }

  TempDir dir;
  SearchState state;
  RecordingHost host;
};

// Every line is shown to the matcher exactly once, in jobs of "SearchLinesPerJob" lines: a
// step that runs past its slice ends at a job boundary and the next one goes on from there.
TEST_F(SearchDriverTest, EveryLineIsExaminedOnceAcrossJobsAndSteps) {
  struct Case {
    std::int32_t direction;
    std::uint64_t from;
    int slowLine;                 // the last line of the first job
    std::uint64_t nextAfterStep;  // where the second step starts
    std::uint64_t nextAtEnd;
  };
  TextDb t = MakeDb(dir.Write("lines", NumberedLines(300)));
  WaitComplete(*t.db);
  for (const Case& c : {Case{1, 0, 127, 128, 299}, Case{-1, 299, 172, 171, 0}}) {
    SCOPED_TRACE(c.direction);
    host = RecordingHost{};
    auto matcher = std::make_unique<RecordingMatcher>(c.slowLine);
    RecordingMatcher* recorder = matcher.get();
    state.matcher = std::move(matcher);
    state.direction = c.direction;
    state.nextSearchLine = c.from;
    state.searching = true;
    SearchStep(state, *t.db, *t.file, host);
    EXPECT_TRUE(state.searching);
    EXPECT_EQ(state.nextSearchLine, c.nextAfterStep);
    EXPECT_EQ(recorder->seen.size(), 128u);
    Run(t);
    EXPECT_FALSE(state.searching);
    EXPECT_EQ(state.nextSearchLine, c.nextAtEnd);
    ASSERT_EQ(recorder->seen.size(), 300u);
    for (const auto& [line, times] : recorder->seen) EXPECT_EQ(times, 1) << "line " << line;
    EXPECT_EQ(host.statuses, std::vector<std::string>{"Could not find search text."});
    EXPECT_TRUE(host.broughtIntoView.empty());
  }
}

TEST_F(SearchDriverTest, HitMovesTheViewAndNextSearchGoesOnAfterIt) {
  TextDb t = MakeDb(dir.Write("f", "alpha\nbeta x\ngamma\nbeta y\n"));
  WaitComplete(*t.db);
  Start("beta");
  Run(t);
  EXPECT_FALSE(state.searching);
  EXPECT_TRUE(state.hitPresent);
  EXPECT_EQ(state.hitLine, 1u);
  EXPECT_EQ(state.hitTerms, (MatchRanges{{0, 4}}));
  EXPECT_EQ(state.nextSearchLine, 2u);
  EXPECT_EQ(host.broughtIntoView, std::vector<std::uint64_t>{1});
  EXPECT_EQ(host.redrawText, 1);
  state.searching = true;
  Run(t);
  EXPECT_EQ(state.hitLine, 3u);
  EXPECT_EQ(state.nextSearchLine, 4u);
  // Upward from the line before the hit finds the first one again.
  state.direction = -1;
  state.nextSearchLine = 2;
  state.searching = true;
  Run(t);
  EXPECT_EQ(state.hitLine, 1u);
  EXPECT_EQ(state.nextSearchLine, 0u);
  EXPECT_TRUE(host.statuses.empty());
}

// A text broken over display lines (maximum line length 10) is found whole; the hit is the last
// display line from which the rest of the logical line still matches, and the highlight is
// relative to it.
TEST_F(SearchDriverTest, HitOnATextBrokenOverDisplayLinesIsNarrowed) {
  struct Case {
    const char* name;
    std::string content;  // display lines of 10 characters after the first line
    std::string pattern;
    std::uint64_t hit;
    MatchRanges ranges;
  };
  const Case cases[] = {
      {"term split by the break", "top\n01234567NEEDLE tail\n", "NEEDLE", 1, {{8, 6}}},
      {"term in the second part", "top\n0123456789ab NEEDLE\n", "NEEDLE", 2, {{3, 6}}},
      {"term in both parts", "top\nNEEDLE6789NEEDLE\n", "NEEDLE", 2, {{0, 6}}},
      {"term across three parts", "top\n0123456789abcdefgh[NEEDLE]\n", "h[NEEDLE", 2, {{7, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDb t = MakeDb(dir.Write(c.name, c.content), 10);
    WaitComplete(*t.db);
    ClearHit(state);
    Start(c.pattern);
    Run(t);
    ASSERT_TRUE(state.hitPresent);
    EXPECT_EQ(state.hitLine, c.hit);
    EXPECT_EQ(state.hitTerms, c.ranges);
    EXPECT_EQ(state.nextSearchLine, c.hit + 1);

    // TestLogicalLine alone: from the logical line's first display line.
    MatchRanges ranges;
    const LogicalLineTest test = TestLogicalLine(*state.matcher, *t.db, 1, t.db->GetLineCount(), true, &ranges);
    EXPECT_TRUE(test.matched);
    EXPECT_EQ(test.hit, c.hit);
    EXPECT_EQ(test.next, t.db->GetLineCount());
    const LogicalLineTest plain = TestLogicalLine(*state.matcher, *t.db, 1, t.db->GetLineCount(), false, &ranges);
    EXPECT_EQ(plain.hit, 1u);
  }
}

// Keys waiting while a step is inside a long logical line (here of more than 16 units) end the
// step at once, with the search still running and its next line unchanged; the next step tests
// that line again, whole, and finds the hit. Both ways of testing a long line give way.
TEST_F(SearchDriverTest, StepInALongLineGivesWayToWaitingKeys) {
  struct PieceSize {
    PieceSize() { detail::SetLongLineUnits(16); }
    ~PieceSize() { detail::SetLongLineUnits(detail::kLongLineUnits); }
  } small;
  TextDb t = MakeDb(dir.Write("long", "top\n" + std::string(300, 'x') + "NEEDLE\n"), 10);
  WaitComplete(*t.db);
  for (const SearchType type : {kSearchLiteral, kSearchRegex}) {
    SCOPED_TRACE(type);
    state.searchType = type;
    ClearHit(state);
    Start("NEEDLE");
    StepWithKeysWaitingGivesWay(t);
    Run(t);
    ASSERT_TRUE(state.hitPresent);
    EXPECT_EQ(state.hitLine, 31u);  // "top", then 30 lines of ten x, then the needle
    EXPECT_EQ(state.hitTerms, (MatchRanges{{0, 6}}));
  }
}

// A step that looks for candidates in the file's bytes gives way between the windows it reads,
// also where it finds no line to test: here 2 MiB without a line feed or the needle.
TEST_F(SearchDriverTest, StepReadingTheRawBytesGivesWayToWaitingKeys) {
  TextDb t = MakeDb(dir.Write("wide", "top\n" + std::string(std::size_t{2} << 20, 'x') + "\nNEEDLE\n"));
  WaitComplete(*t.db);
  host.settings.linesPerJob = 1;
  Start("NEEDLE");
  StepWithKeysWaitingGivesWay(t);
  Run(t);
  ASSERT_TRUE(state.hitPresent);
  EXPECT_EQ(state.hitLine, t.db->GetLineCount() - 1);
}

TEST_F(SearchDriverTest, UpwardSearchFromLineZeroFindsLineZeroAgain) {
  TextDb t = MakeDb(dir.Write("f", "needle\nx\nneedle\n"));
  WaitComplete(*t.db);
  Start("needle", -1, 0);
  for (int round = 0; round < 3; ++round) {
    state.searching = true;
    Run(t);
    EXPECT_TRUE(state.hitPresent);
    EXPECT_EQ(state.hitLine, 0u);
    EXPECT_EQ(state.nextSearchLine, 0u);
  }
  EXPECT_TRUE(host.statuses.empty());
}

// An upward search passes over a match that lies only in the part of a broken line below the
// line it set out from, instead of reporting that part again on every search.
TEST_F(SearchDriverTest, UpwardSearchDoesNotRepeatAHitInTheTailOfABrokenLine) {
  // Display lines: 0 "top", 1 "0123456789", 2 "ab NEEDLE", 3 "last".
  TextDb t = MakeDb(dir.Write("f", "top\n0123456789ab NEEDLE\nlast\n"), 10);
  WaitComplete(*t.db);
  ASSERT_EQ(t.db->GetLineCount(), 4u);
  Start("NEEDLE", -1, 3);
  Run(t);
  EXPECT_EQ(state.hitLine, 2u);
  EXPECT_EQ(state.nextSearchLine, 1u);
  state.searching = true;
  Run(t);
  EXPECT_EQ(state.hitLine, 2u);  // unchanged: nothing further up
  EXPECT_EQ(host.statuses, std::vector<std::string>{"Could not find search text."});

  // A match that does begin at or above the start line is reported there.
  TextDb both = MakeDb(dir.Write("g", "top\n0123NEEDLEab NEEDLE\nlast\n"), 10);
  WaitComplete(*both.db);
  Start("NEEDLE", -1, 1);
  Run(both);
  EXPECT_EQ(state.hitLine, 1u);
  EXPECT_EQ(state.hitTerms, (MatchRanges{{4, 6}, {13, 6}}));
}

TEST_F(SearchDriverTest, ByteSearchStringFindsTheSameCharacter) {
  TextDb t = MakeDb(dir.Write("f", "cafe\nCAF\xC9\ncaf\xE9 au lait\n"));
  WaitComplete(*t.db);
  struct Case {
    std::string pattern;
    bool caseSensitive;
    std::uint64_t hit;
  };
  for (const Case& c : {Case{"caf\xE9", true, 2}, Case{"caf\xE9", false, 1}, Case{"CAF\xC9", false, 1}}) {
    SCOPED_TRACE(c.pattern + (c.caseSensitive ? " sensitive" : " insensitive"));
    ClearHit(state);
    Start(c.pattern, 1, 0, kSearchLiteral, c.caseSensitive);
    Run(t);
    ASSERT_TRUE(state.hitPresent);
    EXPECT_EQ(state.hitLine, c.hit);
  }
}

// A UTF-8 file under the UTF-8 parser, searched with what a UTF-8 terminal sends: every kind of
// search finds text beyond Latin-1, folds Latin, Greek and Cyrillic case, and highlights both
// cells of a wide character.
TEST_F(SearchDriverTest, Utf8SearchStringsFindUnicodeText) {
  TextDb t;
  t.file = OpenFile(dir.Write("u", "plain\nDer \xC3\xA4rger\n\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xCE\xB1\xCE\xB2\n"
                                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text\ne\xCC\x81t\xC3\xA9\n"));
  BuildDb(&t, 32766, 4, 4);
  WaitComplete(*t.db);
  struct Case {
    SearchType type;
    bool caseSensitive;
    std::string pattern;
    std::uint64_t hit;
    MatchRanges terms;
  };
  const Case cases[] = {
      {kSearchLiteral, false, "\xC3\x84RGER", 1, {{4, 5}}},
      {kSearchLiteral, false, "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", 2, {{0, 6}}},
      {kSearchLiteral, false, "\xCE\x91\xCE\x92", 2, {{7, 2}}},
      {kSearchLiteral, true, "\xE6\x97\xA5\xE6\x9C\xAC", 3, {{0, 4}}},
      {kSearchLiteral, true, "e\xCC\x81t\xC3\xA9", 4, {{0, 3}}},  // typed decomposed, stored composed
      {kSearchBoolean, true, "\"\xE6\x97\xA5\xE6\x9C\xAC\" and text", 3, {{0, 4}, {7, 4}}},
      {kSearchRegex, true, "\xE6\x9C\xAC.", 3, {{2, 4}}},
      {kSearchRegex, false, "\xD0\x9F\xD0\xA0.\xD0\x92", 2, {{0, 4}}},
  };
  state.utf8Input = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ClearHit(state);
    Start(c.pattern, 1, 0, c.type, c.caseSensitive);
    Run(t);
    ASSERT_TRUE(state.hitPresent);
    EXPECT_EQ(state.hitLine, c.hit);
    EXPECT_EQ(state.hitTerms, c.terms);
  }
}

// A mark without a precomposed form (U+0303 on q, U+0304 too) is kept beside the line's text,
// over its cell. A literal search compares it: "q\u0303" finds only q with that tilde, plain
// "q" only q without marks, also where the marked cell lies in the second display line of a
// logical line. Regular and Boolean expressions see the characters alone.
TEST_F(SearchDriverTest, LiteralSearchComparesTheMarksOverACell) {
  const std::string file = "just q\nq\xCC\x83 and q\xCC\x83\xCC\x84\nabcdefq\xCC\x83 q\n";
  struct Case {
    std::uint16_t maxLineLength;
    SearchType type;
    std::string pattern;
    std::int32_t direction;
    std::uint64_t from;
    bool found;
    std::uint64_t hit;
    MatchRanges terms;
  };
  const Case cases[] = {
      {32766, kSearchLiteral, "q\xCC\x83", 1, 0, true, 1, {{0, 1}}},
      {32766, kSearchLiteral, "q\xCC\x83", -1, 2, true, 2, {{6, 1}}},
      {32766, kSearchLiteral, "d q\xCC\x83\xCC\x84", 1, 0, true, 1, {{4, 3}}},
      {32766, kSearchLiteral, "q", 1, 0, true, 0, {{5, 1}}},
      {32766, kSearchLiteral, "q", 1, 1, true, 2, {{8, 1}}},
      {32766, kSearchLiteral, "nd q\xCC\x83\n", 1, 0, false, 0, {}},
      {32766, kSearchRegex, "q\xCC\x83", 1, 0, true, 0, {{5, 1}}},
      {32766, kSearchBoolean, "q\xCC\x83", 1, 0, true, 0, {{5, 1}}},
      // Display lines "just ", "q\n" / "q\u0303 and", " q\u0303\u0304\n" / "abcde", "fq\u0303 q\n"
      {5, kSearchLiteral, "q\xCC\x83", 1, 0, true, 2, {{0, 1}}},
      {5, kSearchLiteral, "q\xCC\x83", 1, 3, true, 5, {{1, 1}}},
      {5, kSearchLiteral, "q", 1, 2, true, 5, {{3, 1}}},
      {5, kSearchLiteral, "d q\xCC\x83\xCC\x84", 1, 0, true, 2, {{4, 3}}},
  };
  state.utf8Input = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " from " + std::to_string(c.from) + " in lines of " + std::to_string(c.maxLineLength));
    TextDb t;
    t.file = OpenFile(dir.Write("marks", file));
    BuildDb(&t, c.maxLineLength, 4, 4);
    WaitComplete(*t.db);
    ClearHit(state);
    host = RecordingHost{};
    Start(c.pattern, c.direction, c.from, c.type, true);
    Run(t);
    ASSERT_EQ(state.hitPresent, c.found);
    if (!c.found) continue;
    EXPECT_EQ(state.hitLine, c.hit);
    EXPECT_EQ(state.hitTerms, c.terms);
  }
}

TEST_F(SearchDriverTest, SearchStringThatDoesNotCompilePostsTheMatchersError) {
  TextDb t = MakeDb(dir.Write("f", "a\n"));
  struct Case {
    SearchType type;
    std::string pattern;
  };
  for (const Case& c : {Case{kSearchRegex, "("}, Case{kSearchBoolean, "a and"}, Case{kSearchBoolean, "(a"}}) {
    SCOPED_TRACE(c.pattern);
    host = RecordingHost{};
    state.searching = true;
    state.searchStringSet = true;
    state.searchType = c.type;
    SetSearchString(state, c.pattern, host);
    EXPECT_FALSE(state.searching);
    EXPECT_FALSE(state.searchStringSet);
    EXPECT_EQ(state.searchString, c.pattern);
    ASSERT_EQ(host.statuses.size(), 1u);
    EXPECT_FALSE(host.statuses[0].empty());
    EXPECT_EQ(host.statuses[0], state.matcher->ErrorText());
  }
  // The same string compiles as a literal; searchString is always the text as typed.
  host = RecordingHost{};
  state.searchType = kSearchLiteral;
  SetSearchString(state, "(", host);
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(state.searchString, "(");
}

// The scanner is held at block 4 of the file (its reads wait at a gate), so the lines before
// it are known and the rest are not. The cache of two blocks keeps reads from running ahead
// into the gated blocks.
class ScanGateTest : public SearchDriverTest {
 protected:
  void OpenGated(const std::string& content) {
    t.file = OpenFile(dir.Write("gated", content), 8);
    const std::thread::id viewer = std::this_thread::get_id();
    t.file->SetReadFaultHook([this, viewer](std::uint64_t block, ReadStage stage) {
      if (std::this_thread::get_id() != viewer && block >= 4 && stage != ReadStage::StartAsync) {
        waiting = true;
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return ReadFault{};
    });
    BuildDb(&t);
    while (!waiting) platform::SleepMs(1);
  }
  ~ScanGateTest() override {
    open = true;
    t.db.reset();
  }

  std::atomic<bool> waiting{false};
  std::atomic<bool> open{false};
  TextDb t;
};

TEST_F(ScanGateTest, DownwardSearchWaitsForTheScannerAndFindsTheHitLater) {
  // 3,000 lines of 6 bytes: blocks 0..3 hold lines 0..2730; the needle is on line 2,990.
  std::string content = NumberedLines(3000);
  content.replace(2990 * 6, 5, "XNEED");
  OpenGated(content);
  const std::uint64_t known = t.db->GetLineCount();
  ASSERT_GT(known, 100u);
  ASSERT_LT(known, 2990u);
  ASSERT_FALSE(t.db->IsComplete());

  Start("NEED");
  for (int i = 0; i < 50; ++i) SearchStep(state, *t.db, *t.file, host);
  EXPECT_TRUE(state.searching);
  EXPECT_FALSE(state.hitPresent);
  EXPECT_EQ(state.nextSearchLine, known - 1);  // the last known line is tested again
  EXPECT_TRUE(host.statuses.empty());

  open = true;
  WaitComplete(*t.db);
  Run(t);
  EXPECT_FALSE(state.searching);
  ASSERT_TRUE(state.hitPresent);
  EXPECT_EQ(state.hitLine, 2990u);
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(ScanGateTest, UpwardSearchReachingLineZeroEndsWhileTheScanRuns) {
  OpenGated(NumberedLines(3000));
  Start("NOWHERE", -1, t.db->GetLineCount() - 1);
  Run(t);
  EXPECT_FALSE(state.searching);
  EXPECT_FALSE(t.db->IsComplete());
  EXPECT_EQ(state.nextSearchLine, 0u);
  EXPECT_EQ(host.statuses, std::vector<std::string>{"Could not find search text."});
}

// A line that cannot be read ends the search with the line source's error as the status; the
// step returns normally and the text source is unlocked again.
TEST_F(SearchDriverTest, LineThatCannotBeReadEndsTheSearchWithTheErrorText) {
  TextDb t = MakeDb(dir.Write("f", NumberedLines(500)));
  WaitComplete(*t.db);
  t.file->SetReadFaultHook([](std::uint64_t, ReadStage) { return ReadFault{ReadFault::Fail}; });
  t.file->ResetCache();
  t.db->DropAllChunks();
  Start("L0400");
  host.redrawInfo = 0;
  SearchStep(state, *t.db, *t.file, host);
  EXPECT_FALSE(state.searching);
  EXPECT_FALSE(state.hitPresent);
  ASSERT_EQ(host.statuses.size(), 1u);
  EXPECT_EQ(host.statuses[0], "runtime_error: GetLine returned false to GetLineRange");
  EXPECT_GE(host.redrawInfo, 2);  // the progress at the start, the status at the end

  // Once the file reads again, the search goes on: another thread can take the source's lock
  // (the scanner would), and the line is found.
  t.file->SetReadFaultHook(nullptr);
  std::thread other([&] {
    t.db->Lock();
    t.db->Unlock();
  });
  other.join();
  state.searching = true;
  Run(t);
  EXPECT_EQ(state.hitLine, 400u);
}

TEST(TopLineToShowTest, ScrollsOnlyWhenTheLineIsOutsideTheTextArea) {
  struct Case {
    std::uint64_t line, topLine;
    int rows;  // the grid's rows; the text area is rows - 2
    std::optional<std::uint64_t> top;
  };
  const Case cases[] = {
      {100, 100, 25, std::nullopt},  // first text row
      {122, 100, 25, std::nullopt},  // last text row
      {123, 100, 25, 123 - 12 + 1},  // the row just below: centred
      {99, 100, 25, 99 - 12 + 1},    // the row just above
      {22, 100, 25, 0},              // within the first screenful
      {23, 100, 25, 23 - 12 + 1},
      {5000000000ull, 0, 24, 5000000000ull - 12 + 1},
      {7, 3, 1, 7},                  // a grid too small for a text area still shows the line
  };
  for (const Case& c : cases)
    EXPECT_EQ(TopLineToShow(c.line, c.topLine, c.rows), c.top) << c.line << " " << c.topLine << " " << c.rows;
}

TEST(SearchHitTest, SetAndClear) {
  SearchState state;
  SetHit(state, 7, {{1, 2}});
  EXPECT_TRUE(state.hitPresent);
  EXPECT_EQ(state.hitLine, 7u);
  EXPECT_EQ(state.hitTerms, (MatchRanges{{1, 2}}));
  ClearHit(state);
  EXPECT_FALSE(state.hitPresent);
  EXPECT_TRUE(state.hitTerms.empty());
}

}  // namespace
}  // namespace orvane::search
