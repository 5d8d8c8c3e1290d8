// The Explorer integration switch: writes the context-menu library beside the program and
// registers it for every file, or removes the registration.
//
// The entries go to the current user's classes (HKEY_CURRENT_USER\Software\Classes), which
// Explorer merges into HKEY_CLASSES_ROOT and a normal user may write; removal also tries the
// machine-wide entries an installation with administrator rights may have made. The library
// written is the one matching the system's Explorer (64-bit on a 64-bit system).
#pragma once
#include <string>

namespace orvane::desktop {

inline constexpr const char* kShellLibraryName = "OrvaneShell.dll";
inline constexpr const char* kHandlerKey = "*\\shellex\\ContextMenuHandlers\\Orvane";
inline constexpr const char* kProgramHandlersKey = "Orvane\\ShellEx\\ContextMenuHandlers";
inline constexpr const char* kUserClassesKey = "Software\\Classes\\";

// True when Explorer sees the handler (the merged HKEY_CLASSES_ROOT view, or the per-user
// entries where the system does not merge them).
bool IsShellIntegrationInstalled();

// on: writes the library (when it can) and the five registry entries, true when all five were
// written. off: deletes the entries (the library stays), true when Explorer no longer sees the
// handler. Both tell the shell that associations changed.
bool SetShellIntegration(bool on);

// The path the library is written to: the program's folder + "\OrvaneShell.dll".
std::string ShellLibraryPath();

}  // namespace orvane::desktop
