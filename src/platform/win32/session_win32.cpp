/*
 * Run-time lookups of Win32 functions. One reports whether the process runs in a session other
 * than 0. The other asks winmm for a 1 ms timer period.
 */
#include "platform/session.h"

#include <windows.h>

namespace orvane::platform {

bool IsRemoteSession() {
  using SessionFn = BOOL(WINAPI*)(DWORD, DWORD*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return false;
  auto fn = reinterpret_cast<SessionFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "ProcessIdToSessionId")));
  if (!fn) return false;
  DWORD session = 0;
  if (!fn(GetCurrentProcessId(), &session)) return false;
  return session != 0;
}

namespace {
using PeriodFn = UINT(WINAPI*)(UINT);
PeriodFn LookUp(const char* name) {
  // Loaded once and kept. If the load fails the value stays null, so both timer calls do nothing.
  static HMODULE winmm = LoadLibraryA("winmm.dll");
  if (!winmm) return nullptr;
  return reinterpret_cast<PeriodFn>(reinterpret_cast<void*>(GetProcAddress(winmm, name)));
}
}  // namespace

void BeginFineTimer() {
  if (auto fn = LookUp("timeBeginPeriod")) fn(1);
}

void EndFineTimer() {
  if (auto fn = LookUp("timeEndPeriod")) fn(1);
}

}  // namespace orvane::platform
