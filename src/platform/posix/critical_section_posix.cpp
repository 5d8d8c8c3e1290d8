/*
 * Critical sections on POSIX are a heap-held pthread mutex set to recursive, so the owning thread
 * may enter again and must leave once per enter.
 */
#include <pthread.h>

#include "platform/critical_section.h"

namespace orvane::platform {

struct CriticalSection::Impl {
  pthread_mutex_t mutex;
};

CriticalSection::CriticalSection() : impl_(new Impl) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&impl_->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&impl_->mutex); }
void CriticalSection::Enter() { pthread_mutex_lock(&impl_->mutex); }
// Returns false when another thread holds the mutex; the owning thread succeeds again because the
// mutex is recursive.
bool CriticalSection::TryEnter() { return pthread_mutex_trylock(&impl_->mutex) == 0; }
void CriticalSection::Leave() { pthread_mutex_unlock(&impl_->mutex); }

}  // namespace orvane::platform
