#include <windows.h>

#include "platform/fatal_error.h"

namespace orvane::platform {

void ShowFatalMessage(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace orvane::platform
