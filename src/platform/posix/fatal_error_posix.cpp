#include <cstdio>
#include <cstdlib>

#include "platform/fatal_error.h"

namespace orvane::platform {

void ShowFatalMessage(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

void ExitProcessNow(int code) { std::_Exit(code); }

}  // namespace orvane::platform
