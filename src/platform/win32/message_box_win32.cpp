#include <windows.h>

#include "platform/system_message.h"

namespace orvane::platform {

void ShowSystemErrorMessage(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace orvane::platform
