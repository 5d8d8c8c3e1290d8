// Telling the user about a failure that stops an operation: a message box with an OK button and
// no owner window on Windows, a line on standard error elsewhere.
#pragma once

namespace orvane::platform {

void ShowErrorMessage(const char* text, const char* caption);

// Test hook: while set, ShowErrorMessage calls it instead of showing anything. Null restores the
// normal behaviour.
using ErrorMessageHook = void (*)(const char* text, const char* caption);
void SetErrorMessageHook(ErrorMessageHook hook);

}  // namespace orvane::platform
