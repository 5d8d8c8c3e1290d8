// Drives the terminal program inside a private tmux server (its socket lives in the test's
// temporary folder): start a command in a pane of a given size, send keys, read the screen,
// resize, and wait for the screen to show something (polling with a deadline).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orvane::viewer::test {

bool TmuxAvailable();
// The argument quoted for the shell.
std::string ShellQuote(const std::string& text);

class TmuxSession {
 public:
  // folder: where the socket lives (the test's temporary folder).
  explicit TmuxSession(const std::filesystem::path& folder);
  ~TmuxSession();  // ends the server and everything in it
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs a shell command line in a new pane of columns x rows. The pane's shell first shows a
  // marker and waits: the command starts only once the marker is on the screen, so nothing is
  // sent to the pane or read from it before the pane is up (the marker is then wiped).
  // False when the pane did not come up.
  bool Start(const std::string& commandLine, int columns, int rows);
  // tmux key names or literal text (-l), one send-keys call each.
  void Keys(const std::string& keyNames);
  void Text(const std::string& literal);
  bool Resize(int columns, int rows);

  // The pane's text, rows separated by "\n" (escapes: with the colour sequences).
  std::string Screen(bool escapes = false);
  // The pane's history and screen together. tmux may move the first lines into the history
  // when it settles a new pane's size while a program shows its alternate screen.
  std::string ScreenWithHistory();
  // Polls the screen until done(screen) or the deadline; returns the last screen seen and
  // sets *ok.
  std::string WaitFor(const std::function<bool(const std::string&)>& done, bool* ok,
                      std::uint32_t timeoutMs = 10000, bool escapes = false);
  // Shorthand: waits until the screen contains text.
  bool WaitForText(const std::string& text, std::uint32_t timeoutMs = 10000);

 private:
  std::filesystem::path folder_;
  std::string tmux_;  // "tmux -S socket -f /dev/null " with the environment cleaned
};

}  // namespace orvane::viewer::test
