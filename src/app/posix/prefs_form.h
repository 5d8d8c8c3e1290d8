// The preferences in the terminal: a full-screen form on the preferences model (prefs/picker.h).
// On the left the sections, on the right the controls of the section shown (check boxes,
// lists, numbers with up/down steps and typed entry, read-only texts, buttons), below them
// Defaults, OK, Cancel and Apply (greyed until something changes), and a line of help.
//
// Keys: Tab and Shift+Tab move between the section list, the controls and the buttons; Up and
// Down change the section in the list, step a number, change a list's entry, or move between
// the controls; Space ticks a box; Enter presses a button (or ends a typed number); Esc is
// Cancel. A click on a section, a control or a button does what Enter would.
//
// What only a window has (the font, transparency, the window's size, the Explorer integration,
// NTFS compression) is shown greyed with a one-line reason; the colour chooser is a list of the
// 16 standard colours plus a typed #RRGGBB; Check Now is not offered, since the terminal program
// does not check for updates. A page longer than the screen scrolls; a terminal too small for
// the form shows "Terminal too small" instead (Esc closes it, as Cancel).
//
// Threads: the viewer thread, which owns the grid. The form reads keys from the console's input
// queue and blocks until OK or Cancel; Apply and OK change the running view through the viewer's
// settings (posted commands run when the form has closed) and save the settings file. The hive
// statistics workers wake the form through the input queue.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/cell_colors.h"

namespace orvane::console {
class Console;
}
namespace orvane::viewer {
struct Viewer;
}

namespace orvane::app::posix {

// The smallest grid the form is drawn in.
inline constexpr int kFormMinColumns = 60;
inline constexpr int kFormMinRows = 14;  // the nine sections under the title, the buttons, the help

struct FormColors {
  engine::CellColors text{0xC0C0C0, 0x000000, 0};
  engine::CellColors bar{0x000000, 0xFFFFFF, 0};
};

namespace form_internal {
class Form;
}

// The form, key by key (RunPreferencesForm runs it to its end).
class PreferencesForm {
 public:
  PreferencesForm(viewer::Viewer& viewer, console::Console& console, const FormColors& colors);
  ~PreferencesForm();
  PreferencesForm(const PreferencesForm&) = delete;
  PreferencesForm& operator=(const PreferencesForm&) = delete;

  // Fills the form from the settings and draws it.
  void Open();
  // Reads one key (waiting for it) and acts on it; draws the form again unless it closed.
  void HandleKey();
  // After OK or Cancel.
  bool Closed() const;
  int CurrentSection() const;

 private:
  std::unique_ptr<form_internal::Form> form_;
};

// Runs the form on the viewer's settings until OK or Cancel.
void RunPreferencesForm(viewer::Viewer& viewer, console::Console& console, const FormColors& colors);

// "#RRGGBB" (the "#" may be left out, hex digits in either case) as a colour value 0x00BBGGRR;
// false for anything else.
bool ParseHexColor(const std::string& text, std::uint32_t* color);
// The 16 standard colours: name and value (0x00BBGGRR).
struct NamedColor {
  const char* name;
  std::uint32_t value;
};
inline constexpr int kStandardColorCount = 16;
const NamedColor* StandardColors();

}  // namespace orvane::app::posix
