// The window's keyboard driver: turns WM_CHAR and WM_KEYDOWN messages into the console's input
// byte vocabulary (see console/key_codes.h) and pushes them into the input queue.
#pragma once
#include "console/drivers.h"

namespace orvane::console {

class KeyboardInputDriver : public InputDriver {
 public:
  // Pushes the bytes of a character or a special key (a full queue drops them) and returns true
  // for WM_CHAR and for the special keys it knows; false for everything else.
  bool HandleMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam) override;
};

}  // namespace orvane::console
