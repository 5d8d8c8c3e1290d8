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

}  // namespace orvane::platform
