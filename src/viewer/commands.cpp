// Placeholder until the real implementation lands.
#include "viewer/commands.h"
namespace orvane::viewer {
void ExecuteCommands(app::Viewer&) {}
std::string EditorErrorText(const std::string&, const std::string&, int) { return {}; }
void TailRescanFinished(bool, void*) {}
}  // namespace orvane::viewer
