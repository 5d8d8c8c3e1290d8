/*
 * Wraps a Win32 CRITICAL_SECTION held in a heap Impl, created in the constructor and deleted in
 * the destructor; the owning thread may enter again, and TryEnter never blocks.
 */
#include <windows.h>

#include "platform/critical_section.h"

namespace orvane::platform {

struct CriticalSection::Impl {
  CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : impl_(new Impl) { InitializeCriticalSection(&impl_->section); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(&impl_->section); }
void CriticalSection::Enter() { EnterCriticalSection(&impl_->section); }
bool CriticalSection::TryEnter() { return TryEnterCriticalSection(&impl_->section) != 0; }
void CriticalSection::Leave() { LeaveCriticalSection(&impl_->section); }

}  // namespace orvane::platform
