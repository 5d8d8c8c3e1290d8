// The terminal program end to end, as a user sees it: the real binary runs in a private tmux
// server and the tests read the screen. Settings, the index hive and temporary files live in
// each test's own folder. Skipped where tmux is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/posix/tmux_session.h"
#include "support/temp_dir.h"

#ifndef ORVANE_PROGRAM
#error "ORVANE_PROGRAM must name the terminal program's binary"
#endif

namespace orvane::viewer::test {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

std::string GeneratedLine(int n) {
  char text[64];
  std::snprintf(text, sizeof text, "row L%05d of the generated file", n);
  return text;
}

std::vector<fs::path> CaptureFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("orvane-stdin-", 0) == 0) found.push_back(entry.path());
  return found;
}

class OrvaneInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(dir.path() / "tmp");
    tmux = std::make_unique<TmuxSession>(dir.path());
  }

  // Writes lines 1..count of the generated file.
  fs::path Generate(const std::string& name, int count) {
    const fs::path path = dir.path() / name;
    std::ofstream out(path, std::ios::binary);
    for (int n = 1; n <= count; ++n) out << GeneratedLine(n) << '\n';
    return path;
  }
  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs "<input> orvane <arguments>" in the folder with private settings and temporary files;
  // after the program the shell prints a marker before, the exit code and the terminal modes.
  bool Start(const std::string& arguments, int columns = 100, int rows = 30, const std::string& input = "") {
    const std::string env = "env XDG_CONFIG_HOME=" + ShellQuote((dir.path() / "config").string()) +
                            " XDG_CACHE_HOME=" + ShellQuote((dir.path() / "cache").string()) +
                            " TMPDIR=" + ShellQuote((dir.path() / "tmp").string()) + " COLORTERM=truecolor ";
    const std::string line = "cd " + ShellQuote(dir.path().string()) + " && echo BEFORE-MARK && " + input + env +
                             ShellQuote(ORVANE_PROGRAM) + " " + arguments +
                             "; echo EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo"
                             " -e -echo | tr '\\n' ' '; echo MODES-END";
    return tmux->Start(line, columns, rows);
  }

  std::string Wait(const std::function<bool(const std::string&)>& done, const char* what,
                   std::uint32_t timeoutMs = 10000) {
    bool ok = false;
    std::string screen = tmux->WaitFor(done, &ok, timeoutMs);
    EXPECT_TRUE(ok) << "waiting for " << what << "; the screen shows:\n" << screen;
    return screen;
  }
  std::string WaitText(const std::string& text) {
    return Wait([&](const std::string& s) { return Has(s, text); }, text.c_str());
  }
  // Esc Esc, then the shell's report after the program.
  std::string Quit(const std::string& expectExit = "EXIT=0") {
    tmux->Keys("Escape Escape");
    return WaitText("MODES-END").find(expectExit) == std::string::npos ? "" : tmux->Screen();
  }

  orvane::test::TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(OrvaneInTmux, MovesThroughAFileJumpsSearchesAndShowsItsPages) {
  Generate("big.txt", 2000);
  ASSERT_TRUE(Start("big.txt"));
  std::string s = WaitText(GeneratedLine(1));
  std::vector<std::string> rows = Rows(s);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_FALSE(rows.front().find_first_not_of(' ') == std::string::npos) << "no top bar:\n" << s;
  EXPECT_FALSE(rows.back().find_first_not_of(' ') == std::string::npos) << "no bottom bar:\n" << s;
  EXPECT_TRUE(Has(rows[1], GeneratedLine(1))) << s;

  tmux->Keys("NPage");
  Wait([](const std::string& s) { return !Has(s, GeneratedLine(1)) && Has(s, GeneratedLine(40)); }, "Page Down");
  tmux->Keys("End");
  WaitText(GeneratedLine(2000));
  tmux->Keys("Home");
  WaitText(GeneratedLine(1));

  tmux->Text("#");
  WaitText("Enter line number to jump to");
  tmux->Text("1500");
  tmux->Keys("Enter");
  Wait([](const std::string& s) { return Has(s, GeneratedLine(1500)) && !Has(s, GeneratedLine(1)); }, "line 1500");

  tmux->Keys("Home");
  WaitText(GeneratedLine(1));
  tmux->Text("\\");
  WaitText("Search for");
  tmux->Text("L01777");
  tmux->Keys("Enter");
  bool ok = false;
  // The hit is on screen and its term has colours of its own (a colour change right before it).
  s = tmux->WaitFor([](const std::string& e) { return Has(e, "mL01777"); }, &ok, 10000, true);
  EXPECT_TRUE(ok) << "no highlighted hit:\n" << s;

  tmux->Text("h");
  s = Wait(
      [](std::string e) {
        e.erase(std::remove(e.begin(), e.end(), ' '), e.end());
        return Has(e, "726f77204c");  // "row L" in hex
      },
      "the hex view");
  tmux->Text("h");
  WaitText("of the generated file");

  tmux->Keys("Tab");
  WaitText("File Information");
  tmux->Keys("Tab");
  Wait([](const std::string& s) { return !Has(s, "File Information"); }, "the file information to close");

  tmux->Keys("F1");
  WaitText("(Page 1 of 3)");
  tmux->Keys("Escape");  // closes the help
  Wait([](const std::string& s) { return !Has(s, "(Page 1 of 3)"); }, "the help to close");
  s = Quit();
  EXPECT_TRUE(Has(s, "EXIT=0")) << s;
}

TEST_F(OrvaneInTmux, TailingShowsLinesAppendedToTheFile) {
  const fs::path file = Write("grow.log", "first line\n");
  ASSERT_TRUE(Start("grow.log"));
  WaitText("first line");
  tmux->Keys("C-t");
  // The tailing notice, a box in the grid, unless the settings switched it off.
  if (tmux->WaitForText("Enter or Esc: close", 3000)) {
    EXPECT_TRUE(Has(tmux->Screen(), "Do not show this message again"));
    tmux->Keys("Enter");
    Wait([](const std::string& s) { return !Has(s, "Enter or Esc: close"); }, "the notice to close");
  }
  std::ofstream(file, std::ios::app) << "appended second line\n";
  Wait([](const std::string& s) { return Has(s, "appended second line"); }, "the appended line", 15000);
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
}

TEST_F(OrvaneInTmux, ShowsStandardInputExactlyAndDeletesTheCaptureFile) {
  ASSERT_TRUE(Start("", 100, 30, "printf 'alpha\\0beta\\ngamma\\n' | "));
  const std::string s = WaitText("gamma");
  EXPECT_TRUE(Has(s, "alpha") && Has(s, "beta")) << s;
  const auto files = CaptureFiles(dir.path() / "tmp");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::file_size(files[0]), 17u);  // every byte, the NUL included, nothing added
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string after = Quit();
  EXPECT_TRUE(Has(after, "EXIT=0")) << tmux->Screen();
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
}

TEST_F(OrvaneInTmux, QuitsPromptlyWhileTheWriterKeepsThePipeOpen) {
  // The shell waits for the whole pipeline; the program's own end shows as QUIT-DONE.
  ASSERT_TRUE(Start("; echo QUIT-DONE; }", 100, 30, "{ echo waiting-writer; sleep 60; } | { "));
  WaitText("waiting-writer");
  tmux->Keys("Escape Escape");
  bool ok = false;
  const std::string s = tmux->WaitFor([](const std::string& e) { return Has(e, "QUIT-DONE"); }, &ok, 5000);
  EXPECT_TRUE(ok) << "the program did not end:\n" << s;
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
}

TEST_F(OrvaneInTmux, LeavesTheTerminalAsItWas) {
  Write("a.txt", "some text\n");
  ASSERT_TRUE(Start("a.txt"));
  const std::string inside = WaitText("some text");
  EXPECT_FALSE(Has(inside, "BEFORE-MARK"));  // the alternate screen
  const std::string after = Quit();
  const std::string all = tmux->ScreenWithHistory();
  EXPECT_TRUE(Has(all, "BEFORE-MARK")) << all;  // back on the main screen
  EXPECT_FALSE(Has(after, "some text")) << after;
  EXPECT_TRUE(Has(after, "icanon echo")) << after;  // cooked mode with echo
}

TEST_F(OrvaneInTmux, RedrawsAtTheTerminalsNewSize) {
  Generate("big.txt", 200);
  ASSERT_TRUE(Start("big.txt", 100, 30));
  WaitText(GeneratedLine(28));
  ASSERT_TRUE(tmux->Resize(70, 20));
  Wait([](const std::string& s) {
    const auto rows = Rows(s);
    return rows.size() == 20 && Has(rows[18], GeneratedLine(18)) && !Has(s, GeneratedLine(19));
  }, "the grid at 70 x 20");
  ASSERT_TRUE(tmux->Resize(60, 8));
  WaitText("Terminal too small");
  ASSERT_TRUE(tmux->Resize(80, 24));
  Wait([](const std::string& s) {
    const auto rows = Rows(s);
    return rows.size() == 24 && Has(rows[22], GeneratedLine(22)) && !Has(s, "Terminal too small");
  }, "the grid at 80 x 24");
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
}

TEST_F(OrvaneInTmux, ShowsTheFileArgumentsInTurn) {
  Write("a.txt", "first file A\n");
  Write("b.txt", "second file B\n");
  ASSERT_TRUE(Start("a.txt b.txt"));
  WaitText("first file A");
  tmux->Keys("Escape Escape");
  WaitText("second file B");
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
}

// A UTF-8 file on a UTF-8 terminal: wide characters, an emoji, a mark, colour escapes and an
// invalid byte (past the 512 bytes detection reads, so that the file is taken for UTF-8) each
// keep the columns after them where they belong (every row's "|" is in column 6), the colours
// reach the terminal, and a search typed in UTF-8 highlights its hit.
TEST_F(OrvaneInTmux, Utf8TextShowsInColumnsAndColours) {
  std::string filler;
  for (int i = 0; i < 20; ++i) filler += "filler line to pass the head.\n";
  Write("u.log", "ab\xE6\x97\xA5\xE6\x9C\xAC|\n"
                 "ab\xF0\x9F\x98\x80" "cd|\n"
                 "abe\xCC\x81" "cde|\n"
                 "\x1B[31mabc\x1B[1;44mdef\x1B[0m|\n" + filler +
                 "ab\xE9" "cde|\n");
  ASSERT_TRUE(Start("u.log", 60, 30, "LC_ALL=C.UTF-8 "));
  std::string s = WaitText("ab\xE6\x97\xA5\xE6\x9C\xAC|");
  const std::vector<std::string> rows = Rows(s);
  ASSERT_GE(rows.size(), 26u);
  EXPECT_EQ(rows[1].substr(0, 11), "ab\xE6\x97\xA5\xE6\x9C\xAC|") << s;
  EXPECT_EQ(rows[2].substr(0, 9), "ab\xF0\x9F\x98\x80" "cd|") << s;
  EXPECT_EQ(rows[3].substr(0, 8), "ab\xC3\xA9" "cde|") << s;   // the mark composed
  EXPECT_EQ(rows[4].substr(0, 7), "abcdef|") << s;                // the escapes hidden
  EXPECT_EQ(rows[25].substr(0, 8), "ab\xC3\xA9" "cde|") << s;  // the invalid byte as Latin-1
  const std::string colours = tmux->Screen(true);
  EXPECT_TRUE(Has(colours, "38;2;205;0;0mabc")) << colours;                 // red
  EXPECT_TRUE(Has(colours, "38;2;255;0;0m\x1B[48;2;0;0;238mdef")) << colours;  // bold red on blue

  tmux->Text("\\");
  WaitText("Search for");
  tmux->Text("\xE6\x97\xA5\xE6\x9C\xAC");
  tmux->Keys("Enter");
  bool ok = false;
  s = tmux->WaitFor([](const std::string& e) { return Has(e, "mab\x1B") && Has(e, "m\xE6\x97\xA5\xE6\x9C\xAC\x1B"); },
                    &ok, 10000, true);
  EXPECT_TRUE(ok) << "no highlighted hit:\n" << s;
  s = Quit();
  EXPECT_TRUE(Has(s, "EXIT=0")) << s;
}

TEST_F(OrvaneInTmux, AFileThatCannotBeOpenedIsReportedWithExitCodeOne) {
  ASSERT_TRUE(Start("no-such-file.txt"));
  const std::string s = WaitText("MODES-END");
  EXPECT_TRUE(Has(s, "Could not open file: no-such-file.txt")) << s;
  EXPECT_TRUE(Has(s, "EXIT=1")) << s;
}

}  // namespace
}  // namespace orvane::viewer::test
