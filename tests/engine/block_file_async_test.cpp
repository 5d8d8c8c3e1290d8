// Read-ahead, cache pressure, threads and injected read faults of the block reader.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "engine/block_file.h"
#include "platform/async_read.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::PatternBytes;
using test::TempDir;

constexpr std::uint32_t kShift = 12;
constexpr std::uint32_t kBlock = 1u << kShift;

std::unique_ptr<BlockFile> Open(const std::string& path, std::uint32_t cacheBytes, bool prefetch = true) {
  return std::make_unique<BlockFile>(path, kShift, cacheBytes, kGenericRead, kShareReadWrite,
                                     kOpenExisting, platform::kFlagSequentialScan, prefetch);
}

std::string BlockText(const std::uint8_t* data, std::uint32_t n) {
  return std::string(reinterpret_cast<const char*>(data), n);
}

TEST(BlockFilePrefetchTest, ReadAheadLandsInTheCacheOnlyWhenAllowed) {
  TempDir dir;
  const std::string content = PatternBytes(0, 16 * kBlock);
  const std::string path = dir.Write("ahead.bin", content);
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    auto f = Open(path, 32 * kBlock, allowed);
    for (std::uint64_t b = 2; b < 10; ++b) f->Prefetch(b * kBlock + 7);
    f->Prefetch(16 * kBlock);  // past the end: nothing
    f->WaitPending();
    EXPECT_EQ(f->PendingReads(), 0);
    const std::uint8_t* data = nullptr;
    for (std::uint64_t b = 2; b < 10; ++b) {
      ASSERT_EQ(f->PeekBlock(b, &data), allowed) << b;  // PeekBlock never reads
      if (allowed) {
        EXPECT_EQ(BlockText(data, kBlock), content.substr(b * kBlock, kBlock));
      }
    }
    EXPECT_FALSE(f->PeekBlock(1, &data));
  }
}

TEST(BlockFilePrefetchTest, PrefetchFromAnotherThreadDoesNothing) {
  TempDir dir;
  auto f = Open(dir.Write("thread.bin", PatternBytes(0, 8 * kBlock)), 16 * kBlock);
  std::thread([&] { f->Prefetch(3 * kBlock); }).join();
  EXPECT_EQ(f->PendingReads(), 0);
  const std::uint8_t* data = nullptr;
  EXPECT_FALSE(f->PeekBlock(3, &data));
  f->Prefetch(3 * kBlock);  // the creator may
  EXPECT_TRUE(f->PeekBlock(3, &data));  // waits for the pending read
}

// With the smallest cache, the block just handed out survives read-ahead and further loads, and
// a block whose read is still in flight is never given away.
TEST(BlockFilePrefetchTest, SmallestCacheKeepsTheReturnedBlockAndPendingReads) {
  TempDir dir;
  const std::string content = PatternBytes(5, 6 * kBlock);
  auto f = Open(dir.Write("tiny.bin", content), 1);  // asks for less than one block
  EXPECT_EQ(f->CacheBlocks(), 2u);
  const std::uint8_t* first = nullptr;
  ASSERT_TRUE(f->GetBlock(0, &first));
  for (std::uint64_t b = 1; b < 6; ++b) f->Prefetch(b * kBlock);  // only one can be in flight
  EXPECT_LE(f->PendingReads(), 1);
  ASSERT_TRUE(f->LoadBlock(4, false));  // evicts the read-ahead (after it completed), not block 0
  ASSERT_TRUE(f->LoadBlock(5, false));
  f->WaitPending();
  EXPECT_EQ(BlockText(first, kBlock), content.substr(0, kBlock));
  const std::uint8_t* data = nullptr;
  ASSERT_TRUE(f->GetBlock(2, &data));
  EXPECT_EQ(BlockText(data, kBlock), content.substr(2 * kBlock, kBlock));
}

// Random reads, loads and read-ahead over a cache much smaller than the file: every byte handed
// out is the file's. Under the sanitizers this also proves no buffer is reused while a read
// still writes into it.
TEST(BlockFilePrefetchTest, RandomMixUnderCachePressureReturnsFileBytes) {
  TempDir dir;
  const std::uint64_t size = 40 * kBlock + 123;
  const std::string content = PatternBytes(11, size);
  auto f = Open(dir.Write("mix.bin", content), 5 * kBlock);
  std::mt19937_64 rng(3);
  std::string buf(3 * kBlock, '\0');
  for (int step = 0; step < 3000; ++step) {
    const std::uint64_t at = rng() % size;
    switch (rng() % 4) {
      case 0: f->Prefetch(at); break;
      case 1: ASSERT_TRUE(f->LoadBlock(at >> kShift, rng() % 2 == 0)); break;
      case 2: {
        const std::uint8_t* data = nullptr;
        std::uint32_t valid = 0;
        ASSERT_TRUE(f->GetBlock(at >> kShift, &data, &valid));
        const std::uint64_t start = (at >> kShift) << kShift;
        ASSERT_EQ(BlockText(data, valid), content.substr(start, valid)) << step;
        for (int k = 1; k <= 8; ++k) f->Prefetch(start + k * kBlock);  // as the scanner does
        ASSERT_EQ(BlockText(data, valid), content.substr(start, valid)) << step;
        break;
      }
      default: {
        const std::uint64_t n = 1 + rng() % buf.size();
        std::uint64_t got = 0;
        ASSERT_TRUE(f->Seek(at));
        ASSERT_TRUE(f->Read(buf.data(), n, &got));
        ASSERT_EQ(buf.substr(0, got), content.substr(at, n)) << step;
      }
    }
  }
}

// Reads that fail or come back short, made by the fault hook, on both read paths.
TEST(BlockFileFaultTest, FailedAndShortReadsAreReportedAndNeverHandedOut) {
  TempDir dir;
  const std::string content = PatternBytes(0, 6 * kBlock);
  const std::string path = dir.Write("faulty.bin", content);
  struct Case {
    const char* name;
    ReadStage stage;
    ReadFault fault;
    bool viaPrefetch;
    bool readSucceeds;  // a failed read-ahead is retried synchronously
  };
  const Case cases[] = {
      {"sync fail", ReadStage::Synchronous, {ReadFault::Fail, 23, 0}, false, false},
      {"sync short", ReadStage::Synchronous, {ReadFault::Short, 0, 100}, false, false},
      {"async fail", ReadStage::CompleteAsync, {ReadFault::Fail, 23, 0}, true, true},
      {"async short", ReadStage::CompleteAsync, {ReadFault::Short, 0, 100}, true, true},
      {"async refused", ReadStage::StartAsync, {ReadFault::Fail, 23, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = Open(path, 16 * kBlock);
    f->SetReadFaultHook([&](std::uint64_t block, ReadStage stage) {
      return block == 2 && stage == c.stage ? c.fault : ReadFault{};
    });
    if (c.viaPrefetch) {
      f->Prefetch(2 * kBlock);
      f->WaitPending();
    }
    ASSERT_TRUE(f->Seek(kBlock + 10));
    std::string buf(2 * kBlock, '\0');
    std::uint64_t got = 0;
    EXPECT_EQ(f->Read(buf.data(), buf.size(), &got), c.readSucceeds);
    if (c.readSucceeds) {
      EXPECT_EQ(buf, content.substr(kBlock + 10, 2 * kBlock));
    } else {
      EXPECT_EQ(f->Status(), BlockFileStatus::ReadFailed);
      EXPECT_NE(f->LastOsError(), 0u);
      if (c.fault.kind == ReadFault::Fail) {
        EXPECT_EQ(f->LastOsError(), 23u);
      }
      EXPECT_EQ(f->Tell(), kBlock + 10u);
      EXPECT_EQ(got, 0u);
      const std::uint8_t* data = nullptr;
      EXPECT_FALSE(f->GetBlock(2, &data));
      EXPECT_EQ(f->Status(), BlockFileStatus::ReadFailed);
    }
    // The hook is inherited by clones, so callers can inject faults into a scanner's clone.
    auto clone = f->Clone();
    const std::uint8_t* data = nullptr;
    if (c.stage == ReadStage::Synchronous) {
      EXPECT_FALSE(clone->GetBlock(2, &data));
    }
  }
}

// A reader whose creator thread is not the one that destroys it: the destroying thread cannot
// receive the completions, so it hands the pending reads over to them instead of waiting forever.
TEST(BlockFileThreadTest, DestroyingOnAnotherThreadWithReadsInFlightDoesNotHang) {
  TempDir dir;
  auto f = Open(dir.Write("handover.bin", PatternBytes(0, 64 * kBlock)), 64 * kBlock);
  for (std::uint64_t b = 0; b < 32; ++b) f->Prefetch(b * kBlock);
  EXPECT_GT(f->PendingReads(), 0);
  std::thread([&] { f.reset(); }).join();
  // The completions arrive here, on the creator thread, and free what the reads used.
  while (platform::RunCompletions(500)) {
  }
}

TEST(BlockFileThreadTest, QueriesFromAnotherThreadWhileTheOwnerReads) {
  TempDir dir;
  const std::string content = PatternBytes(0, 32 * kBlock);
  const std::string path = dir.Write("shared.bin", content);
  auto f = Open(path, 8 * kBlock);
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      EXPECT_FALSE(HasChanged(*f));
      EXPECT_EQ(f->GetSize(), content.size());
      (void)f->Status();
      (void)f->MemoryUsage();
    }
  });
  std::string buf(kBlock + 3, '\0');
  for (int round = 0; round < 20; ++round) {
    for (std::uint64_t at = 0; at + buf.size() < content.size(); at += kBlock) {
      f->Prefetch(at + 4 * kBlock);
      std::uint64_t got = 0;
      ASSERT_TRUE(f->Seek(at));
      ASSERT_TRUE(f->Read(buf.data(), buf.size(), &got));
      ASSERT_EQ(0, std::memcmp(buf.data(), content.data() + at, buf.size()));
    }
  }
  stop = true;
  watcher.join();
}

}  // namespace
}  // namespace orvane::engine
