// The data the preferences are built from: the kinds of controls, the events their procedures
// receive, and the static table of sections with each section's array of controls.
//
// The table is pure data: a section names its page template (the Windows dialog's resource) and
// lists its controls; a control names the setting it shows, its kind, its IDs on the page, the
// procedure that gives it special behaviour (control_procedures.h) and the texts a view shows
// beside it. A view that is not a dialog (the terminal's form) reads the same table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::prefs {

struct PickerContext;

enum class ControlType : std::int32_t {
  ControlButton = 0,       // push button; behaviour only through its procedure
  ControlCheckBox = 1,     // check box bound to a 0/1 variable
  ControlComboBox = 2,     // drop-down list bound to a variable whose "validlist" gives the entries
  ControlEditAndSpin = 3,  // numeric edit box (ID) with an up-down control (ID2)
  ControlSpin = 4,         // up-down control alone (no table entry uses it)
  ControlText = 5,         // static or read-only text showing the variable's value
  ControlVarOnly = 6,      // no control: the variable belongs to the page (Defaults, storage)
  ControlOther = 7,        // (no table entry uses it)
  ControlInvalid = 8,      // end marker of a control array
};

enum class PickerEvent : std::int32_t {
  EventClicked = 0,
  EventEdited = 1,
  EventRefresh = 2,
  EventApply = 3,
  EventInit = 4,
  EventDestroy = 5,
};

// Special behaviour of a control: (context, section index, control index, event).
using ControlProc = void (*)(PickerContext& context, int section, int control, PickerEvent event);

struct ControlInfo {
  const char* var = "";  // setting shown; "" for a control bound to none
  ControlType type = ControlType::ControlInvalid;
  std::uint16_t ID = 0;   // control ID on the page
  std::uint16_t ID2 = 0;  // the up-down control of an edit-and-spin pair, else 0
  ControlProc Proc = nullptr;
  // What a view shows: the control's own caption (buttons, check boxes), the label before it
  // and the unit after it; "" where there is none. Explanation texts are the variable's value.
  const char* caption = "";
  const char* label = "";
  const char* unit = "";
};

// One entry of the static section table. `controls` runs up to and including its
// ControlInvalid marker; the table itself ends with an entry whose name is "" and which has
// no controls.
struct SectionEntry {
  const char* name = "";
  std::uint16_t ID = 0;  // the page's dialog template
  const ControlInfo* controls = nullptr;
};

// The static section table, end entry included.
std::span<const SectionEntry> SectionTable();

// Control IDs that the framework and the special procedures address directly.
inline constexpr std::uint16_t kIdColorList = 1028;
inline constexpr std::uint16_t kIdHiveStats = 1062;
inline constexpr std::uint16_t kIdUpdatesEnabled = 1088;
inline constexpr std::uint16_t kIdShellIntegration = 1056;
inline constexpr std::uint16_t kIdTransparent = 1043;
inline constexpr std::uint16_t kIdAlphaLevel = 1044;
inline constexpr std::uint16_t kIdAlphaSpin = 1045;
inline constexpr std::uint16_t kIdHiveCompression = 1112;

}  // namespace orvane::prefs
