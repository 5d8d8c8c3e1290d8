// The system's own way of showing an error message, behind ShowErrorMessage (which adds the
// test hook): a message box on Windows, a line on standard error elsewhere.
#pragma once

namespace orvane::platform {

void ShowSystemErrorMessage(const char* text, const char* caption);

}  // namespace orvane::platform
