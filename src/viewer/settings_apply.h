// Applying settings to the running viewer and saving them.
#pragma once
#include "settings/var_heap.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Makes the window, the console and the engine follow newValues and merges them into the
// viewer's current settings.
void ApplySettings(viewer::Viewer& viewer, const settings::SettingsHeap& newValues);
// Records the window's state and position and writes the current settings to the store.
void SaveSettings(viewer::Viewer& viewer);

}  // namespace orvane::viewer
