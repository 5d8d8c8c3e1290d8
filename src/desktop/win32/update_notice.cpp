/*
 * Runs the update notice with a NoticeState on the caller's stack: WM_INITDIALOG stores its
 * address in the dialog's user data, fills the version and message fields and ticks the box when
 * updates are off. Ticking the box switches the default button's caption between the remind and
 * close texts. Each closing path goes through Close, which records the box into state->enabled
 * before ending the dialog, and ShowUpdateNotice returns that value after the modal loop.
 */
#include "desktop/win32/update_notice.h"

#include <shellapi.h>

#include "desktop/win32/text_convert.h"
#include "resources/desktop_resource.h"
#include "settings/catalogue.h"
#include "viewer/win32/window_state.h"

namespace orvane::desktop {

namespace {

struct NoticeState {
  // In: whether updates are enabled; out: whether the box was unticked when the dialog closed.
  bool enabled;
  const std::string* latest;
  const std::string* message;
};

bool DisableTicked(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_UPDATE_DISABLE) == BST_CHECKED; }

void ShowCloseCaption(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_UPDATE_LATER, DisableTicked(dialog) ? kCloseCaption : kRemindLaterCaption);
}

void Close(HWND dialog, int id) {
  // Null before WM_INITDIALOG has stored the state; then only the dialog ends.
  auto* state = reinterpret_cast<NoticeState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (state) state->enabled = !DisableTicked(dialog);
  EndDialog(dialog, id);
}

INT_PTR CALLBACK NoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<NoticeState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetDlgItemTextA(dialog, IDC_UPDATE_YOURVERSION, settings::ProgramInfo().GetString("Version").c_str());
      SetDlgItemTextA(dialog, IDC_UPDATE_LATESTVERSION, state->latest->c_str());
      SetDlgItemTextA(dialog, IDC_UPDATE_MESSAGE, WindowsLineEnds(*state->message).c_str());
      CheckDlgButton(dialog, IDC_UPDATE_DISABLE, state->enabled ? BST_UNCHECKED : BST_CHECKED);
      ShowCloseCaption(dialog);
      viewer::win32::CentreOnParent(dialog);
      // Focus on the default button, so that the message is not shown selected.
      SetFocus(GetDlgItem(dialog, IDC_UPDATE_LATER));
      // FALSE because focus was set here; TRUE would let the dialog manager focus its first
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_UPDATE_DISABLE:
          ShowCloseCaption(dialog);
          return TRUE;
        case IDC_UPDATE_WEBSITE:
          ShellExecuteA(dialog, "open", settings::ProgramInfo().GetString("Website").c_str(), nullptr, ".",
                        SW_SHOWNORMAL);
          // The website button also closes the notice, still saving the box's state.
          Close(dialog, IDC_UPDATE_WEBSITE);
          return TRUE;
        case IDC_UPDATE_LATER:
        case IDC_DIALOG_CLOSE:
        case IDCANCEL:
          Close(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowUpdateNotice(HWND owner, bool updatesEnabled, const std::string& latest, const std::string& message) {
  NoticeState state{updatesEnabled, &latest, &message};
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_UPDATENOTICE), owner, NoticeProc,
                  reinterpret_cast<LPARAM>(&state));
  return state.enabled;
}

}  // namespace orvane::desktop
