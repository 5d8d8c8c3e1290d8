/*
 * Shows the modal About box. The credits first go into the static control as plain text. When the
 * link class can be registered, a link control with the linked credits is laid over the same place
 * and the static is hidden. Clicking a link, or pressing Enter on it, looks its id up through
 * LinkTarget and hands the address to the shell to open.
 */
#include "desktop/win32/about_box.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "desktop/credits.h"
#include "desktop/win32/text_convert.h"
#include "platform/win32/wide.h"
#include "resources/desktop_resource.h"
#include "settings/catalogue.h"
#include "viewer/win32/window_state.h"

namespace orvane::desktop {

namespace {

constexpr UINT kLinkClassFlag = 0x8000;  // ICC_LINK_CLASS
constexpr int kLinkControlId = 1027;

// Registers the link class through the common controls loaded at run time (the library stays
// loaded, as the class lives in it). False when the library or the function is missing.
bool InitLinkClass() {
  HMODULE library = LoadLibraryA("Comctl32.dll");
  if (!library) return false;
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
  if (!init) return false;
  INITCOMMONCONTROLSEX request = {};
  request.dwSize = 8;
  request.dwICC = kLinkClassFlag;
  return init(&request) != FALSE;
}

// Puts a link window with the linked credits where the static text is, and hides the static.
void ShowLinks(HWND dialog) {
  HWND text = GetDlgItem(dialog, IDC_ABOUT_CREDITS);
  RECT place = {};
  GetWindowRect(text, &place);
  // GetWindowRect gives screen coordinates; mapping the rectangle's two corners from the desktop
  // into the dialog gives the child position CreateWindowExW needs.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  const std::wstring linked = platform::win32::Widen(WindowsLineEnds(CreditsText(true)));
  HWND link = CreateWindowExW(0, L"SysLink", linked.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLinkControlId)),
                              GetModuleHandleA(nullptr), nullptr);
  if (!link) return;
  // The link control is given the dialog's font so it matches the rest of the box.
  SendMessageW(link, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  ShowWindow(text, SW_HIDE);
}

void OpenLink(HWND dialog, const std::string& linkId) {
  const std::string target = LinkTarget(settings::ProgramInfo(), linkId);
  if (target.empty()) return;
  ShellExecuteA(dialog, "open", ("\"" + target + "\"").c_str(), nullptr, ".", SW_SHOWNORMAL);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_ABOUT_CREDITS, WindowsLineEnds(CreditsText(false)).c_str());
      // The plain text is set first, so the credits still show when the link class or the link
      // control is unavailable.
      if (InitLinkClass()) ShowLinks(dialog);
      viewer::win32::CentreOnParent(dialog);
      // Returning TRUE lets the dialog manager set the initial keyboard focus.
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notifications from other controls, and link events other than a click or Enter, go to
      // default handling.
      if (header->idFrom != kLinkControlId || (header->code != NM_CLICK && header->code != NM_RETURN)) return FALSE;
      OpenLink(dialog, platform::win32::Narrow(reinterpret_cast<const NMLINK*>(lParam)->item.szID));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ABOUT_OK:
        case IDC_DIALOG_CLOSE:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command, so they are masked off before comparing
      // with SC_CLOSE.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(HWND owner) {
  // Blocks until AboutProc calls EndDialog.
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutProc, 0);
}

}  // namespace orvane::desktop
