// Well-known folders of the program.
#pragma once
#include <string>

namespace orvane::platform {

// The default folder of the index hive (UTF-8). Windows: "<application data>\Orvane", else
// "<documents>\Orvane", else the program folder, else "C:\Orvane". POSIX:
// $XDG_CACHE_HOME/orvane/hive (default ~/.cache/orvane/hive). The folder is not created here.
std::string DefaultHiveFolder();

// The separator between the parts of a file path ('\\' on Windows, '/' elsewhere).
char PathSeparator();

// The path made absolute against the current folder (UTF-8), without resolving links and
// without asking whether it exists. An absolute path starts with "/" (POSIX) or a drive or
// two backslashes (Windows), so a program handed one never reads it as an option or a command. An
// empty path, or one that cannot be made absolute, comes back unchanged.
std::string AbsolutePath(const std::string& path);

}  // namespace orvane::platform
