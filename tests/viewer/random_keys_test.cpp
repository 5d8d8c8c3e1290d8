// A real file view fed a long seeded random mix of keys, escape sequences, prompts and
// commands from other threads, on a small file, a file that grows and a file that shrinks and
// is rewritten: nothing may crash, and between bursts the grid must be valid (the size the last
// resize asked for, bars in place, no broken UTF-16 pair).
//
// Threads, as in the program: this thread runs the loop (the viewer thread); a feeder pushes
// key bytes (the window thread's keyboard); a poster posts commands and runs the timer tick
// (the window thread's hook and timer); a writer changes the file (another process).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "viewer/command_queue.h"
#include "viewer/file_view.h"
#include "viewer/viewer_command.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "platform/clock.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

namespace keys = console::keys;

std::string Csi(unsigned char letter) { return std::string("\x1b[") + static_cast<char>(letter); }

// A word for a prompt: letters, digits and blanks, now and then a regular-expression or
// Boolean operator and an editing key of the line editor (complete sequences only).
std::string PromptText(std::mt19937& rng) {
  static const char* const kPieces[] = {"a", "row", "9", " ", "(", ")", "*", "[", "\\", "|", "&",
                                        "AND", "OR", "^", "$", ".", "\x08", "\x7f", "\t"};
  std::string s;
  for (std::uint32_t n = rng() % 6; n > 0; --n) {
    const std::uint32_t r = rng() % 24;
    if (r < 19) s += kPieces[r];
    else s += Csi(static_cast<unsigned char>("ABCDHL"[rng() % 6]));  // history, cursor, insert
  }
  return s;
}

// One key token. Every token is complete: a prompt it opens is closed by its own last byte, an
// escape sequence has all its bytes, so the file view is at its top level between tokens.
// Ctrl+W (quit) is never typed; Esc Esc may quit, and the test then opens the file again.
std::string RandomKeys(std::mt19937& rng) {
  const std::uint32_t kind = rng() % 100;
  if (kind < 30) {
    // Keys bound to commands (the upper-case letters act as lower case, N searches upwards).
    static const char kBound[] = "abcdghlnNqrstwxABCDGHQRSTWX *123456789\t ";
    return std::string(1, kBound[rng() % (sizeof kBound - 1)]);
  }
  if (kind < 50) {
    // Cursor keys, Insert and F1..F12.
    static const unsigned char kLetters[] = {keys::kUp,     keys::kDown,     keys::kRight, keys::kLeft,
                                             keys::kEnd,    keys::kPageDown, keys::kHome,  keys::kPageUp,
                                             keys::kInsert, 'E',             'J',          'K'};
    if (rng() % 3 == 0) return Csi(keys::FunctionKey(1 + static_cast<int>(rng() % 12)));
    return Csi(kLetters[rng() % sizeof kLetters]);
  }
  if (kind < 58) {
    // Control keys other than Ctrl+W: always on top, edit, open, new window, tailing,
    // transparency, reread, and unbound ones.
    static const char kControls[] = "\x01\x05\x0e\x0f\x14\x19\x1a\x02\x0b\x13\x0d\x0a\x08\x7f";
    return std::string(1, kControls[rng() % (sizeof kControls - 1)]);
  }
  if (kind < 80) {
    // Prompts: search (both cases, and Ctrl+F keeping the case), edit the search, jump, skip.
    static const char* const kOpeners[] = {"\\", "|", "\x06", "e", "#", "\x07", "+", "-"};
    const std::uint32_t which = rng() % 8;
    std::string answer = which < 4 ? PromptText(rng) : std::to_string(rng() % 3 == 0 ? rng() : rng() % 500);
    if (which >= 4 && rng() % 4 == 0) answer = "-" + answer;
    const char* close = rng() % 5 == 0 ? "\x1b\x1b" : "\r";  // Esc Esc cancels a prompt
    return kOpeners[which] + answer + close;
  }
  if (kind < 82) return "\x1b\x1b";  // the Esc key: closes pages, cancels, twice quits
  // Any other byte that neither opens a prompt nor starts a sequence nor quits.
  for (;;) {
    const unsigned char b = static_cast<unsigned char>(rng());
    if (b == 0x17 || b == 0x1b || b == 0x06 || b == 0x07 || b == '#' || b == '\\' || b == '|' ||
        b == '+' || b == '-' || b == 'e' || b == 'E')
      continue;
    return std::string(1, static_cast<char>(b));
  }
}

enum class FileKind { kSmall, kGrowing, kShrinking };

class RandomKeysTest : public ViewerFixture, public ::testing::WithParamInterface<FileKind> {
 protected:
  // The feeder and the poster stop at their next step while paused, and say so. Each pause
  // has a number: a thread still waiting in an earlier pause leaves it once that one has
  // ended, even when the next pause has already begun, and then waits in the new one.
  void PauseOthers() {
    std::unique_lock<std::mutex> hold(pauseLock_);
    ++pauseNumber_;
    pausedThreads_ = 0;
    pauseChanged_.wait(hold, [&] { return pausedThreads_ == 2; });
  }
  void ResumeOthers() {
    {
      std::lock_guard<std::mutex> hold(pauseLock_);
      resumedNumber_ = pauseNumber_;
    }
    pauseChanged_.notify_all();
  }
  void StopOthers() {
    {
      std::lock_guard<std::mutex> hold(pauseLock_);
      stop_ = true;
    }
    pauseChanged_.notify_all();
  }
  // Called by the feeder and the poster between steps.
  void HonourPause() {
    std::unique_lock<std::mutex> hold(pauseLock_);
    if (resumedNumber_ == pauseNumber_) return;
    const std::uint64_t number = pauseNumber_;
    ++pausedThreads_;
    pauseChanged_.notify_all();
    pauseChanged_.wait(hold, [&] { return resumedNumber_ >= number || stop_.load(); });
  }

  void Feeder(std::uint32_t seed) {
    std::mt19937 rng(seed);
    while (!stop_.load()) {
      HonourPause();
      if (stop_.load()) break;
      // Like a fast typist: a few tokens whenever the previous ones have been read.
      if (console->InputEmpty()) {
        std::string tokens;
        for (std::uint32_t n = 1 + rng() % 4; n > 0; --n, ++tokens_) tokens += RandomKeys(rng);
        Keys(tokens);
      }
      platform::SleepMs(rng() % 2);
    }
  }

  void Poster(std::uint32_t seed) {
    std::mt19937 rng(seed);
    while (!stop_.load()) {
      HonourPause();
      if (stop_.load()) break;
      // At the pace of a window, which waits for its messages to be handled: a queue that
      // never empties would keep the loop in its command step.
      if (viewer.queue.Size() < 4) {
        PostRandomCommand(rng);
        ++commands_;
      }
      if (rng() % 8 == 0) viewer::TimerTick(viewer);
      platform::SleepMs(1 + rng() % 2);
    }
  }

  void PostRandomCommand(std::mt19937& rng) {
    viewer::CommandQueue& queue = viewer.queue;
    const std::uint32_t r = rng() % 100;
    if (r < 10) {
      std::lock_guard<std::mutex> hold(resizeLock_);
      asked_ = {static_cast<int>(20 + rng() % 150), static_cast<int>(3 + rng() % 60)};
      auto record = std::make_unique<viewer::ResizeRecord>();
      record->columns = asked_.first;
      record->rows = asked_.second;
      record->extraColumn = rng() % 2;
      record->extraRow = rng() % 2;
      queue.ReplaceAtFrontEvenIfSuspended(viewer::ViewerCommand(viewer::CmdResize, 0, 0, 0, 0, std::move(record)));
    } else if (r < 14) {
      queue.Post(viewer::CmdTailUpdate);
    } else if (r < 17) {
      queue.Post(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, rng() % 2 ? rng() % 3000 : (std::uint64_t{rng()} << 32 | rng())));
    } else if (r < 19) {
      queue.PostStatus(rng() % 2 ? "" : "status " + std::to_string(rng()));
    } else {
      // Every other code the file view takes from other threads, with parameters in and out
      // of range (CmdQuit and CmdOpenHere, which end the file view, excepted).
      static const std::int32_t kCodes[] = {
          viewer::CmdToggleTransparency, viewer::CmdApplyTransparency, viewer::CmdSetHexWordSize,
          viewer::CmdEditFile,           viewer::CmdSetTailing,        viewer::CmdToggleTailing,
          viewer::CmdSetTabSize,         viewer::CmdToggleJunkFilter,  viewer::CmdNextHelpPage,
          viewer::CmdSetWrap,            viewer::CmdSetAlwaysOnTop,    viewer::CmdRedrawText,
          viewer::CmdRedrawInfo,         viewer::CmdSelectParser,      viewer::CmdSetColumn,
          viewer::CmdSaveSettings,       viewer::CmdToggleDirection,   viewer::CmdSetDirection,
          viewer::CmdToggleAnimatedSearch, viewer::CmdSetAnimatedSearch, viewer::CmdReread,
          viewer::CmdFindNext,           viewer::CmdCancelSearch,      viewer::CmdSetCaseSensitive,
          viewer::CmdToggleCase,         viewer::CmdResetSearch,       viewer::CmdCycleSearchType,
          viewer::CmdSetSearchType,      viewer::CmdToggleWrap,        viewer::CmdOpenNewWindow,
          viewer::CmdOpen,               viewer::CmdToggleHex,         viewer::CmdToggleFileInfo,
          viewer::CmdToggleHelp,         viewer::CmdEnd,               viewer::CmdHome,
          viewer::CmdLineDown,           viewer::CmdLineUp,            viewer::CmdPageDown,
          viewer::CmdPageUp,             viewer::CmdColumnRight,       viewer::CmdColumnLeft,
          viewer::CmdPageRight,          viewer::CmdPageLeft,          viewer::CmdEndWhenScanned,
          999};
      const std::uint32_t p1 = rng() % 4 == 0 ? rng() : rng() % 20;
      queue.Post(kCodes[rng() % (sizeof kCodes / sizeof kCodes[0])], p1, rng() % 3);
    }
  }

  // Changes the file as a log writer does: appends, and for the shrinking kind also cuts it and
  // rewrites it from the start.
  void Writer(std::uint32_t seed, FileKind kind) {
    std::mt19937 rng(seed);
    std::size_t size = std::filesystem::file_size(filePath);
    while (!stop_.load()) {
      const std::uint32_t r = rng() % 10;
      if (kind == FileKind::kShrinking && r < 3) {
        size = r == 0 ? 0 : rng() % (size + 1);
        std::filesystem::resize_file(filePath, size);
      } else if (kind == FileKind::kShrinking && r == 3) {
        std::string text;
        for (std::uint32_t n = rng() % 300; n > 0; --n) text += "rewritten " + std::to_string(rng()) + "\n";
        dir.Write("file.txt", text);
        size = text.size();
      } else if (size < 30000) {
        std::string text;
        for (std::uint32_t n = 1 + rng() % 40; n > 0; --n)
          text += "grown " + std::to_string(rng()) + std::string(rng() % 150, 'x') + (rng() % 9 ? "\n" : "\r\n");
        if (rng() % 5 == 0) text.pop_back();  // a line the next append finishes
        Append(text);
        size += text.size();
      }
      platform::SleepMs(1 + rng() % 2);
    }
  }

  // A file view that ended (Esc Esc) starts again on the same file, as the next file view of
  // the window would. The window sends its size again, as a window does for a new view.
  void ReopenIfEnded() {
    if (!viewer.quitRequested) return;
    std::lock_guard<std::mutex> hold(resizeLock_);
    viewer::EndFileView(viewer);
    ASSERT_TRUE(viewer::BeginFileView(viewer, start, false));
    ++reopens_;
    if (asked_.first > 0) {
      auto record = std::make_unique<viewer::ResizeRecord>();
      record->columns = asked_.first;
      record->rows = asked_.second;
      viewer.queue.ReplaceAtFrontEvenIfSuspended(viewer::ViewerCommand(viewer::CmdResize, 0, 0, 0, 0, std::move(record)));
    }
  }

  // With the other threads paused: the keys read, the resize done, a pass more to repaint
  // what a prompt covered; then the grid is checked.
  void CheckGrid() {
    PauseOthers();
    for (int i = 0; i < 100 && (!console->InputEmpty() || viewer.queue.Contains(viewer::CmdResize) || i < 2); ++i) {
      Pass();
      ReopenIfEnded();
      if (HasFatalFailure()) break;
    }
    const int cols = std::max(asked_.first > 0 ? asked_.first : 80, viewer.minGridColumns);
    const int rows = std::max(asked_.first > 0 ? asked_.second : 25, viewer.minGridRows);
    ASSERT_EQ(console->Width(), cols);
    ASSERT_EQ(console->Height(), rows);
    const auto bar = static_cast<std::uint32_t>(viewer.settings.GetInt("InfoColor.Background"));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        const std::uint16_t c = console->CharAt(x, y);
        const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
        // A pair may be cut at the right edge only.
        if (high && x + 1 < cols) {
          const std::uint16_t next = console->CharAt(x + 1, y);
          ASSERT_TRUE(next >= 0xDC00 && next < 0xE000) << "lone high surrogate at " << x << "," << y;
        }
        if (low && x > 0) {
          const std::uint16_t prev = console->CharAt(x - 1, y);
          ASSERT_TRUE(prev >= 0xD800 && prev < 0xDC00) << "lone low surrogate at " << x << "," << y;
        }
        if (y == 0 || y == rows - 1) {
          ASSERT_EQ(console->CellColorsAt(x, y).background, bar) << "bar cell " << x << "," << y << ": " << Row(y);
        }
      }
    }
    ResumeOthers();
  }

  std::atomic<bool> stop_{false};
  std::mutex pauseLock_;  // guards the pause numbers and count
  std::condition_variable pauseChanged_;
  std::uint64_t pauseNumber_ = 0, resumedNumber_ = 0;
  int pausedThreads_ = 0;
  std::mutex resizeLock_;     // guards asked_ and makes posting a resize one step with it
  std::pair<int, int> asked_{0, 0};  // the last size a resize asked for (0: none yet)
  int reopens_ = 0;
  std::atomic<int> tokens_{0}, commands_{0};  // key tokens typed, commands posted
};

std::uint32_t RandomKeysSeed() {
  const char* text = std::getenv("ORVANE_RANDOM_KEYS_SEED");
  return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 1216u;
}

TEST_P(RandomKeysTest, FileViewSurvivesRandomKeysAndCommands) {
  const FileKind kind = GetParam();
  const std::uint32_t seed = RandomKeysSeed() + static_cast<std::uint32_t>(kind);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (ORVANE_RANDOM_KEYS_SEED sets the base)");
  std::mt19937 rng(seed);
  Set("DisableTailWarning", 1);
  Set("TailingInterval", 20);
  SetText("TailingIntervalUnit", "milliseconds");
  Set("TailingBacktrackKB", 1);
  std::string text;
  for (int i = 0; i < (kind == FileKind::kSmall ? 30 : 300); ++i)
    text += "row " + std::to_string(i) + (i % 7 == 0 ? "\twith a tab and some more words" : "") + "\n";
  text += "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 last line without a line feed";
  ASSERT_TRUE(Open(text));
  if (kind != FileKind::kSmall) Post(viewer::CmdSetTailing, 1);

  std::thread feeder([&, s = rng()] { Feeder(s); });
  std::thread poster([&, s = rng()] { Poster(s); });
  std::thread writer;
  if (kind != FileKind::kSmall) writer = std::thread([&, s = rng()] { Writer(s, kind); });

  // Passes until the typist has typed its share; each pass reads the tokens typed meanwhile
  // and runs the commands queued meanwhile.
  constexpr int kTokens = 1000;
  for (int pass = 1; tokens_.load() < kTokens && !HasFatalFailure(); ++pass) {
    Pass();
    ReopenIfEnded();
    if (pass % 10 == 0) CheckGrid();
  }
  StopOthers();
  feeder.join();
  poster.join();
  if (writer.joinable()) writer.join();
  std::printf("%d key tokens, %d commands from another thread, %d file views reopened after Esc Esc\n",
              tokens_.load(), commands_.load(), reopens_);
}

std::string KindName(const ::testing::TestParamInfo<FileKind>& info) {
  static const char* const kNames[] = {"Small", "Growing", "Shrinking"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Files, RandomKeysTest,
                         ::testing::Values(FileKind::kSmall, FileKind::kGrowing, FileKind::kShrinking),
                         KindName);

}  // namespace
}  // namespace orvane::viewer
