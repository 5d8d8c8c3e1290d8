#include "engine/block_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_text.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::PatternBytes;
using test::TempDir;

constexpr std::uint32_t kShift = 12;  // 4 KiB blocks: small fixtures still span many blocks
constexpr std::uint32_t kBlock = 1u << kShift;

std::unique_ptr<BlockFile> OpenPlain(const std::string& path, std::uint32_t cacheBytes = 64 * kBlock,
                                     bool prefetch = true, std::uint32_t flags = 0) {
  return std::make_unique<BlockFile>(path, kShift, cacheBytes, kGenericRead, kShareReadWrite,
                                     kOpenExisting, flags, prefetch);
}

std::string ReadAll(BlockFile& f, std::uint64_t at, std::uint64_t count, bool* ok) {
  // Room for what the file can deliver; the count itself may be far larger.
  std::string out(std::min<std::uint64_t>(count, f.GetSize()), '\0');
  std::uint64_t got = 0;
  *ok = f.Seek(at) && f.Read(out.data(), count, &got);
  out.resize(got);
  return out;
}

// Reads at the edges of blocks and of the file: heads, whole middle blocks and tails are copied
// exactly, a read crossing the end delivers what is there.
TEST(BlockFileTest, ReadsAcrossBlocksAndUpToTheEnd) {
  TempDir dir;
  const std::string content = PatternBytes(0, 5 * kBlock + 100);
  auto f = OpenPlain(dir.Write("data.bin", content));
  ASSERT_EQ(f->Status(), BlockFileStatus::Ok);
  EXPECT_EQ(f->GetSize(), content.size());
  EXPECT_EQ(f->BlockCount(), 6u);

  struct Case { std::uint64_t at, count, expect; };
  const Case cases[] = {
      {0, 1, 1},
      {kBlock - 1, 2, 2},                          // two blocks, one byte each
      {100, 3 * kBlock, 3 * kBlock},               // head, two whole blocks, tail
      {kBlock, 4 * kBlock, 4 * kBlock},            // whole blocks only
      {0, content.size(), content.size()},         // everything
      {content.size() - 10, 100, 10},              // crosses the end
      {5 * kBlock, 1u << 30, 100},                 // last, partial block; huge count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    bool ok = false;
    const std::string got = ReadAll(*f, c.at, c.count, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(f->Status(), BlockFileStatus::Ok);
    EXPECT_EQ(got, content.substr(c.at, c.expect));
    EXPECT_EQ(f->Tell(), c.at + c.expect);
  }

  // Now at the end: a zero-byte read succeeds, anything more is EndOfFile.
  char byte = 0;
  std::uint64_t got = 7;
  EXPECT_TRUE(f->Read(&byte, 0, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(f->Read(&byte, 1, &got));
  EXPECT_EQ(f->Status(), BlockFileStatus::EndOfFile);

  EXPECT_FALSE(f->Seek(content.size()));
  EXPECT_EQ(f->Status(), BlockFileStatus::OutOfRange);
  EXPECT_EQ(f->Tell(), content.size());  // unchanged
  EXPECT_TRUE(f->Seek(content.size() - 1));

  const std::uint8_t* data = nullptr;
  std::uint32_t valid = 0;
  EXPECT_FALSE(f->GetBlock(6, &data));
  EXPECT_EQ(f->Status(), BlockFileStatus::OutOfRange);
  ASSERT_TRUE(f->GetBlock(5, &data, &valid));
  EXPECT_EQ(valid, 100u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 100), content.substr(5 * kBlock));
}

TEST(BlockFileTest, EmptyFileHasNoBlocks) {
  TempDir dir;
  auto f = OpenPlain(dir.Write("empty.bin", ""));
  ASSERT_EQ(f->Status(), BlockFileStatus::Ok);
  EXPECT_EQ(f->BlockCount(), 0u);
  EXPECT_FALSE(f->LoadBlock(0, false));
  EXPECT_EQ(f->Status(), BlockFileStatus::OutOfRange);
  char c;
  std::uint64_t got = 1;
  EXPECT_TRUE(f->Read(&c, 0, &got));
  EXPECT_FALSE(f->Read(&c, 1, &got));
  EXPECT_EQ(f->Status(), BlockFileStatus::EndOfFile);
  EXPECT_FALSE(f->Seek(0));
}

TEST(BlockFileTest, OpenFailureIsReportedNotThrown) {
  TempDir dir;
  BlockFileSettings settings;
  auto f = OpenForViewing(dir.File("missing.log"), settings);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Status(), BlockFileStatus::OpenFailed);
  EXPECT_NE(f->LastOsError(), 0u);
  EXPECT_FALSE(platform::ErrorText(f->LastOsError()).empty());
  EXPECT_EQ(f->FileName(), dir.File("missing.log"));
  EXPECT_FALSE(HasChanged(*f));
}

// Small files are opened through the system cache, large ones (by the threshold) bypass it;
// either way the bytes read are the file's.
TEST(BlockFileTest, OpenForViewingChoosesCachingBySize) {
  TempDir dir;
  const std::string content = PatternBytes(3, 3 * 8192 + 17);
  const std::string path = dir.Write("view.bin", content);
  for (std::uint32_t thresholdKB : {1024u, 16u}) {
    SCOPED_TRACE(thresholdKB);
    BlockFileSettings settings;
    settings.nonCachedMinSizeKB = thresholdKB;
    auto f = OpenForViewing(path, settings);
    ASSERT_EQ(f->Status(), BlockFileStatus::Ok);
    EXPECT_EQ(f->BlockSize(), 8192u);
    EXPECT_EQ(f->CacheBlocks(), 256u);
    if (thresholdKB == 1024) {
      EXPECT_FALSE(f->BypassesSystemCache());
    }
    bool ok = false;
    EXPECT_EQ(ReadAll(*f, 5, content.size(), &ok), content.substr(5));
    EXPECT_TRUE(ok);
  }
}

TEST(BlockFileTest, RefreshSizeMakesGrowthReadableAndHasChangedSeesIt) {
  TempDir dir;
  const std::string first = PatternBytes(0, kBlock + 10);
  const std::string path = dir.Write("grow.log", first);
  auto f = OpenPlain(path);
  bool ok = false;
  EXPECT_EQ(ReadAll(*f, 0, first.size(), &ok), first);  // caches the short last block
  EXPECT_FALSE(HasChanged(*f));

  const std::string more = PatternBytes(first.size(), 2 * kBlock);
  dir.Append("grow.log", more);
  EXPECT_TRUE(HasChanged(*f));
  EXPECT_EQ(f->GetSize(), first.size());  // recorded size unchanged until refreshed
  EXPECT_EQ(f->DiskSize(), first.size() + more.size());
  f->RefreshSize();
  f->RefreshTime();
  EXPECT_FALSE(HasChanged(*f));
  EXPECT_EQ(f->BlockCount(), 4u);
  EXPECT_EQ(ReadAll(*f, kBlock, kBlock + 10, &ok), (first + more).substr(kBlock, kBlock + 10));
  EXPECT_TRUE(ok);
}

TEST(BlockFileTest, HasChangedSeesANewWriteTimeAtTheSameSize) {
  TempDir dir;
  const std::string path = dir.Write("touched.log", "same size\n");
  auto f = OpenPlain(path);
  ASSERT_FALSE(HasChanged(*f));
  const auto p = dir.path() / "touched.log";
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
  EXPECT_EQ(f->DiskSize(), f->GetSize());
  EXPECT_TRUE(HasChanged(*f));
  f->RefreshTime();
  EXPECT_FALSE(HasChanged(*f));
}

// A file cut short behind the reader's back: blocks that are no longer all there fail to read
// instead of handing out stale or undefined bytes.
TEST(BlockFileTest, TruncatedFileFailsReadsInsteadOfInventingBytes) {
  TempDir dir;
  const std::string content = PatternBytes(0, 4 * kBlock);
  const std::string path = dir.Write("cut.log", content);
  auto f = OpenPlain(path);
  std::filesystem::resize_file(dir.path() / "cut.log", kBlock + 5);
  char buf[16];
  std::uint64_t got = 0;
  ASSERT_TRUE(f->Seek(3 * kBlock));
  EXPECT_FALSE(f->Read(buf, sizeof buf, &got));
  EXPECT_EQ(f->Status(), BlockFileStatus::ReadFailed);
  EXPECT_EQ(f->Tell(), 3u * kBlock);
  ASSERT_TRUE(f->Seek(kBlock));  // the second block is short of its 4096 bytes too
  EXPECT_FALSE(f->Read(buf, 4, &got));
  ASSERT_TRUE(f->Seek(10));  // the first block is whole
  EXPECT_TRUE(f->Read(buf, 4, &got));
  f->RefreshSize();
  EXPECT_EQ(f->BlockCount(), 2u);
  ASSERT_TRUE(f->Seek(kBlock));
  EXPECT_TRUE(f->Read(buf, 16, &got));
  EXPECT_EQ(got, 5u);
}

TEST(BlockFileTest, CloneReadsTheSameFileWithItsOwnCache) {
  TempDir dir;
  const std::string content = PatternBytes(9, 3 * kBlock);
  auto f = OpenPlain(dir.Write("clone.bin", content), 8 * kBlock, true, platform::kFlagSequentialScan);
  auto same = f->Clone();
  auto small = f->Clone(2 * kBlock);
  EXPECT_EQ(same->CacheBlocks(), 8u);
  EXPECT_EQ(small->CacheBlocks(), 2u);
  EXPECT_EQ(same->FileName(), f->FileName());
  bool ok = false;
  EXPECT_EQ(ReadAll(*small, 1, content.size(), &ok), content.substr(1));
  EXPECT_EQ(f->Tell(), 0u);  // positions are per object
}

// A sequential file reads runs of uncached blocks with one transfer. A block the fault hook
// faults is left out of the run and fails by itself when asked for, the blocks after it are
// read by the next run, and the short last block keeps exactly the file's bytes.
TEST(BlockFileTest, SequentialReadsBringInRunsOfBlocks) {
  TempDir dir;
  const std::string content = PatternBytes(0, 10 * kBlock + 100);
  auto f = OpenPlain(dir.Write("run.bin", content), 16 * kBlock, false, platform::kFlagSequentialScan);
  f->SetReadFaultHook([](std::uint64_t block, ReadStage) {
    if (block == 4) return ReadFault{ReadFault::Fail, 23, 0};
    if (block == 6) return ReadFault{ReadFault::Short, 0, 10};
    return ReadFault{};
  });
  auto bytesOf = [&](std::uint64_t b, const std::uint8_t* data, std::uint32_t valid) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), valid),
              content.substr(b * kBlock, valid)) << "block " << b;
  };
  const std::uint8_t* data = nullptr;
  std::uint32_t valid = 0;
  ASSERT_TRUE(f->GetBlock(0, &data, &valid));
  bytesOf(0, data, valid);
  for (std::uint64_t b : {1, 2, 3}) {  // came with block 0, no further read
    ASSERT_TRUE(f->PeekBlock(b, &data, &valid)) << b;
    bytesOf(b, data, valid);
  }
  EXPECT_FALSE(f->PeekBlock(4, &data));
  EXPECT_FALSE(f->GetBlock(4, &data));
  EXPECT_EQ(f->Status(), BlockFileStatus::ReadFailed);
  EXPECT_EQ(f->LastOsError(), 23u);
  ASSERT_TRUE(f->GetBlock(5, &data, &valid));
  bytesOf(5, data, valid);
  EXPECT_FALSE(f->GetBlock(6, &data));  // short by the hook: never handed out
  ASSERT_TRUE(f->GetBlock(7, &data, &valid));
  for (std::uint64_t b : {8, 9, 10}) ASSERT_TRUE(f->PeekBlock(b, &data, &valid)) << b;
  EXPECT_EQ(valid, 100u);
  bytesOf(10, data, valid);
  bool ok = false;
  ReadAll(*f, 7 * kBlock - 5, 4 * kBlock, &ok);
  EXPECT_FALSE(ok);  // the range crosses block 6, which fails
  EXPECT_EQ(ReadAll(*f, 7 * kBlock, 4 * kBlock, &ok), content.substr(7 * kBlock));
  EXPECT_TRUE(ok);
}

TEST(BlockFileTest, MemoryUsageCountsPoolAndCachedBlocks) {
  TempDir dir;
  auto f = OpenPlain(dir.Write("mem.bin", PatternBytes(0, 10 * kBlock)), 16 * kBlock);
  EXPECT_EQ(f->MemoryUsage(), 24u + 53 * 16 + 192);
  const std::uint8_t* data;
  for (std::uint64_t b : {0, 3, 7}) ASSERT_TRUE(f->GetBlock(b, &data));
  EXPECT_EQ(f->MemoryUsage(), 24u + 53 * 16 + 3 * kBlock + 192);
  EXPECT_EQ(f->FullCacheMemoryUsage(), 24u + 53 * 16 + 16 * kBlock + 192);
  f->ResetCache();
  EXPECT_EQ(f->MemoryUsage(), 24u + 53 * 16 + 192);
}

}  // namespace
}  // namespace orvane::engine
