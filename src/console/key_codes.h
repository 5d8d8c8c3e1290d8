// The input byte vocabulary: plain characters arrive as their bytes, the Escape key as two ESC
// bytes, cursor and function keys as ESC [ letter, Delete as 0x7F.
#pragma once

namespace orvane::console::keys {

inline constexpr unsigned char kCtrlA = 0x01;
inline constexpr unsigned char kCtrlS = 0x13;
inline constexpr unsigned char kBackspace = 0x08;
inline constexpr unsigned char kTab = 0x09;
inline constexpr unsigned char kLineFeed = 0x0A;
inline constexpr unsigned char kEnter = 0x0D;
inline constexpr unsigned char kEsc = 0x1B;
inline constexpr unsigned char kCsi = '[';  // second byte of a key sequence
inline constexpr unsigned char kDelete = 0x7F;

// Final letters of ESC [ letter.
inline constexpr unsigned char kUp = 'A';
inline constexpr unsigned char kDown = 'B';
inline constexpr unsigned char kRight = 'C';
inline constexpr unsigned char kLeft = 'D';
inline constexpr unsigned char kEnd = 'F';
inline constexpr unsigned char kPageDown = 'G';
inline constexpr unsigned char kHome = 'H';
inline constexpr unsigned char kPageUp = 'I';
inline constexpr unsigned char kInsert = 'L';
// Shift+Tab.
inline constexpr unsigned char kBackTab = 'Z';
// A mouse click: the console holds where (Console::TakeMouseClick). Readers that have no use
// for clicks skip the sequence like any other key they do not know.
inline constexpr unsigned char kMouseClick = 'Y';
// F1 .. F12 are 'M' + 0 .. 'M' + 11 ('M' .. 'X').
inline constexpr unsigned char kF1 = 'M';
inline constexpr unsigned char FunctionKey(int n) { return static_cast<unsigned char>(kF1 + n - 1); }

}  // namespace orvane::console::keys
