#include "engine/sequential_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "line_db_support.h"
#include "platform/async_read.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::PatternBytes;
using test::TempDir;
using Status = SequentialReader::Status;

// The ways a reader can be opened: through the system cache (synchronous runs), bypassing it
// with one synchronous run at a time, and bypassing it with runs in flight (on POSIX through
// the kernel's ring and through the reader threads).
struct Mode {
  const char* name;
  bool bypassCache;
  std::uint32_t runsInFlight;
  bool readerThreads;
};
const Mode kModes[] = {
    {"CachedOneAtATime", false, 1, false},
    {"CachedReadAhead", false, 4, false},
    {"UncachedOneAtATime", true, 1, false},
    {"UncachedInFlight", true, 4, false},
    {"UncachedReaderThreads", true, 3, true},
};

class SequentialReaderTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { platform::ForceReaderThreads(GetParam().readerThreads); }
  void TearDown() override { platform::ForceReaderThreads(false); }

  std::unique_ptr<SequentialReader> Open(const std::string& path, std::uint64_t begin,
                                         std::uint64_t end, std::uint32_t runBytes) const {
    SequentialReaderOptions options;
    options.runBytes = runBytes;
    options.runsInFlight = GetParam().runsInFlight;
    options.bypassCache = GetParam().bypassCache;
    return std::make_unique<SequentialReader>(path, begin, end, options);
  }
};
INSTANTIATE_TEST_SUITE_P(Modes, SequentialReaderTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

// Drains the reader; every span must follow the previous one and hold bytes.
std::string ReadAll(SequentialReader& reader, std::uint64_t begin) {
  std::string out;
  ByteSpan span;
  std::uint64_t expected = begin;
  while (reader.Next(&span)) {
    EXPECT_EQ(span.offset, expected);
    EXPECT_GT(span.size, 0u);
    out.append(reinterpret_cast<const char*>(span.data), span.size);
    expected += span.size;
  }
  EXPECT_EQ(reader.Position(), expected);
  EXPECT_FALSE(reader.Next(&span));  // the end stays the end
  return out;
}

// Ranges with unaligned and aligned edges, around the run size and the direct-I/O alignment,
// the file's last bytes and an empty range: the spans give exactly the range's bytes.
TEST_P(SequentialReaderTest, SpansCoverTheRangeExactly) {
  TempDir dir;
  constexpr std::uint32_t kRun = 16384;
  const std::string content = PatternBytes(0, 13 * kRun + 4096 + 17);
  const std::string path = dir.Write("f.bin", content);
  const std::uint64_t size = content.size();
  struct Range {
    std::uint64_t begin, end;
  };
  const Range ranges[] = {
      {0, size},          {1, size - 1},           {4095, 4097},       {4096, 8192},
      {0, kRun},          {0, kRun + 1},           {kRun - 1, 3 * kRun + 1},
      {size - 3, size},   {size - 4113, size},     {777, 777},         {0, 0},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::to_string(r.begin) + ".." + std::to_string(r.end));
    auto reader = Open(path, r.begin, r.end, kRun);
    ASSERT_EQ(reader->GetStatus(), Status::kOk);
    EXPECT_EQ(ReadAll(*reader, r.begin), content.substr(r.begin, r.end - r.begin));
    EXPECT_EQ(reader->GetStatus(), Status::kEnd);
  }
}

// With the default run size the runs grow from small to large ones: a few MiB cross them all.
TEST_P(SequentialReaderTest, GrowingRunsOfTheDefaultSize) {
  TempDir dir;
  const std::string content = PatternBytes(5, (3u << 20) + 12345);
  const std::string path = dir.Write("big.bin", content);
  auto reader = Open(path, 100, content.size(), SequentialReaderOptions{}.runBytes);
  EXPECT_EQ(ReadAll(*reader, 100), content.substr(100));
  EXPECT_EQ(reader->GetStatus(), Status::kEnd);
  EXPECT_EQ(reader->BypassesCache(), GetParam().bypassCache);
}

// A file that ends before the range does (it shrank after its size was recorded): every byte
// still there is handed out, then kShort; a range starting past the new end gives nothing.
TEST_P(SequentialReaderTest, FileEndingBeforeTheRangeIsShort) {
  TempDir dir;
  constexpr std::uint32_t kRun = 16384;
  const std::string content = PatternBytes(1, 6 * kRun);
  struct Case {
    std::uint64_t newSize, begin;
  };
  const Case cases[] = {{2 * kRun + 1000, 10}, {2 * kRun, 0}, {4096, 4095}, {0, 0}, {5000, 7000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.newSize) + " from " + std::to_string(c.begin));
    const std::string path = dir.Write("shrink.bin", content);
    std::filesystem::resize_file(path, c.newSize);
    auto reader = Open(path, c.begin, content.size(), kRun);
    const std::string expected = c.begin < c.newSize ? content.substr(c.begin, c.newSize - c.begin) : "";
    EXPECT_EQ(ReadAll(*reader, c.begin), expected);
    EXPECT_EQ(reader->GetStatus(), Status::kShort);
  }
}

// Faults from the hook: the bytes before a failure are handed out, then kFailed with the
// system's error; a run that comes back short ends the range there.
TEST_P(SequentialReaderTest, FaultsEndTheRangeWhereTheyHappen) {
  TempDir dir;
  constexpr std::uint32_t kRun = 16384;
  const std::string content = PatternBytes(2, 5 * kRun);
  const std::string path = dir.Write("fault.bin", content);
  struct Case {
    const char* name;
    ReadFault fault;
    Status status;
  };
  const Case cases[] = {
      {"fail inside the run", {ReadFault::Fail, 23, 300}, Status::kFailed},
      {"fail at the run's start", {ReadFault::Fail, 5, 0}, Status::kFailed},
      {"short", {ReadFault::Short, 0, 300}, Status::kShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = Open(path, 10, content.size(), kRun);
    reader->SetFaultHook([&](std::uint64_t offset, std::uint32_t) {
      return offset == 2 * kRun ? c.fault : ReadFault{};
    });
    EXPECT_EQ(ReadAll(*reader, 10), content.substr(10, 2 * kRun + c.fault.bytes - 10));
    EXPECT_EQ(reader->GetStatus(), c.status);
    EXPECT_EQ(reader->OsError(), c.fault.kind == ReadFault::Fail ? c.fault.osError : 0u);
  }
}

TEST(SequentialReaderOpenTest, MissingFileIsReported) {
  TempDir dir;
  SequentialReader reader(dir.File("missing"), 0, 100);
  EXPECT_EQ(reader.GetStatus(), Status::kOpenFailed);
  EXPECT_NE(reader.OsError(), 0u);
  ByteSpan span;
  EXPECT_FALSE(reader.Next(&span));
}

// Readers of different run sizes in turn share a pool, as a segment's parse and its short reads
// past the segment's end do: a small reader may take a large buffer, and it stays large for the
// next large reader (no new buffer, whose pages the system would have to provide afresh).
TEST(SequentialReaderOpenTest, PooledBuffersKeepTheirSize) {
  TempDir dir;
  const std::string path = dir.Write("pooled.bin", PatternBytes(0, 64 * 1024));
  RunBufferPool pool;
  auto readWith = [&](std::uint32_t runBytes) {
    SequentialReaderOptions options;
    options.runBytes = runBytes;
    options.runsInFlight = 1;
    options.pool = &pool;
    SequentialReader reader(path, 0, 8192, options);
    ByteSpan span;
    EXPECT_TRUE(reader.Next(&span));
    return span.data;
  };
  const std::uint8_t* large = readWith(1u << 20);
  EXPECT_EQ(readWith(4096), large);
  EXPECT_EQ(readWith(1u << 20), large);
}

// A reader opened from a block file reads the same way and shares its fault hook, block by
// block: a failing block ends the spans at its first byte, a short block after its bytes.
TEST(SequentialReaderOpenTest, SharesTheBlockFilesFaultHook) {
  TempDir dir;
  const std::string content = PatternBytes(3, 40 * 4096 + 5);
  const std::string path = dir.Write("hook.bin", content);
  auto file = OpenTestFile(path, 12);
  struct Case {
    ReadFault fault;
    std::uint64_t end;
    Status status;
  };
  const Case cases[] = {
      {{ReadFault::Fail, 23, 0}, 30 * 4096, Status::kFailed},
      {{ReadFault::Short, 0, 100}, 30 * 4096 + 100, Status::kShort},
  };
  for (const Case& c : cases) {
    file->SetReadFaultHook([&](std::uint64_t block, ReadStage) {
      return block == 30 ? c.fault : ReadFault{};
    });
    SequentialReaderOptions options;
    options.runBytes = 7 * 4096;  // the faulty block lies inside a run (blocks 28..34)
    auto reader = OpenSequentialReader(*file, 7, content.size(), options);
    EXPECT_EQ(ReadAll(*reader, 7), content.substr(7, c.end - 7));
    EXPECT_EQ(reader->GetStatus(), c.status);
  }
  // When the hook is asked about a block, every byte before it has been handed out (a hook
  // that holds a block back lets the caller use all that came before).
  std::uint64_t delivered = 7;
  int asked = 0;
  file->SetReadFaultHook([&](std::uint64_t block, ReadStage) {
    EXPECT_EQ(delivered, std::max<std::uint64_t>(7, block << 12)) << block;
    ++asked;
    return ReadFault{};
  });
  auto reader = OpenSequentialReader(*file, 7, content.size());
  ByteSpan span;
  while (reader->Next(&span)) delivered = span.offset + span.size;
  EXPECT_EQ(delivered, content.size());
  EXPECT_EQ(asked, 41);
  EXPECT_EQ(reader->GetStatus(), Status::kEnd);
}

}  // namespace
}  // namespace orvane::engine
