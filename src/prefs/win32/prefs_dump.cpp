/*
 * Writes a text snapshot of the page now shown to the file named by the dump variable, after each
 * dialog action, so end-to-end tests can read the dialog's state. The path is read once per
 * process, and an empty path or a closed model makes each call do nothing. Each snapshot goes
 * whole into path plus ".tmp", which is then renamed over path.
 */
#include "prefs/win32/prefs_dump.h"

#include <windows.h>

#include <string>

#include "platform/file_ops.h"
#include "prefs/picker.h"

namespace orvane::prefs::win32 {

namespace {

// GetEnvironmentVariableA returns 0 when the variable is unset, and a size larger than the buffer
// when the value does not fit, so only 0 < n < MAX_PATH yields a path.
std::string DumpPath() {
  char path[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA(kPrefsDumpVariable, path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

}  // namespace

void DumpPreferences(const PickerContext& ctx) {
  // Static: a change to the variable after the first call has no effect.
  static const std::string path = DumpPath();
  if (path.empty() || ctx.Closed()) return;
  const int s = ctx.CurrentSection();
  std::string text = "section " + ctx.Section(s).name + "\n";
  for (int c = 0; c < ctx.ControlCount(s); ++c) {
    const ControlInfo& info = ctx.Info(s, c);
    const ControlState& state = ctx.State(s, c);
    std::string shown = state.text;
    // Line breaks in the text become spaces, so each control stays on one line.
    for (char& ch : shown)
      if (ch == '\n' || ch == '\r') ch = ' ';
    // An empty var prints as "-". selected prints the entry's text only when its index lies inside
    // items, otherwise "-".
    text += std::to_string(info.ID) + " " + (*info.var ? info.var : "-") + " checked=" + (state.checked ? "1" : "0") +
            " enabled=" + (state.enabled ? "1" : "0") + " selected=" +
            (state.selected >= 0 && static_cast<std::size_t>(state.selected) < state.items.size()
                 ? state.items[static_cast<std::size_t>(state.selected)]
                 : std::string("-")) +
            " items=" + std::to_string(state.items.size()) + " text=" + shown + "\n";
  }
  text += std::string("apply=") + (ctx.ApplyEnabled() ? "1" : "0") + "\n";
  const std::string temporary = path + ".tmp";
  if (platform::WriteWholeFile(temporary, text.data(), text.size())) platform::RenameReplacing(temporary, path);
}

}  // namespace orvane::prefs::win32
