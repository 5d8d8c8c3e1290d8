// The per-user settings store: named, typed values grouped under key paths. On Windows this is
// the registry below HKEY_CURRENT_USER; on POSIX one human-readable text file per key path in
// the user's configuration folder, replaced atomically on every write.
//
// The value type vocabulary is the registry's: the four types the settings use have their
// registry codes below; any other code read from the store is passed on unchanged so that
// callers can skip it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform {

// Registry value type codes.
inline constexpr std::uint32_t kStoreSz = 1;       // text (REG_SZ)
inline constexpr std::uint32_t kStoreBinary = 3;   // raw bytes (REG_BINARY)
inline constexpr std::uint32_t kStoreDword = 4;    // 32-bit little-endian number (REG_DWORD)
inline constexpr std::uint32_t kStoreQword = 11;   // 64-bit little-endian number (REG_QWORD)

// One stored value. `data` holds the value's bytes as the registry keeps them: kStoreDword 4
// bytes and kStoreQword 8 bytes, little-endian; kStoreSz UTF-8 text followed by its terminating
// NUL; every other type raw bytes.
struct StoreValue {
  std::string name;
  std::uint32_t type = 0;
  std::string data;
};

// Where key paths live.
struct SettingsRoot {
  enum class Kind {
    kNone,         // no location: every operation fails
    kCurrentUser,  // HKEY_CURRENT_USER; POSIX: $XDG_CONFIG_HOME/orvane (default ~/.config/orvane)
    kFolder,       // POSIX file store below `folder` (tests); the registry has no such root
  };
  Kind kind = Kind::kNone;
  std::string folder;

  static SettingsRoot CurrentUser() { return {Kind::kCurrentUser, {}}; }
  static SettingsRoot Folder(std::string path) { return {Kind::kFolder, std::move(path)}; }
  bool IsSet() const { return kind != Kind::kNone; }
};

// Reads every value of root \ path, in the store's enumeration order. Returns false, with
// `values` empty, when the key does not exist or cannot be read completely. The POSIX store
// skips lines it cannot understand and loads the rest.
bool ReadSettingsKey(const SettingsRoot& root, const std::string& path,
                     std::vector<StoreValue>* values);

// Creates root \ path if needed and writes the given values into it. Values already in the key
// that are not named here stay as they are. A value that cannot be written is skipped; the result
// is false only when the key itself cannot be created or opened (POSIX: when the new file could
// not be written completely, in which case the previous file is left untouched).
bool WriteSettingsKey(const SettingsRoot& root, const std::string& path,
                      const std::vector<StoreValue>& values);

// Removes root \ path with all its values (and subkeys). True when it no longer exists.
bool DeleteSettingsKey(const SettingsRoot& root, const std::string& path);

}  // namespace orvane::platform
