// Turning the bytes of the console's input queue into commands (or prompts).
#pragma once

namespace orvane::app {
struct Viewer;
}

namespace orvane::viewer {

// Handles every byte waiting in the console's input queue; returns whether input is waiting
// again at its end.
bool KeyStep(app::Viewer& viewer);

}  // namespace orvane::viewer
