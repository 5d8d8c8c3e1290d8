// The viewer of one window and the file view it shows.
//
// A Viewer lives as long as its window and runs one file view after another, each on a viewer
// thread of its own (file_view_thread.h). A FileView holds the open file, its parser and line
// sources, the view position and the search state; it exists for one file view.
//
// Threads. The viewer thread owns both and is the only one that changes viewing state. Other
// threads hand work over through the CommandQueue and the console's input queue. What they read
// directly is atomic: the front end's timer tick and menus read the flags below, and the window
// hook writes pendingEnd (thumb moves), lastTailCheckTick (the tick) and nextSearchLine.
// viewLock makes the tick and the end of a file view exclusive: the viewer thread holds it
// while it creates or destroys the FileView, the tick holds it while it reads the FileView.
// Lock order: viewLock, then a BlockFile's lock; the command queue's lock is a leaf.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "viewer/command_queue.h"
#include "search/search_state.h"
#include "settings/options.h"
#include "settings/var_heap.h"

namespace orvane::console {
class Console;
}
namespace orvane::engine {
class BlockFile;
class CFileLinesDB;
class HexLineSource;
class LineParser;
class LineSource;
}  // namespace orvane::engine
namespace orvane::viewer {
class WindowServices;
}

namespace orvane::viewer {

using settings::OptionMap;

// The largest display line, and the wrap width when lines are not wrapped.
inline constexpr std::uint32_t kNoWrapWidth = 32766;

// The smallest grid a window keeps when it is sized.
inline constexpr int kMinWindowColumns = 80;
inline constexpr int kMinWindowRows = 10;

struct FileView {
  FileView();
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Destroys the engine objects in their order: parser, matcher, text source, hex source, file.
  void DestroyEngine();

  std::atomic<bool> wrap{false};  // long lines are wrapped ("WrapText")
  std::string fileName;           // the file as opened
  std::unique_ptr<engine::BlockFile> file;
  std::unique_ptr<engine::CFileLinesDB> textSource;
  std::unique_ptr<engine::HexLineSource> hexSource;
  engine::LineSource* current = nullptr;  // hexSource in hex mode, else textSource
  std::uint32_t parserIndex = 0;
  std::unique_ptr<engine::LineParser> parser;
  std::atomic<bool> tailing{false};
  std::atomic<bool> hex{false};
  std::uint32_t wrapWidth = kNoWrapWidth;  // visible columns when wrapping, else 32766
  std::uint64_t topLine = 0;  // line of the current source in the first text row
  std::uint64_t column = 0;   // characters scrolled off to the left
  bool scanDoneNoted = false;  // the loop has seen the end of the scan
  search::SearchState search;
  OptionMap options;  // this file view's options: glued to its argument, then the command line's
};

// What the front end hands to a new file view; lives on the front end's stack for the whole
// file view.
struct ViewerStart {
  std::string fileArgument;  // as typed: a name that may carry glued options and quotes
  OptionMap options;         // the command line's options
  console::Console* console = nullptr;
  struct Viewer* viewer = nullptr;
  // The start handshake: the viewer thread sets it to 1 when its window side may be bound,
  // the front end sets it back to 0 when done, and the viewer thread sets it to 1 again.
  std::atomic<std::uint8_t> ready{0};
  int showCommand = 1;  // the window's initial show state
};

struct Viewer {
  Viewer();
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Current values, parent the global defaults. Owner: the viewer thread, which alone changes
  // them and the file view with them; another thread reads whole-heap copies (the heap's own
  // lock, a leaf) and hands new values over as one CmdApplySettings (settings_apply.h).
  settings::SettingsHeap settings;
  ViewerStart* start = nullptr;
  console::Console* console = nullptr;
  viewer::WindowServices* window = nullptr;  // not owned
  std::unique_ptr<FileView> view;            // created and destroyed under viewLock
  std::mutex viewLock;

  bool quitRequested = false;
  std::atomic<bool> pendingEnd{false};  // End waits for the scan: "(Waiting for file scan ...)"
  std::string statusMessage;
  std::string notice;  // the front end's lasting word in the bottom bar (PostNotice)
  std::int32_t loopCount = 0;
  bool infoDirty = false;
  bool textDirty = false;
  std::atomic<std::int32_t> helpPage{0};  // 0 or help page 1..3
  std::atomic<bool> fileInfoShown{false};
  std::atomic<bool> junkFilter{false};
  std::atomic<bool> alwaysOnTop{false};
  // The terminal program's own keys, on keys the window leaves unbound or that mean nothing in
  // a terminal: "/" and "?" search down and up, "q" quits, Ctrl+C cancels a search or quits,
  // "f" follows the file, F10 (or a click on the top row) opens the menu bar, and F1 has a
  // fourth page that lists them. Set by the front end before the first file view.
  bool pagerKeys = false;
  bool remoteDesktop = false;  // slower pacing: 100 ms pauses and search slices
  // The front end's text goes through a UTF-8 locale (the terminal program sets it from
  // platform::TextLocaleIsUtf8 before the first file view): a plain ASCII file opens as
  // "UTF-8 Text" and typed search strings are UTF-8. Written once, before any file view runs.
  bool utf8Locale = false;
  std::int32_t scrollDelta = 0;  // single-line scrolls since the last pass: up +1, down -1
  bool scrollPending = false;
  CommandQueue queue;
  std::atomic<std::uint32_t> lastEscTick{0};
  std::atomic<std::uint32_t> lastTailCheckTick{0};
  std::atomic<std::uint32_t> tailIntervalMs{1000};

  // The next file to show in this window, and whether to show it (set by CmdOpen/CmdOpenHere);
  // the front end reads them after the file view's thread has ended.
  std::string nextFileName;
  bool openAnother = false;

  // The smallest grid CmdResize makes: a window's minimum, or less where the front end's
  // screen is smaller (a terminal's grid always equals the terminal). Set by the front end
  // before the first file view; never below the console's own minimum.
  int minGridColumns = kMinWindowColumns;
  int minGridRows = kMinWindowRows;

  // Grid size shortcuts (the console's columns and rows).
  int Columns() const;
  int Rows() const;
};

}  // namespace orvane::viewer
