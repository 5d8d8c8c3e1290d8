/*
 * Fetches the update file over HTTP with wininet.dll, loaded and looked up at run time, and
 * supplies that download, the test address and the consent question to the shared checker.
 * DownloadText owns a Session whose destructor closes the URL handle, then the internet handle,
 * then frees the library, on every return path. ReadAll appends 4096-byte pieces until a read
 * fails or reports no bytes, and gives up past kUpdateFileLimit. CheckForUpdates forwards to the
 * generic check with the one static WinUpdateHost.
 */
#include "desktop/win32/update_download.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>

#include "desktop/update_info.h"
#include "viewer/viewer.h"
#include "viewer/win32/win32_window.h"

namespace orvane::desktop {

namespace {

constexpr DWORD kPieceSize = 4096;
constexpr const char* kAgent = "Orvane Update Checker";

using CloseFn = BOOL(WINAPI*)(HINTERNET);
using OpenFn = HINTERNET(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using OpenUrlFn = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
using ReadFn = BOOL(WINAPI*)(HINTERNET, LPVOID, DWORD, LPDWORD);

template <class Fn>
Fn Lookup(HMODULE library, const char* name) {
  // The cast through void* turns the FARPROC into the exact function type; a missing export yields
  // null, which DownloadText checks before any call.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The open library and handles, closed in reverse order however the download ends.
struct Session {
  HMODULE library = nullptr;
  CloseFn close = nullptr;
  HINTERNET internet = nullptr;
  HINTERNET url = nullptr;
  ~Session() {
    if (url) close(url);
    if (internet) close(internet);
    if (library) FreeLibrary(library);
  }
};

bool ReadAll(Session& session, ReadFn read, std::string* text) {
  char piece[kPieceSize];
  for (;;) {
    DWORD got = 0;
    if (!read(session.url, piece, kPieceSize, &got) || got == 0) return true;
    // Checked before appending, so a piece that would cross kUpdateFileLimit fails the whole
    // download instead of being cut short.
    if (text->size() + got > kUpdateFileLimit) return false;
    text->append(piece, got);
    std::fputs(".", stdout);
  }
}

bool IsLoopbackAddress(const std::string& address) {
  return address.rfind("http://127.0.0.1:", 0) == 0 || address.rfind("http://localhost:", 0) == 0;
}

class WinUpdateHost : public UpdateHost {
 public:
  std::string Address() override {
    const char* test = std::getenv(kUpdateTestAddressVariable);
    if (test && IsLoopbackAddress(test)) return test;
    return UpdateHost::Address();
  }
  bool Download(const std::string& address, std::string* text) override { return DownloadText(address, text); }
  bool AskConsent(viewer::Viewer& viewer) override {
    // Without a Win32 window the question box is shown with no owner.
    auto* window = dynamic_cast<viewer::win32::Win32Window*>(viewer.window);
    return MessageBoxA(window ? window->Handle() : nullptr, kConsentText, kConsentCaption, MB_YESNO) == IDYES;
  }
};

}  // namespace

bool DownloadText(const std::string& address, std::string* text) {
  text->clear();
  std::printf("Downloading %s ", address.c_str());
  Session session;
  session.library = LoadLibraryA("wininet.dll");
  bool ok = false;
  if (session.library) {
    session.close = Lookup<CloseFn>(session.library, "InternetCloseHandle");
    const auto open = Lookup<OpenFn>(session.library, "InternetOpenA");
    const auto openUrl = Lookup<OpenUrlFn>(session.library, "InternetOpenUrlA");
    const auto read = Lookup<ReadFn>(session.library, "InternetReadFile");
    if (session.close && open && openUrl && read) {
      // A direct connection with no proxy; INTERNET_FLAG_RELOAD fetches from the server rather
      // than the local cache.
      session.internet = open(kAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
      if (session.internet)
        session.url = openUrl(session.internet, address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
      ok = session.url && ReadAll(session, read, text);
    }
  }
  // Any failure, a partial read included, clears text so callers never see part of a file.
  if (!ok) {
    text->clear();
    std::fputs("failed\n", stdout);
    return false;
  }
  std::printf(" (%u bytes)\n", static_cast<unsigned>(text->size() + 1));
  return true;
}

UpdateHost& WindowsUpdateHost() {
  static WinUpdateHost host;
  return host;
}

bool CheckForUpdates(viewer::Viewer& viewer, bool force, bool inBackground, bool* found, UpdateInfo* info) {
  return CheckForUpdates(WindowsUpdateHost(), viewer, force, inBackground, found, info);
}

}  // namespace orvane::desktop
