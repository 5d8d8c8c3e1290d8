// The preferences as a model that knows no window: sections of controls bound to settings, the
// working and backup values they edit, and every operation a preferences view performs on them.
//
// Four sets of values take part: the global defaults (which also carry each setting's "min",
// "max", "gran", "dispvalorder" and "validlist"), the viewer's current settings, the working
// values the controls edit (a copy of the current settings) and the backup (the current
// settings as they were at opening or at the last Apply). Apply hands the working values to the
// viewer, which applies and saves them; Cancel hands the backup back to the viewer's current
// settings.
//
// The model keeps the state of every control (ControlState: text, check, list entries and
// selection, enabled); a view only shows that state and reports what the user did. How a view
// uses it, whether a dialog or a terminal form:
//
//   PickerContext ctx(viewer, host, "");   // host: the view's PickerHost (picker_host.h)
//   ctx.Init();                            // fills every control; EventInit; Apply disabled
//   for (int s = 0; s < ctx.SectionCount(); ++s) {
//     ctx.Section(s).name;                 // list entry and page title
//     for (int c = 0; c < ctx.ControlCount(s); ++c) {
//       const ControlInfo& info = ctx.Info(s, c);     // kind, var, IDs, caption, label, unit
//       const ControlState& state = ctx.State(s, c);  // text / checked / items+selected / enabled
//     }
//   }
//   user actions:  ctx.ShowSection(i or name), ctx.Click(s, c) (buttons and check boxes),
//                  ctx.Select(s, c, index) (lists), ctx.EditChanged(s, c) then
//                  ctx.CommitEdit(s, c, text) when the edit box is left, ctx.Spin(s, c, ±1)
//                  (the up arrow is -1, as the up-down control reports it),
//                  ctx.Defaults(), ctx.Apply(), ctx.Ok(), ctx.Cancel(), ctx.GotoDonations().
//   dialog state:  ctx.CurrentSection(), ctx.ApplyEnabled(), ctx.DonateButtonVisible(),
//                  ctx.Closed() (after Ok or Cancel every action is ignored).
//   statistics:    ctx.SetStatsNotifier(fn) before Init; fn runs on a worker thread when new
//                  hive statistics are ready and must only wake the view's own thread, which
//                  then calls ctx.DeliverStatsText(). Once the context is gone fn is never
//                  called again.
//
// Changes the model makes to a control's state are reported through PickerHost::ControlChanged
// so that a dialog can copy them into its windows; a form that redraws everything may ignore it.
//
// Threads: everything runs on the view's thread, except the statistics workers, which touch
// only their StatsChannel (see below). The view's thread may be another than the viewer's (the
// Windows dialog runs on the window thread): the model then never writes the viewer's current
// settings nor reads its file view. It copies the current settings once when it opens, and
// every value it gives the viewer (Apply, Cancel's restore, a colour shown at once) goes over
// as one CmdApplySettings that the viewer thread runs (viewer/settings_apply.h). A view on the
// viewer thread itself (the terminal form) has them applied at once (GiveViewer).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prefs/picker_types.h"
#include "settings/var_heap.h"

namespace orvane::viewer {
struct Viewer;
enum class SettingsHandOver : std::uint32_t;
}

namespace orvane::prefs {

class PickerHost;
class StatsChannel;

// What a control shows. Which fields matter depends on its type.
struct ControlState {
  std::string text;                // ControlEditAndSpin, ControlText: the text shown
  bool checked = false;            // ControlCheckBox
  std::vector<std::string> items;  // ControlComboBox: entries, in order
  int selected = -1;               // ControlComboBox: index into items, -1 for none
  bool enabled = true;
};

// A section as the open preferences hold it: a copy of its table entry with its controls
// (up to the end marker) and their states.
struct SectionInfo {
  std::string name;
  std::uint16_t ID = 0;  // page template
  std::vector<ControlInfo> Controls;
  std::vector<ControlState> States;  // parallel to Controls
  bool Active = true;  // an inactive page ignores actions and refuses values
};

struct PickerContext {
  // The viewer's current settings are edited; the host gives the system's services.
  PickerContext(viewer::Viewer& viewer, PickerHost& host, std::string initialSection);
  // Closes the statistics channel: a worker still running delivers nowhere.
  ~PickerContext();
  PickerContext(const PickerContext&) = delete;
  PickerContext& operator=(const PickerContext&) = delete;

  // ---- opening ----
  // Sets every control from the defaults and then from the working values, fills the lists,
  // sends EventInit to every procedure, disables Apply and shows the initial section (the
  // first when the name matches none).
  void Init();

  // ---- reading ----
  int SectionCount() const { return static_cast<int>(sections.size()); }
  const SectionInfo& Section(int s) const { return sections[static_cast<std::size_t>(s)]; }
  int ControlCount(int s) const { return static_cast<int>(Section(s).Controls.size()); }
  const ControlInfo& Info(int s, int c) const { return Section(s).Controls[static_cast<std::size_t>(c)]; }
  const ControlState& State(int s, int c) const { return Section(s).States[static_cast<std::size_t>(c)]; }
  int CurrentSection() const { return currentSection; }
  bool ApplyEnabled() const { return applyEnabled; }
  bool DonateButtonVisible() const { return donateVisible; }
  bool Closed() const { return closed; }

  // ---- user actions; each ignored once Closed or on an inactive page ----
  void ShowSection(int index);
  void ShowSection(const std::string& name);  // every section of that name; none: nothing
  void GotoDonations() { ShowSection("Donations"); }
  // A push button (its procedure) or a check box (the value flips; a check box bound to no
  // setting flips its own state).
  void Click(int s, int c);
  // A list entry chosen: its text is stored.
  void Select(int s, int c, int index);
  // The user typed in an edit box: Apply is enabled; nothing is stored yet.
  void EditChanged(int s, int c);
  // The edit box was left: its text is parsed, rounded to the granularity, clamped and stored
  // (Apply is enabled when that changes the value).
  void CommitEdit(int s, int c, const std::string& text);
  // An up-down arrow: delta -1 for up (one step more), +1 for down.
  void Spin(int s, int c, int delta);
  // Resets the settings of the section shown to their defaults.
  void Defaults();
  // Hands the working values to the viewer, saves them, sends EventApply, disables Apply.
  void Apply();
  // Apply (when enabled), then Cancel.
  void Ok();
  // Restores the backup into the viewer's current settings, sends EventDestroy and closes.
  void Cancel();

  // ---- statistics hand-over ----
  void SetStatsNotifier(std::function<void()> notify);
  // Shows the latest text a statistics worker delivered (view thread).
  void DeliverStatsText();
  // Waits until no statistics worker runs (tests).
  void WaitForStatsWorkers();

  // ---- framework operations, also used by the special procedures ----
  bool FindVariable(const std::string& name, int* s, int* c) const;
  bool FindID(std::uint16_t id, int* s, int* c) const;
  bool FindVarForID(std::uint16_t id, std::string* name) const;
  // Stores value as the working value of name and shows it on its control. False when no
  // control names it, its page is inactive, or the control cannot show it (a list without
  // that entry); the value stays stored in that last case.
  bool SetVariable(const std::string& name, const std::string& value);
  void SendControlEvent(int s, int c, PickerEvent event);
  // Every procedure, section by section in table order.
  void BroadcastEvent(PickerEvent event);
  // Changes a control's state and tells the host.
  ControlState& MutableState(int s, int c);
  void StateChanged(int s, int c);
  void SetApplyEnabled(bool on);
  void SetDonateButtonVisible(bool on);
  // Gives values to the viewer: handed over to the viewer thread, or applied at once when the
  // view runs on that thread (PickerHost::OnViewerThread).
  void GiveViewer(const settings::SettingsHeap& values, viewer::SettingsHandOver how);

  std::string initialSection;
  viewer::Viewer* viewer;
  PickerHost* host;
  std::vector<SectionInfo> sections;
  settings::SettingsHeap working;
  settings::SettingsHeap backup;
  int currentSection = 0;
  bool applyEnabled = false;
  bool donateVisible = true;
  bool closed = false;
  std::shared_ptr<StatsChannel> stats;
};

// The text the edit-and-spin commit stores for an entered text, given the setting's default
// (with its attributes): at most 1024 characters are read (a longer entry counts as 0), the
// number is saturated rather than wrapped, base-2 logarithm for "dispvalorder" 1, rounded
// toward zero to "gran", clamped to ["min", "max"].
std::string CommittedValue(const settings::VarAnonExt& defaults, const std::string& entered);
// The value an up-down arrow makes of the stored value (delta -1 is the up arrow).
std::string SpunValue(const settings::VarAnonExt& defaults, const std::string& stored, int delta);
// The text an edit box shows for a stored value: the value itself, or 2 to its power for
// "dispvalorder" 1.
std::string DisplayText(const settings::VarAnonExt& defaults, const std::string& stored);

// The longest edit-box entry that is read; longer entries count as 0.
inline constexpr std::size_t kMaxEditText = 1024;

}  // namespace orvane::prefs
