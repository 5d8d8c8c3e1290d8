// The Explorer integration switch and the context-menu library it installs, driven through COM
// as Explorer drives it: the class is created by its identifier, so the registry path is the
// one in use.
#include "desktop/win32/shell_integration.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/desktop_resource.h"
#include "support/temp_dir.h"

namespace orvane::desktop {
namespace {

// Reads a string value under the per-user classes key, where a null name means the key's default
// value. Failures come back as bracketed markers, so a mismatch shows in the expectation's
// message.
std::string ReadValue(const std::string& key, const char* name) {
  char data[2048] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (kUserClassesKey + key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return "<no key>";
  const LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS) return "<no value>";
  if (type != REG_SZ) return "<not a string>";
  // The stored size must count the text plus exactly one terminating NUL.
  if (size != std::strlen(data) + 1) return "<length without its NUL>";
  return data;
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

const std::string kClassKey = std::string("CLSID\\") + ORVANE_SHELLEXT_CLASS_ID;

// Checks the class name, its in-process server path and apartment threading, and that both handler
// keys name the class identifier.
void ExpectInstalled() {
  EXPECT_EQ(ReadValue(kClassKey, nullptr), "Orvane");
  EXPECT_EQ(ReadValue(kClassKey + "\\InProcServer32", nullptr), ShellLibraryPath());
  EXPECT_EQ(ReadValue(kClassKey + "\\InProcServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ReadValue(kProgramHandlersKey, nullptr), ORVANE_SHELLEXT_CLASS_ID);
  EXPECT_EQ(ReadValue(kHandlerKey, nullptr), ORVANE_SHELLEXT_CLASS_ID);
  EXPECT_TRUE(IsShellIntegrationInstalled());
}

// A data object holding a dropped-file list, as Explorer hands a selection to the handler.
class DropData final : public IDataObject {
 public:
  explicit DropData(const std::vector<std::string>& files) : files_(files) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return --references_; }  // lives on the test's stack
  // Accepts only a CF_HDROP request in global memory.
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    std::string names;
    // Each name ends with a NUL and the list ends with one more, as DROPFILES expects.
    for (const std::string& f : files_) names += f + '\0';
    names += '\0';
    // GMEM_ZEROINIT leaves fWide zero, so the names are read as ANSI text.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the header to the name list.
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver of the medium frees the memory.
    medium->pUnkForRelease = nullptr;
    // Counts calls, so the test can check that Initialize asks for the selection once.
    ++served;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  int served = 0;

 private:
  std::vector<std::string> files_;
  // Starts at one for the stack-held reference that is never released.
  ULONG references_ = 1;
};

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Only Wine's ntdll exports wine_get_version.
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Windows merges the per-user classes into the view COM and Explorer read; Wine reads the
// machine-wide classes only. Under Wine the per-user entries are copied there, so the class is
// still created through the registry, as the program wrote it.
void ShowUserClassesToSystem() {
  if (!UnderWine()) return;
  for (const std::string& key : {kClassKey, std::string(kHandlerKey)}) {
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (kUserClassesKey + key).c_str(), 0, KEY_READ, &from) != ERROR_SUCCESS)
      continue;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &to, nullptr) == ERROR_SUCCESS) {
      // The whole subtree is copied, including InProcServer32 and its ThreadingModel value.
      RegCopyTreeA(from, nullptr, to);
      RegCloseKey(to);
    }
    RegCloseKey(from);
  }
}

class ShellIntegration : public ::testing::Test {
 protected:
  // COM must be initialised on this thread before CoCreateInstance.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void Install() {
    ASSERT_TRUE(SetShellIntegration(true));
    ShowUserClassesToSystem();
  }
  // Removes the integration and the program's settings key so the next test starts from nothing.
  void TearDown() override {
    SetShellIntegration(false);
    SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Orvane");
    CoUninitialize();
  }
  // A new handler through COM, initialised with the files.
  IContextMenu* Handler(const std::vector<std::string>& files) {
    WCHAR text[64] = {};
    // The class identifier is a narrow string, and CLSIDFromString needs it in wide characters.
    MultiByteToWideChar(CP_ACP, 0, ORVANE_SHELLEXT_CLASS_ID, -1, text, 64);
    CLSID id;
    if (FAILED(CLSIDFromString(text, &id))) return nullptr;
    IShellExtInit* init = nullptr;
    // Creates the class through its registry entry, as Explorer would, asking first for
    // IShellExtInit.
    const HRESULT created = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                             reinterpret_cast<void**>(&init));
    EXPECT_EQ(created, S_OK);
    if (FAILED(created)) return nullptr;
    DropData data(files);
    EXPECT_EQ(init->Initialize(nullptr, &data, nullptr), S_OK);
    EXPECT_EQ(data.served, 1);
    IContextMenu* menu = nullptr;
    // Hands back the IContextMenu of the same object; the caller releases it.
    EXPECT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
    init->Release();
    return menu;
  }
};

TEST_F(ShellIntegration, InstallTwiceThenRemoveKeepsTheLibrary) {
  SetShellIntegration(false);
  EXPECT_FALSE(IsShellIntegrationInstalled());
  // With the library deleted first, each install must write it again.
  DeleteFileA(ShellLibraryPath().c_str());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(SetShellIntegration(true)) << "round " << round;
    ExpectInstalled();
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    ASSERT_TRUE(GetFileAttributesExA(ShellLibraryPath().c_str(), GetFileExInfoStandard, &info));
    // A size above 4096 bytes shows a real library was written rather than an empty file.
    EXPECT_GT(info.nFileSizeLow, 4096u);
  }
  EXPECT_TRUE(SetShellIntegration(false));
  EXPECT_FALSE(IsShellIntegrationInstalled());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserClassesKey + kClassKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUserClassesKey) + kProgramHandlersKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUserClassesKey) + kHandlerKey));
  EXPECT_NE(GetFileAttributesA(ShellLibraryPath().c_str()), INVALID_FILE_ATTRIBUTES) << "the library stays";
}

TEST_F(ShellIntegration, MenuItemOnlyForOneFile) {
  Install();
  struct Case {
    std::vector<std::string> files;
    UINT flags;
    int items;
  };
  const Case cases[] = {
      {{"C:\\one.txt"}, CMF_NORMAL, 1},
      {{"C:\\one.txt"}, CMF_DEFAULTONLY, 0},
      {{"C:\\one.txt", "C:\\two.txt"}, CMF_NORMAL, 0},
  };
  for (const Case& c : cases) {
    IContextMenu* handler = Handler(c.files);
    ASSERT_NE(handler, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "first");
    AppendMenuA(menu, MF_STRING, 2, "second");
    const HRESULT result = handler->QueryContextMenu(menu, 1, 100, 200, c.flags);
    EXPECT_TRUE(SUCCEEDED(result));
    // QueryContextMenu reports in its HRESULT code how many items it added. Only one file with
    // CMF_NORMAL gets an item.
    EXPECT_EQ(HRESULT_CODE(result), c.items) << c.files.size() << " files, flags " << c.flags;
    EXPECT_EQ(GetMenuItemCount(menu), 2 + c.items);
    if (c.items == 1) {
      char text[64] = {};
      GetMenuStringA(menu, 1, text, sizeof(text), MF_BYPOSITION);
      EXPECT_STREQ(text, "&List");
      // The item is inserted at the given position 1 and takes the first command id offered, 100.
      EXPECT_EQ(GetMenuItemID(menu, 1), 100u);
    }
    DestroyMenu(menu);
    handler->Release();
  }
}

TEST_F(ShellIntegration, CommandStrings) {
  Install();
  IContextMenu* handler = Handler({"C:\\one.txt"});
  ASSERT_NE(handler, nullptr);
  char text[128] = {};
  // Offset 0 is the only valid command, and it answers ANSI verb and help text.
  EXPECT_EQ(handler->GetCommandString(0, GCS_VERBA, nullptr, text, sizeof(text)), S_OK);
  EXPECT_STREQ(text, "List");
  EXPECT_EQ(handler->GetCommandString(0, GCS_HELPTEXTA, nullptr, text, sizeof(text)), S_OK);
  EXPECT_STREQ(text, "This will load the file with Orvane");
  WCHAR wide[128] = {};
  // For the wide form, the size is counted in WCHARs, not bytes.
  EXPECT_EQ(handler->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 128), S_OK);
  EXPECT_STREQ(wide, L"This will load the file with Orvane");
  EXPECT_EQ(handler->GetCommandString(0, GCS_VALIDATEA, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(handler->GetCommandString(1, GCS_VERBA, nullptr, text, sizeof(text)), E_INVALIDARG);
  // An unknown request flag is refused.
  EXPECT_EQ(handler->GetCommandString(0, 0x77, nullptr, text, sizeof(text)), E_INVALIDARG);
  CMINVOKECOMMANDINFO info = {};
  info.cbSize = sizeof(info);
  info.lpVerb = MAKEINTRESOURCEA(1);
  // InvokeCommand also refuses offset 1.
  EXPECT_EQ(handler->InvokeCommand(&info), E_INVALIDARG);
  handler->Release();
}

TEST_F(ShellIntegration, InvokeRunsTheProgramWithTheQuotedPath) {
  Install();
  test::TempDir dir;
  const std::string output = dir.File("recorded.txt");
  SetEnvironmentVariableA("ORVANE_RECORDER_OUTPUT", output.c_str());
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvane", 0, nullptr, 0, KEY_WRITE, nullptr, &settings, nullptr),
            ERROR_SUCCESS);
  // The build's path as Wine shows it (the Unix root is drive Z:).
  std::string recorder = std::string("Z:") + ORVANE_RECORDER_PROGRAM;
  for (char& c : recorder)
    if (c == '/') c = '\\';
  // The handler starts the program named by LastEXEPath, here the recorder. The stored size
  // includes the terminating NUL.
  RegSetValueExA(settings, "LastEXEPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorder.c_str()),
                 static_cast<DWORD>(recorder.size() + 1));
  RegCloseKey(settings);

  // The spaces make the quoting visible in what the recorder writes.
  const std::string file = "C:\\some folder\\a file.txt";
  IContextMenu* handler = Handler({file});
  ASSERT_NE(handler, nullptr);
  CMINVOKECOMMANDINFO info = {};
  info.cbSize = sizeof(info);
  info.lpVerb = MAKEINTRESOURCEA(0);
  info.nShow = SW_SHOWNORMAL;
  EXPECT_EQ(handler->InvokeCommand(&info), S_OK);
  handler->Release();

  std::string recorded;
  // The program runs apart from the handler, so the file is polled for up to 200 × 50 ms, ten
  // seconds.
  for (int i = 0; i < 200 && recorded.empty(); ++i) {
    Sleep(50);
    std::ifstream in(output, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    recorded = text.str();
  }
  // The recorder writes its parameters only, so the program must receive the path wrapped in
  // double quotes.
  EXPECT_EQ(recorded, "\"" + file + "\"");
}

}  // namespace
}  // namespace orvane::desktop
