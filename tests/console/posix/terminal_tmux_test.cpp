// The terminal driver painting into a real terminal: this test binary, started again inside a
// detached tmux session as the painter, paints a known scene (colours, scrolls, a resize), and
// the test compares what tmux shows with the console's own grid.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/term/terminal_output_driver.h"
#include "console/term/terminal_raw_mode.h"
#include "platform/clock.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace orvane::console {
namespace {

namespace fs = std::filesystem;

// The scene: more lines than fit (whole-grid scrolls), varied colours and underline, Latin-1
// text, then a sub-rectangle moved right and down (the general scroll) and a label.
void PaintScene(Console& c) {
  static const ColorRef kForegrounds[] = {0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF8000};
  static const ColorRef kBackgrounds[] = {0x000000, 0x402000, 0x004040};
  c.SetAttribute(0);
  c.SetForeground(0xC0C0C0);
  c.SetBackground(0x000000);
  c.ClearRegion();
  const int lines = c.Height() + 2;
  for (int i = 0; i < lines; ++i) {
    c.SetForeground(kForegrounds[i % 4]);
    c.SetBackground(kBackgrounds[i % 3]);
    c.SetAttribute(i % 5 == 0 ? 1 : 0);
    c.Printf("line %d %s", i, i % 2 ? "caf\xe9" : "-");
    c.WriteString("\n");
  }
  c.ScrollRect(2, 1, 1, 1, c.Width() / 2, c.Height() / 2);
  c.GotoXY(c.Width() - 6, 0);
  c.SetForeground(0x00FFFF);
  c.SetAttribute(0);
  c.WriteString("END");
}

bool WaitForFile(const fs::path& file, std::uint32_t timeoutMs) {
  const std::uint32_t start = platform::TickCount();
  while (!fs::exists(file)) {
    if (platform::TickCount() - start > timeoutMs) return false;
    platform::SleepMs(20);
  }
  return true;
}

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

bool TerminalSize(int* columns, int* rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
  *columns = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

// The painter: runs inside tmux only (the test below starts it there).
TEST(TerminalPainter, DISABLED_PaintDemo) {
  const char* dirText = std::getenv("ORVANE_PAINT_DIR");
  if (!dirText) GTEST_SKIP() << "started by TerminalInTmux only";
  const fs::path dir(dirText);
  int columns = 0, rows = 0;
  ASSERT_TRUE(TerminalSize(&columns, &rows));
  TerminalRawMode raw(STDIN_FILENO, "\x1b[0m\x1b[?25h");
  TerminalOutputDriver driver(TerminalOutputDriver::FileSink(STDOUT_FILENO),
                              TerminalOutputDriver::ColorModeFromEnvironment());
  Console c(nullptr, columns, rows);
  c.SetOutputDriver(&driver);
  PaintScene(c);
  Touch(dir / "painted1");
  ASSERT_TRUE(WaitForFile(dir / "resized", 30000));
  int newColumns = columns, newRows = rows;
  for (int i = 0; i < 250 && newColumns == columns && newRows == rows; ++i) {
    platform::SleepMs(20);
    TerminalSize(&newColumns, &newRows);
  }
  ASSERT_TRUE(c.Resize(newColumns, newRows, true));
  PaintScene(c);
  Touch(dir / "painted2");
  WaitForFile(dir / "quit", 30000);
}

struct ShownCell {
  std::uint32_t ch = ' ';
  ColorRef fg = 0, bg = 0;
  bool colored = false;
  bool underline = false;
};

// Parses `tmux capture-pane -p -e` output: text with SGR sequences, one line per row.
std::vector<std::vector<ShownCell>> ParseCapture(const std::string& text) {
  std::vector<std::vector<ShownCell>> rows(1);
  ShownCell pen;
  bool fgSet = false, bgSet = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
    } else if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> p;
        std::string params = text.substr(i + 2, end - i - 2);
        std::size_t at = 0;
        do {
          const std::size_t semi = params.find(';', at);
          p.push_back(std::atoi(params.substr(at, semi - at).c_str()));
          at = semi == std::string::npos ? semi : semi + 1;
        } while (at != std::string::npos);
        for (std::size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) {
            pen = ShownCell{};
            fgSet = bgSet = false;
          } else if (p[k] == 4) {
            pen.underline = true;
          } else if (p[k] == 24) {
            pen.underline = false;
          } else if (p[k] == 39) {
            fgSet = false;
          } else if (p[k] == 49) {
            bgSet = false;
          } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            const ColorRef c = static_cast<ColorRef>(p[k + 2] | (p[k + 3] << 8) | (p[k + 4] << 16));
            (p[k] == 38 ? pen.fg : pen.bg) = c;
            (p[k] == 38 ? fgSet : bgSet) = true;
            k += 4;
          }
        }
      }
      i = end + 1;
    } else {
      std::uint32_t cp = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (extra) cp = b & (0x3F >> extra);
      ++i;
      for (; extra > 0 && i < text.size(); --extra, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ShownCell cell = pen;
      cell.ch = cp;
      cell.colored = fgSet && bgSet;
      rows.back().push_back(cell);
    }
  }
  return rows;
}

std::string Output(const std::string& command) { return orvane::test::CommandOutput(command); }

// The pane once tmux has taken in all the painter wrote: the painter's file only says that it
// has written, so the screen is read until it stays the same for a few reads (or 10 s pass).
std::string SettledCapture(const std::string& tmux) {
  std::string last = Output(tmux + "capture-pane -p -e -t paint");
  const std::uint32_t start = platform::TickCount();
  for (int same = 0; same < 3 && platform::TickCount() - start < 10000;) {
    platform::SleepMs(50);
    std::string now = Output(tmux + "capture-pane -p -e -t paint");
    same = now == last ? same + 1 : 0;
    last = std::move(now);
  }
  return last;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// Compares the tmux screen with the grid of a console that painted the same scene.
void ExpectScreenShowsScene(const std::string& capture, int columns, int rows) {
  Console expected(nullptr, columns, rows);
  PaintScene(expected);
  const auto shown = ParseCapture(capture);
  ASSERT_GE(shown.size(), static_cast<std::size_t>(rows)) << capture;
  int mismatches = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const Cell& want = *expected.CellAt(x, y);
      const bool captured = static_cast<std::size_t>(x) < shown[y].size();
      // tmux leaves out trailing blanks of a line; those cells must be blank in the grid.
      const ShownCell got = captured ? shown[y][x] : ShownCell{};
      const bool same = got.ch == want.character &&
                        (!captured || (got.colored && got.fg == want.colors.foreground &&
                                       got.bg == want.colors.background &&
                                       got.underline == (want.colors.attribute != 0)));
      if (!same && ++mismatches <= 5)
        ADD_FAILURE() << "cell " << x << "," << y << " shows U+" << std::hex << got.ch << " fg "
                      << got.fg << " bg " << got.bg << " ul " << got.underline << ", grid has U+"
                      << want.character << " fg " << want.colors.foreground << " bg "
                      << want.colors.background << " attr " << want.colors.attribute;
    }
  }
}

TEST(TerminalInTmux, PaintsTheGridIntoARealTerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  // A private server whose socket lives (and goes) with the temporary folder.
  const std::string tmux =
      "env -u TMUX tmux -S " + Quote((dir.path() / "tmux.sock").string()) + " -f /dev/null ";
  const std::string painter = "env COLORTERM=truecolor ORVANE_PAINT_DIR=" +
                              Quote(dir.path().string()) + " " +
                              Quote(fs::read_symlink("/proc/self/exe").string()) +
                              " --gtest_also_run_disabled_tests"
                              " --gtest_filter=TerminalPainter.DISABLED_PaintDemo";
  ASSERT_EQ(std::system((tmux + "new-session -d -s paint -x 40 -y 12 " + Quote(painter)).c_str()), 0);
  struct Cleanup {
    std::string tmux;
    ~Cleanup() { (void)!std::system((tmux + "kill-server >/dev/null 2>&1").c_str()); }
  } cleanup{tmux};

  ASSERT_TRUE(WaitForFile(dir.path() / "painted1", 30000)) << "the painter did not paint";
  ExpectScreenShowsScene(SettledCapture(tmux), 40, 12);

  ASSERT_EQ(std::system((tmux + "resize-window -t paint -x 50 -y 14").c_str()), 0);
  Touch(dir.path() / "resized");
  ASSERT_TRUE(WaitForFile(dir.path() / "painted2", 30000)) << "the painter did not repaint";
  ExpectScreenShowsScene(SettledCapture(tmux), 50, 14);
  Touch(dir.path() / "quit");
}

}  // namespace
}  // namespace orvane::console
