// UTF-8 <-> UTF-16 conversion for the wide Win32 API.
#pragma once
#include <string>

namespace orvane::platform::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

}  // namespace orvane::platform::win32
