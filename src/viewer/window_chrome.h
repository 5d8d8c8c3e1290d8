// The viewer's side of the window chrome: the title text and the scroll bar positions, handed
// to the window through WindowServices.
#pragma once
#include <string>

#include "viewer/window_services.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

inline constexpr const char* kProgramTitle = "Orvane 1.0";

// "base - Orvane 1.0 (COLSxROWS, parser)", base being the part after the last backslash (or
// slash) of the file name.
std::string FormatTitle(const std::string& fileName, int columns, int rows, const std::string& parser);
void SetTitle(viewer::Viewer& viewer);

// The scroll bars for the current position.
void ComputeScrollBars(viewer::Viewer& viewer, ScrollBarInfo* vertical, ScrollBarInfo* horizontal);
void UpdateScrollBars(viewer::Viewer& viewer);

}  // namespace orvane::viewer
