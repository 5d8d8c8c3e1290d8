#include "viewer/apply_options.h"

#include <cstdint>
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
    int type = -1;
    if (v == "0" || v == "literal" || v == "l") type = 0;
    if (v == "1" || v == "boolean" || v == "bool" || v == "b") type = 1;
    if (v == "2" || v == "regex" || v == "regexp" || v == "r" || v == "x") type = 2;
    if (type < 0) return;
    // In force at once (as the command would make it), for a search string set next.
    if (viewer.view && !viewer.view->search.searching) viewer.view->search.searchType = type;
    viewer.queue.Post(viewer::CmdSetSearchType, static_cast<std::uint32_t>(type));
  } else if (k == "setsearch") {
    if (!viewer.view) return;
    // Set before compiling: a string that does not compile clears it again.
    viewer.view->search.searchStringSet = true;
    SetViewerSearchString(viewer, value);
  } else if (k == "searchcase") {
    if (!IsNo(v) && !IsYes(v)) return;
    if (viewer.view && !viewer.view->search.searching) viewer.view->search.caseSensitive = IsYes(v);
    viewer.queue.Post(viewer::CmdSetCaseSensitive, IsYes(v) ? 1 : 0);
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
  // The search's string comes after everything that says how to search ("?dosearch=a.c" sorts
  // before "?searchtype=regex" but is meant in its light), and is started after it is set.
  auto isSearch = [](const std::string& key) {
    const std::string k = settings::LowerAscii(key);
    return k == "setsearch" || k == "dosearch";
  };
  for (const auto& [key, value] : options)
    if (!isSearch(key)) ApplyOption(viewer, key, value);
  for (const char* wanted : {"setsearch", "dosearch"})
    for (const auto& [key, value] : options)
      if (settings::LowerAscii(key) == wanted) ApplyOption(viewer, key, value);
}

}  // namespace orvane::viewer
