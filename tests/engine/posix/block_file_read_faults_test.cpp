// The block reader over a file system that misbehaves below the platform seam: failed reads,
// reads in short pieces, a file that shrank, a failure that goes away. Each case runs with
// read-ahead through the kernel ring, through the reader threads, and with synchronous reads
// only. A block that could not be read in full is reported and never handed out or cached.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/block_file.h"
#include "platform/async_read.h"
#include "platform/posix/read_faults.h"
#include "platform/posix/syscall_hooks.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::PatternBytes;
using test::ReadFaults;
using test::TempDir;

constexpr std::uint32_t kShift = 12;
constexpr std::uint32_t kBlock = 1u << kShift;
constexpr std::uint64_t kFirst = 2, kLast = 5;  // the blocks read under the fault

enum class Way { Ring, ReaderThreads, Synchronous };

class BlockFileReadFaults : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::Ring && !platform::posix::RingAvailable())
      GTEST_SKIP() << "no kernel submission ring here";
    platform::ForceReaderThreads(GetParam() == Way::ReaderThreads);
  }
  void TearDown() override { platform::ForceReaderThreads(false); }
};
INSTANTIATE_TEST_SUITE_P(Ways, BlockFileReadFaults,
                         ::testing::Values(Way::Ring, Way::ReaderThreads, Way::Synchronous),
                         [](const auto& info) {
                           switch (info.param) {
                             case Way::Ring: return "Ring";
                             case Way::ReaderThreads: return "ReaderThreads";
                             default: return "Synchronous";
                           }
                         });

TEST_P(BlockFileReadFaults, UnreadableBlocksAreReportedAndNeverCached) {
  struct Case {
    const char* name;
    int failErrno;
    int failTimes;
    std::uint32_t chunk;
    std::uint64_t endAt;
    std::uint64_t firstBad;  // blocks from here to kLast fail ...
    std::uint32_t error;     // ... with this LastOsError
  };
  constexpr std::uint64_t kWhole = ~std::uint64_t{0};
  const Case cases[] = {
      {"every read fails", EIO, -1, 0, kWhole, kFirst, EIO},
      {"one read fails, then the device recovers", EIO, 1, 0, kWhole, kLast + 1, 0},
      {"reads come in short pieces", 0, -1, 1000, kWhole, kLast + 1, 0},
      {"the file shrank inside block 3", 0, -1, 0, 3 * kBlock + 100, 3, platform::kErrorHandleEof},
      {"short pieces up to a shrunk end in block 4", 0, -1, 1500, 4 * kBlock + 7, 4,
       platform::kErrorHandleEof},
  };
  TempDir dir;
  const std::string content = PatternBytes(17, 16 * kBlock);
  const std::string path = dir.Write("faults.bin", content);
  const bool prefetch = GetParam() != Way::Synchronous;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockFile f(path, kShift, 64 * kBlock, kGenericRead, kShareReadWrite, kOpenExisting,
                platform::kFlagSequentialScan, prefetch);
    ASSERT_EQ(f.Status(), BlockFileStatus::Ok);
    const std::uint8_t* data = nullptr;
    {
      ReadFaults faults;
      ReadFaults::plan().failErrno = c.failErrno;
      ReadFaults::plan().failTimes = c.failTimes;
      ReadFaults::plan().chunk = c.chunk;
      ReadFaults::plan().endAt = c.endAt;
      for (std::uint64_t b = kFirst; b <= kLast; ++b) f.Prefetch(b * kBlock);
      f.WaitPending();
      // Read-ahead that failed or came back short left nothing behind (PeekBlock never reads).
      for (std::uint64_t b = c.firstBad; b <= kLast; ++b) EXPECT_FALSE(f.PeekBlock(b, &data)) << b;

      for (std::uint64_t b = kFirst; b <= kLast; ++b) {
        SCOPED_TRACE(b);
        std::uint32_t valid = 0;
        if (b < c.firstBad) {
          ASSERT_TRUE(f.GetBlock(b, &data, &valid));
          EXPECT_EQ(valid, kBlock);
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), kBlock),
                    content.substr(b * kBlock, kBlock));
        } else {
          EXPECT_FALSE(f.GetBlock(b, &data, &valid));
          EXPECT_EQ(f.Status(), BlockFileStatus::ReadFailed);
          EXPECT_EQ(f.LastOsError(), c.error);
          EXPECT_FALSE(f.PeekBlock(b, &data));
        }
      }
      // A byte read across the bad block delivers nothing and keeps its position.
      if (c.firstBad <= kLast) {
        ASSERT_TRUE(f.Seek(kFirst * kBlock + 10));
        std::string buf(2 * kBlock + (c.firstBad - kFirst) * kBlock, '\0');
        std::uint64_t got = 99;
        EXPECT_FALSE(f.Read(buf.data(), buf.size(), &got));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(f.Status(), BlockFileStatus::ReadFailed);
        EXPECT_EQ(f.Tell(), kFirst * kBlock + 10);
      }
    }
    // With the fault gone every block reads right: nothing wrong was kept.
    for (std::uint64_t b = kFirst; b <= kLast; ++b) {
      ASSERT_TRUE(f.GetBlock(b, &data)) << b;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), kBlock),
                content.substr(b * kBlock, kBlock))
          << b;
    }
    f.WaitPending();
  }
}

// Opened uncached on a file system that accepts O_DIRECT at open but refuses each direct
// transfer: read-ahead and synchronous reads fall back to cached reads and get the right bytes.
TEST_P(BlockFileReadFaults, RefusedDirectTransfersFallBackToCachedReads) {
  TempDir dir;
  const std::string content = PatternBytes(23, 12 * kBlock);
  const std::string path = dir.Write("direct.bin", content);
  ReadFaults faults;
  ReadFaults::plan().refuseDirect = true;
  BlockFile f(path, kShift, 64 * kBlock, kGenericRead, kShareReadWrite, kOpenExisting,
              platform::kFlagSequentialScan | platform::kFlagNoBuffering,
              GetParam() != Way::Synchronous);
  ASSERT_EQ(f.Status(), BlockFileStatus::Ok);
  for (std::uint64_t b = 4; b < 8; ++b) f.Prefetch(b * kBlock);
  f.WaitPending();
  std::string whole(content.size(), '\0');
  std::uint64_t got = 0;
  ASSERT_TRUE(f.Read(whole.data(), whole.size(), &got));
  EXPECT_EQ(got, content.size());
  EXPECT_EQ(whole, content);
  EXPECT_FALSE(f.BypassesSystemCache());
}

}  // namespace
}  // namespace orvane::engine
