// What must not outlive the process on any way out: the standard-input capture file and the
// terminal's raw mode. Normal ends clean up in order; this module covers the others: exit(),
// fatal signals (SIGHUP, SIGINT, SIGTERM, a crash) and the fatal-error path of worker threads,
// which ends the process without running destructors.
//
// Signal safety: the handler only unlinks a name kept in a static buffer, writes the terminal's
// leave bytes and restores its mode, then lets the signal do what it was going to do.
#pragma once
#include <string>

namespace orvane::app::posix {

// The file to delete on an abnormal end; empty to forget it. Set before the capture thread
// starts writing, cleared after the file was deleted normally.
void SetFileToDeleteOnExit(const std::string& path);
// Deletes the registered file now (if any) and forgets it.
void DeleteFileToDeleteOnExit();

// Installs the signal handlers in front of whatever handles the fatal signals now (the raw
// mode's restorer among them), so both run. Call again after the raw mode was (re)entered,
// which replaces the handlers.
void InstallExitCleanupHandlers();

// Routes fatal error messages (worker threads, the console) through the cleanup: the terminal
// is restored and the file deleted first, so the message shows on the normal screen.
void InstallFatalMessageCleanup(void (*restoreTerminal)());

}  // namespace orvane::app::posix
