// The window of the Windows program: builds the Viewer and the console window, sorts the
// command line, captures standard input when no file is named, and runs one file view after
// another in the window, each on a viewer thread of its own, while this thread runs the
// window's message loop.
//
// Threads: RunWindow runs on the start-up thread, which owns the window. The process-wide next
// file and its flag live in the Viewer (nextFileName, openAnother); they are read here only
// after the viewer thread has ended.
#pragma once
#include <string>

namespace orvane::app::win32 {

// The window's title before a file is shown.
inline constexpr const char* kWindowName = "Orvane 1.0";

// Runs one window until its last file view has ended. Returns 0.
int RunWindow(const std::string& commandLine, int showCommand);

}  // namespace orvane::app::win32
