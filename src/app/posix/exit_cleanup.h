// What must not outlive the process on any way out: the capture files and the
// terminal's raw mode. Normal ends clean up in order; this module covers the others: exit(),
// fatal signals (SIGHUP, SIGINT, SIGTERM, a crash) and the fatal-error path of worker threads,
// which ends the process without running destructors.
//
// Signal safety: the handler only unlinks names kept in static buffers, writes the terminal's
// leave bytes and restores its mode, then lets the signal do what it was going to do.
#pragma once
#include <string>

namespace orvane::app::posix {

// Registers a file to delete on an abnormal end (a capture file, before its thread starts
// writing) and returns its slot; -1 when the name is too long or every slot is taken.
int AddFileToDeleteOnExit(const std::string& path);
// Forgets the file of a slot (after it was deleted normally); -1 does nothing.
void ForgetFileToDeleteOnExit(int slot);
// Deletes every registered file now and forgets them.
void DeleteFilesToDeleteOnExit();

// Installs the signal handlers in front of whatever handles the fatal signals now (the raw
// mode's restorer among them), so both run. Call again after the raw mode was (re)entered,
// which replaces the handlers.
void InstallExitCleanupHandlers();

// Routes fatal error messages (worker threads, the console) through the cleanup: the terminal
// is restored and the file deleted first, so the message shows on the normal screen.
void InstallFatalMessageCleanup(void (*restoreTerminal)());

}  // namespace orvane::app::posix
