// The preferences dialog of the Windows program: dialog 126 with the section list, the nine
// page dialogs placed over the placeholder, and the Defaults, OK, Cancel, Apply and Donations
// buttons, showing the preferences model (prefs/picker.h).
//
// Threads: the window thread only; the dialog is modal. Hive statistics computed on worker
// threads arrive as kStatsReadyMessage posted to the dialog.
#pragma once
#include <windows.h>

#include <string>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::prefs::win32 {

// Posted to the dialog when a statistics worker has a new sentence.
inline constexpr UINT kStatsReadyMessage = WM_APP + 20;

// Runs the dialog modally over owner (the viewer's window), showing initialSection first (""
// for the first page), then saves the viewer's settings and window state.
void DoPreferences(HWND owner, viewer::Viewer& viewer, const std::string& initialSection);

INT_PTR CALLBACK PreferencesDialogV2(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GenericSectionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The console window's message hook with the preferences: the Preferences menu item runs the
// dialog with the window's timer stopped; every other message goes to the viewer's hook.
bool PreferencesMessageHook(void* hookData, LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvane::prefs::win32
