// The character-cell console: a grid of coloured cells with dirty flags, an output region with a
// text cursor, the colours for new text, and a queue of input bytes with an event that is set
// while bytes wait. It never paints: an OutputDriver is told which cells to paint, an
// InputDriver turns host messages into input bytes.
//
// Threads: the host's thread (messages, painting, keyboard) and the reading thread (writes,
// scrolls, refreshes, reads keys) use one console at the same time. Every operation takes the
// recursive console lock; the allocator's own lock is only ever taken inside it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console_lock.h"
#include "console/drivers.h"
#include "console/tracking_allocator.h"
#include "engine/cell_colors.h"
#include "engine/line_record.h"
#include "platform/event.h"

namespace orvane::console {

using engine::CellColors;
using engine::ColorRef;

// What a cell shows: one character (8-bit text stores the byte, Unicode text the UTF-16 unit)
// and the marks drawn over it (engine::CellMarks: combining marks of UTF-8 text that have no
// precomposed form). It reads as its unit; assigning a unit clears the marks, so that no writer
// of plain text leaves marks of an earlier character behind.
struct CellText {
  std::uint16_t unit = 0x20;
  std::array<std::uint16_t, engine::kCellMarkUnits> marks{};  // 0 after the last

  CellText() = default;
  CellText& operator=(std::uint16_t u) {
    unit = u;
    marks = {};
    return *this;
  }
  operator std::uint16_t() const { return unit; }
  bool HasMarks() const { return marks[0] != 0; }
  friend bool operator==(const CellText&, const CellText&) = default;
};

struct Cell {
  CellText character;
  std::uint8_t dirty;  // 1 = must be repainted; the painter clears it
  CellColors colors;
};

// Text of the failure the constructor reports when it cannot build the grid.
inline constexpr const char* kConsoleAllocationText = "Internal error allocating RAM for console text!";
inline constexpr const char* kConsoleAllocationCaption = "Oh no ...";
inline constexpr const char* kConsoleFailureException = "NO ....";

class Console {
 public:
  // Builds a columns × rows grid. Shows kConsoleAllocationText and throws std::runtime_error
  // ("NO ....") when the grid cannot be built (fewer than 10 columns or rows, no memory).
  Console(WindowHandle window, int columns, int rows);
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  virtual bool KeyAvailable();

  // --- drivers and messages
  bool SetOutputDriver(OutputDriver* driver);
  bool SetInputDriver(InputDriver* driver);
  OutputDriver* GetOutputDriver();
  InputDriver* GetInputDriver();
  bool RouteMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam);
  WindowHandle Window() const { return window_; }
  void SetWindow(WindowHandle window) { window_ = window; }

  // The console's lock, for painters and for callers that write cells through CellAt.
  ConsoleLock& Lock() { return lock_; }
  TrackingAllocator& Allocator() { return allocator_; }

  // --- grid and cells
  // Replaces the grid by a blank one; false (nothing changed) when the size is locked, smaller
  // than 10 × 10 or larger than kMaxSide / kMaxCells, vetoed by the output driver, or memory
  // runs out. Old contents are not kept.
  bool Resize(int columns, int rows, bool notify);
  int Width();
  int Height();
  int RegionLeft();
  int RegionTop();
  int RegionRight();
  int RegionBottom();
  int RegionWidthMinus1();   // right − left
  int RegionHeightMinus1();  // bottom − top
  // Absolute coordinates, not clipped: the caller passes valid ones (and holds the lock when it
  // writes through the pointer, setting dirty = 1 itself).
  Cell* CellAt(int x, int y);
  CellColors CellColorsAt(int x, int y);
  std::uint16_t CharAt(int x, int y);
  bool IsDirty(int x, int y);
  // Clips and orders the corners; true when any cell inside is dirty.
  bool AnyDirty(int x1, int y1, int x2, int y2);
  void SetForeground(ColorRef color);
  void SetBackground(ColorRef color);
  void SetAttribute(std::uint32_t attribute);
  CellColors GetColors();
  void SetAutoRefresh(bool on);
  bool GetAutoRefresh();
  void SetCursorVisible(bool on);
  bool GetCursorVisible();
  void SetTabWidth(int n);
  int TabWidth();
  void SetSizeLocked(bool on);
  void SetMessageSize(int n);

  // --- cursor and region
  void GotoXY(int x, int y);  // relative to the region, clamped to it
  int CursorX();
  int CursorY();
  int AbsoluteCursorX();
  int AbsoluteCursorY();
  // Clamps both corners to the grid, orders them, stores the region and homes the cursor.
  void SetRegion(int x1, int y1, int x2, int y2);

  // --- output
  // One byte at the cursor, interpreting BEL, BS, TAB, LF (also a carriage return) and CR;
  // wraps at the region's right edge and scrolls the region at its bottom.
  void WriteChar(unsigned char byte, bool refresh);
  void WriteString(const char* text);
  [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...);
  void ClearRect(int x1, int y1, int x2, int y2);
  void ClearRegion();
  void Invalidate(int x1, int y1, int x2, int y2);
  void RedrawAll();
  void Refresh();
  // Moves the contents of an absolute rectangle by (dx, dy); cells moved in from outside it
  // become blank.
  void ScrollRect(int dx, int dy, int x1, int y1, int x2, int y2);
  unsigned ScrollCount();

  // --- input queue
  bool ResetInput(int capacity);
  bool InputEmpty();
  bool InputFull();
  bool PushKey(unsigned char byte);
  void PushKeys(const char* bytes, int length);  // length −1: up to the NUL
  bool PushKeyFront(unsigned char byte);
  bool PeekKey(unsigned char* byte);
  bool PopKey(unsigned char* byte);
  // Blocks until a byte is available and returns it (applying the control-key commands).
  unsigned char ReadKey();
  platform::Event& GetInputEvent() { return inputEvent_; }
  // A click of the left mouse button on cell (x, y): remembered, and ESC [ Y (keys::kMouseClick)
  // queued, so that a reader meets the click in order with the keys. When clicks come faster
  // than they are read, the last one is kept.
  void PushMouseClick(int x, int y);
  // The click remembered by PushMouseClick, forgotten as it is taken; false when there is none.
  bool TakeMouseClick(int* x, int* y);
  void SetControlKeyCommands(bool on);
  std::uint32_t LastInputTime();

  // --- line editor
  // Reads one line with editing, echo and history. out receives at most maxLength characters
  // and a NUL (so it must hold maxLength + 1 bytes). Returns out; an Escape gives "".
  // With UTF-8 input the typed bytes are read as UTF-8 and the line is edited in characters,
  // shown one character a cell (two for a wide one) in a field from the cursor to the region's
  // right edge that scrolls sideways; otherwise one byte is one character, echoed as it comes.
  char* ReadLine(char* out, int maxLength, bool newlineAfter, bool addToHistory);
  bool InsertMode();
  void SetUtf8Input(bool on);
  bool Utf8Input();
  const std::vector<std::string>& History() const { return history_; }

  static constexpr int kMinSize = 10;
  static constexpr int kMaxSide = 32767;
  static constexpr std::int64_t kMaxCells = 1 << 24;

 private:
  void BlankCell(Cell& cell) const;
  void ClampToGrid(int& x, int& y) const;
  void ClampAndOrder(int& x1, int& y1, int& x2, int& y2) const;
  void NormaliseCursor(bool refresh);
  void DriverRefresh(int x1, int y1, int x2, int y2);
  void FreeGrid();
  void ApplyControlKeyCommands();
  unsigned char WaitAndPop();
  // A key as the line editor reads it.
  struct EditKey {
    enum Kind { kNone, kCharacter, kBackspace, kDelete, kAccept, kCancel, kUp, kDown, kLeft, kRight, kHome, kEnd };
    Kind kind;
    unsigned char byte = 0;  // of kCharacter
  };
  // Reads the next key (a Tab puts its spaces in front of the queue, Insert switches the mode).
  EditKey ReadEditKey();
  bool StepHistory(bool up, std::size_t& historyPosition) const;
  char* FinishLine(const std::string& line, char* out, int maxLength, bool newlineAfter, bool addToHistory);
  void Remember(const std::string& line);  // adds a non-empty line to the history
  char* CancelLine(char* out, int maxLength, bool newlineAfter);
  char* ReadLineUtf8(char* out, int maxLength, bool newlineAfter, bool addToHistory);
  char32_t ReadTypedCharacter(unsigned char first);
  // Input lines end on their own once they grow past this many bytes.
  static constexpr std::size_t kMaxEditLength = 4096;
  // Line-editor echo helpers (use scratch_).
  void EchoRedrawTail(std::size_t position);
  void EchoReplaceLine(std::size_t position, std::size_t oldLength);
  void EchoBackspaces(std::size_t n);

  WindowHandle window_;
  TrackingAllocator allocator_;
  ConsoleLock lock_;  // guards everything below (and the cells); allocator_'s lock nests inside

  OutputDriver* outputDriver_ = nullptr;  // not owned
  InputDriver* inputDriver_ = nullptr;    // not owned
  bool insertMode_ = true;
  bool utf8Input_ = false;
  std::vector<std::string> history_;  // oldest first
  int historyLimit_ = 10;
  std::string editLine_;
  std::string scratch_;
  int tabWidth_ = 8;
  bool autoRefresh_ = true;
  bool cursorVisible_ = true;
  bool sizeLocked_ = false;
  int regionLeft_ = 0, regionTop_ = 0, regionRight_ = 0, regionBottom_ = 0;  // absolute
  int cursorX_ = 0, cursorY_ = 0;  // relative to the region
  int width_ = 0, height_ = 0;
  Cell** rows_ = nullptr;  // height_ rows of width_ cells, each a separate block
  CellColors colors_{0xC0C0C0, 0x000000, 0};
  int messageSize_ = 16384;
  // Input ring: bytes [readIndex_, writeIndex_) wrapping at capacity_; holds capacity_ − 1.
  unsigned char* inputBuffer_ = nullptr;
  int inputCapacity_ = 0;
  int readIndex_ = 0;
  int writeIndex_ = 0;
  bool controlKeyCommands_ = true;
  bool clickWaiting_ = false;  // the last click pushed and not taken
  int clickX_ = 0, clickY_ = 0;
  std::uint32_t lastInputTime_ = 0;
  unsigned scrollCount_ = 0;
  int pollShortMs_ = 20;
  int pollLongMs_ = 200;
  int idleThresholdMs_ = 10000;
  int scrollPauseMs_ = 10;
  int scrollPausePeriod_ = 5;
  platform::Event inputEvent_;  // set while bytes wait (manual reset)
};

}  // namespace orvane::console
