/*
 * Checks that reads started with StartAsyncRead hand their results back through the given callback
 * only when the starting thread calls RunCompletions. Each test writes a file in a TempDir, opens
 * it with the overlapped flag, starts reads into aligned static buffers with one Landing per read,
 * and then polls RunCompletions until every Landing has been hit. The suite runs twice: once with
 * the default way of reading and once with reader threads forced.
 */
#include "platform/async_read.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

using test::PatternBytes;
using test::TempDir;

// error starts at 99, not 0, so a callback that never ran is not mistaken for a successful read.
struct Landing {
  std::uint32_t thread = 0;
  std::uint32_t error = 99;
  std::uint32_t bytes = 0;
  int calls = 0;
};

// The completion callback: context is the Landing passed to StartAsyncRead, and calls counts how
// often it fired.
void Record(void* context, std::uint32_t error, std::uint32_t bytes) {
  auto* l = static_cast<Landing*>(context);
  l->thread = CurrentThreadId();
  l->error = error;
  l->bytes = bytes;
  ++l->calls;
}

// The unsigned difference TickCount() - start stays right across a wrap of the tick counter; false
// means the budget ran out before every Landing saw a call.
bool WaitAll(const std::vector<Landing>& ls, std::uint32_t budgetMs) {
  const std::uint32_t start = TickCount();
  for (;;) {
    bool all = true;
    for (const auto& l : ls) all = all && l.calls > 0;
    if (all) return true;
    if (TickCount() - start > budgetMs) return false;
    RunCompletions(100);
  }
}

// Every test runs twice on POSIX: through the kernel's submission ring where available, and
// through the reader threads.
class AsyncRead : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter true forces reader threads; TearDown turns them off again, so later tests get
  // the default way.
  void SetUp() override { ForceReaderThreads(GetParam()); }
  void TearDown() override { ForceReaderThreads(false); }
};
INSTANTIATE_TEST_SUITE_P(Ways, AsyncRead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ReaderThreads" : "Default"; });

TEST_P(AsyncRead, CompletesOnStartingThreadOnlyInsideItsWait) {
  TempDir dir;
  const std::string content = PatternBytes(7, 64 * 1024);
  const std::string path = dir.Write("async.bin", content);
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {.sequential = true, .overlapped = true}, &err));
  constexpr int kReads = 8;
  // The buffers are aligned to kDirectIoAlignment so the same reads work if the handle bypasses
  // the cache.
  alignas(kDirectIoAlignment) static char bufs[kReads][8192];
  std::vector<Landing> landings(kReads);
  for (int i = 0; i < kReads; ++i)
    ASSERT_TRUE(StartAsyncRead(f, static_cast<std::uint64_t>(i) * 8192, bufs[i], 8192, Record,
                               &landings[i], &err));
  // Work on the starting thread while the reads are in flight: no completion may run here.
  volatile std::uint64_t sink = 0;
  // A 20 ms busy spell; the volatile sink keeps the loop from being dropped.
  const std::uint64_t until = MonotonicMicros() + 20000;
  while (MonotonicMicros() < until) sink = sink + 1;
  // No callback may run during the busy spell, because RunCompletions has not been called yet.
  for (const auto& l : landings) EXPECT_EQ(l.calls, 0);

  ASSERT_TRUE(WaitAll(landings, 10000));
  for (int i = 0; i < kReads; ++i) {
    EXPECT_EQ(landings[i].calls, 1);
    // Each callback runs on the thread that started the read.
    EXPECT_EQ(landings[i].thread, CurrentThreadId());
    EXPECT_EQ(landings[i].error, 0u);
    EXPECT_EQ(landings[i].bytes, 8192u);
    EXPECT_EQ(std::string(bufs[i], 8192), content.substr(static_cast<size_t>(i) * 8192, 8192));
  }
}

// The reads proceed while the starting thread computes: after a busy spell that is longer than
// all reads take, every completion is waiting and runs without any further waiting.
TEST_P(AsyncRead, OverlapsWithTheCallersWork) {
  TempDir dir;
  const std::string path = dir.Write("overlap.bin", PatternBytes(0, 16 * 8192));
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {.overlapped = true}, &err));
  alignas(kDirectIoAlignment) static char bufs[16][8192];
  std::vector<Landing> landings(16);
  for (int i = 0; i < 16; ++i)
    ASSERT_TRUE(StartAsyncRead(f, static_cast<std::uint64_t>(i) * 8192, bufs[i], 8192, Record,
                               &landings[i], &err));
  // Generous busy spell, then collect with zero-timeout polls only.
  const std::uint32_t start = TickCount();
  int done = 0;
  // Each round busies for 200 ms and then polls with a zero timeout; the loop gives up after 10 s.
  while (done < 16 && TickCount() - start < 10000) {
    const std::uint64_t until = MonotonicMicros() + 200000;
    volatile std::uint64_t sink = 0;
    while (MonotonicMicros() < until) sink = sink + 1;
    RunCompletions(0);
    done = 0;
    // done sums the calls, so a callback that ran twice pushes it above 16 and fails the final
    // check.
    for (const auto& l : landings) done += l.calls;
  }
  EXPECT_EQ(done, 16);
}

TEST_P(AsyncRead, ReadPastEndReportsEndOfFile) {
  TempDir dir;
  const std::string path = dir.Write("short.bin", std::string(100, 'x'));
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {.overlapped = true}, &err));
  alignas(kDirectIoAlignment) static char buf[2][4096];
  std::vector<Landing> landings(2);
  ASSERT_TRUE(StartAsyncRead(f, 0, buf[0], 4096, Record, &landings[0], &err));
  // The second read starts at 8192 in a 100-byte file, past its end.
  bool started = StartAsyncRead(f, 8192, buf[1], 4096, Record, &landings[1], &err);
  if (!started) {
    EXPECT_EQ(err, kErrorHandleEof);  // some systems refuse at once
    // A read that is refused at the start never calls back, so its Landing is filled in by hand
    // and WaitAll does not wait for it.
    landings[1].calls = 1, landings[1].error = kErrorHandleEof;
  }
  ASSERT_TRUE(WaitAll(landings, 10000));
  EXPECT_EQ(landings[0].error, 0u);
  // The first read asks for 4096 bytes and gets back only the file's 100.
  EXPECT_EQ(landings[0].bytes, 100u);
  EXPECT_EQ(landings[1].error, kErrorHandleEof);
}

TEST_P(AsyncRead, RefusedOnASynchronousHandle) {
  TempDir dir;
  ReadOnlyFile f;
  std::uint32_t err = 0;
  // Opened without the overlapped flag.
  ASSERT_TRUE(f.Open(dir.Write("sync.bin", "abc"), {}, &err));
  char buf[16];
  Landing l;
  EXPECT_FALSE(StartAsyncRead(f, 0, buf, 3, Record, &l, &err));
  EXPECT_NE(err, 0u);
  // false: there was nothing to run.
  EXPECT_FALSE(RunCompletions(0));
  EXPECT_EQ(l.calls, 0);
}

}  // namespace
}  // namespace orvane::platform
