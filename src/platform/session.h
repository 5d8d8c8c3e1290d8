// What kind of session the program runs in, and the system timer resolution.
#pragma once

namespace orvane::platform {

// True when the process runs in a remote or terminal-server session, where drawing is costly and
// the viewer paces itself more slowly; false when that cannot be told.
bool IsRemoteSession();

// Asks the system for 1 ms timer resolution while a file view runs (BeginFineTimer) and gives it
// back afterwards (EndFineTimer). Calls nest; systems that always have fine timers do nothing.
void BeginFineTimer();
void EndFineTimer();

}  // namespace orvane::platform
