// Text helpers of the desktop dialogs.
#pragma once
#include <string>

namespace orvane::desktop {

// Every LF not preceded by CR becomes CR LF (edit and static controls break lines at CR LF).
std::string WindowsLineEnds(const std::string& text);

}  // namespace orvane::desktop
