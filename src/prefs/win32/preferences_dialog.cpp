#include "prefs/win32/preferences_dialog.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "prefs/picker.h"
#include "prefs/win32/prefs_dump.h"
#include "prefs/win32/win32_host.h"
#include "resources/prefs_ids.h"
#include "viewer/input_bindings.h"
#include "viewer/viewer.h"
#include "viewer/win32/message_hook.h"

namespace orvane::prefs::win32 {

namespace {

// One open dialog: the model, the page windows, and how they show the model's state.
class DialogHost : public Win32ServicesHost {
 public:
  void ControlChanged(int s, int c) override;
  void SectionShown(int s) override;
  void ApplyEnabledChanged(bool on) override;
  void DonateButtonChanged(bool visible) override;

  std::unique_ptr<PickerContext> context;  // deleted when the dialog ends
  std::vector<HWND> pages;                 // by section index
  // The entries each list box holds, so that a list is refilled only when they change.
  std::vector<std::vector<std::vector<std::string>>> listed;
  // Set while the dialog writes into a control: the notifications that causes are not the
  // user's doing.
  bool writing = false;
};

// Stored in each page's user data; deleted by the page when it is destroyed.
struct SectionContext {
  DialogHost* host;
  int section;
};

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

DialogHost* HostOf(HWND dialog) { return reinterpret_cast<DialogHost*>(GetWindowLongPtrA(dialog, GWLP_USERDATA)); }

void DialogHost::ControlChanged(int s, int c) {
  if (static_cast<std::size_t>(s) >= pages.size() || !context) return;
  HWND page = pages[static_cast<std::size_t>(s)];
  const ControlInfo& info = context->Info(s, c);
  const ControlState& state = context->State(s, c);
  if (info.ID == 0) return;
  writing = true;
  switch (info.type) {
    case ControlType::ControlCheckBox:
      CheckDlgButton(page, info.ID, state.checked ? BST_CHECKED : BST_UNCHECKED);
      break;
    case ControlType::ControlComboBox: {
      auto& shown = listed[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)];
      if (shown != state.items) {
        SendDlgItemMessageA(page, info.ID, CB_RESETCONTENT, 0, 0);
        for (std::size_t i = 0; i < state.items.size(); ++i) {
          const LRESULT at = SendDlgItemMessageA(page, info.ID, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.items[i].c_str()));
          SendDlgItemMessageA(page, info.ID, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
        }
        shown = state.items;
      }
      SendDlgItemMessageA(page, info.ID, CB_SETCURSEL, static_cast<WPARAM>(state.selected), 0);
      break;
    }
    case ControlType::ControlEditAndSpin:
    case ControlType::ControlText: {
      char now[256] = {};
      GetDlgItemTextA(page, info.ID, now, sizeof now);
      if (state.text != now) SetDlgItemTextA(page, info.ID, state.text.c_str());
      break;
    }
    default:
      break;
  }
  EnableWindow(GetDlgItem(page, info.ID), state.enabled);
  if (info.ID2 != 0) EnableWindow(GetDlgItem(page, info.ID2), state.enabled);
  writing = false;
}

void DialogHost::SectionShown(int s) {
  for (HWND p : pages) ShowWindow(p, SW_HIDE);
  page = pages[static_cast<std::size_t>(s)];
  ShowWindow(page, SW_SHOW);
  HWND group = GetDlgItem(dialog, IDC_PAGE_GROUP);
  SetWindowTextA(group, context->Section(s).name.c_str());
  SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_SETCURSEL, static_cast<WPARAM>(s), 0);
}

void DialogHost::ApplyEnabledChanged(bool on) { EnableWindow(GetDlgItem(dialog, ID_APPLY), on); }

void DialogHost::DonateButtonChanged(bool visible) {
  ShowWindow(GetDlgItem(dialog, IDC_GOTODONATE), visible ? SW_SHOW : SW_HIDE);
}

// Centres the dialog over its owner (or the desktop), neither sized nor moved in the z-order,
// and keeps it inside the work area of the owner's monitor: an owner smaller than the dialog
// near a screen edge would otherwise push the dialog partly off the screen.
void CentreOverOwner(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  RECT area = {}, client = {}, outer = {};
  GetWindowRect(owner ? owner : GetDesktopWindow(), &area);
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &outer);
  int x = (area.left + area.right - client.right) / 2;
  int y = (area.top + area.bottom - client.bottom) / 2;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoA(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
  }
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The section list and the pages' places: each page over the placeholder, taking its place in
// the tab order (so that Tab goes from the list into the page shown), hidden.
void PlacePages(HWND dialog, DialogHost& host) {
  HWND placeholder = GetDlgItem(dialog, IDC_PAGE_PLACEHOLDER);
  RECT rect = {};
  GetWindowRect(placeholder, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_RESETCONTENT, 0, 0);
  for (int s = 0; s < host.context->SectionCount(); ++s) {
    const LRESULT at = SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(host.context->Section(s).name.c_str()));
    SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_SETITEMDATA, static_cast<WPARAM>(at), s);
    HWND page = host.pages[static_cast<std::size_t>(s)];
    SetWindowPos(page, placeholder, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOACTIVATE);
    ShowWindow(page, SW_HIDE);
    // The up-down controls have no buddy: their own position is never used, only the steps
    // they report (the up arrow reports -1, as in an inverted range).
    for (int c = 0; c < host.context->ControlCount(s); ++c) {
      const ControlInfo& info = host.context->Info(s, c);
      if (info.type == ControlType::ControlEditAndSpin && info.ID2 != 0)
        SendDlgItemMessageA(page, info.ID2, UDM_SETRANGE32, 1000, static_cast<LPARAM>(-1000));
    }
  }
}

// Reads an edit box's text: at most one character more than the longest entry read, so that a
// longer entry is seen as too long and nothing larger is copied.
std::string EditText(HWND control) {
  char text[kMaxEditText + 2] = {};
  GetWindowTextA(control, text, static_cast<int>(sizeof text));
  return text;
}

// Stores what the edit box that has the focus holds, as leaving it would; for buttons pressed
// by their keys, which do not take the focus.
void CommitFocusedEdit(DialogHost& host) {
  HWND focus = GetFocus();
  if (!focus) return;
  int s = 0, c = 0;
  if (!host.context->FindID(static_cast<std::uint16_t>(GetDlgCtrlID(focus)), &s, &c)) return;
  if (GetParent(focus) != host.pages[static_cast<std::size_t>(s)]) return;
  if (host.context->Info(s, c).type == ControlType::ControlEditAndSpin) host.context->CommitEdit(s, c, EditText(focus));
}

// OK (ok = true) or Cancel: the model closes, the pages and the context go, the dialog ends.
void EndPreferences(HWND dialog, DialogHost& host, bool ok) {
  if (ok) {
    CommitFocusedEdit(host);
    host.context->Ok();
  } else {
    host.context->Cancel();
  }
  for (HWND& page : host.pages) {
    DestroyWindow(page);
    page = nullptr;
  }
  host.context.reset();
  EndDialog(dialog, 0);
}

void OnInitDialog(HWND dialog, DialogHost& host) {
  host.dialog = dialog;
  SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
  PickerContext& ctx = *host.context;
  host.listed.resize(static_cast<std::size_t>(ctx.SectionCount()));
  for (int s = 0; s < ctx.SectionCount(); ++s) {
    host.listed[static_cast<std::size_t>(s)].resize(static_cast<std::size_t>(ctx.ControlCount(s)));
    auto* section = new SectionContext{&host, s};
    HWND page = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(ctx.Section(s).ID), dialog, GenericSectionProc,
                                   reinterpret_cast<LPARAM>(section));
    if (!page) delete section;
    host.pages.push_back(page);
  }
  CentreOverOwner(dialog);
  PlacePages(dialog, host);
  ctx.SetStatsNotifier([dialog] { PostMessageA(dialog, kStatsReadyMessage, 0, 0); });
  ctx.Init();
  DumpPreferences(ctx);
}

void OnDialogCommand(HWND dialog, DialogHost& host, int id, int code) {
  PickerContext& ctx = *host.context;
  switch (id) {
    case IDC_SECTION_PICKER:
      if (code == LBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR)
          ctx.ShowSection(static_cast<int>(SendDlgItemMessageA(dialog, IDC_SECTION_PICKER, LB_GETITEMDATA, at, 0)));
      }
      break;
    case ID_APPLY:
      CommitFocusedEdit(host);
      ctx.Apply();
      SetFocus(dialog);
      break;
    case IDC_GOTODONATE:
      ctx.GotoDonations();
      break;
    case ID_OK:
      EndPreferences(dialog, host, true);
      break;
    case ID_DEFAULTS:
      ctx.Defaults();
      break;
    case ID_CANCEL:
    case IDCANCEL:
      EndPreferences(dialog, host, false);
      break;
    default:
      break;
  }
}

}  // namespace

void DoPreferences(HWND owner, viewer::Viewer& viewer, const std::string& initialSection) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  DialogHost host;
  host.viewer = &viewer;
  host.context = std::make_unique<PickerContext>(viewer, host, initialSection);
  DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_PREFERENCES), owner, PreferencesDialogV2,
                  reinterpret_cast<LPARAM>(&host));
  // Saved by the viewer thread, after the values the dialog handed over.
  viewer.queue.PostEvenIfSuspended(viewer::ViewerCommand(viewer::CmdSaveSettings));
}

INT_PTR CALLBACK PreferencesDialogV2(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInitDialog(dialog, *reinterpret_cast<DialogHost*>(lParam));
    return TRUE;
  }
  DialogHost* host = HostOf(dialog);
  switch (message) {
    case WM_COMMAND:
      if (!host || !host->context) return FALSE;
      OnDialogCommand(dialog, *host, LOWORD(wParam), HIWORD(wParam));
      if (host->context) DumpPreferences(*host->context);
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_CLOSE || !host || !host->context) return FALSE;
      EndPreferences(dialog, *host, false);
      return TRUE;
    case kStatsReadyMessage:
      if (host && host->context) {
        host->context->DeliverStatsText();
        DumpPreferences(*host->context);
      }
      return TRUE;
    case WM_DESTROY:
      SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK GenericSectionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(page, GWLP_USERDATA, lParam);
    return TRUE;
  }
  auto* section = reinterpret_cast<SectionContext*>(GetWindowLongPtrA(page, GWLP_USERDATA));
  if (message == WM_DESTROY) {
    SetWindowLongPtrA(page, GWLP_USERDATA, 0);
    delete section;
    return FALSE;
  }
  if (!section || !section->host->context || section->host->writing) return FALSE;
  PickerContext& ctx = *section->host->context;
  int s = 0, c = 0;
  if (message == WM_COMMAND) {
    if (!ctx.FindID(LOWORD(wParam), &s, &c)) return FALSE;
    const int code = HIWORD(wParam);
    switch (ctx.Info(s, c).type) {
      case ControlType::ControlButton:
      case ControlType::ControlCheckBox:
        if (code == BN_CLICKED) ctx.Click(s, c);
        break;
      case ControlType::ControlComboBox:
        if (code == CBN_SELCHANGE)
          ctx.Select(s, c, static_cast<int>(SendDlgItemMessageA(page, LOWORD(wParam), CB_GETCURSEL, 0, 0)));
        break;
      case ControlType::ControlEditAndSpin:
        if (code == EN_CHANGE) ctx.EditChanged(s, c);
        if (code == EN_KILLFOCUS) ctx.CommitEdit(s, c, EditText(reinterpret_cast<HWND>(lParam)));
        break;
      default:
        return FALSE;
    }
    DumpPreferences(ctx);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code != static_cast<UINT>(UDN_DELTAPOS) || !ctx.FindID(static_cast<std::uint16_t>(header->idFrom), &s, &c))
      return FALSE;
    ctx.Spin(s, c, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    DumpPreferences(ctx);
    // The control's own position stays where it is.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  return FALSE;
}

bool PreferencesMessageHook(void* hookData, LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hookData && message == WM_COMMAND && LOWORD(wParam) == viewer::kMenuPreferences) {
    KillTimer(window, viewer::win32::kTickTimerId);
    DoPreferences(window, *static_cast<viewer::Viewer*>(hookData), "");
    SetTimer(window, viewer::win32::kTickTimerId, viewer::win32::kTickPeriodMs, nullptr);
    *result = 0;
    return true;
  }
  return viewer::win32::ViewerMessageHook(hookData, result, window, message, wParam, lParam);
}

}  // namespace orvane::prefs::win32
