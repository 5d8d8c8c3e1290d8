// Placeholder until the real implementation lands.
#include "viewer/text_area.h"
namespace orvane::viewer {
void DrawTextArea(app::Viewer&, int, int) {}
void ApplyLineScroll(app::Viewer&) {}
}  // namespace orvane::viewer
