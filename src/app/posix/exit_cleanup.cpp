#include "app/posix/exit_cleanup.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/message_box.h"

namespace orvane::app::posix {

namespace {

// The registered files, one per slot; have[i] == 0 means slot i is free. Written by the owner
// threads only while no signal handler can observe a half-written name (have[i] is set after
// the name is complete and cleared before it changes).
constexpr int kSlots = 8;
char g_paths[kSlots][4096];
volatile std::sig_atomic_t g_have[kSlots] = {};
std::mutex g_slotLock;  // serialises Add and Forget (never taken by a handler)
bool g_atexitRegistered = false;

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                            SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_next[kSignalCount];  // what ran before this module's handler was installed

void (*g_restoreTerminal)() = nullptr;

void UnlinkNow() {
  for (int i = 0; i < kSlots; ++i) {
    if (g_have[i]) {
      g_have[i] = 0;
      ::unlink(g_paths[i]);
    }
  }
}

void OnSignal(int signal) {
  UnlinkNow();
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] != signal) continue;
    const struct sigaction& next = g_next[i];
    if (!(next.sa_flags & SA_SIGINFO) && next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN &&
        next.sa_handler != OnSignal) {
      next.sa_handler(signal);  // the raw mode's restorer: it re-raises with the default action
      return;
    }
  }
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnExit() { UnlinkNow(); }

void FatalMessage(const char* text, const char* caption) {
  if (g_restoreTerminal) g_restoreTerminal();
  UnlinkNow();
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
}

}  // namespace

int AddFileToDeleteOnExit(const std::string& path) {
  if (path.empty() || path.size() >= sizeof g_paths[0]) return -1;
  std::lock_guard<std::mutex> hold(g_slotLock);
  for (int i = 0; i < kSlots; ++i) {
    if (g_have[i]) continue;
    std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
    if (!g_atexitRegistered) {
      std::atexit(OnExit);
      g_atexitRegistered = true;
    }
    g_have[i] = 1;
    return i;
  }
  return -1;
}

void ForgetFileToDeleteOnExit(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  std::lock_guard<std::mutex> hold(g_slotLock);
  g_have[slot] = 0;
}

void DeleteFilesToDeleteOnExit() { UnlinkNow(); }

void InstallExitCleanupHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == OnSignal) continue;
    // A signal the process was told to ignore (SIGHUP under nohup) stays ignored: the end of
    // the terminal is noticed by the key reader instead.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    g_next[i] = current;
    sigaction(kSignals[i], &action, nullptr);
  }
}

void InstallFatalMessageCleanup(void (*restoreTerminal)()) {
  g_restoreTerminal = restoreTerminal;
  platform::SetErrorMessageHook(FatalMessage);
}

}  // namespace orvane::app::posix
