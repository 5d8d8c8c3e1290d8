// Applying settings to the running viewer and saving them.
//
// Threads. The viewer's current settings belong to the viewer thread, which alone changes
// them and the file view that follows them. Another thread (the Windows preferences dialog
// runs on the window thread) hands new values over with PostSettings: one CmdApplySettings
// carrying a copy of the values, run by the viewer thread in its turn. That thread only reads
// the current settings as whole-heap copies (each heap's own lock); it never reads the file
// view. The command queue's lock is the only one taken to hand over.
#pragma once
#include <cstdint>

#include "settings/var_heap.h"
#include "viewer/viewer_command.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Makes the window, the console and the engine follow newValues and merges them into the
// viewer's current settings.
void ApplySettings(viewer::Viewer& viewer, const settings::SettingsHeap& newValues);
// Records the window's state and position and writes the current settings to the store.
void SaveSettings(viewer::Viewer& viewer);

// What the viewer thread does with values handed over (CmdApplySettings's p1).
enum class SettingsHandOver : std::uint32_t {
  kApply = 0,  // ApplySettings, then SaveSettings
  kShow = 1,   // the values join the current settings and the whole grid is drawn again
};

// The values of CmdApplySettings: a copy owned by the command.
struct SettingsPayload : CommandPayload {
  explicit SettingsPayload(settings::SettingsHeap v) : values(std::move(v)) {}
  settings::SettingsHeap values;
};

// Any thread: hands values to the viewer thread as one CmdApplySettings. It is queued even
// while a prompt holds the queue (the prompt's end runs it), so no Apply is lost.
void PostSettings(viewer::Viewer& viewer, const settings::SettingsHeap& values, SettingsHandOver how);
// Viewer thread: does at once what a CmdApplySettings with these values does.
void ApplyHandedOver(viewer::Viewer& viewer, const settings::SettingsHeap& values, SettingsHandOver how);
// Viewer thread: runs a CmdApplySettings.
void ExecuteSettingsHandOver(viewer::Viewer& viewer, const viewer::ViewerCommand& command);

}  // namespace orvane::viewer
