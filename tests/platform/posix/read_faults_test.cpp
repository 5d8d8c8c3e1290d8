// Failed, short and refused reads injected below the platform seam, through both ways of
// asynchronous reading (the kernel ring and the reader threads) and the synchronous reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/async_read.h"
#include "platform/clock.h"
#include "platform/posix/read_faults.h"
#include "platform/posix/syscall_hooks.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

using test::PatternBytes;
using test::ReadFaults;
using test::TempDir;

struct Landing {
  std::uint32_t error = 99;
  std::uint32_t bytes = 0;
  int calls = 0;
};

void Record(void* context, std::uint32_t error, std::uint32_t bytes) {
  auto* l = static_cast<Landing*>(context);
  l->error = error;
  l->bytes = bytes;
  ++l->calls;
}

bool WaitFor(const Landing& l, std::uint32_t budgetMs) {
  const std::uint32_t start = TickCount();
  while (l.calls == 0) {
    if (TickCount() - start > budgetMs) return false;
    RunCompletions(100);
  }
  return true;
}

enum class Way { Ring, ReaderThreads };

class AsyncReadFaults : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::Ring && !posix::RingAvailable())
      GTEST_SKIP() << "no kernel submission ring here";
    ForceReaderThreads(GetParam() == Way::ReaderThreads);
  }
  void TearDown() override { ForceReaderThreads(false); }
};
INSTANTIATE_TEST_SUITE_P(Ways, AsyncReadFaults, ::testing::Values(Way::Ring, Way::ReaderThreads),
                         [](const auto& info) {
                           return info.param == Way::Ring ? "Ring" : "ReaderThreads";
                         });

// One 16 KiB read at offset 8 KiB of a 64 KiB file, under each fault. A read that comes back
// short is finished the plain way, so only the end of the file may shorten the result.
TEST_P(AsyncReadFaults, CompletionReportsWhatTheFileSystemDelivered) {
  constexpr std::uint32_t kOffset = 8192, kCount = 16384;
  struct Case {
    const char* name;
    int failErrno;
    std::uint32_t chunk;
    std::uint64_t endAt;
    std::uint32_t error, bytes;
  };
  constexpr std::uint64_t kWhole = ~std::uint64_t{0};
  const Case cases[] = {
      {"fails", EIO, 0, kWhole, EIO, 0},
      {"another error", ENXIO, 0, kWhole, ENXIO, 0},
      {"comes in short pieces", 0, 1000, kWhole, 0, kCount},
      {"file shrank inside the read", 0, 0, kOffset + 3000, 0, 3000},
      {"short pieces, then the shrunk end", 0, 1000, kOffset + 5500, 0, 5500},
      {"file shrank before the read", 0, 0, kOffset, kErrorHandleEof, 0},
  };
  TempDir dir;
  const std::string content = PatternBytes(3, 64 * 1024);
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(dir.Write("faults.bin", content), {.overlapped = true}, &err));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadFaults faults;
    ReadFaults::plan().failErrno = c.failErrno;
    ReadFaults::plan().chunk = c.chunk;
    ReadFaults::plan().endAt = c.endAt;
    alignas(kDirectIoAlignment) static char buf[kCount];
    std::fill(std::begin(buf), std::end(buf), '\0');
    Landing l;
    ASSERT_TRUE(StartAsyncRead(f, kOffset, buf, kCount, Record, &l, &err));
    ASSERT_TRUE(WaitFor(l, 10000));
    EXPECT_EQ(l.calls, 1);
    EXPECT_EQ(l.error, c.error);
    EXPECT_EQ(l.bytes, c.bytes);
    EXPECT_EQ(std::string(buf, l.bytes), content.substr(kOffset, l.bytes));
    EXPECT_GT(ReadFaults::plan().reads.load(), 0);  // the fault was really in the way
  }
}

// A file system that accepted O_DIRECT at open but refuses the transfer: the read is finished
// with cached reads, and later reads of the file no longer try the direct way.
TEST_P(AsyncReadFaults, DirectTransferRefusedFallsBackToCachedReads) {
  TempDir dir;
  const std::string content = PatternBytes(11, 64 * 1024);
  const std::string path = dir.Write("direct.bin", content);
  ReadFaults faults;
  ReadFaults::plan().refuseDirect = true;
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {.noBuffering = true, .overlapped = true}, &err));
  ASSERT_TRUE(f.BypassesCache());
  alignas(kDirectIoAlignment) static char buf[2][8192];
  for (int i = 0; i < 2; ++i) {
    Landing l;
    ASSERT_TRUE(StartAsyncRead(f, 4096u * i, buf[i], 8192, Record, &l, &err));
    ASSERT_TRUE(WaitFor(l, 10000));
    EXPECT_EQ(l.error, 0u);
    ASSERT_EQ(l.bytes, 8192u);
    EXPECT_EQ(std::string(buf[i], 8192), content.substr(4096u * i, 8192));
  }
  EXPECT_FALSE(f.BypassesCache());
}

// A submission the kernel turned away stays queued in the ring; it must still be read, and its
// completion run, without another read being started to push it along.
TEST(RingFaults, ReadCompletesAfterAFailedSubmission) {
  if (!posix::RingAvailable()) GTEST_SKIP() << "no kernel submission ring here";
  TempDir dir;
  const std::string content = PatternBytes(5, 8192);
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(dir.Write("submit.bin", content), {.overlapped = true}, &err));
  static std::atomic<int> refusals;
  refusals = 1;
  posix::ScopedSyscall refuseOnce(posix::Syscalls().ring_submit, +[](void* ring) {
    if (refusals.fetch_sub(1) > 0) return -EAGAIN;
    return posix::Syscalls().ring_submit.real(ring);
  });
  alignas(kDirectIoAlignment) static char buf[8192];
  Landing l;
  ASSERT_TRUE(StartAsyncRead(f, 0, buf, 8192, Record, &l, &err));
  ASSERT_TRUE(WaitFor(l, 5000));
  EXPECT_EQ(l.error, 0u);
  EXPECT_EQ(l.bytes, 8192u);
  EXPECT_EQ(std::string(buf, 8192), content);
}

// The synchronous reads: the refused direct transfer falls back for a single read and for a
// scattered one; when the fallback itself cannot be made, the read's own error is reported.
TEST(SyncReadFaults, DirectTransferRefused) {
  TempDir dir;
  const std::string content = PatternBytes(13, 5 * 4096 + 100);
  const std::string path = dir.Write("direct.bin", content);
  ReadFaults faults;
  ReadFaults::plan().refuseDirect = true;
  std::uint32_t err = 0, got = 0;
  {
    ReadOnlyFile f;
    ASSERT_TRUE(f.Open(path, {.noBuffering = true}, &err));
    ASSERT_TRUE(f.BypassesCache());
    alignas(kDirectIoAlignment) static char buf[8192];
    ASSERT_TRUE(f.ReadAt(4096, buf, 8192, &got, &err));
    EXPECT_EQ(got, 8192u);
    EXPECT_EQ(std::string(buf, got), content.substr(4096, 8192));
    EXPECT_FALSE(f.BypassesCache());
  }
  {
    ReadOnlyFile f;
    ASSERT_TRUE(f.Open(path, {.noBuffering = true}, &err));
    alignas(kDirectIoAlignment) static std::uint8_t pieces[3][4096];
    std::uint8_t* const buffers[] = {pieces[0], pieces[1], pieces[2]};
    ASSERT_TRUE(f.ReadAtScatter(3 * 4096, buffers, 3, 4096, &got, &err));
    EXPECT_EQ(got, 2u * 4096 + 100);
    std::string joined;
    for (auto& p : pieces) joined.append(reinterpret_cast<const char*>(p), 4096);
    EXPECT_EQ(joined.substr(0, got), content.substr(3 * 4096));
  }
  {
    ReadOnlyFile f;
    ASSERT_TRUE(f.Open(path, {.noBuffering = true}, &err));
    posix::ScopedSyscall noSetfl(posix::Syscalls().fcntl, +[](int, int cmd, int) {
      errno = cmd == F_SETFL ? EPERM : EBADF;
      return -1;
    });
    alignas(kDirectIoAlignment) static char buf[4096];
    got = 7;
    EXPECT_FALSE(f.ReadAt(0, buf, 4096, &got, &err));
    EXPECT_EQ(err, static_cast<std::uint32_t>(EINVAL));
    EXPECT_EQ(got, 0u);
  }
}

}  // namespace
}  // namespace orvane::platform
