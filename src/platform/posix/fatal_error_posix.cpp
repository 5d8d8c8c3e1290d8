/*
 * Ends the process at once with the code, running no atexit handlers or static destructors.
 */
#include <cstdlib>

#include "platform/fatal_error.h"

namespace orvane::platform {

void ExitProcessNow(int code) { std::_Exit(code); }

}  // namespace orvane::platform
