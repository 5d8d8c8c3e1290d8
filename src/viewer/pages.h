// The pages that can replace the text area: three help pages and the file-information page.
#pragma once
#include <string>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

inline constexpr int kHelpPageCount = 3;
// The page of the terminal program's own keys, shown after the others when they are on
// (Viewer::pagerKeys).
inline constexpr int kPagerKeysPage = kHelpPageCount + 1;

// The pages F1 steps through: three, or four with the terminal program's keys.
int HelpPageCount(const viewer::Viewer& viewer);

// " Orvane 1.0 (Mon DD YYYY HH:MM:SS)\n": the program name and version and the build date.
std::string BannerLine();

// The text of help page 1..kPagerKeysPage: every line padded with spaces to 79 characters and
// ended by a line feed. Empty for any other page number.
std::string HelpPageText(int page);

// Both draw over the text rows in the text colours with the console's automatic refresh off
// (the caller paints), and redraw the bars when the window is too low for the page to stay
// clear of them.
void DrawHelpPage(viewer::Viewer& viewer, int page);
// While the scan runs it asks for its own redraw and pauses briefly, so its counts follow the
// scan at a bounded pace.
void DrawFileInfoPage(viewer::Viewer& viewer);

}  // namespace orvane::viewer
