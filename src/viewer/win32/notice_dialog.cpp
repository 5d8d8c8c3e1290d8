/*
 * Shows the tailing notice as a modal dialog and returns the state of its "don't show" check box.
 * The state lives on ShowTailingNotice's stack. It reaches the dialog procedure through
 * DialogBoxParam's lParam and DWLP_USER, and is written back only when OK, Cancel or the close
 * button ends the dialog.
 */
#include "viewer/win32/notice_dialog.h"

#include "resources/resource.h"
#include "viewer/win32/window_state.h"

namespace orvane::viewer::win32 {

namespace {

// What the dialog procedure reads and reports.
struct NoticeState {
  const std::string* text = nullptr;
  bool checked = false;
};

INT_PTR CALLBACK NoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<NoticeState*>(lParam);
      // Kept in DWLP_USER so later WM_COMMAND messages can find the same state.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetDlgItemTextA(dialog, IDC_NOTICE_TEXT, state->text->c_str());
      CheckDlgButton(dialog, IDC_NOTICE_DONTSHOW, state->checked ? BST_CHECKED : BST_UNCHECKED);
      SetWindowTextA(dialog, kTailingNoticeTitle);
      CentreOnParent(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL || id == IDC_NOTICE_CLOSE) {
        auto* state = reinterpret_cast<NoticeState*>(GetWindowLongPtrA(dialog, DWLP_USER));
        // The check box is read before EndDialog destroys the controls.
        if (state) state->checked = IsDlgButtonChecked(dialog, IDC_NOTICE_DONTSHOW) == BST_CHECKED;
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowTailingNotice(HWND owner, const std::string& text, bool checked) {
  NoticeState state{&text, checked};
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TAILNOTICE), owner,
                                         NoticeProc, reinterpret_cast<LPARAM>(&state));
  // DialogBoxParamA returns -1 when the dialog could not be created; then, and for 0, the value
  // passed in comes back unchanged.
  if (result <= 0) return checked;
  return state.checked;
}

}  // namespace orvane::viewer::win32
