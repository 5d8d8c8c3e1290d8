// The viewer's side of the search driver: settings from the viewer's current settings,
// redraws and status through the command queue, and bringing a hit into view (also in hex mode).
#pragma once
#include <cstdint>
#include <string>

#include "search/search_driver.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

class ViewerSearchHost : public search::SearchHost {
 public:
  explicit ViewerSearchHost(viewer::Viewer& viewer) : viewer_(viewer) {}
  search::SearchStepSettings ReadSearchSettings() override;
  void PostRedrawInfo() override;
  void PostRedrawText() override;
  void PostStatus(const std::string& text) override;
  void BringIntoView(std::uint64_t textLine) override;
  // Key bytes wait in the console's input queue.
  bool KeysWaiting() override;

 private:
  viewer::Viewer& viewer_;
};

// SetSearchString and SearchStep for the viewer's current file view.
void SetViewerSearchString(viewer::Viewer& viewer, const std::string& text);
void ViewerSearchStep(viewer::Viewer& viewer);

}  // namespace orvane::viewer
