/*
 * Translates window keyboard messages into bytes on the console's input queue. A typed character
 * goes through as its low byte. Navigation and function keys become ESC, kCsi and a letter chosen
 * by SequenceLetter.
 */
#include "console/win32/keyboard_input_driver.h"

#include <windows.h>

#include "console/console.h"
#include "console/key_codes.h"

namespace orvane::console {

namespace {

// The final letter of ESC [ letter for a virtual key, or 0 when the key has no sequence.
unsigned char SequenceLetter(MessageWParam key) {
  switch (key) {
    case VK_UP: return keys::kUp;
    case VK_DOWN: return keys::kDown;
    case VK_RIGHT: return keys::kRight;
    case VK_LEFT: return keys::kLeft;
    case VK_END: return keys::kEnd;
    case VK_NEXT: return keys::kPageDown;
    case VK_HOME: return keys::kHome;
    case VK_PRIOR: return keys::kPageUp;
    case VK_INSERT: return keys::kInsert;
    default: break;
  }
  // F1 to F12 map to FunctionKey(1) to FunctionKey(12), e.g. VK_F3 gives FunctionKey(3).
  if (key >= VK_F1 && key <= VK_F12) return keys::FunctionKey(static_cast<int>(key - VK_F1) + 1);
  return 0;
}

}  // namespace

bool KeyboardInputDriver::HandleMessage(MessageCode message, MessageWParam wParam,
                                        MessageLParam) {
  if (!console_) return false;
  if (message == WM_CHAR) {
    const auto byte = static_cast<unsigned char>(wParam & 0xFF);
    console_->PushKey(byte);
    // A typed Esc is pushed twice, so it differs from the single ESC that opens the sequences
    // pushed below.
    if (byte == keys::kEsc) console_->PushKey(keys::kEsc);
    return true;
  }
  if (message != WM_KEYDOWN) return false;
  // Delete gets a single byte rather than a sequence.
  if (wParam == VK_DELETE) {
    console_->PushKey(keys::kDelete);
    return true;
  }
  const unsigned char letter = SequenceLetter(wParam);
  // Returning false leaves keys without a sequence to the window's other handling.
  if (letter == 0) return false;
  console_->PushKey(keys::kEsc);
  console_->PushKey(keys::kCsi);
  console_->PushKey(letter);
  return true;
}

}  // namespace orvane::console
