// The two information bars: the top bar (file name, position, size, flags, scan progress) and
// the bottom bar (status message, scan state, search state).
#pragma once
#include <cstdint>
#include <string>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// 1234567 -> "1,234,567".
std::string FormatThousands(std::uint64_t value);

// Draws both bars and updates the scroll bars.
void DrawBars(viewer::Viewer& viewer);

}  // namespace orvane::viewer
