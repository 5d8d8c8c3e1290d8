#include "viewer/apply_options.h"

#include <optional>

#include "viewer/viewer.h"
#include "settings/catalogue.h"
#include "viewer/search_host.h"
#include "viewer/settings_apply.h"

namespace orvane::viewer {

void ApplyOption(viewer::Viewer& viewer, const std::string& key, const std::string& value) {
  const std::string k = settings::LowerAscii(key);
  const std::string v = settings::LowerAscii(value);
  using settings::IsNo;
  using settings::IsYes;
  if (k == "tail" || k == "tailing") {
    if (IsYes(v)) {
      viewer.queue.Post(viewer::CmdSetTailing, 1);
      viewer.queue.Post(viewer::CmdEnd);
    }
  } else if (k == "wrap" || k == "wrapping") {
    if (IsYes(v)) viewer.queue.Post(viewer::CmdSetWrap, 1);
    if (IsNo(v)) viewer.queue.Post(viewer::CmdSetWrap, 0);
  } else if (k == "searchtype") {
    if (v == "0" || v == "literal" || v == "l") viewer.queue.Post(viewer::CmdSetSearchType, 0);
    if (v == "1" || v == "boolean" || v == "bool" || v == "b") viewer.queue.Post(viewer::CmdSetSearchType, 1);
    if (v == "2" || v == "regex" || v == "regexp" || v == "r" || v == "x")
      viewer.queue.Post(viewer::CmdSetSearchType, 2);
  } else if (k == "setsearch") {
    if (!viewer.view) return;
    // Set before compiling: a string that does not compile clears it again.
    viewer.view->search.searchStringSet = true;
    SetViewerSearchString(viewer, value);
  } else if (k == "searchcase") {
    if (IsNo(v)) viewer.queue.Post(viewer::CmdSetCaseSensitive, 0);
    if (IsYes(v)) viewer.queue.Post(viewer::CmdSetCaseSensitive, 1);
  } else if (k == "dosearch") {
    ApplyOption(viewer, "setsearch", value);
    // A string that did not compile has cleared searchStringSet: nothing to run then.
    if (viewer.view && viewer.view->search.searchStringSet) viewer.view->search.searching = true;
  } else if (!key.empty() && key[0] == '_') {
    // A number outside the setting's range is clamped into it; a value that is no number
    // where the setting takes one is ignored, as other options' unusable values are.
    const std::string name = key.substr(1);
    const std::optional<std::string> text = settings::FitToCatalogue(name, value);
    if (!text) return;
    // For this run only: saved only when the setting was stored before.
    viewer.settings.SetTextForRun(name, *text);
    ApplySettings(viewer, viewer.settings);
  }
}

void ApplyOptions(viewer::Viewer& viewer, const settings::OptionMap& options) {
  for (const auto& [key, value] : options) ApplyOption(viewer, key, value);
}

}  // namespace orvane::viewer
