// The terminal program end to end, as a user sees it: the real binary runs in a private tmux
// server and the tests read the screen. Settings, the index hive and temporary files live in
// each test's own folder. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/posix/tmux_session.h"
#include "platform/clock.h"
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
    if (entry.path().filename().string().rfind("orvane-capture-", 0) == 0) found.push_back(entry.path());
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
    const std::string env = Environment();
    const std::string line = "cd " + ShellQuote(dir.path().string()) + " && echo BEFORE-MARK && " + input + env +
                             ShellQuote(ORVANE_PROGRAM) + " " + arguments +
                             "; echo EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo"
                             " -e -echo | tr '\\n' ' '; echo MODES-END";
    return tmux->Start(line, columns, rows);
  }

  // "env ..." with the test's own settings, cache and temporary folders.
  std::string Environment() const {
    return "env XDG_CONFIG_HOME=" + ShellQuote((dir.path() / "config").string()) +
           " XDG_CACHE_HOME=" + ShellQuote((dir.path() / "cache").string()) +
           " TMPDIR=" + ShellQuote((dir.path() / "tmp").string()) + " COLORTERM=truecolor ";
  }

  // The process id of the program running in the test's folder (not a zombie), or 0.
  int ProgramPid() const {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code error;
      if (fs::read_symlink(entry.path() / "exe", error) != fs::path(ORVANE_PROGRAM) ||
          fs::read_symlink(entry.path() / "cwd", error) != dir.path())
        continue;
      const char state = ProcessState(std::stoi(name));
      if (state != 0 && state != 'Z') return std::stoi(name);
    }
    return 0;
  }
  // A process's state letter from /proc ('T' while stopped, 'Z' ended), or 0.
  static char ProcessState(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) != 0) continue;
      const std::size_t at = line.find_first_not_of(" \t", 6);
      return at == std::string::npos ? 0 : line[at];
    }
    return 0;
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
  WaitText("(Page 1 of 4)");  // the three pages and the terminal's own
  tmux->Keys("Escape");  // closes the help
  Wait([](const std::string& s) { return !Has(s, "(Page 1 of 4)"); }, "the help to close");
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
    const std::string notice = tmux->Screen();
    EXPECT_TRUE(Has(notice, "Do not show me this warning again")) << notice;
    EXPECT_TRUE(Has(notice, "Tailing is a very powerful feature")) << notice;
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

// Pipes and FIFOs named as files are captured like standard input; nothing waits for a writer.
TEST_F(OrvaneInTmux, CapturesPipesAndFifosAndRefusesDevices) {
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // A FIFO nobody writes to: the program runs and ends at Esc Esc.
  ASSERT_TRUE(Start("fifo"));
  Wait([](const std::string& s) { return Has(s, "Next search from line"); }, "the viewer on the FIFO");
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
  tmux.reset();
  tmux = std::make_unique<TmuxSession>(dir.path());

  // A shell's process substitution, and a FIFO written to once the program reads it.
  const std::string fifo = ShellQuote((dir.path() / "fifo").string());
  ASSERT_TRUE(Start("'<(seq 101 110)' " + fifo + " ?_TailingInterval=1", 100, 30,
                    "{ sleep 1; echo from-the-fifo > " + fifo + "; } & eval "));
  WaitText("110");
  tmux->Keys("Escape Escape");
  Wait([](const std::string& s) { return Has(s, "from-the-fifo"); }, "the FIFO's line", 15000);
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
  tmux.reset();
  tmux = std::make_unique<TmuxSession>(dir.path());

  ASSERT_TRUE(Start("/dev/zero"));
  const std::string s = WaitText("MODES-END");
  EXPECT_TRUE(Has(s, "Could not open file: /dev/zero")) << s;
  EXPECT_TRUE(Has(s, "Not a file but a device")) << s;
  EXPECT_TRUE(Has(s, "EXIT=1")) << s;
}

// An endless input is captured up to the size cap; the bottom bar says so, what was captured
// stays viewable and the writer is told that nobody reads any more.
TEST_F(OrvaneInTmux, AnEndlessInputStopsAtTheCaptureCap) {
  ASSERT_TRUE(Start("?_CaptureLimitMB=1", 100, 30, "yes endless | "));
  Wait([](const std::string& s) { return Has(s, "Capture stopped at its size cap") && Has(s, "endless"); },
       "the captured lines and the notice");
  const auto files = CaptureFiles(dir.path() / "tmp");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::file_size(files[0]), 1u << 20);
  // The shell reports after the whole pipeline: "yes" has ended too.
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
}

// A stop signal gives the terminal back (normal screen, cooked mode) and stops; on continue the
// program takes the terminal again and paints it all.
TEST_F(OrvaneInTmux, StopsAndContinuesUnderJobControl) {
  Write("a.txt", "some text\n");
  // An interactive shell, so that the program runs as a job that can be stopped.
  ASSERT_TRUE(tmux->Start("cd " + ShellQuote(dir.path().string()) + " && exec bash --norc --noprofile -i", 100, 30));
  tmux->Text(Environment() + ShellQuote(ORVANE_PROGRAM) + " a.txt");
  tmux->Keys("Enter");
  WaitText("some text");
  int pid = 0;
  for (int i = 0; i < 100 && pid == 0; ++i, platform::SleepMs(20)) pid = ProgramPid();
  ASSERT_NE(pid, 0);
  ::kill(pid, SIGTSTP);
  Wait([](const std::string& s) { return Has(s, "Stopped") && !Has(s, "some text"); }, "the shell's prompt");
  EXPECT_EQ(ProcessState(pid), 'T');
  tmux->Text("stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon | sed 's/^/MODE:/'");
  tmux->Keys("Enter");
  const std::string stopped = Wait([](const std::string& s) { return Has(s, "\nMODE:"); }, "the terminal's mode");
  EXPECT_TRUE(Has(stopped, "\nMODE:icanon")) << "raw mode left on while stopped:\n" << stopped;
  tmux->Text("fg");
  tmux->Keys("Enter");
  WaitText("some text");
  tmux->Text("h");  // keys work again: the hex view
  Wait([](std::string e) {
    e.erase(std::remove(e.begin(), e.end(), ' '), e.end());
    return Has(e, "736f6d65");
  }, "the hex view");
  tmux->Keys("Escape Escape");
  WaitText("MODE:icanon");  // back on the shell's screen
  tmux->Text("echo EXIT=$?");
  tmux->Keys("Enter");
  WaitText("EXIT=0");
}

// When the terminal goes away (here with SIGHUP ignored, as under nohup), the program ends and
// deletes its capture file.
TEST_F(OrvaneInTmux, EndsAndDeletesItsCaptureWhenTheTerminalGoesAway) {
  const fs::path exitFile = dir.path() / "exit-code";
  ASSERT_TRUE(tmux->Start("cd " + ShellQuote(dir.path().string()) + " && trap '' HUP && seq 5 | " + Environment() +
                              ShellQuote(ORVANE_PROGRAM) + "; echo EXIT=$? > " + ShellQuote(exitFile.string()),
                          100, 30));
  WaitText("5");
  ASSERT_EQ(CaptureFiles(dir.path() / "tmp").size(), 1u);
  const int pid = ProgramPid();
  ASSERT_NE(pid, 0);
  tmux.reset();  // the terminal goes
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i, platform::SleepMs(50)) ended = ProgramPid() == 0;
  EXPECT_TRUE(ended) << "still running";
  EXPECT_TRUE(CaptureFiles(dir.path() / "tmp").empty());
  if (!ended) ::kill(pid, SIGKILL);
  std::string code;
  for (int i = 0; i < 100 && code.empty(); ++i, platform::SleepMs(20)) std::getline(std::ifstream(exitFile), code);
  EXPECT_EQ(code, "EXIT=1");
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

// Ctrl+E hands the editor the file's absolute path as one argument, whatever the name: never an
// option ("-R"), a command ("+!cmd") or a name split at blanks, quotes or line feeds.
TEST_F(OrvaneInTmux, TheEditorGetsTheAbsolutePathOfEveryName) {
  const std::vector<std::string> names = {"-R", "+!touch PWNED", "two words.txt", "q\"uo'te", "new\nline"};
  std::string arguments;
  for (const auto& name : names) {
    Write(name, "content of " + std::to_string(&name - names.data()) + "\n");
    arguments += ShellQuote(name) + " ";
  }
  // The stand-in editor appends its argument count and arguments, each ended by a NUL.
  const fs::path record = dir.path() / "editor-record";
  const fs::path editor = Write("editor.sh", "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> " +
                                                 ShellQuote(record.string()) + "\n");
  fs::permissions(editor, fs::perms::owner_all);
  ASSERT_TRUE(Start(arguments, 100, 30, "VISUAL=" + ShellQuote(editor.string()) + " "));
  for (std::size_t i = 0; i < names.size(); ++i) {
    WaitText("content of " + std::to_string(i));
    tmux->Keys("C-e");
    Wait([&](const std::string&) {
      std::ifstream in(record, std::ios::binary);
      const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\0')) == 2 * (i + 1);
    }, "the editor to run");
    tmux->Keys("Escape Escape");
  }
  WaitText("MODES-END");
  std::ifstream in(record, std::ios::binary);
  std::vector<std::string> recorded;
  for (std::string item; std::getline(in, item, '\0');) recorded.push_back(item);
  ASSERT_EQ(recorded.size(), 2 * names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(recorded[2 * i], "1") << names[i];
    EXPECT_EQ(recorded[2 * i + 1], (dir.path() / names[i]).string());
  }
  EXPECT_FALSE(fs::exists(dir.path() / "PWNED"));
}

// Ctrl+O on a file that cannot be opened goes back to the file shown before; when that one is
// gone too, the program ends as a failed open at start-up does.
TEST_F(OrvaneInTmux, EndsWithExitCodeOneWhenNeitherTheChosenNorThePreviousFileOpens) {
  const fs::path shown = Write("shown.txt", "the first file\n");
  // A socket: it exists (the prompt accepts it) but cannot be opened as a file.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir.path() / "sock").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(Start("shown.txt"));
  WaitText("the first file");
  fs::remove(shown);
  tmux->Keys("C-o");
  WaitText("Open:");
  tmux->Text("sock");
  tmux->Keys("Enter");
  WaitText("Could not open file: sock");
  tmux->Keys("Enter");
  const std::string s = WaitText("MODES-END");
  EXPECT_TRUE(Has(s, "EXIT=1")) << s;
  EXPECT_TRUE(Has(s, "Could not open file: shown.txt")) << s;
  ::close(listener);
}

// A UTF-8 file on a UTF-8 terminal: wide characters, an emoji, marks, colour escapes and an
// invalid byte (past the 512 bytes detection reads, so that the file is taken for UTF-8) each
// keep the columns after them where they belong (every row's "|" is in column 6), the colours
// reach the terminal, and a search typed in UTF-8 highlights its hit.
TEST_F(OrvaneInTmux, Utf8TextShowsInColumnsAndColours) {
  std::string filler;
  for (int i = 0; i < 20; ++i) filler += "filler line to pass the head.\n";
  Write("u.log", "ab\xE6\x97\xA5\xE6\x9C\xAC|\n"
                 "ab\xF0\x9F\x98\x80" "cd|\n"
                 "abe\xCC\x81" "cde|\n"
                 "\x1B[31mabc\x1B[1;44mdef\x1B[0m|\n"
                 "abq\xCC\x83\xE6\x97\xA5\xCC\x83" "c|\n" + filler +
                 "ab\xE9" "cde|\n");
  ASSERT_TRUE(Start("u.log", 60, 30, "LC_ALL=C.UTF-8 "));
  std::string s = WaitText("ab\xE6\x97\xA5\xE6\x9C\xAC|");
  const std::vector<std::string> rows = Rows(s);
  ASSERT_GE(rows.size(), 27u);
  EXPECT_EQ(rows[1].substr(0, 11), "ab\xE6\x97\xA5\xE6\x9C\xAC|") << s;
  EXPECT_EQ(rows[2].substr(0, 9), "ab\xF0\x9F\x98\x80" "cd|") << s;
  EXPECT_EQ(rows[3].substr(0, 8), "ab\xC3\xA9" "cde|") << s;   // the mark composed
  EXPECT_EQ(rows[4].substr(0, 7), "abcdef|") << s;                // the escapes hidden
  // Marks without a precomposed form, over a narrow and a wide character, take no column.
  EXPECT_EQ(rows[5].substr(0, 13), "abq\xCC\x83\xE6\x97\xA5\xCC\x83" "c|") << s;
  EXPECT_EQ(rows[26].substr(0, 8), "ab\xC3\xA9" "cde|") << s;  // the invalid byte as Latin-1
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

// On a UTF-8 terminal the prompts edit what is typed as characters: the search term shows as
// typed, Backspace takes one whole character, the search finds the text, and Ctrl+O opens a
// file whose name is UTF-8.
TEST_F(OrvaneInTmux, PromptsEditTypedUtf8AsCharacters) {
  std::string text = "first line\n";
  for (int i = 0; i < 60; ++i) text += "filler " + std::to_string(i) + "\n";
  Write("u.txt", text + "here: \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 world\n");
  Write("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt", "the other file\n");
  ASSERT_TRUE(Start("u.txt", 60, 20, "LC_ALL=C.UTF-8 "));
  WaitText("first line");
  auto bottom = [](const std::string& s) {  // the prompt's row, without trailing blanks
    const std::vector<std::string> rows = Rows(s);
    const std::string row = rows.empty() ? std::string() : rows.back();
    return row.substr(0, row.find_last_not_of(' ') + 1);
  };

  tmux->Text("/");
  WaitText("Search for");
  tmux->Text("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // "привет"
  std::string s = WaitText("Search for: \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  tmux->Keys("BSpace");
  s = Wait([&](const std::string& e) { return bottom(e) == "Search for: \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"; },
           "Backspace to take one character");
  tmux->Keys("Left");
  tmux->Text("\xD0\xB2");  // "в" before the last letter: "привве"
  Wait([&](const std::string& e) { return Has(bottom(e), "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB2\xD0\xB5"); },
       "a character inserted before the last");
  tmux->Keys("BSpace End");
  tmux->Text("\xD1\x82");
  tmux->Keys("Enter");
  bool ok = false;
  s = tmux->WaitFor([](const std::string& e) { return Has(e, "m\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\x1B"); },
                    &ok, 10000, true);
  EXPECT_TRUE(ok) << "no highlighted hit:\n" << s;

  tmux->Keys("C-o");
  WaitText("Open:");
  tmux->Text("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt");
  tmux->Keys("Enter");
  WaitText("the other file");
  s = Quit();
  EXPECT_TRUE(Has(s, "EXIT=0")) << s;
}

TEST_F(OrvaneInTmux, AFileThatCannotBeOpenedIsReportedWithExitCodeOne) {
  ASSERT_TRUE(Start("no-such-file.txt"));
  const std::string s = WaitText("MODES-END");
  EXPECT_TRUE(Has(s, "Could not open file: no-such-file.txt")) << s;
  EXPECT_TRUE(Has(s, "EXIT=1")) << s;
}

TEST_F(OrvaneInTmux, TheMenuBarWrapsLinesAndOpensTheAboutPage) {
  Write("long.txt", "start " + std::string(150, 'x') + " TAILEND\nsecond line\n");
  ASSERT_TRUE(Start("long.txt"));
  WaitText("start xxx");
  EXPECT_FALSE(Has(tmux->Screen(), "TAILEND"));
  tmux->Keys("F10");
  WaitText("File  Edit  Search  View  Parsers  Help");
  tmux->Keys("Right Right Right");
  WaitText("Wrap long lines");
  tmux->Keys("Down Enter");
  std::string s = WaitText("TAILEND");  // the rest of the line on the next rows
  EXPECT_FALSE(Has(s, "Parsers")) << "the menu is closed:\n" << s;

  // Help > About ..., closed by any key.
  tmux->Keys("F10 Left");
  WaitText("About ...");
  tmux->Keys("a");
  s = WaitText("Instruction path: ");
  EXPECT_TRUE(Has(s, "About Orvane")) << s;
  tmux->Keys("End");  // the licence notice is further down
  WaitText("PCRE2");
  tmux->Text("z");
  Wait([](const std::string& s) { return !Has(s, "About Orvane") && Has(s, "TAILEND"); }, "the About page to close");

  // Items a terminal has no use for answer on the status line.
  tmux->Keys("F10 Right");
  WaitText("Paste");
  tmux->Keys("Enter");
  WaitText("Copy with the terminal's own selection");
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
}

TEST_F(OrvaneInTmux, ThePreferencesFormChangesTheTabSize) {
  Write("tabs.txt", "a\tb\n");
  const fs::path settings = dir.path() / "config" / "orvane" / "SOFTWARE" / "Orvane.conf";
  auto stored = [&] {
    std::ifstream in(settings);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  ASSERT_TRUE(Start("tabs.txt"));
  WaitText("a       b");
  // File > Preferences, the Parsing section, its fourth control: the tab size.
  auto openTabSize = [&] {
    tmux->Keys("F10");
    WaitText("Preferences ...");
    tmux->Text("p");
    WaitText("Orvane Preferences");
    tmux->Keys("Down Down");
    WaitText("Tab size: [");
    tmux->Keys("Tab Tab Tab Tab");
  };
  openTabSize();
  tmux->Text("12");
  WaitText("Tab size: [12]");
  tmux->Keys("Tab Tab Tab Tab");  // leaves the number: Defaults, OK, Cancel, Apply
  tmux->Keys("Enter");            // Apply
  Wait([&](const std::string&) { return Has(stored(), "\"TabSize\" = dword:12"); }, "the settings file");
  tmux->Keys("Enter");  // OK, where the focus went when Apply greyed out
  WaitText("a           b");

  openTabSize();
  WaitText("Tab size: [12]");  // reopened, it shows the new value
  tmux->Text("3");
  WaitText("Tab size: [3]");
  tmux->Keys("Escape Escape");  // Cancel
  WaitText("a           b");
  EXPECT_TRUE(Has(stored(), "\"TabSize\" = dword:12")) << stored();
  EXPECT_TRUE(Has(Quit(), "EXIT=0"));
}

TEST_F(OrvaneInTmux, PagerKeysSearchCancelAndQuit) {
  std::string text;
  for (int n = 1; n <= 3000; ++n) text += n == 700 || n == 2500 ? "here is the Needle line\n" : GeneratedLine(n) + "\n";
  Write("pager.txt", text);
  Generate("big.txt", 100000);
  ASSERT_TRUE(Start("pager.txt big.txt"));
  WaitText(GeneratedLine(1));
  tmux->Text("/");
  WaitText("Search for:");
  tmux->Text("NEEDLE");
  tmux->Keys("Enter");
  WaitText("Next search from line 701.");
  tmux->Text("n");
  WaitText("Next search from line 2,501.");
  tmux->Text("?");
  WaitText("Search for:");
  tmux->Text("needle");
  tmux->Keys("Enter");
  std::string s = WaitText("Next search from line 699.");  // found upwards
  EXPECT_TRUE(Has(s, "up")) << s;

  // q ends this file; the next one gets a slow regular expression, which Ctrl+C cancels.
  tmux->Text("q");
  WaitText(GeneratedLine(1));
  tmux->Text("x/");
  WaitText("Search for:");
  tmux->Text("^(\\w+ ?){3,6}[0-9]$");
  tmux->Keys("Enter");
  WaitText("(Searching: ");
  tmux->Keys("C-c");
  s = Wait([](const std::string& s) { return !Has(s, "(Searching: "); }, "the search to stop");
  EXPECT_FALSE(Has(s, "Could not find")) << "cancelled, not finished:\n" << s;
  EXPECT_FALSE(Has(s, "EXIT=")) << s;
  tmux->Text("q");
  s = WaitText("MODES-END");
  EXPECT_TRUE(Has(s, "EXIT=0")) << s;
  EXPECT_TRUE(Has(s, "icanon echo")) << s;  // the terminal as it was
}

}  // namespace
}  // namespace orvane::viewer::test
