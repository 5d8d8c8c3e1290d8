/*
 * Wraps the system's open-file and folder-browse dialogs and centres each one on its owner through
 * a hook or a callback. ChooseFile turns the description/pattern pairs into the
 * double-NUL-terminated filter string, picks the structure size from the shell32 version, and
 * quotes a result that holds a space. ChooseFolder turns on the edit box, the newer dialog style
 * and the start-folder callback only on shell 5 or later. It also initialises COM for the length
 * of the call.
 */
#include "viewer/win32/file_dialogs.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "viewer/win32/window_state.h"

namespace orvane::viewer::win32 {

namespace {

constexpr DWORD kNameCapacity = 2048;
// nFilterIndex counts from 1, so 3 selects the third pair.
constexpr DWORD kDefaultFilterIndex = 3;  // "All Files" of the default filter
// 5 placed in the upper 16 bits (0x50000); ShellDllVersion's result is compared against it.
constexpr std::uint32_t kShell5 = 5u << 16;

// Centres the dialog on its owner once it is up. The hook sees the child dialog of the
// explorer-style box; the box itself is its parent.
UINT_PTR CALLBACK OpenHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  // The dialog is centred on WM_INITDIALOG and again on CDN_INITDONE, once the explorer-style box
  // has finished setting itself up.
  bool centre = message == WM_INITDIALOG;
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    centre = header && header->code == CDN_INITDONE;
  }
  if (centre) {
    HWND box = GetParent(dialog);
    CentreOnParent(box ? box : dialog);
  }
  // Returning 0 leaves every message to the dialog's default processing.
  return 0;
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
  switch (message) {
    case BFFM_INITIALIZED: {
      // data is the address of ChooseFolder's startPath; an empty path leaves the browser's own
      // starting selection.
      const auto* start = reinterpret_cast<const std::string*>(data);
      if (start && !start->empty())
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
      CentreOnParent(browser);
      break;
    }
    case BFFM_SELCHANGED: {
      char path[MAX_PATH] = {};
      // OK is enabled only while the selected item has a file-system path.
      const BOOL hasPath = SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
      SendMessageA(browser, BFFM_ENABLEOK, 0, hasPath ? TRUE : FALSE);
      break;
    }
    case BFFM_VALIDATEFAILEDA:
      return 1;  // keep the browser open
    default:
      break;
  }
  return 0;
}

}  // namespace

const FileFilter& DefaultOpenFilter() {
  static const FileFilter filter = {{"Text Files", "*.TXT"}, {"Log Files", "*.LOG"}, {"All Files", "*.*"}};
  return filter;
}

bool ChooseFile(HWND owner, std::string* name, const std::string& title, const FileFilter& filter) {
  // An empty filter falls back to the default list.
  const FileFilter& pairs = filter.empty() ? DefaultOpenFilter() : filter;
  std::string filterText;
  for (const auto& [description, pattern] : pairs) {
    filterText += description;
    // Each string ends in a NUL and one more NUL closes the list, as in "Text
    // Files\0*.TXT\0...\0\0".
    filterText.push_back('\0');
    filterText += pattern;
    filterText.push_back('\0');
  }
  filterText.push_back('\0');
  // Zero-filled, so the dialog starts with no file name; nMaxFile gives it the same 2048
  // characters.
  std::vector<char> buffer(kNameCapacity, '\0');

  OPENFILENAMEA ofn = {};
  // Shells before 5.0 know only the shorter structure (76 bytes in a 32-bit process, 88 with
  // the newer fields); the sizes follow the process's pointer size.
  ofn.lStructSize = ShellDllVersion("shell32.dll") < kShell5 ? OPENFILENAME_SIZE_VERSION_400A
                                                             : static_cast<DWORD>(sizeof(ofn));
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filterText.c_str();
  // A caller's filter starts on its first pair.
  ofn.nFilterIndex = filter.empty() ? kDefaultFilterIndex : 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kNameCapacity;
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER |
              OFN_LONGNAMES | OFN_ENABLESIZING | OFN_DONTADDTORECENT;
  ofn.lpfnHook = OpenHook;
  // False on cancel or failure, leaving *name as it was.
  if (!GetOpenFileNameA(&ofn)) return false;
  std::string chosen(buffer.data());
  // For example, C:\My Logs\a.log becomes "C:\My Logs\a.log", double quotes included.
  if (chosen.find(' ') != std::string::npos) chosen = "\"" + chosen + "\"";
  *name = chosen;
  return true;
}

bool ChooseFolder(HWND owner, std::string* path, const std::string& title, const std::string& startPath) {
  // CoUninitialize runs at the end only if this call succeeded (S_OK or S_FALSE), which keeps the
  // calls paired.
  const HRESULT com = CoInitialize(nullptr);
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  if (ShellDllVersion("shell32.dll") >= kShell5) {
    info.ulFlags |= BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE | BIF_SHAREABLE;
    info.lpfn = BrowseCallback;
    // The pointer stays valid because the browser is modal and returns before startPath can go
    // away.
    info.lParam = reinterpret_cast<LPARAM>(&startPath);
  }
  bool chosen = false;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info)) {
    char buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListA(item, buffer)) {
      *path = buffer;
      chosen = true;
    }
    // The item list is freed whether or not it gave a path.
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace orvane::viewer::win32
