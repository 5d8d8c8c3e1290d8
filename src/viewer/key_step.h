// Turning the bytes of the console's input queue into commands (or prompts).
#pragma once

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Handles every byte waiting in the console's input queue; returns whether input is waiting
// again at its end.
bool KeyStep(viewer::Viewer& viewer);

}  // namespace orvane::viewer
