/*
 * Preferences model. PickerContext copies the viewer's settings into working and backup and builds
 * its sections from SectionTable. It turns view actions (Click, Select, CommitEdit, Spin,
 * Defaults) into SetVariable calls, which write working and update the control's state for the
 * host. Init must run first. Apply hands working to the viewer and makes it the backup, and Cancel
 * restores backup and closes. Numbers typed in are parsed, scaled, rounded and clamped using the
 * catalogue's attributes.
 */
#include "prefs/picker.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <limits>

#include "prefs/hive_stats.h"
#include "prefs/picker_host.h"
#include "settings/catalogue.h"
#include "settings/var_text.h"
#include "viewer/settings_apply.h"
#include "viewer/viewer.h"

namespace orvane::prefs {

namespace {

using settings::VarAnonExt;

// Every variable's type and attributes (min, max, gran, validlist, dispvalorder) come from the
// global defaults.
const settings::SettingsHeap& Catalogue() { return settings::GlobalDefaults(); }

std::int64_t Attribute(const VarAnonExt& value, const char* name) { return value.attributes.GetInt64(name); }

// The entries of a "validlist", split at '^'.
std::vector<std::string> SplitValidList(const std::string& list) {
  std::vector<std::string> out;
  // An empty list gives no entries. "a^" gives two, the second one empty.
  if (list.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find('^', start);
    out.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A list box's search for an entry: the first one that begins with text, in any letter case.
int FindEntry(const std::vector<std::string>& items, const std::string& text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // Matches by prefix, so "ab" finds "ABC". An empty text matches the first item.
    if (item.size() < text.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < text.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(item[k])) == std::tolower(static_cast<unsigned char>(text[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// A decimal number read as atoi reads it (blanks, sign, digits), saturated at the 64-bit range.
std::int64_t ParseSaturated(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  // One past INT64_MAX, so INT64_MIN can be reached. Larger magnitudes are pinned here, so the
  // multiply never overflows.
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  // "-9223372036854775808" comes out exact, and longer runs of digits saturate to the nearest
  // limit.
  if (negative) return magnitude == kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  return magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rounds toward zero to the granularity and clamps to the range; the value's text.
std::string Finish(const VarAnonExt& defaults, std::int64_t value) {
  std::int64_t gran = Attribute(defaults, "gran");
  if (gran <= 0) gran = 1;
  // C++ % truncates toward zero, so with gran 5, 17 becomes 15 and -17 becomes -15, before the
  // min/max clamp.
  value -= value % gran;
  value = Clamp(value, Attribute(defaults, "min"), Attribute(defaults, "max"));
  return std::to_string(value);
}

}  // namespace

std::string CommittedValue(const VarAnonExt& defaults, const std::string& entered) {
  // Text longer than kMaxEditText counts as 0 and is not parsed.
  std::int64_t value = entered.size() > kMaxEditText ? 0 : ParseSaturated(entered);
  // For power-of-two settings the entry is a size and the stored value is its floored log2. Both
  // 4096 and 5000 give 12, and anything below 2 gives 0.
  if (Attribute(defaults, "dispvalorder") == 1)
    value = value < 2 ? 0 : static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(value)) - 1);
  value = Clamp(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return Finish(defaults, value);
}

std::string SpunValue(const VarAnonExt& defaults, const std::string& stored, int delta) {
  std::int64_t gran = Attribute(defaults, "gran");
  if (gran <= 0) gran = 1;
  const std::int64_t current = settings::ParseInt32(stored);
  // The stored value is cut to whole steps and then delta is subtracted, so a positive delta
  // lowers it. With gran 10, stored 37 and delta 1: (3-1)*10 = 20.
  return Finish(defaults, (current / gran - delta) * gran);
}

std::string DisplayText(const VarAnonExt& defaults, const std::string& stored) {
  if (Attribute(defaults, "dispvalorder") != 1) return stored;
  const std::int32_t exponent = settings::ParseInt32(stored);
  // An exponent outside 0..63 cannot be shifted, so the stored text is shown as it is. An exponent
  // of 12 shows as 4096.
  if (exponent < 0 || exponent > 63) return stored;
  return std::to_string(std::uint64_t{1} << exponent);
}

PickerContext::PickerContext(viewer::Viewer& v, PickerHost& h, std::string initial)
    : initialSection(std::move(initial)), viewer(&v), host(&h), stats(std::make_shared<StatsChannel>()) {
  // The page edits working. backup keeps the last applied values for Cancel and Destroy.
  working = v.settings;
  backup = v.settings;
  for (const SectionEntry& entry : SectionTable()) {
    // The table ends at the first entry with no controls, and each control list ends at
    // ControlInvalid.
    if (entry.controls == nullptr) break;
    SectionInfo section;
    section.name = entry.name;
    section.ID = entry.ID;
    for (const ControlInfo* c = entry.controls; c->type != ControlType::ControlInvalid; ++c) section.Controls.push_back(*c);
    section.States.resize(section.Controls.size());
    sections.push_back(std::move(section));
  }
}

// Closing the channel stops late workers from delivering or notifying after the context is gone.
PickerContext::~PickerContext() { stats->Close(); }

void PickerContext::Init() {
  ShowSection(0);
  // Combo boxes get their validlist entries first, so that SetVariable below can find values among
  // them.
  for (int s = 0; s < SectionCount(); ++s)
    for (int c = 0; c < ControlCount(s); ++c) {
      if (Info(s, c).type != ControlType::ControlComboBox) continue;
      ControlState& state = MutableState(s, c);
      state.items = SplitValidList(Catalogue().Get(Info(s, c).var).attributes.GetString("validlist"));
      state.selected = state.items.empty() ? -1 : 0;
      StateChanged(s, c);
    }
  // The values the working copy holds of its own (loaded or changed since), taken before the
  // defaults are shown so that showing the defaults does not replace them.
  const auto own = working.AllVariables();
  // All catalogue defaults are shown first and then overwritten by the working copy's own values.
  // SetVariable also stores each default into working.
  for (const auto& value : Catalogue().AllVariables()) SetVariable(value.name, value.value);
  for (const auto& value : own) SetVariable(value.name, value.value);
  // Init events run with every value in place. Apply then starts disabled.
  BroadcastEvent(PickerEvent::EventInit);
  SetApplyEnabled(false);
  if (working.GetInt("IPaid") == 1) SetDonateButtonVisible(false);
  // An unknown name leaves section 0 showing.
  ShowSection(initialSection);
}

bool PickerContext::FindVariable(const std::string& name, int* s, int* c) const {
  // The first control bound to the name wins.
  for (int i = 0; i < SectionCount(); ++i)
    for (int k = 0; k < ControlCount(i); ++k)
      if (name == Info(i, k).var) {
        *s = i;
        *c = k;
        return true;
      }
  return false;
}

bool PickerContext::FindID(std::uint16_t id, int* s, int* c) const {
  for (int i = 0; i < SectionCount(); ++i)
    for (int k = 0; k < ControlCount(i); ++k)
      if (Info(i, k).ID == id || Info(i, k).ID2 == id) {
        *s = i;
        *c = k;
        return true;
      }
  return false;
}

bool PickerContext::FindVarForID(std::uint16_t id, std::string* name) const {
  int s = 0, c = 0;
  if (!FindID(id, &s, &c)) return false;
  *name = Info(s, c).var;
  return true;
}

bool PickerContext::SetVariable(const std::string& name, const std::string& value) {
  if (name.empty()) return false;
  int s = 0, c = 0;
  // Only variables with a control on an active section are stored. Any other name returns false
  // and working is left unchanged.
  if (!FindVariable(name, &s, &c) || !Section(s).Active) return false;
  const VarAnonExt defaults = Catalogue().Get(name);
  // The text and type are stored before the control kind is checked, so a combo value rejected
  // below is still in working.
  working.SetText(name, value);
  working.SetType(name, defaults.type);
  const std::string shown = DisplayText(defaults, value);
  switch (Info(s, c).type) {
    case ControlType::ControlCheckBox:
      MutableState(s, c).checked = settings::ParseInt32(value) != 0;
      break;
    case ControlType::ControlComboBox: {
      const auto valid = SplitValidList(defaults.attributes.GetString("validlist"));
      // The value must appear exactly in validlist. It is then matched by prefix, ignoring case,
      // against the box's items.
      if (std::find(valid.begin(), valid.end(), value) == valid.end()) return false;
      const int index = FindEntry(State(s, c).items, value);
      if (index < 0) return false;
      MutableState(s, c).selected = index;
      break;
    }
    case ControlType::ControlEditAndSpin:
    case ControlType::ControlText:
      MutableState(s, c).text = shown;
      break;
    default:
      // Other control types have no state here, so no StateChanged is sent.
      return true;
  }
  StateChanged(s, c);
  return true;
}

ControlState& PickerContext::MutableState(int s, int c) {
  return sections[static_cast<std::size_t>(s)].States[static_cast<std::size_t>(c)];
}

void PickerContext::StateChanged(int s, int c) { host->ControlChanged(s, c); }

void PickerContext::SetApplyEnabled(bool on) {
  applyEnabled = on;
  host->ApplyEnabledChanged(on);
}

void PickerContext::SetDonateButtonVisible(bool on) {
  donateVisible = on;
  host->DonateButtonChanged(on);
}

void PickerContext::SendControlEvent(int s, int c, PickerEvent event) {
  if (ControlProc proc = Info(s, c).Proc) proc(*this, s, c, event);
}

void PickerContext::BroadcastEvent(PickerEvent event) {
  for (int s = 0; s < SectionCount(); ++s)
    for (int c = 0; c < ControlCount(s); ++c) SendControlEvent(s, c, event);
}

void PickerContext::ShowSection(int index) {
  if (closed || index < 0 || index >= SectionCount()) return;
  currentSection = index;
  host->SectionShown(index);
}

void PickerContext::ShowSection(const std::string& name) {
  for (int s = 0; s < SectionCount(); ++s)
    if (Section(s).name == name) ShowSection(s);
}

void PickerContext::Click(int s, int c) {
  if (closed || !Section(s).Active) return;
  const ControlInfo& info = Info(s, c);
  if (info.type == ControlType::ControlButton) {
    // Any button or checkbox click enables Apply before the procedure sees Clicked.
    SetApplyEnabled(true);
    SendControlEvent(s, c, PickerEvent::EventClicked);
  } else if (info.type == ControlType::ControlCheckBox) {
    SetApplyEnabled(true);
    if (*info.var == '\0') {
      // Bound to no setting: the box keeps its own state.
      MutableState(s, c).checked = !State(s, c).checked;
      StateChanged(s, c);
    } else {
      // A bound box toggles its working value, and SetVariable makes the tick follow.
      SetVariable(info.var, working.GetInt(info.var) != 0 ? "0" : "1");
    }
    SendControlEvent(s, c, PickerEvent::EventClicked);
  }
}

void PickerContext::Select(int s, int c, int index) {
  if (closed || !Section(s).Active || Info(s, c).type != ControlType::ControlComboBox) return;
  const ControlState& state = State(s, c);
  if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) return;
  SetApplyEnabled(true);
  MutableState(s, c).selected = index;
  const std::string text = state.items[static_cast<std::size_t>(index)];
  // When SetVariable rejects the text, the chosen index is still kept and reported.
  if (!SetVariable(Info(s, c).var, text)) StateChanged(s, c);
}

void PickerContext::EditChanged(int s, int c) {
  if (closed || !Section(s).Active || Info(s, c).type != ControlType::ControlEditAndSpin) return;
  SetApplyEnabled(true);
}

void PickerContext::CommitEdit(int s, int c, const std::string& text) {
  if (closed || !Section(s).Active || Info(s, c).type != ControlType::ControlEditAndSpin) return;
  const std::string var = Info(s, c).var;
  const std::string value = CommittedValue(Catalogue().Get(var), text);
  // A view that reports no typing (EditChanged) still gets Apply for a changed value.
  if (value != working.GetString(var)) SetApplyEnabled(true);
  SetVariable(var, value);
}

void PickerContext::Spin(int s, int c, int delta) {
  if (closed || !Section(s).Active) return;
  const std::string var = Info(s, c).var;
  if (var.empty()) return;
  SetApplyEnabled(true);
  SetVariable(var, SpunValue(Catalogue().Get(var), working.GetString(var), delta));
  SendControlEvent(s, c, PickerEvent::EventClicked);
}

void PickerContext::Defaults() {
  if (closed) return;
  // Only variables with a control on the current page are reset. All others keep their working
  // values.
  const SectionInfo& page = Section(currentSection);
  for (const auto& value : Catalogue().AllVariables()) {
    const bool onPage = std::any_of(page.Controls.begin(), page.Controls.end(),
                                    [&](const ControlInfo& info) { return value.name == info.var; });
    if (onPage) SetVariable(value.name, value.value);
  }
  SetApplyEnabled(true);
}

void PickerContext::Apply() {
  if (closed) return;
  // backup takes working first, so a later Cancel restores the applied values.
  backup = working;
  // The viewer thread applies and saves them (it owns the settings and the view).
  GiveViewer(working, viewer::SettingsHandOver::kApply);
  BroadcastEvent(PickerEvent::EventApply);
  SetApplyEnabled(false);
}

void PickerContext::Ok() {
  if (closed) return;
  // Applies only pending changes and then closes like Cancel. Because backup then equals working,
  // Cancel shows the applied values.
  if (applyEnabled) Apply();
  Cancel();
}

void PickerContext::Cancel() {
  if (closed) return;
  // The viewer gets backup back, which drops unapplied previews. Procedures then see Destroy with
  // working already restored.
  GiveViewer(backup, viewer::SettingsHandOver::kShow);
  working = backup;
  BroadcastEvent(PickerEvent::EventDestroy);
  // closed is set after Destroy so the procedures can still act. Every later action returns early.
  closed = true;
  stats->Close();
}

void PickerContext::GiveViewer(const settings::SettingsHeap& values, viewer::SettingsHandOver how) {
  if (host->OnViewerThread())
    viewer::ApplyHandedOver(*viewer, values, how);
  else
    viewer::PostSettings(*viewer, values, how);
}

void PickerContext::SetStatsNotifier(std::function<void()> notify) { stats->SetNotifier(std::move(notify)); }

void PickerContext::DeliverStatsText() {
  if (closed) return;
  // Take empties the channel, so each sentence is shown once.
  std::optional<std::string> text = stats->Take();
  int s = 0, c = 0;
  if (!text || !FindID(kIdHiveStats, &s, &c)) return;
  MutableState(s, c).text = std::move(*text);
  StateChanged(s, c);
}

// Blocks until every started worker has finished, including those whose results the closed channel
// drops.
void PickerContext::WaitForStatsWorkers() { stats->WaitIdle(); }

}  // namespace orvane::prefs
