// The library's entry points: DllMain, the class factory, DllGetClassObject and
// DllCanUnloadNow.
#include "shellext/context_menu.h"

namespace orvane::shellext {

namespace {

// Set once in DllMain and read by ModuleInstance to locate the library's own file.
HINSTANCE g_instance = nullptr;

class ClassFactory final : public IClassFactory {
 public:
  // Counted in the module counter, so DllCanUnloadNow keeps the library loaded while a factory
  // exists.
  ClassFactory() { ModuleAddRef(); }
  ~ClassFactory() { ModuleRelease(); }
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) Destroy(this);
    return static_cast<ULONG>(left);
  }

  // One new handler per request.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* handler = Create<ContextMenuHandler>();
    if (!handler) return E_OUTOFMEMORY;
    // The handler starts with one reference. QueryInterface adds the caller's and Release drops
    // the creation one, so on success the caller holds the only reference and on failure the
    // handler is destroyed here.
    const HRESULT result = handler->QueryInterface(riid, object);
    handler->Release();
    return result;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    // Server locks are counted apart from objects; both must reach 0 before the library may
    // unload.
    shellext::LockServer(lock != FALSE);
    return S_OK;
  }

 private:
  LONG references_ = 1;
};

}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

}  // namespace orvane::shellext

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    orvane::shellext::g_instance = instance;
    // No thread attach and detach notifications are needed.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(classId, orvane::shellext::kClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = orvane::shellext::Create<orvane::shellext::ClassFactory>();
  if (!factory) return E_OUTOFMEMORY;
  // The same reference hand-over as in CreateInstance: the factory's creation reference is
  // released after the caller's is taken.
  const HRESULT result = factory->QueryInterface(riid, object);
  factory->Release();
  return result;
}

// S_FALSE keeps the library loaded while any object or server lock is alive.
STDAPI DllCanUnloadNow() { return orvane::shellext::ModuleInUse() ? S_FALSE : S_OK; }
