// std::filesystem paths from and to the UTF-8 strings the program passes around, so that any
// file name works on every platform (on Windows a narrow path would go through the ANSI code
// page).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::platform {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace orvane::platform
