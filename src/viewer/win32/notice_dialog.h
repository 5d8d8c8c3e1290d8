// The tailing notice: a modal dialog with the notice text, a "do not show me this warning
// again" box and OK, centred on its owner.
#pragma once
#include <windows.h>

#include <string>

namespace orvane::viewer::win32 {

inline constexpr const char* kTailingNoticeTitle = "Tailing";

// Shows the notice with the box starting as `checked`; returns the box's state when the dialog
// was closed (OK, Esc or the close control). When the dialog cannot be shown, returns checked.
bool ShowTailingNotice(HWND owner, const std::string& text, bool checked);

}  // namespace orvane::viewer::win32
