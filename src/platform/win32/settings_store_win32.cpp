// The Windows settings store: registry keys below HKEY_CURRENT_USER. Names and REG_SZ texts
// go through the wide registry functions, converted from and to UTF-8; the data of every other
// type is passed through unchanged.
#include <windows.h>

#include "platform/settings_store.h"
#include "platform/win32/wide.h"

namespace orvane::platform {
namespace {

HKEY RootKey(const SettingsRoot& root) {
  return root.kind == SettingsRoot::Kind::kCurrentUser ? HKEY_CURRENT_USER : nullptr;
}

// REG_SZ data (UTF-16, possibly without its NUL) as UTF-8 text followed by a NUL.
std::string SzToUtf8(const BYTE* data, DWORD size) {
  std::wstring text;
  for (DWORD i = 0; i + 1 < size; i += 2) {
    wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (c == L'\0') break;
    text += c;
  }
  std::string out = win32::Narrow(text);
  out += '\0';
  return out;
}

}  // namespace

bool ReadSettingsKey(const SettingsRoot& root, const std::string& path,
                     std::vector<StoreValue>* values) {
  values->clear();
  HKEY rootKey = RootKey(root);
  if (!rootKey) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(rootKey, win32::Widen(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }
  std::vector<wchar_t> name(longestName + 1);
  std::vector<BYTE> data(longestData + 1);  // one spare byte: never a zero-length buffer
  for (DWORD index = 0; index < count; ++index) {
    DWORD nameLength = longestName + 1;
    DWORD dataSize = longestData;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(),
                      &dataSize) != ERROR_SUCCESS) {
      values->clear();
      RegCloseKey(key);
      return false;
    }
    StoreValue value;
    value.name = win32::Narrow(std::wstring(name.data(), nameLength));
    value.type = type;
    if (type == REG_SZ)
      value.data = SzToUtf8(data.data(), dataSize);
    else
      value.data.assign(reinterpret_cast<const char*>(data.data()), dataSize);
    values->push_back(std::move(value));
  }
  RegCloseKey(key);
  return true;
}

bool WriteSettingsKey(const SettingsRoot& root, const std::string& path,
                      const std::vector<StoreValue>& values) {
  HKEY rootKey = RootKey(root);
  if (!rootKey) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(rootKey, win32::Widen(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  for (const StoreValue& value : values) {
    std::wstring name = win32::Widen(value.name);
    if (value.type == kStoreSz) {
      std::wstring text = win32::Widen(value.data.substr(0, value.data.find('\0')));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    } else {
      RegSetValueExW(key, name.c_str(), 0, value.type,
                     reinterpret_cast<const BYTE*>(value.data.data()),
                     static_cast<DWORD>(value.data.size()));
    }
    // A value that cannot be written is skipped; the others still go in.
  }
  RegCloseKey(key);
  return true;
}

bool DeleteSettingsKey(const SettingsRoot& root, const std::string& path) {
  HKEY rootKey = RootKey(root);
  if (!rootKey || path.empty()) return false;
  LONG rc = RegDeleteTreeW(rootKey, win32::Widen(path).c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace orvane::platform
