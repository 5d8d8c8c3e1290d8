// Placeholder until the real implementation lands.
#include "viewer/pages.h"
namespace orvane::viewer {
std::string BannerLine() { return {}; }
void DrawHelpPage(app::Viewer&, int) {}
void DrawFileInfoPage(app::Viewer&) {}
}  // namespace orvane::viewer
