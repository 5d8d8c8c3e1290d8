/*
 * Locates the user's home, the XDG base folders and the default hive folder, creates chains of
 * folders and makes relative paths absolute. HomeFolder prefers $HOME over the password database,
 * and the folder builders that use it fall back when no home is found.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/user_dirs_posix.h"

namespace orvane::platform {

namespace posix {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // sysconf may report no limit (-1); a 16384-byte buffer then holds the passwd strings.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string XdgBaseFolder(const char* env, const char* underHome) {
  const char* value = std::getenv(env);
  if (value && value[0] == '/') return value;  // relative values are ignored, as the rules say
  std::string home = HomeFolder();
  if (home.empty()) return {};
  if (home.back() != '/') home += '/';
  return home + underHome;
}

// Parents are created first by recursing on the text before the last slash. An existing path
// succeeds only as a folder, and EEXIST from a racing creator also counts when a folder stands
// there.
bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode))
    return false;
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace posix

std::string DefaultHiveFolder() {
  std::string cache = posix::XdgBaseFolder("XDG_CACHE_HOME", ".cache");
  // No home at all: a per-user folder below /tmp is still absolute and usable.
  if (cache.empty()) return "/tmp/orvane-" + std::to_string(getuid()) + "/hive";
  if (cache.back() != '/') cache += '/';
  return cache + "orvane/hive";
}

char PathSeparator() { return '/'; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> folder(4096);
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles until the folder
  // fits; any other error returns the path unchanged.
  while (!::getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE) return path;
    folder.resize(folder.size() * 2);
  }
  std::string absolute = folder.data();
  if (absolute.back() != '/') absolute += '/';
  // A leading "./" is dropped, so "./a" becomes "<cwd>/a".
  return absolute + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

}  // namespace orvane::platform
