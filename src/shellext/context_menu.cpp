/*
 * Implements the module's object and lock counters and the context-menu handler. Explorer creates
 * a handler and calls Initialize with the selection, which stores the first file's path in quotes
 * and whether exactly one file was chosen. QueryContextMenu then adds its single item only for one
 * file, and GetCommandString reports the item's verb and help text. InvokeCommand passes the
 * stored path to OpenInProgram. Every handler counts itself in the module counter for as long as
 * it lives.
 */
#include "shellext/context_menu.h"

#include <shellapi.h>
#include <shlwapi.h>

namespace orvane::shellext {

namespace {

LONG g_objects = 0;
LONG g_locks = 0;

}  // namespace

void ModuleAddRef() { InterlockedIncrement(&g_objects); }
void ModuleRelease() { InterlockedDecrement(&g_objects); }
bool ModuleInUse() { return g_objects != 0 || g_locks != 0; }
void LockServer(bool lock) {
  if (lock)
    InterlockedIncrement(&g_locks);
  else
    InterlockedDecrement(&g_locks);
}

ContextMenuHandler::ContextMenuHandler() { ModuleAddRef(); }

ContextMenuHandler::~ContextMenuHandler() { ModuleRelease(); }

STDMETHODIMP ContextMenuHandler::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellExtInit)) {
    *object = static_cast<IShellExtInit*>(this);
  } else if (IsEqualIID(riid, IID_IContextMenu)) {
    *object = static_cast<IContextMenu*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ContextMenuHandler::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) ContextMenuHandler::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) Destroy(this);
  return static_cast<ULONG>(left);
}

STDMETHODIMP ContextMenuHandler::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
  // Reset first, so a failed or repeated Initialize leaves no earlier file behind.
  singleFile_ = false;
  quotedPath_[0] = '\0';
  if (!data) return E_INVALIDARG;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(data->GetData(&format, &medium))) return E_INVALIDARG;
  auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
  if (drop) {
    // 0xFFFFFFFF as the index asks for the number of dropped files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    char path[kMaxPath + 1] = {};
    if (count > 0 && DragQueryFileA(drop, 0, path, kMaxPath + 1) > 0) {
      quotedPath_[0] = '"';
      // Up to 520 characters of path follow the opening quote. With the closing quote and the NUL
      // that makes 523, the size of quotedPath_.
      lstrcpynA(quotedPath_ + 1, path, kMaxPath + 1);
      lstrcatA(quotedPath_, "\"");
    }
    singleFile_ = count == 1;
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return S_OK;
}

STDMETHODIMP ContextMenuHandler::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT, UINT flags) {
  // The HRESULT code is the number of command identifiers used: 0 when the item is not added, 1
  // below.
  if ((flags & CMF_DEFAULTONLY) != 0 || !singleFile_) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
  InsertMenuA(menu, index, MF_STRING | MF_BYPOSITION, firstId, kMenuText);
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

STDMETHODIMP ContextMenuHandler::GetCommandString(UINT_PTR command, UINT type, UINT*, CHAR* name, UINT size) {
  if (command != 0) return E_INVALIDARG;
  // Explorer asks for the wide forms; the narrow ones are the same texts.
  const char* text = nullptr;
  bool wide = false;
  switch (type) {
    case GCS_VERBA: text = kVerb; break;
    case GCS_VERBW: text = kVerb; wide = true; break;
    case GCS_HELPTEXTA: text = kHelpText; break;
    case GCS_HELPTEXTW: text = kHelpText; wide = true; break;
    case GCS_VALIDATEA:
    // Validation succeeds before the buffer is checked, since no text is written.
    case GCS_VALIDATEW: return S_OK;
    default: return E_INVALIDARG;
  }
  if (!name || size == 0) return E_INVALIDARG;
  if (wide) {
    // size counts characters of the wide buffer that the caller passed as CHAR*.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<WCHAR*>(name), static_cast<int>(size)) == 0)
      reinterpret_cast<WCHAR*>(name)[0] = L'\0';
  } else {
    lstrcpynA(name, text, static_cast<int>(size));
  }
  return S_OK;
}

STDMETHODIMP ContextMenuHandler::InvokeCommand(CMINVOKECOMMANDINFO* info) {
  if (!info) return E_INVALIDARG;
  // A verb given by name must be ours; one given by offset must be the first.
  if (!IS_INTRESOURCE(info->lpVerb)) {
    if (lstrcmpiA(info->lpVerb, kVerb) != 0) return E_INVALIDARG;
  } else if (LOWORD(reinterpret_cast<ULONG_PTR>(info->lpVerb)) != 0) {
    return E_INVALIDARG;
  }
  // The path was stored by Initialize; it stays empty when the selection gave no file name.
  OpenInProgram(info->hwnd, quotedPath_);
  return S_OK;
}

}  // namespace orvane::shellext
