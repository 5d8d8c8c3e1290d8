#include "console/term/terminal_raw_mode.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orvane::console {

namespace {

// The one raw mode of the process, kept in plain globals so the signal handler can reach them.
// g_active is the hand-over flag: whoever clears it first (Restore, exit, a signal) restores.
struct Saved {
  int fd = -1;
  termios original{};
  char leave[64] = {};
  std::size_t leaveLength = 0;
};
Saved g_saved;
std::atomic<bool> g_active{false};
bool g_atexitRegistered = false;

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// Async-signal-safe: tcsetattr and write only.
void RestoreTerminal() {
  if (!g_active.exchange(false)) return;
  if (g_saved.leaveLength) (void)!::write(g_saved.fd, g_saved.leave, g_saved.leaveLength);
  ::tcsetattr(g_saved.fd, TCSAFLUSH, &g_saved.original);
}

void OnFatalSignal(int signal) {
  RestoreTerminal();
  // Die the way the signal meant: default action, raised again once this handler returns.
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnExit() { RestoreTerminal(); }

void InstallHandlers() {
  for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    // A signal the process was told to ignore (SIGHUP under nohup) stays ignored.
    sigaction(kFatalSignals[i], nullptr, &g_previous[i]);
    if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
}

}  // namespace

TerminalRawMode::TerminalRawMode(int fd, const std::string& leaveSequence) {
  if (g_active) return;
  termios original{};
  if (::tcgetattr(fd, &original) != 0) return;
  g_saved.fd = fd;
  g_saved.original = original;
  g_saved.leaveLength = std::min(leaveSequence.size(), sizeof g_saved.leave - 1);
  std::memcpy(g_saved.leave, leaveSequence.data(), g_saved.leaveLength);
  if (!g_atexitRegistered) {
    std::atexit(OnExit);
    g_atexitRegistered = true;
  }
  InstallHandlers();
  g_active = true;

  termios raw = original;
  cfmakeraw(&raw);
  raw.c_oflag |= OPOST | ONLCR;  // keep "\n" meaning a new line for anything printed meanwhile
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
    g_active = false;
    RemoveHandlers();
    return;
  }
  active_ = true;
}

TerminalRawMode::~TerminalRawMode() { Restore(); }

void TerminalRawMode::Restore() {
  if (!active_) return;
  active_ = false;
  RestoreTerminal();
  RemoveHandlers();
}

}  // namespace orvane::console
