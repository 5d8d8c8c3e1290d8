// Font lookup of the GDI console window.
#pragma once
#include <windows.h>

namespace orvane::console {

// Looks for a fixed-pitch font of the face (case-insensitive) among all character sets; prefers
// the OEM character set, then ANSI, then the first found. False when the face is not installed.
bool FindFontInfo(HDC dc, const char* face, LOGFONTA* found);

}  // namespace orvane::console
