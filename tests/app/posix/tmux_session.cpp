/*
 * Drives a private tmux server for terminal tests. The constructor builds a command prefix `tmux_`
 * that names a socket and a config file in the given folder. Each method appends a tmux subcommand
 * aimed at the session named "t" and runs it through the shell with `std::system`, or through
 * `CommandOutput` when it needs the pane's text. `Start` must come first: it launches a gated
 * shell line and releases it only once its marker shows on the screen. `WaitFor` polls `Screen`
 * until a predicate holds or time runs out, and the destructor kills the whole server.
 */
#include "app/posix/tmux_session.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/clock.h"
#include "support/command_output.h"

namespace orvane::viewer::test {

namespace {

std::string Output(const std::string& command) { return orvane::test::CommandOutput(command); }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it, so `it's`
  // becomes `'it'\''s'`.
  for (char ch : text) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

namespace {

// Each session gets a socket of its own, so a session started right after another in the same
// folder never meets the server that is still going away.
std::string NextSocketName() {
  static std::atomic<int> next{0};
  // The counter is atomic, so sessions built on different threads still get distinct names; the
  // first one is `tmux-0.sock`.
  return "tmux-" + std::to_string(next++) + ".sock";
}

}  // namespace

// `env -u TMUX` drops the variable that tmux sets inside its own panes, so the command behaves the
// same whether or not the tests themselves run inside tmux.
TmuxSession::TmuxSession(const std::filesystem::path& folder)
    : folder_(folder),
      tmux_("env -u TMUX tmux -S " + ShellQuote((folder / NextSocketName()).string()) + " -f " +
            ShellQuote((folder / "tmux.conf").string()) + " ") {
  // No status line, so the pane is exactly the window; a pane whose program ended stays.
  std::ofstream(folder / "tmux.conf") << "set -g status off\nset -g remain-on-exit on\n";
}

// The result is ignored and the output discarded, because the server may already be gone.
TmuxSession::~TmuxSession() { Run(tmux_ + "kill-server >/dev/null 2>&1"); }

bool TmuxSession::Start(const std::string& commandLine, int columns, int rows) {
  // The counter gives every started pane its own go-file, so a leftover file from an earlier
  // `Start` in the same folder cannot release a new pane early.
  static std::atomic<int> next{0};
  const std::filesystem::path go = folder_ / ("pane-go-" + std::to_string(next++));
  // The marker ends in `\r`, so the cursor returns to column 0 and `\033[K` later erases the
  // marker's line before the command prints anything.
  const std::string gated = "printf 'PANE-UP\\r'; until [ -e " + ShellQuote(go.string()) +
                            " ]; do sleep 0.02; done; printf '\\033[K'; " + commandLine;
  // `-d` keeps the new session detached, and the gated line is quoted so tmux gets it as one
  // argument.
  if (!Run(tmux_ + "new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
           ShellQuote(gated)))
    return false;
  // This wait allows 30 s instead of the 10 s default, because starting a new server and shell can
  // be slow.
  if (!WaitForText("PANE-UP", 30000)) return false;
  { std::ofstream created(go); }
  return true;
}

void TmuxSession::Keys(const std::string& keyNames) { Run(tmux_ + "send-keys -t t " + keyNames); }

void TmuxSession::Text(const std::string& literal) { Run(tmux_ + "send-keys -t t -l " + ShellQuote(literal)); }

bool TmuxSession::Resize(int columns, int rows) {
  return Run(tmux_ + "resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::Screen(bool escapes) {
  return Output(tmux_ + "capture-pane -p " + (escapes ? "-e " : "") + "-t t 2>/dev/null");
}

std::string TmuxSession::ScreenWithHistory() {
  return Output(tmux_ + "capture-pane -p -S - -t t 2>/dev/null");
}

std::string TmuxSession::WaitFor(const std::function<bool(const std::string&)>& done, bool* ok,
                                 std::uint32_t timeoutMs, bool escapes) {
  const std::uint32_t start = platform::TickCount();
  std::string screen;
  for (;;) {
    screen = Screen(escapes);
    // The predicate is tested before the deadline, so a screen that already matches succeeds even
    // with a timeout of 0.
    if (done(screen)) {
      *ok = true;
      return screen;
    }
    if (platform::TickCount() - start > timeoutMs) {
      *ok = false;
      return screen;
    }
    platform::SleepMs(50);
  }
}

bool TmuxSession::WaitForText(const std::string& text, std::uint32_t timeoutMs) {
  bool ok = false;
  // The returned screen is discarded; only the success flag is reported.
  WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, &ok, timeoutMs);
  return ok;
}

}  // namespace orvane::viewer::test
