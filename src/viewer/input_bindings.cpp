// Placeholder until the real implementation lands.
#include "viewer/input_bindings.h"
namespace orvane::viewer {
bool MenuCommand(app::Viewer&, int) { return false; }
void WheelCommands(app::Viewer&, int, int, bool) {}
}  // namespace orvane::viewer
