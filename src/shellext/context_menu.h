// The Explorer context-menu library (OrvaneShell.dll): an in-process COM server with apartment
// threading that adds "&List" to the context menu of a single file and opens the file in the
// program. Plain COM: a class factory and one handler class implementing IShellExtInit and
// IContextMenu; the module exports DllGetClassObject and DllCanUnloadNow.
//
// Threads: Explorer calls a handler on the thread that created it (apartment model); the two
// module counters are changed with interlocked operations.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <new>

namespace orvane::shellext {

// {6E559837-C2B3-4287-9F75-3DD0D2539534}, ORVANE_SHELLEXT_CLASS_ID in registry form.
inline constexpr CLSID kClassId = {0x6e559837, 0xc2b3, 0x4287, {0x9f, 0x75, 0x3d, 0xd0, 0xd2, 0x53, 0x95, 0x34}};

// The menu item, the verb and the help text of the command.
inline constexpr const char* kMenuText = "&List";
inline constexpr const char* kVerb = "List";
inline constexpr const char* kHelpText = "This will load the file with Orvane";
// The longest first-file path kept, in characters.
inline constexpr UINT kMaxPath = 520;

// Objects and server locks alive; the module may unload when both are 0.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();
void LockServer(bool lock);
HINSTANCE ModuleInstance();

// Objects live on the process heap, so the library needs nothing of the C++ runtime.
template <class T>
T* Create() {
  void* memory = HeapAlloc(GetProcessHeap(), 0, sizeof(T));
  return memory ? new (memory) T() : nullptr;
}
template <class T>
void Destroy(T* object) {
  object->~T();
  HeapFree(GetProcessHeap(), 0, object);
}

class ContextMenuHandler final : public IShellExtInit, public IContextMenu {
 public:
  ContextMenuHandler();
  ~ContextMenuHandler();
  ContextMenuHandler(const ContextMenuHandler&) = delete;
  ContextMenuHandler& operator=(const ContextMenuHandler&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IShellExtInit
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programId) override;
  // IContextMenu
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override;
  STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name, UINT size) override;

 private:
  LONG references_ = 1;
  bool singleFile_ = false;
  char quotedPath_[kMaxPath + 3] = {};  // the first file's path in double quotes
};

// Runs the program on the quoted path, or offers to remove the integration when the program
// is gone (owner: Explorer's window).
void OpenInProgram(HWND owner, const char* quotedPath);

}  // namespace orvane::shellext
