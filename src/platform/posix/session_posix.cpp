#include "platform/session.h"

namespace orvane::platform {

// A terminal has no remote-desktop mode of its own (a terminal over ssh draws as cheaply as a
// local one), and POSIX sleeps already have fine resolution.
bool IsRemoteSession() { return false; }
void BeginFineTimer() {}
void EndFineTimer() {}

}  // namespace orvane::platform
