// Placeholder until the real implementation lands.
#include "viewer/search_host.h"
namespace orvane::viewer {
search::SearchStepSettings ViewerSearchHost::ReadSearchSettings() { return {}; }
void ViewerSearchHost::PostRedrawInfo() {}
void ViewerSearchHost::PostRedrawText() {}
void ViewerSearchHost::PostStatus(const std::string&) {}
void ViewerSearchHost::BringIntoView(std::uint64_t) {}
void SetViewerSearchString(app::Viewer&, const std::string&) {}
void ViewerSearchStep(app::Viewer&) {}
}  // namespace orvane::viewer
