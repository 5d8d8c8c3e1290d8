// Placeholder until the real implementation lands.
#include "viewer/info_bars.h"
namespace orvane::viewer {
std::string FormatThousands(std::uint64_t v) { return std::to_string(v); }
void DrawBars(app::Viewer&) {}
}  // namespace orvane::viewer
