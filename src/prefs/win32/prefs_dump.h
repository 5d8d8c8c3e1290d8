// A test aid of the preferences dialog: when the environment variable ORVANE_PREFS_DUMP names a
// file, the dialog writes the page shown there after every action, one line per control:
//   section <name>
//   <ID> <var or -> checked=<0|1> enabled=<0|1> selected=<entry or -> items=<n> text=<text>
// End-to-end tests read the dialog's state from it.
#pragma once

namespace orvane::prefs {
struct PickerContext;
}

namespace orvane::prefs::win32 {

inline constexpr const char* kPrefsDumpVariable = "ORVANE_PREFS_DUMP";

void DumpPreferences(const PickerContext& context);

}  // namespace orvane::prefs::win32
