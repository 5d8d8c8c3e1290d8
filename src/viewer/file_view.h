// The life of one file view on the viewer thread: its start (open the file, build the engine,
// apply the settings), the loop (commands, scrolls, drawing, keys, search step, paint, pacing)
// and its end (save settings, destroy the engine in order, tell the window). Also the front
// end's 100 ms timer tick.
#pragma once
#include <cstdint>
#include <string>

#include "viewer/viewer.h"

namespace orvane::viewer {

inline constexpr const char* kOpenErrorCaption = "Orvane File Open Error";

// Exit codes of a file view.
inline constexpr int kFileViewOk = 0;
inline constexpr int kFileViewOpenFailed = 1;

// "Could not open file: NAME\n\nReason: TEXT".
std::string OpenErrorText(const std::string& fileName, std::uint32_t osError);

// The viewer thread's entry: start, loop, end. Returns kFileViewOk after a normal end and
// kFileViewOpenFailed when the file could not be opened; either way the window is told that
// the file view ended (WindowServices::FileViewEnded), so the front end goes on as after a
// normal end.
int RunFileView(ViewerStart& start);

// The start of a file view up to its loop. handshake: wait for the front end between binding
// and opening (the thread does; tests driving a file view directly do not). False when the file
// could not be opened: the error was shown and nothing of the file view is left.
bool BeginFileView(Viewer& viewer, ViewerStart& start, bool handshake);

// What the loop keeps between passes.
struct LoopState {
  int idleCountdown = 3;
  std::uint32_t idleWaitMs = 1000;  // longest idle wait (tests make it short)
};

// One pass of the loop.
void LoopPass(Viewer& viewer, LoopState& state);

// Runs passes until quitRequested.
void RunLoop(Viewer& viewer);

// The end of a file view after its loop: save the settings, destroy the engine in its order,
// tell the window.
void EndFileView(Viewer& viewer);

// The front end's 100 ms tick (front end's thread): marks a changed file on the info bar and
// posts tail updates. Safe against a file view that is ending.
void TimerTick(Viewer& viewer);

}  // namespace orvane::viewer
