/*
 * Tests the key step, which reads the bytes waiting in the console and turns each key into viewer
 * commands, opening prompts for searches and line jumps. KeyStepTest builds on ViewerFixture: it
 * opens and scans a file of numbered lines, then Press pushes bytes, runs KeyStep once, checks
 * that no bytes are left unread and returns the commands posted. The pure helpers SkipTarget,
 * JumpTarget and PreloadPrompt are tested directly. A second fixture sends keys through the real
 * loop, so the posted commands actually run and the view moves.
 */
#include "viewer/key_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/hex_line_source.h"
#include "platform/clock.h"
#include "viewer/engine_config.h"
#include "viewer/key_prompts.h"
#include "viewer/queued_commands.h"
#include "viewer/search_host.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using namespace viewer;
using Commands = std::vector<std::string>;

// CmdSetStatus with no argument clears the status line; many expected lists end with it.
const std::string kStatusCleared = Cmd(CmdSetStatus);
// What every prompt posts when it closes.
const Commands kPromptClosed = {Cmd(CmdRedrawInfo), Cmd(CmdRedrawText), kStatusCleared};

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// a is taken by value, so the result is a fresh list, a followed by b, and the shared constants
// passed in stay unchanged.
Commands Concat(Commands a, const Commands& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class KeyStepTest : public ViewerFixture {
 protected:
  // Waits for the scan so line counts are known before any jump is clamped. The commands posted
  // while opening are then drained so each test starts with an empty queue.
  void OpenLines(int n) {
    ASSERT_TRUE(Open(Lines(n)));
    WaitForScan();
    DrainQueue(viewer.queue);
  }
  // Pushes the bytes, runs the key step once and returns what it posted.
  Commands Press(std::string_view bytes) {
    // Draining first keeps leftovers from setup or an earlier press out of the returned list.
    DrainQueue(viewer.queue);
    Keys(bytes);
    EXPECT_FALSE(KeyStep(viewer));
    EXPECT_TRUE(console->InputEmpty()) << "the key step leaves nothing waiting";
    return DrainQueue(viewer.queue);
  }
};

TEST_F(KeyStepTest, KeysPostTheirCommands) {
  OpenLines(5);
  struct Case {
    std::string keys;
    Commands expected;
  };
  const std::string esc = "\x1b";
  // Digits 1 to 9 select parsers 0 to 8, one less than the key. ESC, [ and a letter are read
  // together as one cursor or function key. Upper-case letters act like lower case. The h key adds
  // two redraws after its toggle, and the last case shows that several keys in one step post their
  // commands in order.
  const Case cases[] = {
      {"\x01", {Cmd(CmdSetAlwaysOnTop, 1)}},
      {"\x05", {Cmd(CmdEditFile)}},
      {"\t", {Cmd(CmdToggleFileInfo)}},
      {"\x0e", {Cmd(CmdOpenNewWindow)}},
      {"\x0f", {Cmd(CmdOpen)}},
      {"\x14", {Cmd(CmdToggleTailing)}},
      {"\x17", {Cmd(CmdQuit)}},
      {"\x19", {Cmd(CmdToggleTransparency)}},
      {"\x1a", {Cmd(CmdReread)}},
      {" ", {Cmd(CmdPageDown)}},
      {"*", {Cmd(CmdToggleJunkFilter)}},
      {"1", {Cmd(CmdSelectParser, 0)}},
      {"5", {Cmd(CmdSelectParser, 4)}},
      {"9", {Cmd(CmdSelectParser, 8)}},
      {"a", {Cmd(CmdToggleAnimatedSearch)}},
      {"b", {Cmd(CmdSetSearchType, 1)}},
      {"c", {Cmd(CmdToggleCase)}},
      {"d", {Cmd(CmdToggleDirection)}},
      {"g", {Cmd(CmdCycleSearchType)}},
      {"h", {Cmd(CmdToggleHex), Cmd(CmdRedrawText), Cmd(CmdRedrawInfo)}},
      {"l", {Cmd(CmdSetSearchType, 0)}},
      {"q", {Cmd(CmdRedrawText)}},
      {"r", {Cmd(CmdResetSearch)}},
      {"s", {Cmd(CmdFindNext)}},
      {"w", {Cmd(CmdToggleWrap)}},
      {"x", {Cmd(CmdSetSearchType, 2)}},
      // Upper case acts as lower case.
      {"W", {Cmd(CmdToggleWrap)}},
      {"X", {Cmd(CmdSetSearchType, 2)}},
      // Cursor keys clear the status; F1 and F3 do not.
      {esc + "[A", {Cmd(CmdLineUp), kStatusCleared}},
      {esc + "[B", {Cmd(CmdLineDown), kStatusCleared}},
      {esc + "[C", {Cmd(CmdColumnRight), kStatusCleared}},
      {esc + "[D", {Cmd(CmdColumnLeft), kStatusCleared}},
      {esc + "[F", {Cmd(CmdEnd), kStatusCleared}},
      {esc + "[G", {Cmd(CmdPageDown), kStatusCleared}},
      {esc + "[H", {Cmd(CmdHome), kStatusCleared}},
      {esc + "[I", {Cmd(CmdPageUp), kStatusCleared}},
      {esc + "[M", {Cmd(CmdNextHelpPage)}},
      {esc + "[O", {Cmd(CmdFindNext)}},
      // Ignored: other letters after ESC [, other bytes after ESC, unbound bytes.
      {esc + "[L", {}},
      {esc + "[N", {}},
      {esc + "x", {}},
      {"z0!\x7f\x02", {}},
      // Several keys in one step, in order.
      {"s" + esc + "[B ", {Cmd(CmdFindNext), Cmd(CmdLineDown), kStatusCleared, Cmd(CmdPageDown)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Press(c.keys), c.expected) << "keys: " << c.keys;

  // With always on top already set, the same key posts 0 and turns it off, matching the menu item.
  viewer.alwaysOnTop = true;
  EXPECT_EQ(Press("\x01"), Commands{Cmd(CmdSetAlwaysOnTop, 0)});
}

TEST_F(KeyStepTest, TheTerminalsOwnKeysOnlyWhenItAsksForThem) {
  OpenLines(5);
  // Both are ESC [ sequences that the key step reads as F10 and as a report of a mouse click; the
  // click's position is pushed separately with PushMouseClick.
  const std::string f10 = "\x1b[V", click = "\x1b[Y";
  // Without them: q drops the caches, the others are unbound.
  EXPECT_EQ(Press("q"), Commands{Cmd(CmdRedrawText)});
  for (const std::string& keys : std::vector<std::string>{"f", "\x03", "/", "?", f10})
    EXPECT_EQ(Press(keys), Commands{}) << keys;
  // A click is queued but no bytes are sent, and with pagerKeys off the step opens no menu.
  console->PushMouseClick(3, 0);
  EXPECT_EQ(Press(""), Commands{});
  EXPECT_FALSE(window.Called("OpenMenu"));

  // With pagerKeys on, q and the byte 0x03 quit. That byte cancels a running search instead of
  // quitting, and f toggles tailing.
  viewer.pagerKeys = true;
  struct Case {
    std::string keys;
    bool searching;
    Commands expected;
  } cases[] = {
      {"q", false, {Cmd(CmdQuit)}},
      {"Q", false, {Cmd(CmdQuit)}},
      {"\x03", false, {Cmd(CmdQuit)}},
      {"\x03", true, {Cmd(CmdCancelSearch)}},
      {"f", false, {Cmd(CmdToggleTailing)}},
      {"/", true, {}},  // no prompt while a search runs
  };
  for (const Case& c : cases) {
    View().search.searching = c.searching;
    EXPECT_EQ(Press(c.keys), c.expected) << c.keys << " searching " << c.searching;
  }
  View().search.searching = false;

  // F10 opens the menu with no column, recorded as OpenMenu -1. A click on row 0 passes its
  // column, 12, and a click on row 4 opens nothing.
  Press(f10);
  console->PushMouseClick(12, 0);  // a click on the top row opens the menu there
  Press(click);
  console->PushMouseClick(12, 4);  // elsewhere it does nothing
  Press(click);
  std::vector<std::string> menus;
  // Only OpenMenu calls are kept, so other window calls made by the presses do not affect the
  // comparison; rfind at position 0 tests the prefix.
  for (const std::string& call : window.Calls())
    if (call.rfind("OpenMenu", 0) == 0) menus.push_back(call);
  EXPECT_EQ(menus, (std::vector<std::string>{"OpenMenu -1", "OpenMenu 12"}));
}

TEST_F(KeyStepTest, SlashAndQuestionMarkSearchDownAndUpIgnoringCase) {
  OpenLines(5);
  viewer.pagerKeys = true;
  // Each search expects the status clear, the prompt's closing commands, then the direction (1 for
  // / down, 0 for ? up), the search and a redraw. caseSensitive is forced on before each press to
  // show that these prompts turn it off, and the typed text is kept exactly as entered.
  for (const bool down : {true, false}) {
    View().search.caseSensitive = true;
    const Commands expected = Concat(Concat({kStatusCleared}, kPromptClosed),
                                     {Cmd(CmdSetDirection, down ? 1u : 0u), Cmd(CmdFindNext), Cmd(CmdRedrawInfo)});
    EXPECT_EQ(Press(std::string(down ? "/" : "?") + "Line 3\r"), expected) << down;
    EXPECT_FALSE(View().search.caseSensitive);
    EXPECT_EQ(View().search.searchString, "Line 3");
  }
  // Cancelled: nothing is searched.
  EXPECT_EQ(Press("/\x1b\x1b"), Concat(Concat({kStatusCleared}, kPromptClosed), {Cmd(CmdRedrawInfo)}));
  // A regex that does not compile starts nothing.
  View().search.searchType = search::kSearchRegex;
  // With the regex type, "a(" leaves a group open and does not compile, so no CmdFindNext may be
  // posted; the other commands are not checked.
  const Commands bad = Press("/a(\r");
  EXPECT_EQ(std::count(bad.begin(), bad.end(), Cmd(CmdFindNext)), 0);
}

TEST_F(KeyStepTest, EscEscWithinASecondQuits) {
  OpenLines(5);
  // Each Esc key is sent as two ESC bytes, the form also used to cancel prompts. The first Esc
  // only redraws the info line and clears the status, and a second within a second posts CmdQuit.
  const Commands first = {Cmd(CmdRedrawInfo), kStatusCleared};
  EXPECT_EQ(Press("\x1b\x1b"), first);
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdQuit), kStatusCleared}));

  // More than a second later the next Esc starts over.
  viewer.lastEscTick = platform::TickCount() - 1001;
  EXPECT_EQ(Press("\x1b\x1b"), first);
  // The press just before this set lastEscTick again, so moving it back another 1001 puts the gap
  // over a second once more, and the fourth Esc also only counts.
  viewer.lastEscTick = viewer.lastEscTick - 1001;
  EXPECT_EQ(Press("\x1b\x1b"), first);
}

TEST_F(KeyStepTest, EscClosesPagesThenCancelsTheSearchWithoutCountingTowardsQuit) {
  OpenLines(5);
  // Saved so the test can show that an Esc spent closing a page or cancelling a search leaves the
  // quit timer untouched.
  const std::uint32_t before = viewer.lastEscTick;

  // The posted toggles are never executed here, so the flags are set by hand between presses. When
  // both pages are shown, help is closed first.
  viewer.helpPage = 2;
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdToggleHelp), kStatusCleared}));
  viewer.fileInfoShown = true;
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdToggleHelp), Cmd(CmdToggleFileInfo), kStatusCleared}));
  viewer.helpPage = 0;
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdToggleFileInfo), kStatusCleared}));
  viewer.fileInfoShown = false;

  // A running search is cancelled first (the pages win over it).
  View().search.searching = true;
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdCancelSearch), kStatusCleared}));
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdCancelSearch), kStatusCleared}));
  EXPECT_EQ(viewer.lastEscTick, before);

  // None of these counted: the next lone Esc only redraws.
  View().search.searching = false;
  EXPECT_EQ(Press("\x1b\x1b"), (Commands{Cmd(CmdRedrawInfo), kStatusCleared}));
}

// n and N post nothing until a search string is set; after that, n searches down (direction 1) and
// N searches up (0).
TEST_F(KeyStepTest, NextHitKeysNeedASearchString) {
  OpenLines(5);
  EXPECT_EQ(Press("n"), Commands{});
  EXPECT_EQ(Press("N"), Commands{});
  View().search.searchStringSet = true;
  EXPECT_EQ(Press("n"), (Commands{Cmd(CmdSetDirection, 1), Cmd(CmdFindNext)}));
  EXPECT_EQ(Press("N"), (Commands{Cmd(CmdSetDirection, 0), Cmd(CmdFindNext)}));
}

TEST_F(KeyStepTest, SearchFromTheTopLine) {
  OpenLines(50);
  // t only records the top line, 17, as the line the next search starts from; it posts no search.
  View().topLine = 17;
  EXPECT_EQ(Press("t"), (Commands{kStatusCleared, Cmd(CmdRedrawInfo)}));
  EXPECT_EQ(View().search.nextSearchLine, 17u);

  // Not while a search runs.
  View().search.searching = true;
  // The top line changes to 3 but nextSearchLine stays at 17, which shows the press was ignored.
  View().topLine = 3;
  EXPECT_EQ(Press("T"), Commands{});
  EXPECT_EQ(View().search.nextSearchLine, 17u);
}

TEST_F(KeyStepTest, SearchFromTheTopLineInHexModeUsesTheTextLineOfItsFirstByte) {
  std::string text;
  // Line lengths grow from 10 to 59 characters plus a newline, so hex lines and text lines do not
  // line up one to one.
  for (int i = 0; i < 50; ++i) text += std::string(static_cast<std::size_t>(10 + i), 'a') + "\n";
  ASSERT_TRUE(Open(text));
  WaitForScan();
  std::uint64_t hexLine = 0;
  ASSERT_TRUE(TextLineToHexLine(viewer, 30, &hexLine));
  View().hex = true;
  Rebuild(viewer, false, false);
  ASSERT_EQ(View().current, View().hexSource.get());

  View().topLine = hexLine;
  Press("t");
  EXPECT_EQ(View().search.nextSearchLine, 30u);

  // A hex line the text cannot translate: from the start.
  View().topLine = 1000000;
  Press("t");
  EXPECT_EQ(View().search.nextSearchLine, 0u);
}

TEST_F(KeyStepTest, JumpPromptTargets) {
  OpenLines(20);
  struct Case {
    std::string keys;
    std::uint64_t target;
  };
  const Case cases[] = {
      {"#5\r", 4},
      {"#1\r", 0},
      {"#0\r", 0},              // 0 counts as 1
      {"#20\r", 19},            // the last line
      {"#999999\r", 19},        // beyond the end: the last line
      {"#-3\r", 19},            // negative reads as a huge unsigned number
      {"#12abc\r", 11},         // digits up to the first other character
      {"# +7\r", 6},
      {"#\r", 0},               // nothing typed
      {"#\x1b\x1b", 0},         // cancelled: line 1
      {"\x07" "8\r", 7},        // Ctrl+G
  };
  for (const Case& c : cases) {
    // Every jump, even a cancelled one, posts the prompt's closing commands, then CmdSetTopLine
    // and a status clear.
    const Commands expected =
        Concat(kPromptClosed, {Cmd(CmdSetTopLine, c.target), kStatusCleared});
    EXPECT_EQ(Press(c.keys), expected) << "keys: " << c.keys;
  }
}

TEST_F(KeyStepTest, SkipPromptsClampToTheFirstAndLastLine) {
  OpenLines(20);
  struct Case {
    std::string keys;
    std::uint64_t top;
    std::uint64_t target;
  };
  // A + prompt adds to the top line and a - prompt subtracts, and a negative number turns the
  // direction around: from 3, --4 gives 7 and +-2 gives 1. Results clamp to 0 and 19, and an empty
  // answer keeps the top line.
  const Case cases[] = {
      {"+5\r", 3, 8},     {"+100\r", 3, 19},  {"+16\r", 3, 19}, {"+\r", 3, 3},
      {"+-2\r", 3, 1},    {"+-9\r", 3, 0},    {"-2\r", 3, 1},   {"-3\r", 3, 0},
      {"-100\r", 3, 0},   {"--4\r", 3, 7},    {"--40\r", 3, 19},
      {"+\x1b\x1b", 3, 3},  // cancelled: stays
      {"-0\r", 25, 19},     // a top line beyond the end counts as the last line
  };
  for (const Case& c : cases) {
    View().topLine = c.top;
    const Commands expected =
        Concat(kPromptClosed, {Cmd(CmdSetTopLine, c.target), kStatusCleared});
    EXPECT_EQ(Press(c.keys), expected) << "keys: " << c.keys << " from " << c.top;
  }
}

TEST(SkipTarget, WorksOnTheWholeLineNumberWithoutWrapping) {
  const std::uint64_t big = 6'000'000'000;  // beyond 32 bits
  const std::int64_t min = INT64_MIN, max = INT64_MAX;
  struct Case {
    std::uint64_t top;
    std::int64_t n;
    bool forward;
    std::uint64_t count;
    std::uint64_t expected;
  };
  // count is the number of lines, so the last line is count - 1. With big = 6'000'000'000 and
  // count 2 * big, going back 5'000'000'000 gives 1'000'000'000. INT64_MAX forward clamps to 2 *
  // big - 1, and INT64_MIN forward acts as a backward move that clamps to 0.
  const Case cases[] = {
      {big, 1, true, 2 * big, big + 1},
      {big, 5'000'000'000, false, 2 * big, 1'000'000'000},
      {big, max, true, 2 * big, 2 * big - 1},
      {big, min, true, 2 * big, 0},
      {big, min, false, 2 * big, 2 * big - 1},
      {big, max, false, 2 * big, 0},
      {0, 10, true, 0, 0},  // an empty source has only line 0
      {0, -10, false, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SkipTarget(c.top, c.n, c.forward, c.count), c.expected)
        << c.top << (c.forward ? " + " : " - ") << c.n << " of " << c.count;
  EXPECT_EQ(JumpTarget(7, 0), 0u);
  EXPECT_EQ(JumpTarget(max, 2 * big), 2 * big - 1);
  EXPECT_EQ(JumpTarget(5'000'000'001, 2 * big), 5'000'000'000u);
}

TEST_F(KeyStepTest, SearchPromptsSetTheCaseAndStartASearch) {
  OpenLines(5);
  struct Case {
    std::string keys;
    bool caseBefore;
    bool caseAfter;
  };
  const Case cases[] = {
      {"\x06" "abc\r", true, true},   // Ctrl+F leaves it
      {"\x06" "abc\r", false, false},
      {"\\abc\r", true, false},       // "\" clears it
      {"|abc\r", false, true},        // "|" sets it
  };
  // searching is reset before each case: every successful prompt leaves a search running, and
  // while it runs the next Ctrl+F would be ignored.
  for (const Case& c : cases) {
    View().search.searching = false;
    View().search.caseSensitive = c.caseBefore;
    const Commands expected = Concat(Concat({kStatusCleared}, kPromptClosed), {Cmd(CmdRedrawInfo)});
    EXPECT_EQ(Press(c.keys), expected) << c.keys;
    EXPECT_TRUE(View().search.searching) << c.keys;
    EXPECT_EQ(View().search.caseSensitive, c.caseAfter) << c.keys;
    EXPECT_EQ(console->History().back(), "abc");
  }

  // Cancelled or empty: nothing changes.
  View().search.searching = false;
  // caseSensitive starts false. So the bar prompt, which would set it, shows that a cancelled
  // prompt changes nothing, and the backslash with an empty answer shows that nothing starts.
  for (const char* keys : {"\x06\x1b\x1b", "\\\r", "|\x1b\x1b"}) {
    View().search.caseSensitive = false;
    Press(keys);
    EXPECT_FALSE(View().search.searching) << keys;
    EXPECT_FALSE(View().search.caseSensitive) << keys;
  }

  // Ctrl+F is ignored while a search runs (no prompt opens).
  View().search.searching = true;
  EXPECT_EQ(Press("\x06"), Commands{});
}

TEST_F(KeyStepTest, EditSearchStringOpensOnTheOldStringWithoutSearching) {
  OpenLines(5);
  View().search.searchString = "old";
  const Commands expected = Concat(Concat({kStatusCleared}, kPromptClosed), {Cmd(CmdRedrawInfo)});
  // Keys typed ahead of the prompt edit the old text from its start.
  EXPECT_EQ(Press("eX\r"), expected);
  // The prompt is preloaded with the old string followed by a home key, so the X typed ahead lands
  // before it and gives Xold.
  EXPECT_EQ(console->History().back(), "Xold");
  EXPECT_TRUE(View().search.searchStringSet);
  EXPECT_FALSE(View().search.searching);

  // Not while a search runs.
  View().search.searching = true;
  EXPECT_EQ(Press("e"), Commands{});
}

TEST_F(KeyStepTest, EditSearchStringKeepsAStringLongerThanTheInputQueue) {
  OpenLines(5);
  std::string old;
  // The 2500-character string is longer than the input queue; Enter with no edit must still put
  // the whole string into history and leave no keys behind.
  for (int i = 0; i < 2500; ++i) old.push_back(static_cast<char>('a' + i % 26));
  View().search.searchString = old;
  Press("e\r");
  EXPECT_EQ(console->History().back(), old);
  EXPECT_TRUE(console->InputEmpty());
}

TEST(PreloadPrompt, GoesAheadOfWaitingKeysAndEndsWithHome) {
  console::Console grid(nullptr, 20, 10);
  // PreloadPrompt puts the text and an ESC [ H home key ahead of keys already waiting, so
  // typed-ahead keys edit from the start of the text.
  ASSERT_TRUE(grid.ResetInput(8));
  grid.PushKeys("xy", 2);
  PreloadPrompt(grid, "abcdefghij");
  std::string got;
  unsigned char b = 0;
  while (grid.PopKey(&b)) got.push_back(static_cast<char>(b));
  EXPECT_EQ(got, "abcdefghij\x1b[Hxy");

  // Text longer than kMaxPreloadedText is cut to that length and is still followed by the home
  // key.
  PreloadPrompt(grid, std::string(kMaxPreloadedText + 100, 'z'));
  got.clear();
  while (grid.PopKey(&b)) got.push_back(static_cast<char>(b));
  EXPECT_EQ(got, std::string(kMaxPreloadedText, 'z') + "\x1b[H");
}

}  // namespace
}  // namespace orvane::viewer

namespace orvane::viewer {
namespace {

// Through the real loop: the keys' commands run in the following pass.
class KeysThroughTheLoop : public ViewerFixture {
 protected:
  // Opens and scans 100 lines, then settles the loop so each test starts after the work of opening
  // is done.
  void SetUp() override {
    ASSERT_TRUE(Open(Lines(100)));
    WaitForScan();
    Settle();
  }
};

TEST_F(KeysThroughTheLoop, EscEscQuitsButAPausedEscDoesNot) {
  Keys("\x1b\x1b");
  Settle();
  // The first pair only counted. Moving its tick back 1001 puts the second Esc over a second
  // later, so it too only counts and quitRequested stays false. The third Esc then quits.
  viewer.lastEscTick = viewer.lastEscTick - 1001;
  Keys("\x1b\x1b");
  Settle();
  EXPECT_FALSE(viewer.quitRequested);
  Keys("\x1b\x1b");
  Pass(2);
  EXPECT_TRUE(viewer.quitRequested);
}

TEST_F(KeysThroughTheLoop, PromptsMoveTheViewWithinTheFile) {
  Keys("#40\r");
  Settle();
  EXPECT_EQ(View().topLine, 39u);
  Keys("-1000\r");
  Settle();
  EXPECT_EQ(View().topLine, 0u);
  Keys("+1000\r");
  Settle();
  EXPECT_EQ(View().topLine, 99u);
  Keys("#\x1b\x1b");
  Settle();
  EXPECT_EQ(View().topLine, 0u);
  EXPECT_EQ(viewer.statusMessage, "");
  EXPECT_FALSE(viewer.queue.IsSuspended());
}

TEST_F(KeysThroughTheLoop, NextHitUpwardsLeavesTheDirectionUp) {
  View().search.searchStringSet = true;
  SetViewerSearchString(viewer, "line 5");
  View().search.nextSearchLine = 60;
  Keys("N");
  Settle();
  EXPECT_EQ(View().search.direction, -1);
  EXPECT_FALSE(View().search.searching);
  ASSERT_TRUE(View().search.hitPresent);
  // Turning up moves the next search line from 60 to 58, which holds "line 59": a match.
  EXPECT_EQ(View().search.hitLine, 58u);
}

}  // namespace
}  // namespace orvane::viewer
