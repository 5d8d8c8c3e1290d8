// Last-resort reporting for errors that end the process: a message box with no owner window
// on Windows, the standard error stream elsewhere.
#pragma once
#include <string>

namespace orvane::platform {

// Shows text under caption and returns when the user has dismissed it (OK button only).
void ShowFatalMessage(const std::string& text, const std::string& caption);

// Ends the process at once with the given exit code; no destructors or atexit handlers run.
// (POSIX keeps only the low 8 bits of the code.)
[[noreturn]] void ExitProcessNow(int code);

}  // namespace orvane::platform
