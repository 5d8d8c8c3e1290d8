// The default entries of the POSIX system call table: the real calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/syscall_hooks.h"

#if defined(ORVANE_HAVE_LIBURING)
#include <liburing.h>
#endif

namespace orvane::platform::posix {
namespace {

// open reads mode only when the flags create a file; otherwise the value passed here is ignored.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int RealFcntl(int fd, int cmd, int arg) { return ::fcntl(fd, cmd, arg); }
ssize_t RealPread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t RealPreadv(int fd, const iovec* iov, int iovcnt, off_t offset) {
  return ::preadv(fd, iov, iovcnt, offset);
}
ssize_t RealRead(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t RealWrite(int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealClose(int fd) { return ::close(fd); }
int RealRename(const char* from, const char* to) { return std::rename(from, to); }

#if defined(ORVANE_HAVE_LIBURING)
// Returns the number of entries submitted, or a negated errno.
int RealRingSubmit(void* ring) { return io_uring_submit(static_cast<io_uring*>(ring)); }
#else
// Without liburing every submit fails with -ENOSYS, the same negated-errno form that
// io_uring_submit uses.
int RealRingSubmit(void*) { return -ENOSYS; }
#endif
// Hands back the completion's result unchanged; the other three arguments are ignored.
int RealRingResult(int, std::uint64_t, std::uint32_t, int result) { return result; }

}  // namespace

// constinit has the table built at compile time, so calls made from other files' static
// initializers already reach these real functions; each slot holds one function of its own type.
constinit SyscallTable g_syscalls{
    SyscallSlot<SyscallTable::OpenFn>(&RealOpen),
    SyscallSlot<SyscallTable::FcntlFn>(&RealFcntl),
    SyscallSlot<SyscallTable::PreadFn>(&RealPread),
    SyscallSlot<SyscallTable::PreadvFn>(&RealPreadv),
    SyscallSlot<SyscallTable::ReadFn>(&RealRead),
    SyscallSlot<SyscallTable::WriteFn>(&RealWrite),
    SyscallSlot<SyscallTable::FsyncFn>(&RealFsync),
    SyscallSlot<SyscallTable::CloseFn>(&RealClose),
    SyscallSlot<SyscallTable::RenameFn>(&RealRename),
    SyscallSlot<SyscallTable::RingSubmitFn>(&RealRingSubmit),
    SyscallSlot<SyscallTable::RingResultFn>(&RealRingResult),
};

}  // namespace orvane::platform::posix
