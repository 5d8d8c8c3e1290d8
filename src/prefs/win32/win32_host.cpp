/*
 * Carries out the preferences model's system services with Win32, handing shell integration,
 * updates and the file and folder choosers to the desktop and viewer modules. The dialog field
 * owns most choosers and boxes. When page is set, it owns the colour chooser and the yes/no box.
 * The dialog keeps both fields up to date.
 */
#include "prefs/win32/win32_host.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "desktop/update_check.h"
#include "desktop/win32/shell_integration.h"
#include "desktop/win32/update_download.h"
#include "desktop/win32/update_notice.h"
#include "viewer/win32/file_dialogs.h"
#include "viewer/win32/window_state.h"

namespace orvane::prefs::win32 {

namespace {

// GetVersion sets its high bit on the non-NT family. The same test decides CompressionAvailable.
bool IsNtFamily() { return (GetVersion() & 0x80000000u) == 0; }

// A callback of EnumFontFamiliesExA. Returning 1 lets enumeration go on, whether or not the font
// is kept. Only fonts whose low two pitch bits equal FIXED_PITCH, in the OEM or ANSI character
// set, are kept.
int CALLBACK CollectFixedPitch(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
  const BYTE charset = font->lfCharSet;
  if ((font->lfPitchAndFamily & 3) != FIXED_PITCH || (charset != OEM_CHARSET && charset != ANSI_CHARSET)) return 1;
  // elfFullName is read through strnlen with the LF_FULLFACESIZE bound, so a name that fills the
  // field without a terminator is still read within the array.
  const std::string name(reinterpret_cast<const char*>(full->elfFullName),
                         strnlen(reinterpret_cast<const char*>(full->elfFullName), LF_FULLFACESIZE));
  // Names beginning with '@' are skipped, and so are empty names.
  if (name.empty() || name[0] == '@') return 1;
  auto* names = reinterpret_cast<std::vector<std::string>*>(data);
  // One face can be reported once for each character set, so a name is added only if it is not
  // already in the list.
  if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
  return 1;
}

}  // namespace

std::vector<std::string> FixedPitchFontList(HDC dc) {
  // Off the NT family no enumeration is done: a fixed list is returned.
  if (!IsNtFamily()) return {"Terminal", "Courier", "Courier New", "Lucida Console", "FixedSys"};
  std::vector<std::string> names;
  LOGFONTA query = {};
  query.lfCharSet = DEFAULT_CHARSET;
  // DEFAULT_CHARSET with an empty face name enumerates every face in every character set.
  EnumFontFamiliesExA(dc, &query, CollectFixedPitch, reinterpret_cast<LPARAM>(&names), 0);
  return names;
}

// Takes the dialog's device context for the enumeration and releases it before returning.
std::vector<std::string> Win32ServicesHost::FixedPitchFonts() {
  HDC dc = GetDC(dialog);
  std::vector<std::string> names = FixedPitchFontList(dc);
  ReleaseDC(dialog, dc);
  return names;
}

bool Win32ServicesHost::TransparencyAvailable() { return viewer::win32::TransparencyAvailable(); }

bool Win32ServicesHost::CompressionAvailable() { return IsNtFamily(); }

// custom holds 16 COLORREF values (64 bytes). They are copied in, edited by the chooser, and
// copied back even on cancel. color changes only when the chooser returns success.
void Win32ServicesHost::PickColor(std::uint32_t* color, std::uint8_t custom[64]) {
  COLORREF customColors[16];
  std::memcpy(customColors, custom, sizeof customColors);
  CHOOSECOLORA choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = page ? page : dialog;
  choose.rgbResult = *color;
  choose.lpCustColors = customColors;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  if (ChooseColorA(&choose)) *color = choose.rgbResult;
  std::memcpy(custom, customColors, sizeof customColors);
}

bool Win32ServicesHost::ChooseFolder(const std::string& title, const std::string& start, std::string* chosen) {
  return viewer::win32::ChooseFolder(dialog, chosen, title, start);
}

bool Win32ServicesHost::ChooseProgram(const std::string& title, std::string* chosen) {
  return viewer::win32::ChooseFile(dialog, chosen, title, {{"Executables", "*.exe"}});
}

bool Win32ServicesHost::AskYesNo(const std::string& text, const std::string& caption) {
  return MessageBoxA(page ? page : dialog, text.c_str(), caption.c_str(), MB_YESNO) == IDYES;
}

void Win32ServicesHost::ShowMessage(const std::string& text, const std::string& caption, BoxKind kind) {
  MessageBoxA(dialog, text.c_str(), caption.c_str(), kind == BoxKind::kWarning ? MB_OK | MB_ICONWARNING : MB_OK);
}

bool Win32ServicesHost::IsShellIntegrationInstalled() { return desktop::IsShellIntegrationInstalled(); }

bool Win32ServicesHost::SetShellIntegration(bool on) { return desktop::SetShellIntegration(on); }

UpdateCheckResult Win32ServicesHost::CheckForUpdatesNow() {
  UpdateCheckResult result;
  // Without a viewer, the default result is returned and no check runs.
  if (viewer == nullptr) return result;
  desktop::UpdateInfo info;
  desktop::CheckForUpdates(*viewer, true, false, &result.found, &info);
  result.version = info.latestVersion;
  result.message = info.message;
  return result;
}

bool Win32ServicesHost::ShowUpdateNotice(const UpdateCheckResult& result, bool updatesEnabled) {
  return desktop::ShowUpdateNotice(dialog, updatesEnabled, result.version, result.message);
}

void Win32ServicesHost::OpenAddress(const std::string& address) {
  // Only a web address is handed to the shell, never a program or a file.
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return;
  ShellExecuteA(dialog, "open", address.c_str(), nullptr, ".", SW_SHOWNORMAL);
}

}  // namespace orvane::prefs::win32
