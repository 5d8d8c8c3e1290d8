// A failing file system for the platform's file writes, installed below the platform seam
// through the system call table: creating a file refused, a disk that fills up after some
// bytes, a failed flush, a close that reports a deferred write error, a failed rename, and an
// existing file that cannot be read. One WriteFaults object at a time; the plan starts with the
// faults given, and its fields may be changed at any time.
#pragma once
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/posix/syscall_hooks.h"

namespace orvane::test {

class WriteFaults {
 public:
  struct Plan {
    std::atomic<int> createErrno{0};  // opening with O_CREAT fails
    std::atomic<int> writeErrno{0};   // writes fail with this error ...
    std::atomic<std::int64_t> writeBudget{0};  // ... once this many bytes were written in all
    std::atomic<int> fsyncErrno{0};
    std::atomic<int> closeErrno{0};   // the descriptor is closed, then this error reported
    std::atomic<int> renameErrno{0};
    std::atomic<int> readErrno{0};
  };

  // The faults to start with, as plain values for tables of cases.
  struct Faults {
    int createErrno = 0, writeErrno = 0;
    std::int64_t writeBudget = 0;
    int fsyncErrno = 0, closeErrno = 0, renameErrno = 0, readErrno = 0;
  };

  explicit WriteFaults(const Faults& f) {
    Plan& p = plan();
    p.createErrno = f.createErrno;
    p.writeErrno = f.writeErrno;
    p.writeBudget = f.writeBudget;
    p.fsyncErrno = f.fsyncErrno;
    p.closeErrno = f.closeErrno;
    p.renameErrno = f.renameErrno;
    p.readErrno = f.readErrno;
  }
  WriteFaults(const WriteFaults&) = delete;
  WriteFaults& operator=(const WriteFaults&) = delete;

  static Plan& plan() {
    static Plan p;
    return p;
  }

 private:
  using Table = platform::posix::SyscallTable;
  static Table& T() { return platform::posix::Syscalls(); }
  static int Fail(int err) { return errno = err, -1; }

  static int Open(const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) && plan().createErrno) return Fail(plan().createErrno);
    return T().open.real(path, flags, mode);
  }
  static ssize_t Write(int fd, const void* buffer, size_t count) {
    if (plan().writeErrno) {
      const std::int64_t budget = plan().writeBudget.load();
      if (budget <= 0) return Fail(plan().writeErrno);
      count = std::min<size_t>(count, static_cast<size_t>(budget));
      plan().writeBudget -= static_cast<std::int64_t>(count);
    }
    return T().write.real(fd, buffer, count);
  }
  static int Fsync(int fd) {
    return plan().fsyncErrno ? Fail(plan().fsyncErrno) : T().fsync.real(fd);
  }
  static int Close(int fd) {
    const int r = T().close.real(fd);
    return plan().closeErrno ? Fail(plan().closeErrno) : r;
  }
  static int Rename(const char* from, const char* to) {
    return plan().renameErrno ? Fail(plan().renameErrno) : T().rename.real(from, to);
  }
  static ssize_t Read(int fd, void* buffer, size_t count) {
    return plan().readErrno ? Fail(plan().readErrno) : T().read.real(fd, buffer, count);
  }

  platform::posix::ScopedSyscall<Table::OpenFn> open_{T().open, &Open};
  platform::posix::ScopedSyscall<Table::WriteFn> write_{T().write, &Write};
  platform::posix::ScopedSyscall<Table::FsyncFn> fsync_{T().fsync, &Fsync};
  platform::posix::ScopedSyscall<Table::CloseFn> close_{T().close, &Close};
  platform::posix::ScopedSyscall<Table::RenameFn> rename_{T().rename, &Rename};
  platform::posix::ScopedSyscall<Table::ReadFn> read_{T().read, &Read};
};

}  // namespace orvane::test
