/*
 * Reports an error by writing "caption: text" to standard error and flushing it at once.
 */
#include <cstdio>

#include "platform/system_message.h"

namespace orvane::platform {

void ShowSystemErrorMessage(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

}  // namespace orvane::platform
