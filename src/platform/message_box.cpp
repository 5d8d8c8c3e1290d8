/*
 * Sends each error message to the test hook while one is set, and otherwise shows it the system's
 * way.
 */
#include "platform/message_box.h"

#include <atomic>

#include "platform/system_message.h"

namespace orvane::platform {

namespace {
std::atomic<ErrorMessageHook> g_hook{nullptr};
}

void SetErrorMessageHook(ErrorMessageHook hook) { g_hook = hook; }

void ShowErrorMessage(const char* text, const char* caption) {
  // Loaded once, so the hook that was checked is the hook that gets called.
  if (ErrorMessageHook hook = g_hook.load()) {
    hook(text, caption);
    return;
  }
  ShowSystemErrorMessage(text, caption);
}

}  // namespace orvane::platform
