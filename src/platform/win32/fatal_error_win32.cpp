/*
 * Ends the process at once, with the given exit code.
 */
#include <windows.h>

#include "platform/fatal_error.h"

namespace orvane::platform {

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace orvane::platform
