// The user's base folders on POSIX systems, after the XDG base directory rules.
#pragma once
#include <string>

namespace orvane::platform::posix {

// The user's home folder: $HOME, else the password database; empty when neither is known.
std::string HomeFolder();

// $<env> when it holds an absolute path, else <home>/<underHome>; empty when there is no home.
// Used for XDG_CONFIG_HOME (".config") and XDG_CACHE_HOME (".cache").
std::string XdgBaseFolder(const char* env, const char* underHome);

// Creates a folder and its missing parents with the given mode. True when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

}  // namespace orvane::platform::posix
