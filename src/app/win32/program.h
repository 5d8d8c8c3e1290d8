// The Windows program from its entry to its end: the processor's copy extensions, the
// program's path in the registry for the Explorer command, the open-file dialog when no file
// is named, and the window.
#pragma once
#include <string>

namespace orvane::app::win32 {

inline constexpr const char* kOpenDialogTitle = "Open (Orvane)";
inline constexpr const char* kUnhandledCaption = "Unhandled C++ Exception";
inline constexpr const char* kUnknownExceptionText = "(unknown exception type)";

// Writes the program's full path as "LastEXEPath" under HKEY_CURRENT_USER "SOFTWARE\Orvane"
// (errors ignored).
void WriteLastExePath();

// Everything the entry does apart from catching what escapes. Returns the exit code (0).
int RunProgram(const std::string& commandLine, int showCommand);

}  // namespace orvane::app::win32
