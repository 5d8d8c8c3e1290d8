// Ending the process after an error nothing can recover from (the message itself is shown with
// ShowErrorMessage of message_box.h).
#pragma once

namespace orvane::platform {

// Ends the process at once with the given exit code; no destructors or atexit handlers run.
// (POSIX keeps only the low 8 bits of the code.)
[[noreturn]] void ExitProcessNow(int code);

}  // namespace orvane::platform
