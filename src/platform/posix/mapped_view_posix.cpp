// Mapped reads on POSIX. A read of a mapped page past the end of its file raises SIGBUS. One
// handler, installed with the first mapping and kept for the life of the process, sends such a
// signal back to the ReadMapped call that was reading the address on the faulting thread
// (siglongjmp); any other SIGBUS goes to the action that was there before, as if the handler
// had never been installed.
#include "platform/mapped_view.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvane::platform {

namespace {

// The innermost ReadMapped of a thread: the pages it reads and where to jump on a fault there.
struct MappedReadGuard {
  sigjmp_buf jump;
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  MappedReadGuard* outer = nullptr;
};

// Set and cleared by its own thread only; the handler runs on that thread.
constinit thread_local MappedReadGuard* tGuard = nullptr;

struct sigaction gPreviousAction;
std::once_flag gInstallOnce;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappedReadGuard* guard = tGuard; guard; guard = guard->outer) {
    if (address >= guard->begin && address < guard->end) {
      tGuard = guard->outer;
      siglongjmp(guard->jump, 1);
    }
  }
  // Not ours: the action from before decides.
  if ((gPreviousAction.sa_flags & SA_SIGINFO) != 0 && gPreviousAction.sa_sigaction != nullptr) {
    gPreviousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (gPreviousAction.sa_handler == SIG_IGN) return;
  if (gPreviousAction.sa_handler != SIG_DFL) {
    gPreviousAction.sa_handler(signal);
    return;
  }
  // The default action: reinstated, it ends the process when the instruction faults again.
  ::sigaction(SIGBUS, &gPreviousAction, nullptr);
}

void InstallHandler() {
  std::call_once(gInstallOnce, [] {
    struct sigaction action = {};
    action.sa_sigaction = &OnBusError;
    // NODEFER: the jump leaves the handler without restoring the signal mask, so the signal
    // must not be blocked while it runs (a later fault on this thread would kill the process).
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPreviousAction);
  });
}

std::uintptr_t PageSize() {
  static const std::uintptr_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    return static_cast<std::uintptr_t>(s > 0 ? s : 4096);
  }();
  return size;
}

}  // namespace

bool MappedView::Supported() { return true; }

bool MappedView::Map(const ReadOnlyFile& file, std::uint64_t offset, std::uint32_t length) {
  Unmap();
  if (!file.IsOpen() || length == 0 || offset % PageSize() != 0) return false;
  InstallHandler();
#if defined(MAP_POPULATE)
  constexpr int kPopulate = MAP_POPULATE;  // enters the cached pages now, not one fault each
#else
  constexpr int kPopulate = 0;
#endif
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | kPopulate, static_cast<int>(file.NativeHandle()),
                     static_cast<off_t>(offset));
  if (map == MAP_FAILED) return false;
  data_ = static_cast<const std::uint8_t*>(map);
  length_ = length;
  return true;
}

void MappedView::Unmap() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), length_);
  data_ = nullptr;
  length_ = 0;
}

bool ReadMapped(const void* begin, std::size_t length, void (*read)(void*), void* context) {
  MappedReadGuard guard;
  const std::uintptr_t page = PageSize();
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  guard.begin = first / page * page;
  guard.end = (first + length + page - 1) / page * page;
  guard.outer = tGuard;
  // The mask is not saved: the handler runs with SIGBUS unblocked (SA_NODEFER).
  if (sigsetjmp(guard.jump, 0) != 0) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return false;  // the handler has put tGuard back
  }
  tGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  read(context);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tGuard = guard.outer;
  return true;
}

}  // namespace orvane::platform
