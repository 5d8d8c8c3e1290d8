#include <windows.h>

#include <atomic>

#include "platform/message_box.h"

namespace orvane::platform {

namespace {
std::atomic<ErrorMessageHook> g_hook{nullptr};
}

void SetErrorMessageHook(ErrorMessageHook hook) { g_hook = hook; }

void ShowErrorMessage(const char* text, const char* caption) {
  if (ErrorMessageHook hook = g_hook.load()) {
    hook(text, caption);
    return;
  }
  MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace orvane::platform
