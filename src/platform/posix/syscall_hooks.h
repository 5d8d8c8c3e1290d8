// The system calls the POSIX platform layer makes on files, reached through a table of function
// pointers that default to the real calls, so that a test can replace one call for a scope and
// reach the failure paths no real file system produces on demand (a failed or short read, a
// direct transfer refused, a full disk, a failed flush or rename).
//
// Every file read, write, flush and rename of src/platform/posix goes through this table: the
// viewed file (ReadOnlyFile: open, pread, preadv, fcntl), the asynchronous reads (the reader
// threads use ReadOnlyFile; the kernel ring's submission and each completion's result pass
// through ring_submit and ring_result), whole-file replacement (RenameReplacing) and the
// settings store (open, read, write, fsync, rename).
//
// Cost: one atomic load (a plain load on the usual targets) and one indirect call per system
// call; no locks. With no replacement installed the behaviour is exactly that of the real calls.
//
// Threads: a replacement is seen by every thread, including the asynchronous readers, from the
// moment it is installed. Install and remove replacements only while no other test code is
// running file calls it does not expect to be faulted (tests do it at the start and end of a
// test). A replacement must be safe to call from any thread.
#pragma once
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace orvane::platform::posix {

// One replaceable call: the function in force and the real one it defaults to.
template <typename Fn>
struct SyscallSlot {
  explicit constexpr SyscallSlot(Fn realCall) : fn(realCall), real(realCall) {}
  std::atomic<Fn> fn;
  const Fn real;

  template <typename... Args>
  auto operator()(Args&&... args) const {
    return fn.load(std::memory_order_acquire)(std::forward<Args>(args)...);
  }
};

struct SyscallTable {
  using OpenFn = int (*)(const char* path, int flags, mode_t mode);
  using FcntlFn = int (*)(int fd, int cmd, int arg);  // the integer-argument commands only
  using PreadFn = ssize_t (*)(int fd, void* buffer, size_t count, off_t offset);
  using PreadvFn = ssize_t (*)(int fd, const iovec* iov, int iovcnt, off_t offset);
  using ReadFn = ssize_t (*)(int fd, void* buffer, size_t count);
  using WriteFn = ssize_t (*)(int fd, const void* buffer, size_t count);
  using FsyncFn = int (*)(int fd);
  using CloseFn = int (*)(int fd);
  using RenameFn = int (*)(const char* from, const char* to);
  // The kernel ring (where the build has it). ring_submit pushes the queued entries: the count
  // submitted, or minus an errno. ring_result sees each completed read before it is used: the
  // byte count, or minus an errno, as the kernel reported it; it returns what the reader takes.
  using RingSubmitFn = int (*)(void* ring);
  using RingResultFn = int (*)(int fd, std::uint64_t offset, std::uint32_t count, int result);

  SyscallSlot<OpenFn> open;
  SyscallSlot<FcntlFn> fcntl;
  SyscallSlot<PreadFn> pread;
  SyscallSlot<PreadvFn> preadv;
  SyscallSlot<ReadFn> read;
  SyscallSlot<WriteFn> write;
  SyscallSlot<FsyncFn> fsync;
  SyscallSlot<CloseFn> close;  // of files written (a deferred write error shows here)
  SyscallSlot<RenameFn> rename;
  SyscallSlot<RingSubmitFn> ring_submit;
  SyscallSlot<RingResultFn> ring_result;
};

// The process's table; constant-initialised, so it is in force before any static constructor.
extern SyscallTable g_syscalls;
inline SyscallTable& Syscalls() { return g_syscalls; }

// True when asynchronous reads started on the calling thread go through the kernel ring (unless
// ForceReaderThreads): the build has it and the system allowed this thread's ring.
bool RingAvailable();

// Replaces one call of the table for the life of the object and restores the previous one.
// Usage: ScopedSyscall guard(Syscalls().pread, &FailingPread);
template <typename Fn>
class ScopedSyscall {
 public:
  ScopedSyscall(SyscallSlot<Fn>& slot, Fn replacement)
      : slot_(slot), previous_(slot.fn.exchange(replacement, std::memory_order_acq_rel)) {}
  ~ScopedSyscall() { slot_.fn.store(previous_, std::memory_order_release); }
  ScopedSyscall(const ScopedSyscall&) = delete;
  ScopedSyscall& operator=(const ScopedSyscall&) = delete;

 private:
  SyscallSlot<Fn>& slot_;
  const Fn previous_;
};

}  // namespace orvane::platform::posix
