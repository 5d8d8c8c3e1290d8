// The system's recursive mutual-exclusion lock (a CRITICAL_SECTION on Windows, a recursive
// pthread mutex elsewhere). Higher-level locks are built on it.
#pragma once
#include <memory>

namespace orvane::platform {

class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  bool TryEnter();
  void Leave();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::platform
