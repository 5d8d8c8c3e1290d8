#include <atomic>
#include <cstdio>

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
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

}  // namespace orvane::platform
