// Starting other programs through the shell: the external editor and further windows of this
// program.
#pragma once
#include <windows.h>

#include <string>

namespace orvane::viewer::win32 {

// The shell's "open" verb on program with parameters, working directory ".", shown normally,
// owned by the window. Returns the shell's result (above 32 is success).
int ShellOpen(HWND owner, const std::string& program, const std::string& parameters);

// Starts another process of this program (its own path, at most 2048 characters) with the
// parameters. True when the shell reported success.
bool LaunchNewWindow(HWND owner, const std::string& parameters);

}  // namespace orvane::viewer::win32
