/*
 * Shows the preferences model (a PickerContext) as a terminal form: a section list on the left,
 * the current section's controls as text rows on the right, a button row and a help line at the
 * bottom. HandleKey reads one key from the console at a time and turns it into focus moves, steps,
 * typing or button presses on the context, then redraws everything. FormHost gives the model its
 * dialogs in terminal form, through line prompts on the help row, a colour list and modal boxes.
 * Open must run first; after that HandleKey is called until Closed turns true. PreferencesForm and
 * RunPreferencesForm wrap the Form for callers.
 */
#include "app/posix/prefs_form.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/posix/modal_box.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "prefs/picker.h"
#include "prefs/picker_host.h"
#include "viewer/viewer.h"

namespace orvane::app::posix {

// The form's parts, in a namespace of their own (the form class is named in the header).
namespace form_internal {

namespace keys = console::keys;
using prefs::ControlInfo;
using prefs::ControlState;
using prefs::ControlType;
using prefs::PickerContext;

// A statistics worker has news: the form takes the text from the model (ESC [ K, a sequence no
// other reader of the input queue acts on).
constexpr unsigned char kStatsReady = 'K';

// The sixteen named colours, stored with red in the low byte (Red is 0x0000FF). ParseHexColor
// produces the same order and ChooseColor's hex text reverses it.
constexpr NamedColor kStandardColors[kStandardColorCount] = {
    {"Black", 0x000000},   {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},    {"Purple", 0x800080}, {"Teal", 0x808000},    {"Silver", 0xC0C0C0},
    {"Gray", 0x808080},    {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
};

// Controls only a window has, with the reason shown under them.
struct WindowOnly {
  std::uint16_t id;
  const char* reason;
};
// Control IDs, matched against ControlInfo::ID. Each listed control is drawn greyed with its
// reason on an extra row below, and it never takes focus.
constexpr WindowOnly kWindowOnly[] = {
    {1043, "Not in a terminal: a terminal window cannot be made transparent."},
    {1044, "Not in a terminal: a terminal window cannot be made transparent."},
    {1046, "Not in a terminal: the terminal's own font is used."},
    {1048, "Not in a terminal: the terminal's own font is used."},
    {1058, "Not in a terminal: the terminal decides the window's size."},
    {1056, "Only in the Windows program (Explorer's context menu)."},
    {1112, "Only in the Windows program (NTFS compression)."},
};
// Not offered at all: the terminal program does not check for updates.
constexpr std::uint16_t kHidden[] = {1093};

// A linear search that returns nullptr for ordinary controls. A non-null result makes PageRows
// grey the row and Focusable refuse the control.
const char* WindowOnlyReason(std::uint16_t id) {
  for (const WindowOnly& w : kWindowOnly)
    if (w.id == id) return w.reason;
  return nullptr;
}

// Controls that are only variables, invalid entries and the kHidden IDs get neither a row nor a
// focus stop.
bool Hidden(const ControlInfo& info) {
  if (info.type == ControlType::ControlVarOnly || info.type == ControlType::ControlInvalid) return true;
  return std::find(std::begin(kHidden), std::end(kHidden), info.ID) != std::end(kHidden);
}

// Only check boxes, combo boxes, number edits and buttons take focus, and only while enabled.
// Since enabling can change, the stops are rebuilt after a click.
bool Focusable(const ControlInfo& info, const ControlState& state) {
  if (Hidden(info) || WindowOnlyReason(info.ID) || !state.enabled) return false;
  return info.type == ControlType::ControlCheckBox || info.type == ControlType::ControlComboBox ||
         info.type == ControlType::ControlEditAndSpin || info.type == ControlType::ControlButton;
}

// Decodes UTF-8 through WrapBoxText with a width so large that nothing wraps, so the only splits
// are at "\n". The pieces are then joined with single blanks, which keeps the result on one row;
// "a\nb" becomes u"a b".
std::u16string Wide(const std::string& text) {
  std::u16string out;
  for (const std::u16string& line : WrapBoxText(text, 1 << 20)) {
    if (!out.empty()) out += u' ';
    out += line;
  }
  return out;
}

// One row of the page.
struct Row {
  // The full row text; Draw cuts it at the page width.
  std::u16string text;
  int stop = -1;         // the focus stop the row belongs to
  int control = -1;      // its control
  int markStart = 0;     // the part shown highlighted when focused
  int markLength = 0;
  // Set for window-only or disabled controls and for reason rows; such rows are drawn in Greyed
  // colours.
  bool greyed = false;
};

// The buttons below the page.
enum Button { kDefaults, kOk, kCancel, kApply, kButtonCount };
// Draw and Click both compute the button positions from these caption widths, with two cells after
// each, so the two must stay in step.
constexpr const char16_t* kButtonCaptions[kButtonCount] = {u"[ Defaults ]", u"[ OK ]", u"[ Cancel ]", u"[ Apply ]"};

constexpr int kSectionColumns = 16;  // the section list, its frame column included

class Form;

// The system services of the special controls, the terminal way.
class FormHost : public prefs::PickerHost {
 public:
  explicit FormHost(Form& form) : form_(form) {}
  bool OnViewerThread() const override { return true; }
  std::vector<std::string> FixedPitchFonts() override { return {}; }
  bool TransparencyAvailable() override { return false; }
  bool CompressionAvailable() override { return false; }
  void PickColor(std::uint32_t* color, std::uint8_t custom[64]) override;
  bool ChooseFolder(const std::string& title, const std::string& start, std::string* chosen) override;
  bool ChooseProgram(const std::string& title, std::string* chosen) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowMessage(const std::string& text, const std::string& caption, prefs::BoxKind kind) override;
  bool IsShellIntegrationInstalled() override { return false; }
  bool SetShellIntegration(bool) override { return false; }
  prefs::UpdateCheckResult CheckForUpdatesNow() override { return {}; }
  bool ShowUpdateNotice(const prefs::UpdateCheckResult&, bool updatesEnabled) override { return updatesEnabled; }
  void OpenAddress(const std::string& address) override;

 private:
  Form& form_;
};

// ctx_ is built with a reference to host_, and host_ holds a reference back to this form. host_ is
// declared before ctx_, so it is constructed before ctx_ receives it.
class Form {
 public:
  Form(viewer::Viewer& viewer, console::Console& console, const FormColors& colors)
      : viewer_(viewer), console_(console), colors_(colors), host_(*this), ctx_(viewer, host_, "") {}

  void Open();
  void HandleKey();
  bool Closed() const { return ctx_.Closed(); }
  const PickerContext& Context() const { return ctx_; }

  // --- for the host
  console::Console& Console() { return console_; }
  // Lets the host repaint the whole form after a box has covered part of it.
  void Redraw() { Draw(); }
  engine::CellColors BoxColors() const { return colors_.bar; }
  // A line typed on the help row; false when cancelled.
  bool AskLine(const std::string& prompt, std::string* answer);
  // The colour list; false when cancelled.
  bool ChooseColor(std::uint32_t* color);

 private:
  void BuildStops();
  std::vector<Row> PageRows(int width);
  void Draw();
  void DrawTooSmall();
  void PutText(int x, int y, const std::u16string& text, int width, const engine::CellColors& colors);
  // The text colours with their two colours swapped, used for the focused part of a row and for
  // the current entry of a list.
  engine::CellColors Selected() const { return {colors_.text.background, colors_.text.foreground, 0}; }
  // Gray on the text background, used for controls that cannot be used here.
  engine::CellColors Greyed() const { return {0x808080, colors_.text.background, 0}; }

  // Focus: -1 the section list, 0.. the page's stops, then the buttons.
  int StopCount() const { return static_cast<int>(stops_.size()); }
  // Only Apply can be greyed, and it follows the context. Any other value, including -1 for "no
  // button focused", counts as enabled.
  bool ButtonEnabled(int b) const { return b != kApply || ctx_.ApplyEnabled(); }
  void MoveFocus(int delta);
  void SetFocus(int focus);
  void LeaveEdit();
  void Activate();
  void Step(int delta);  // Up (-1) or Down (+1) on the focused element
  void Press(int button);
  void TypeInEdit(unsigned char key);
  void Click(int x, int y);
  // Maps the focus to the control's index within the current section, or -1 while the section list
  // or a button has focus.
  int FocusedControl() const { return focus_ >= 0 && focus_ < StopCount() ? stops_[static_cast<std::size_t>(focus_)] : -1; }
  // Button focus values come after the stops, so their focus numbers shift whenever the number of
  // stops changes.
  int FocusedButton() const { return focus_ >= StopCount() ? focus_ - StopCount() : -1; }

  viewer::Viewer& viewer_;
  console::Console& console_;
  FormColors colors_;
  FormHost host_;
  PickerContext ctx_;
  std::vector<int> stops_;  // the focusable controls of the page shown, in order
  int focus_ = -1;
  bool editing_ = false;    // the focused number has been typed in since focus came
  // The text typed so far; it has meaning only while editing_ is true.
  std::string editText_;
  int scroll_ = 0;          // first page row shown
  std::vector<Row> rows_;   // as last drawn
  // Row 1 holds the section title and row 2 stays blank, so the page starts on row 3. The page
  // starts just right of the section list's frame column, and Draw sets pageHeight_.
  int pageTop_ = 3, pageLeft_ = kSectionColumns + 1, pageHeight_ = 0;
  std::u16string help_;     // one line: what the focused element does, or why it is greyed
  // The cursor visibility from before Open, put back when the form closes.
  bool cursorWasVisible_ = false;
};

// Collects the current section's focusable control indices in page order; focus_ values from 0 up
// index this list.
void Form::BuildStops() {
  stops_.clear();
  const int s = ctx_.CurrentSection();
  for (int c = 0; c < ctx_.ControlCount(s); ++c)
    if (Focusable(ctx_.Info(s, c), ctx_.State(s, c))) stops_.push_back(c);
}

// Builds the rows of the current section: one per shown control, wrapped texts over several rows,
// and a greyed reason row under window-only controls. Each row's stop is the control's position in
// stops_, or -1. width is used only to wrap texts.
std::vector<Row> Form::PageRows(int width) {
  std::vector<Row> rows;
  const int s = ctx_.CurrentSection();
  for (int c = 0; c < ctx_.ControlCount(s); ++c) {
    const ControlInfo& info = ctx_.Info(s, c);
    const ControlState& state = ctx_.State(s, c);
    if (Hidden(info)) continue;
    const char* reason = WindowOnlyReason(info.ID);
    const auto stop = std::find(stops_.begin(), stops_.end(), c);
    Row row;
    row.control = c;
    row.stop = stop == stops_.end() ? -1 : static_cast<int>(stop - stops_.begin());
    row.greyed = reason || !state.enabled;
    // label and unit are C strings; an empty one adds nothing, and a non-empty one brings its
    // separating blank.
    const std::u16string label = *info.label ? Wide(info.label) + u" " : u"";
    const std::u16string unit = *info.unit ? u" " + Wide(info.unit) : u"";
    switch (info.type) {
      case ControlType::ControlCheckBox:
        row.text = (state.checked ? u"[x] " : u"[ ] ") + Wide(info.caption);
        // Only the three cells of "[x]" or "[ ]" are highlighted when focused.
        row.markLength = 3;
        break;
      case ControlType::ControlComboBox: {
        // Shows the selected item. When the selection is out of range it shows the working
        // setting's string instead. With label "Mode " and entry "Fast" the row is "Mode < Fast
        // >", with markStart 5 and markLength 8.
        std::u16string entry = state.selected >= 0 && state.selected < static_cast<int>(state.items.size())
                                   ? Wide(state.items[static_cast<std::size_t>(state.selected)])
                                   : Wide(ctx_.working.GetString(info.var));
        row.text = label + u"< " + entry + u" >";
        row.markStart = static_cast<int>(label.size());
        row.markLength = static_cast<int>(entry.size()) + 4;
        break;
      }
      case ControlType::ControlEditAndSpin: {
        const bool typing = editing_ && FocusedControl() == c;
        // While the user types into this control, the typed text is shown in place of the model's
        // value.
        const std::u16string value = Wide(typing ? editText_ : state.text);
        row.text = label + u"[" + value + u"]" + unit;
        row.markStart = static_cast<int>(label.size());
        row.markLength = static_cast<int>(value.size()) + 2;
        break;
      }
      case ControlType::ControlButton:
        row.text = u"[ " + Wide(info.caption) + u" ]";
        row.markLength = static_cast<int>(row.text.size());
        break;
      case ControlType::ControlText: {
        // A text with neither a value nor a label adds no row.
        if (state.text.empty() && label.empty()) continue;
        // Read-only texts wrap over as many rows as they need.
        const std::vector<std::u16string> lines = WrapBoxText(state.text, std::max(1, width - static_cast<int>(label.size())));
        for (std::size_t i = 0; i < lines.size(); ++i) {
          Row line = row;
          line.stop = -1;
          line.text = (i == 0 ? label : std::u16string(label.size(), u' ')) + lines[i];
          rows.push_back(line);
        }
        continue;
      }
      default:
        continue;
    }
    rows.push_back(row);
    // The reason goes on a greyed, unfocusable row indented by four blanks under the control it
    // explains.
    if (reason) {
      Row why;
      why.control = c;
      why.greyed = true;
      why.text = u"    " + Wide(reason);
      rows.push_back(why);
    }
  }
  return rows;
}

// Unlike the modal box's version, this one clips each cell to the grid, so rows and columns
// computed for a small screen cannot reach outside it.
void Form::PutText(int x, int y, const std::u16string& text, int width, const engine::CellColors& colors) {
  for (int i = 0; i < width; ++i) {
    if (x + i < 0 || x + i >= console_.Width() || y < 0 || y >= console_.Height()) continue;
    console::Cell* cell = console_.CellAt(x + i, y);
    cell->character = i < static_cast<int>(text.size()) ? static_cast<std::uint16_t>(text[static_cast<std::size_t>(i)]) : u' ';
    cell->colors = colors;
    cell->dirty = 1;
  }
}

// Clears the whole grid and writes two lines in the middle. Keys are still handled as usual, so
// Esc Esc still cancels.
void Form::DrawTooSmall() {
  console::ScopedConsoleLock hold(console_.Lock());
  const int cols = console_.Width(), rows = console_.Height();
  for (int y = 0; y < rows; ++y) PutText(0, y, u"", cols, colors_.text);
  PutText(0, rows / 2, u"Terminal too small", cols, colors_.text);
  PutText(0, rows / 2 + 1, u"Esc: close", cols, colors_.text);
  if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, 0, cols - 1, rows - 1);
}

void Form::Draw() {
  const int cols = console_.Width(), rows = console_.Height();
  // The size check comes before taking the lock because DrawTooSmall takes the lock itself.
  if (cols < kFormMinColumns || rows < kFormMinRows) {
    DrawTooSmall();
    return;
  }
  console::ScopedConsoleLock hold(console_.Lock());
  PutText(0, 0, u" Orvane Preferences", cols, colors_.bar);
  // Clears everything between the title bar and the help line. The button row is one of the
  // cleared rows and is drawn again below.
  for (int y = 1; y < rows - 1; ++y) PutText(0, y, u"", cols, colors_.text);

  // The sections.
  PutText(1, 1, u"Category", kSectionColumns - 2, colors_.text);
  // Sections start on row 3 and are cut at 14 cells. "> " marks the current section, which is
  // highlighted only while the list has focus.
  for (int i = 0; i < ctx_.SectionCount(); ++i) {
    const bool current = i == ctx_.CurrentSection();
    const engine::CellColors colors = current && focus_ == -1 ? Selected() : colors_.text;
    PutText(1, 3 + i, (current ? u"> " : u"  ") + Wide(ctx_.Section(i).name), kSectionColumns - 2, colors);
  }
  for (int y = 1; y < rows - 2; ++y) PutText(kSectionColumns - 1, y, u"\u2502", 1, colors_.text);

  // The page: its title, then its rows, scrolled so that the focus is seen.
  const int width = cols - pageLeft_ - 1;
  PutText(pageLeft_, 1, Wide(ctx_.Section(ctx_.CurrentSection()).name), width, colors_.text);
  rows_ = PageRows(width);
  // Leaves one blank row, the button row and the help row below the page. On 24 rows this gives 18
  // page rows, rows 3 to 20, with the buttons on row 22.
  pageHeight_ = rows - 3 - pageTop_;
  int focusRow = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].stop >= 0 && rows_[i].stop == focus_) focusRow = static_cast<int>(i);
  // Keeps the focused row in view. With 18 rows, focus on row 25 and scroll_ 0, the clamp to [8,
  // 25] gives 8, so rows 8 to 25 are shown. The next clamp keeps scroll_ between 0 and the last
  // full page.
  if (focusRow >= 0) scroll_ = std::clamp(scroll_, focusRow - pageHeight_ + 1, focusRow);
  scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(rows_.size()) - pageHeight_));
  for (int r = 0; r < pageHeight_; ++r) {
    const int index = scroll_ + r;
    if (index >= static_cast<int>(rows_.size())) break;
    const Row& row = rows_[static_cast<std::size_t>(index)];
    PutText(pageLeft_, pageTop_ + r, row.text, width, row.greyed ? Greyed() : colors_.text);
    // Redraws only the marked slice of the focused row in Selected colours, such as the "[x]" or
    // "< Fast >".
    if (row.stop >= 0 && row.stop == focus_)
      PutText(pageLeft_ + row.markStart, pageTop_ + r,
              row.text.substr(static_cast<std::size_t>(row.markStart), static_cast<std::size_t>(row.markLength)),
              row.markLength, Selected());
  }
  // The arrows show that rows are hidden above or below; they are drawn over the page's last
  // column.
  if (scroll_ > 0) PutText(cols - 2, pageTop_, u"\u25B2", 1, colors_.text);
  if (scroll_ + pageHeight_ < static_cast<int>(rows_.size()))
    PutText(cols - 2, pageTop_ + pageHeight_ - 1, u"\u25BC", 1, colors_.text);

  // The buttons, right-aligned on the row above the help line.
  int x = cols - 1;
  // Starts left of all captions plus two cells after each. The captions take 12 + 6 + 10 + 9 = 37
  // cells plus 8, so on 80 columns the first button starts at 79 - 45 = 34.
  for (int b = kButtonCount - 1; b >= 0; --b) x -= static_cast<int>(std::u16string(kButtonCaptions[b]).size()) + 2;
  for (int b = 0; b < kButtonCount; ++b) {
    const std::u16string caption = kButtonCaptions[b];
    const engine::CellColors colors =
        !ButtonEnabled(b) ? Greyed() : (FocusedButton() == b ? Selected() : colors_.text);
    PutText(x, rows - 2, caption, static_cast<int>(caption.size()), colors);
    x += static_cast<int>(caption.size()) + 2;
  }

  // The help line.
  std::u16string help = help_;
  // A pending message from help_ takes precedence; otherwise the line lists the keys for the area
  // that has focus.
  if (help.empty())
    help = focus_ == -1 ? u" Up/Down: section   Tab: to the page   Esc: cancel"
           : FocusedButton() >= 0 ? u" Enter: press   Tab/Shift+Tab: move   Esc: cancel"
                                 : u" Space: tick   Up/Down: step or choose   type a number   Tab: move   Esc: cancel";
  PutText(0, rows - 1, help, cols, colors_.bar);
  if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, 0, cols - 1, rows - 1);
}

// Commits the typed text to the model exactly once. It must run while focus_ still names the
// edited control, which is why SetFocus, Press and Step call it before they change anything.
void Form::LeaveEdit() {
  if (!editing_) return;
  editing_ = false;
  const int c = FocusedControl();
  if (c >= 0) ctx_.CommitEdit(ctx_.CurrentSection(), c, editText_);
}

void Form::SetFocus(int focus) {
  LeaveEdit();
  focus_ = focus;
  help_.clear();
}

// Cycles through the values -1 to StopCount + kButtonCount - 1. The value is shifted up by one,
// stepped with wrap-around, then shifted back. With 3 stops, moving forward from Apply (6) wraps
// to -1, and moving back from -1 goes to 6, or on to Cancel (5) when Apply is greyed. The tries
// limit ends the loop.
void Form::MoveFocus(int delta) {
  // Stops in order: the section list (-1), the page's controls, the enabled buttons.
  const int count = StopCount() + kButtonCount + 1;
  int next = focus_;
  for (int tries = 0; tries < count; ++tries) {
    next = ((next + 1 + delta) % count + count) % count - 1;
    const int button = next - StopCount();
    if (button < 0 || ButtonEnabled(button)) break;
  }
  SetFocus(next);
}

// An edit in progress is committed first, so OK and Apply see the typed value.
void Form::Press(int button) {
  LeaveEdit();
  switch (button) {
    case kDefaults: ctx_.Defaults(); break;
    case kOk: ctx_.Ok(); break;
    case kCancel: ctx_.Cancel(); break;
    case kApply:
      if (ctx_.ApplyEnabled()) ctx_.Apply();
      break;
    default: break;
  }
  // When no button has focus, FocusedButton gives -1, which counts as enabled, so focus stays
  // where it is.
  if (!ButtonEnabled(FocusedButton())) focus_ = StopCount() + kOk;  // Apply greys out again
}

// Handles Enter, Space and clicks. From the section list it moves to the first stop, or to the
// first button when the page has none. On a combo box it selects the next item, stopping at the
// last one without wrapping.
void Form::Activate() {
  if (FocusedButton() >= 0) {
    Press(FocusedButton());
    return;
  }
  if (focus_ == -1) {
    MoveFocus(1);
    return;
  }
  const int s = ctx_.CurrentSection(), c = FocusedControl();
  switch (ctx_.Info(s, c).type) {
    case ControlType::ControlCheckBox:
    case ControlType::ControlButton:
      ctx_.Click(s, c);
      BuildStops();  // a procedure may have enabled or disabled controls
      break;
    case ControlType::ControlEditAndSpin:
      LeaveEdit();
      break;
    case ControlType::ControlComboBox:
      Step(1);
      break;
    default:
      break;
  }
}

// Handles Up and Down. In the section list they change the section, wrapping at both ends, and
// scroll the new page back to the top. On a button, a check box or a plain button they move focus
// instead.
void Form::Step(int delta) {
  if (focus_ == -1) {
    const int count = ctx_.SectionCount();
    ctx_.ShowSection(((ctx_.CurrentSection() + delta) % count + count) % count);
    BuildStops();
    scroll_ = 0;
    return;
  }
  const int s = ctx_.CurrentSection(), c = FocusedControl();
  if (c < 0) {
    MoveFocus(delta);
    return;
  }
  const ControlState& state = ctx_.State(s, c);
  switch (ctx_.Info(s, c).type) {
    case ControlType::ControlEditAndSpin:
      LeaveEdit();
      ctx_.Spin(s, c, delta);  // the up arrow (-1, as the model counts it) is one step more
      break;
    case ControlType::ControlComboBox: {
      const int count = static_cast<int>(state.items.size());
      // Combo boxes stop at the first and last item rather than wrapping.
      if (count > 0) ctx_.Select(s, c, std::clamp(state.selected + delta, 0, count - 1));
      break;
    }
    default:
      MoveFocus(delta);
      break;
  }
}

// The first key after focus arrives clears the shown number. Backspace on empty text does nothing,
// the text is capped at prefs::kMaxEditText characters, and the model is told about each change.
// Any printable key is taken.
void Form::TypeInEdit(unsigned char key) {
  const int c = FocusedControl();
  if (c < 0 || ctx_.Info(ctx_.CurrentSection(), c).type != ControlType::ControlEditAndSpin) return;
  if (!editing_) {
    editing_ = true;
    editText_.clear();  // typing replaces the number, as in a selected edit box
  }
  if (key == keys::kBackspace) {
    if (!editText_.empty()) editText_.pop_back();
  } else if (editText_.size() < prefs::kMaxEditText) {
    editText_.push_back(static_cast<char>(key));
  }
  ctx_.EditChanged(ctx_.CurrentSection(), c);
}

// Clicks hit one of three areas: the section list (columns left of the frame, rows from 3), the
// button row (laid out as in Draw) or the page rows as last drawn in rows_. A greyed Apply and
// rows without a stop ignore the click. A number edit only receives focus, while other controls
// are also activated.
void Form::Click(int x, int y) {
  const int rows = console_.Height();
  if (x < kSectionColumns - 1 && y >= 3 && y - 3 < ctx_.SectionCount()) {
    SetFocus(-1);
    ctx_.ShowSection(y - 3);
    BuildStops();
    scroll_ = 0;
    return;
  }
  if (y == rows - 2) {
    int bx = console_.Width() - 1;
    for (int b = kButtonCount - 1; b >= 0; --b) bx -= static_cast<int>(std::u16string(kButtonCaptions[b]).size()) + 2;
    for (int b = 0; b < kButtonCount; ++b) {
      const int w = static_cast<int>(std::u16string(kButtonCaptions[b]).size());
      if (x >= bx && x < bx + w && ButtonEnabled(b)) {
        SetFocus(StopCount() + b);
        Press(b);
        return;
      }
      bx += w + 2;
    }
    return;
  }
  const int index = scroll_ + (y - pageTop_);
  if (x < pageLeft_ || y < pageTop_ || y >= pageTop_ + pageHeight_ || index >= static_cast<int>(rows_.size())) return;
  const Row& row = rows_[static_cast<std::size_t>(index)];
  if (row.stop < 0) return;
  SetFocus(row.stop);
  if (ctx_.Info(ctx_.CurrentSection(), row.control).type != ControlType::ControlEditAndSpin) Activate();
}

// Prompts on the help row, starting from *answer. Enter accepts, and *answer is written only then.
// Esc Esc cancels and leaves *answer as it was, and ESC [ sequences are swallowed. Control
// characters and DEL are ignored, and the text is capped at 4096 bytes. Only the last row is
// refreshed, and the cursor visibility is put back on both exits.
bool Form::AskLine(const std::string& prompt, std::string* answer) {
  std::string text = *answer;
  const int rows = console_.Height(), cols = console_.Width();
  const bool cursor = console_.GetCursorVisible();
  for (;;) {
    const std::u16string line = Wide(prompt) + Wide(text);
    {
      console::ScopedConsoleLock hold(console_.Lock());
      PutText(0, rows - 1, line, cols, colors_.bar);
      // The cursor goes just after the text, clamped to the last column.
      console_.GotoXY(std::min(cols - 1, static_cast<int>(line.size())), rows - 1);
      if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, rows - 1, cols - 1, rows - 1);
    }
    console_.SetCursorVisible(true);
    const unsigned char key = console_.ReadKey();
    if (key == keys::kEnter || key == keys::kLineFeed) break;
    if (key == keys::kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key == keys::kEsc) {
      const unsigned char second = console_.ReadKey();
      if (second == keys::kEsc) {
        console_.SetCursorVisible(cursor);
        return false;
      }
      if (second == keys::kCsi) (void)console_.ReadKey();
    } else if (key >= ' ' && key != keys::kDelete && text.size() < 4096) {
      text.push_back(static_cast<char>(key));
    }
  }
  console_.SetCursorVisible(cursor);
  *answer = text;
  return true;
}

// Lists the sixteen colours and, as a last entry, a way to type one. The list starts on the entry
// that matches the current colour, or Black when none does. Esc Esc returns false and leaves
// *color unchanged.
bool Form::ChooseColor(std::uint32_t* color) {
  int selected = 0;
  for (int i = 0; i < kStandardColorCount; ++i)
    if (kStandardColors[i].value == *color) selected = i;
  const int typed = kStandardColorCount;  // the last entry: a typed #RRGGBB
  for (;;) {
    {
      console::ScopedConsoleLock hold(console_.Lock());
      const int cols = console_.Width(), rows = console_.Height();
      for (int y = 1; y < rows - 1; ++y) PutText(0, y, u"", cols, colors_.text);
      PutText(1, 1, u"Choose a colour:", cols - 2, colors_.text);
      const int shown = std::max(1, rows - 4);
      // Scrolls so the selected entry is the last one visible when it lies further down. With 10
      // rows, 6 entries are shown, and selecting entry 10 gives first = clamp(5, 0, 11) = 5, so
      // entries 5 to 10 are shown.
      const int first = std::clamp(selected - shown + 1, 0, std::max(0, typed + 1 - shown));
      for (int i = first; i <= typed && i - first < shown; ++i) {
        const int y = 3 + i - first;
        const engine::CellColors colors = i == selected ? Selected() : colors_.text;
        if (i == typed) {
          PutText(3, y, u"#RRGGBB ...", 20, colors);
          continue;
        }
        char hex[16];
        const std::uint32_t v = kStandardColors[i].value;
        // Prints the low byte first, so Red (0x0000FF) shows as "#FF0000". The four cells at
        // column 24 use v for both colours, so they show as a solid swatch.
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        PutText(3, y, Wide(std::string(kStandardColors[i].name) + "  " + hex), 20, colors);
        PutText(24, y, u"    ", 4, {v, v, 0});
      }
      PutText(0, rows - 1, u" Up/Down: choose   Enter: take it   #: type #RRGGBB   Esc: keep the colour", cols,
              colors_.bar);
      if (console::OutputDriver* driver = console_.GetOutputDriver()) driver->Refresh(0, 0, cols - 1, rows - 1);
    }
    const unsigned char key = console_.ReadKey();
    bool type = key == '#';
    if (key == keys::kEnter || key == keys::kLineFeed) {
      if (selected != typed) {
        *color = kStandardColors[selected].value;
        return true;
      }
      type = true;
    } else if (key == keys::kEsc) {
      const unsigned char second = console_.ReadKey();
      if (second == keys::kEsc) return false;
      if (second == keys::kCsi) {
        const unsigned char letter = console_.ReadKey();
        if (letter == keys::kUp) selected = std::max(0, selected - 1);
        if (letter == keys::kDown) selected = std::min(typed, selected + 1);
      }
    }
    // Enter on the last entry or the '#' key asks for a line. Cancelling it returns to the list,
    // and text that does not parse sets help_ and shows the list again.
    if (type) {
      std::string text = "#";
      if (!AskLine("Colour: ", &text)) continue;
      std::uint32_t value = 0;
      if (ParseHexColor(text, &value)) {
        *color = value;
        return true;
      }
      help_ = u" Not a colour: " + Wide(text) + u" (write #RRGGBB)";
    }
  }
}

// The notifier may run on a statistics worker, so it only pushes ESC [ K into the console's input
// queue. This wakes HandleKey's blocked ReadKey, and the text is then taken on this thread.
void Form::Open() {
  ctx_.SetStatsNotifier([this] {
    const char wake[] = {static_cast<char>(keys::kEsc), static_cast<char>(keys::kCsi), static_cast<char>(kStatsReady)};
    console_.PushKeys(wake, 3);
  });
  ctx_.Init();
  BuildStops();
  cursorWasVisible_ = console_.GetCursorVisible();
  console_.SetCursorVisible(false);
  Draw();
}

// Reads and handles exactly one key per call and then redraws. The caller loops until Closed.
void Form::HandleKey() {
  if (ctx_.Closed()) return;
  const unsigned char key = console_.ReadKey();
  const std::u16string shownHelp = help_;
  if (key == keys::kTab) {
    MoveFocus(1);
  } else if (key == ' ' && !editing_) {
    Activate();
  } else if (key == keys::kEnter || key == keys::kLineFeed) {
    Activate();
  } else if (key == keys::kEsc) {
    const unsigned char second = console_.ReadKey();
    if (second == keys::kEsc) {
      LeaveEdit();
      ctx_.Cancel();
    } else if (second == keys::kCsi) {
      switch (console_.ReadKey()) {
        case keys::kBackTab: MoveFocus(-1); break;
        case keys::kUp: Step(-1); break;
        case keys::kDown: Step(1); break;
        case keys::kLeft: if (FocusedButton() >= 0) MoveFocus(-1); break;
        case keys::kRight: if (FocusedButton() >= 0) MoveFocus(1); break;
        case keys::kMouseClick: {
          int x = 0, y = 0;
          if (console_.TakeMouseClick(&x, &y)) Click(x, y);
          break;
        }
        case kStatsReady: ctx_.DeliverStatsText(); break;
        default: break;
      }
    }
  } else if ((key >= ' ' && key < 0x7F) || key == keys::kBackspace) {
    TypeInEdit(key);
  }
  // A message already shown is cleared by the next key. A message set by this key stays for one
  // draw. Esc sequences, including arrows, clicks and the statistics wake-up, leave the message in
  // place.
  if (help_ == shownHelp && key != keys::kEsc) help_.clear();  // a message is shown once
  // Once closed the form does not draw again; it puts back the cursor visibility, and repainting
  // the covered screen is left to the caller.
  if (ctx_.Closed()) {
    console_.SetCursorVisible(cursorWasVisible_);
    return;
  }
  Draw();
}

// The custom colour table is not used. When the list is cancelled, *color keeps its value.
void FormHost::PickColor(std::uint32_t* color, std::uint8_t[64]) { form_.ChooseColor(color); }

// The prompt starts with the start folder; an empty answer counts as a cancel.
bool FormHost::ChooseFolder(const std::string& title, const std::string& start, std::string* chosen) {
  std::string answer = start;
  if (!form_.AskLine(title + ": ", &answer) || answer.empty()) return false;
  *chosen = answer;
  return true;
}

// Example: "/opt/my ed/run" comes back wrapped in double quotes. An empty answer counts as a
// cancel.
bool FormHost::ChooseProgram(const std::string& title, std::string* chosen) {
  std::string answer;
  if (!form_.AskLine(title + ": ", &answer) || answer.empty()) return false;
  // As the window's chooser gives it: in double quotes when it holds a blank.
  *chosen = answer.find(' ') != std::string::npos ? "\"" + answer + "\"" : answer;
  return true;
}

// Runs its own key loop because RunModalBox knows only Enter and Esc. Y answers yes, while N and
// Esc Esc answer no. Enter does nothing here, and ESC [ sequences are swallowed.
bool FormHost::AskYesNo(const std::string& text, const std::string& caption) {
  ModalBox box;
  box.caption = caption;
  box.text = text;
  box.hint = "Y: yes    N or Esc: no";
  box.colors = form_.BoxColors();
  DrawModalBox(form_.Console(), box, false);
  bool yes = false;
  for (;;) {
    const unsigned char key = form_.Console().ReadKey();
    if (key == 'y' || key == 'Y') {
      yes = true;
      break;
    }
    if (key == 'n' || key == 'N') break;
    if (key != keys::kEsc) continue;
    const unsigned char second = form_.Console().ReadKey();
    if (second == keys::kEsc) break;
    if (second == keys::kCsi) (void)form_.Console().ReadKey();
  }
  form_.Redraw();  // what the box covered, before anything else is shown
  return yes;
}

// The box kind is not used. The area the box covered stays until the form's next Draw.
void FormHost::ShowMessage(const std::string& text, const std::string& caption, prefs::BoxKind) {
  ModalBox box;
  box.caption = caption;
  box.text = text;
  box.colors = form_.BoxColors();
  RunModalBox(form_.Console(), box);
}

// No browser is started; the address is shown in a box so the user can open it by hand.
void FormHost::OpenAddress(const std::string& address) {
  ShowMessage("Open this address in your web browser:\n\n" + address, "Address", prefs::BoxKind::kInformation);
}

}  // namespace form_internal

using form_internal::Form;
using form_internal::kStandardColors;

// Accepts blanks around the text, an optional '#' and exactly six hex digits in either case. The
// result has red in the low byte, the order kStandardColors uses: "#FF8000" gives 0x0080FF. On
// failure *color is left unchanged.
bool ParseHexColor(const std::string& text, std::uint32_t* color) {
  std::string digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
  while (!digits.empty() && digits.back() == ' ') digits.pop_back();
  if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
  if (digits.size() != 6) return false;
  std::uint32_t rgb = 0;
  for (char ch : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    rgb = rgb * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(ch))
                                                     ? ch - '0'
                                                     : std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10);
  }
  *color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

// Points at the kStandardColorCount entries of kStandardColors.
const NamedColor* StandardColors() { return kStandardColors; }

// Form is defined only in this file, so it is held through a unique_ptr and the destructor is
// defined here, where Form is complete.
PreferencesForm::PreferencesForm(viewer::Viewer& viewer, console::Console& console, const FormColors& colors)
    : form_(std::make_unique<Form>(viewer, console, colors)) {}

PreferencesForm::~PreferencesForm() = default;

void PreferencesForm::Open() { form_->Open(); }
void PreferencesForm::HandleKey() { form_->HandleKey(); }
bool PreferencesForm::Closed() const { return form_->Closed(); }
int PreferencesForm::CurrentSection() const { return form_->Context().CurrentSection(); }

// Blocks until OK or Cancel closes the form. HandleKey puts back the cursor visibility on the way
// out.
void RunPreferencesForm(viewer::Viewer& viewer, console::Console& console, const FormColors& colors) {
  PreferencesForm form(viewer, console, colors);
  form.Open();
  while (!form.Closed()) form.HandleKey();
}

}  // namespace orvane::app::posix
