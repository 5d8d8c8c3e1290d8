/*
 * Implements the window services the viewer calls on its own thread, mapping each one onto the
 * terminal. A title becomes an escape sequence written under the console lock, and a size change
 * becomes a CmdResize at the front of the viewer's queue. Messages and the tailing notice become
 * modal boxes in the grid, followed by redraw commands. The editor runs while the host has paused
 * the terminal. A new window becomes the next file view. Features a terminal lacks answer on the
 * status line, and most methods return early while the host has no console.
 */
#include "app/posix/terminal_window.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "viewer/file_view.h"
#include "app/posix/editor_launch.h"
#include "app/posix/modal_box.h"
#include "app/posix/terminal_host.h"
#include "viewer/viewer.h"
#include "console/console.h"
#include "viewer/prompt.h"

namespace orvane::app::posix {

// The viewer's core: its commands, the file view and the Viewer this program hosts.
using namespace orvane::viewer;

namespace {

constexpr const char* kTailCheckLabel = "Do not show me this warning again";

}  // namespace

std::string TerminalTitleSequence(const std::string& title) {
  std::string safe = title;
  for (char& ch : safe) {
    const unsigned char b = static_cast<unsigned char>(ch);
    // Control bytes turn into spaces, so a title cannot end the sequence early or start another
    // one; "a\x07b" becomes "a b".
    if (b < 0x20 || b == 0x7F) ch = ' ';
  }
  return "\x1b]0;" + safe + "\x07";
}

std::string ExpandHome(const std::string& name) {
  // Only "~" and "~/…" are expanded, so "~user" stays as it is. With HOME=/h, "~/x.log" becomes
  // "/h/x.log"; if HOME is unset or empty, the name is returned unchanged.
  if (name == "~" || name.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + name.substr(1);
  }
  return name;
}

void TerminalWindow::Status(const std::string& text) { viewer_.queue.PostStatus(text); }

void TerminalWindow::SetTitle(const std::string& title) {
  console::Console* console = host_.GridConsole();
  if (!console) return;
  // Holding the lock keeps the title bytes from landing in the middle of a frame the output driver
  // is writing.
  console::ScopedConsoleLock hold(console->Lock());  // between two frames, never inside one
  host_.Screen().Write(TerminalTitleSequence(title));
}

void TerminalWindow::SetTopmost(bool on) {
  // Also called after every resize with the current state: say it once per request.
  if (on && !topmostNoted_) Status("Always on top: not available in a terminal");
  // The status appears once per change to on; calling with on again stays silent until an off
  // comes in between.
  topmostNoted_ = on;
}

bool TerminalWindow::SetTransparency(bool on, std::uint32_t) {
  if (on && !transparencyNoted_) Status("Transparency: not available in a terminal");
  transparencyNoted_ = on;
  return false;
}

void TerminalWindow::FitWindow() {
  console::Console* console = host_.GridConsole();
  if (!console) return;
  int columns = 0, rows = 0;
  host_.TerminalGridSize(&columns, &rows);
  // The update is skipped only when the grid already matches and no CmdResize is waiting; a
  // waiting one is replaced, so the latest size is the one that runs.
  if (!viewer_.queue.Contains(CmdResize) && columns == console->Width() && rows == console->Height())
    return;
  auto record = std::make_unique<ResizeRecord>();
  record->columns = columns;
  record->rows = rows;
  viewer_.queue.ReplaceAtFront(ViewerCommand(CmdResize, 0, 0, 0, 0, std::move(record)));
}

void TerminalWindow::SendCopy() { Status("Copy with the terminal's own selection"); }
void TerminalWindow::SendPaste() { Status("Paste with the terminal's own paste key"); }

bool TerminalWindow::ChooseFile(const std::string& title, std::string* name) {
  const std::string answer = ExpandHome(viewer::Prompt(viewer_, (title + ": ").c_str()));
  // An empty answer returns false and writes no status.
  if (answer.empty()) return false;
  struct stat info {};
  if (::stat(answer.c_str(), &info) != 0) {
    Status(answer + ": " + std::strerror(errno));
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    Status(answer + ": " + std::strerror(EISDIR));
    return false;
  }
  *name = answer;
  return true;
}

void TerminalWindow::ShowMessage(const std::string& text, const std::string& caption, viewer::MessageIcon) {
  // Open errors that the host records for standard error show no box; every other message falls
  // through to a box.
  if (caption == kOpenErrorCaption && host_.RecordOpenError(text)) return;
  console::Console* console = host_.GridConsole();
  if (!console) return;
  ModalBox box;
  box.caption = caption;
  box.text = text;
  box.colors = {static_cast<engine::ColorRef>(viewer_.settings.GetInt("InfoColor.Foreground")),
                static_cast<engine::ColorRef>(viewer_.settings.GetInt("InfoColor.Background")), 0};
  RunModalBox(*console, box);
  // The box painted over the grid, so both parts are redrawn.
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
}

bool TerminalWindow::ShowTailingNotice(const std::string& text, bool checked) {
  console::Console* console = host_.GridConsole();
  // Without a console, the checkbox state comes back unchanged.
  if (!console) return checked;
  ModalBox box;
  box.caption = "Tailing";
  box.text = text;
  box.hasCheckBox = true;
  box.checkLabel = kTailCheckLabel;
  box.checked = checked;
  box.colors = {static_cast<engine::ColorRef>(viewer_.settings.GetInt("InfoColor.Foreground")),
                static_cast<engine::ColorRef>(viewer_.settings.GetInt("InfoColor.Background")), 0};
  const bool result = RunModalBox(*console, box);
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
  return result;
}

int TerminalWindow::LaunchEditor(const std::string& program, const std::string& parameters) {
  const std::vector<std::string> command = EditorCommand(program, parameters);
  // The editor runs on the terminal's own keyboard and output descriptors between the pause and
  // the resume.
  host_.PauseForProgram();
  const int result = RunEditor(command, host_.Screen().KeyboardFd(), host_.Screen().OutputFd());
  host_.ResumeAfterProgram();
  viewer_.queue.Post(CmdRedrawText);
  viewer_.queue.Post(CmdRedrawInfo);
  return result;
}

bool TerminalWindow::LaunchNewWindow(const std::string& commandLine) {
  // The terminal has a single screen, so the "window" becomes the next file view after this one
  // ends.
  host_.QueueNext(commandLine);
  Status("Shown when this file is closed: " + commandLine);
  return true;
}

void TerminalWindow::FileViewEnded() { host_.NotifyFileViewEnded(); }

}  // namespace orvane::app::posix
