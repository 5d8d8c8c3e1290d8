// The pages that can replace the text area: three help pages and the file-information page.
#pragma once
#include <string>

namespace orvane::app {
struct Viewer;
}

namespace orvane::viewer {

inline constexpr int kHelpPageCount = 3;

// " Orvane 1.0 (Mon DD YYYY HH:MM:SS)\n": the program name and version and the build date.
std::string BannerLine();

void DrawHelpPage(app::Viewer& viewer, int page);
void DrawFileInfoPage(app::Viewer& viewer);

}  // namespace orvane::viewer
