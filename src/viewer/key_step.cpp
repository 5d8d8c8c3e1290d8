// Placeholder until the real implementation lands.
#include "viewer/key_step.h"
namespace orvane::viewer {
bool KeyStep(app::Viewer&) { return false; }
}  // namespace orvane::viewer
