// The commands other threads (and the viewer itself) hand to a file view: a code, four 32-bit
// parameters and an optional owned payload. Codes are shared by every poster; codes not listed
// here are ignored by the command handler.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::viewer {

enum CommandCode : std::int32_t {
  CmdQuit = 100,
  CmdToggleTransparency = 196,
  CmdApplyTransparency = 197,
  CmdSetHexWordSize = 201,   // p1 = log2 of the word size (0..3)
  CmdEditFile = 202,
  CmdShowUpdateNotice = 203, // p5 = update record
  CmdTailUpdate = 204,
  CmdSetTailing = 205,       // p1 = on / off
  CmdToggleTailing = 206,
  CmdSetTabSize = 208,       // p1 = tab size
  CmdToggleJunkFilter = 211,
  CmdNextHelpPage = 212,
  CmdOpenHere = 213,         // p5 = file name (TextPayload)
  CmdSetWrap = 214,          // p1 = on / off
  CmdSetAlwaysOnTop = 215,   // p1 = on / off
  CmdRedrawText = 217,
  CmdRedrawInfo = 218,
  CmdSetStatus = 219,        // p5 = text (TextPayload) or none for empty; p1 = kStatusNotice: the notice
  CmdSelectParser = 220,     // p1 = parser index
  CmdSetColumn = 223,        // p1 = horizontal offset
  CmdSaveSettings = 224,
  CmdSetTopLine = 226,       // p1, p2 = line (low, high half)
  CmdToggleDirection = 227,
  CmdSetDirection = 228,     // p1 = 1 down, 0 up
  CmdToggleAnimatedSearch = 229,
  CmdSetAnimatedSearch = 230,  // p1 = on / off
  CmdReread = 231,
  CmdFindNext = 232,
  CmdCancelSearch = 233,
  CmdSetCaseSensitive = 234,   // p1 = on / off
  CmdToggleCase = 235,
  CmdResetSearch = 236,
  CmdCycleSearchType = 237,
  CmdSetSearchType = 238,      // p1 = 0 literal, 1 Boolean, 2 regex
  CmdToggleWrap = 239,
  CmdOpenNewWindow = 240,
  CmdOpen = 241,
  CmdToggleHex = 242,
  CmdToggleFileInfo = 243,
  CmdToggleHelp = 244,
  CmdEnd = 245,
  CmdHome = 246,
  CmdLineDown = 247,
  CmdLineUp = 248,
  CmdPageDown = 249,
  CmdPageUp = 250,
  CmdColumnRight = 251,
  CmdColumnLeft = 252,
  CmdPageRight = 253,
  CmdPageLeft = 254,
  CmdEndWhenScanned = 255,
  CmdApplySettings = 256,    // p1 = SettingsHandOver, p5 = SettingsPayload (settings_apply.h)
  CmdResize = 1280,  // p5 = ResizeRecord
};

// A heap object carried by a command. The command owns it; whoever ends up with the command
// (its handler, or the queue that drops or overwrites it) frees it with the command.
struct CommandPayload {
  virtual ~CommandPayload() = default;
};

// CmdSetStatus's p1 for the lasting notice in front of the status (CommandQueue::PostNotice).
inline constexpr std::uint32_t kStatusNotice = 1;

// A text for CmdSetStatus and CmdOpenHere.
struct TextPayload : CommandPayload {
  explicit TextPayload(std::string t) : text(std::move(t)) {}
  std::string text;
};

// The new window size for CmdResize.
struct ResizeRecord : CommandPayload {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  bool extraColumn = false;  // the window is one partial column wider than the grid
  bool extraRow = false;     // the window is one partial row higher than the grid
  bool maximized = false;
};

struct ViewerCommand {
  std::int32_t code = 0;
  std::uint32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  std::unique_ptr<CommandPayload> p5;

  ViewerCommand() = default;
  explicit ViewerCommand(std::int32_t c, std::uint32_t a1 = 0, std::uint32_t a2 = 0,
                         std::uint32_t a3 = 0, std::uint32_t a4 = 0,
                         std::unique_ptr<CommandPayload> payload = nullptr)
      : code(c), p1(a1), p2(a2), p3(a3), p4(a4), p5(std::move(payload)) {}

  // A command carrying a 64-bit value in p1 (low half) and p2 (high half).
  static ViewerCommand With64(std::int32_t c, std::uint64_t value) {
    return ViewerCommand(c, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32));
  }
  std::uint64_t Value64() const { return (std::uint64_t{p2} << 32) | p1; }
  // The payload as a T, or null when there is none or it is another kind.
  template <class T>
  T* PayloadAs() const { return dynamic_cast<T*>(p5.get()); }
};

}  // namespace orvane::viewer
