// Placeholder until the real implementation lands.
#include "viewer/prompt.h"
namespace orvane::viewer {
std::string Prompt(app::Viewer&, const char*) { return {}; }
std::int64_t ParsePromptNumber(const std::string&) { return 0; }
}  // namespace orvane::viewer
