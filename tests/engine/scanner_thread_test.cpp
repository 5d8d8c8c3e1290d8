#include "engine/scanner_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

std::string LogText(std::size_t lines, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (std::size_t i = 0; i < lines; ++i) {
    s += std::to_string(i) + " [INFO]\t";
    const std::size_t words = rng() % (i % 97 == 0 ? 400 : 12);
    for (std::size_t w = 0; w < words; ++w) s += "word ";
    s += (i % 5 == 0) ? "\r\n" : "\n";
  }
  return s;
}

// Lines below the published count can be read while the scan runs, and read back the same
// once it has ended. Run under TSan this also checks the publishing hand-over.
TEST(ScannerThreadTest, LinesReadDuringTheScanStayTheSame) {
  TempDir dir;
  const std::string bytes = LogText(20000, 3);
  const std::string path = dir.Write("log", bytes);
  // Every block read is slowed down, so that the reader below overlaps the scan however fast
  // the machine parses (the scanner's clone inherits the hook).
  TextDb t;
  t.file = OpenTestFile(path, 12);
  t.file->SetReadFaultHook([](std::uint64_t, ReadStage stage) {
    if (stage != ReadStage::StartAsync) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ReadFault{};
  });
  t.parser = MakeTextParser(60);
  t.db = std::make_unique<CFileLinesDB>(t.file.get(), *t.parser, 60, 4, 4, 8);
  std::map<std::uint64_t, std::unique_ptr<LineRecord>> seen;
  std::mt19937 rng(5);
  std::uint64_t lastCount = 0;
  while (!t.db->IsComplete()) {
    const std::uint64_t count = t.db->GetLineCount();
    ASSERT_GE(count, lastCount);  // a first scan only ever raises the count
    lastCount = count;
    if (count == 0) continue;
    for (std::uint64_t line : {count - 1, static_cast<std::uint64_t>(rng() % count)}) {
      std::unique_ptr<LineRecord> copy;
      ASSERT_TRUE(t.db->GetLineCopy(line, &copy)) << line << " of " << count;
      seen[line] = std::move(copy);
    }
  }
  ASSERT_FALSE(seen.empty());
  for (const auto& [line, copy] : seen) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(t.db->GetLine(line, &record));
    EXPECT_EQ(*record, *copy) << "line " << line;
  }
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
  EXPECT_EQ(t.db->GetProgress(), 100.0f);
}

TEST(ScannerThreadTest, FileEndsAtAndNearBlockBoundaries) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string block = std::string(4095, 'b') + "\n";
  const Case cases[] = {
      {"two blocks, no final LF", block + std::string(4096, 'c')},
      {"two blocks minus one", block + std::string(4095, 'c')},
      {"exactly one block ending in LF", block},
      {"one line without LF", "just one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TextDb t = MakeTextDb(dir.Write("b", c.bytes), 32766, 2, 4, 12);
    WaitComplete(*t.db);
    ExpectAllLinesMatch(*t.db, *t.parser, c.bytes);
    ReferenceLines ref = ParseReference(*t.parser, c.bytes);
    std::uint32_t widest = 0;
    for (const auto& l : ref.lines) widest = std::max(widest, l.length);
    EXPECT_EQ(t.db->GetWidestLine(), widest);
    EXPECT_DOUBLE_EQ(t.db->GetAverageLineBytes(),
                     static_cast<double>(c.bytes.size()) / static_cast<double>(ref.lines.size()));
    EXPECT_EQ(t.db->GetProgress(), 100.0f);
  }
}

struct CallbackLog {
  std::atomic<int> calls{0};
  std::atomic<bool> ok{false};
  static void Record(bool ok, void* self) {
    auto* log = static_cast<CallbackLog*>(self);
    log->ok = ok;
    log->calls++;
  }
};

TEST(ScannerThreadTest, TailRescanFollowsAGrowingFile) {
  TempDir dir;
  std::string bytes = LogText(300, 1);
  const std::string path = dir.Write("grow", bytes);
  TextDb t = MakeTextDb(path, 40, 3, 4, 12);
  WaitComplete(*t.db);
  const std::uint64_t before = t.db->GetLineCount();
  const std::vector<SeekPoint> pointsBefore = t.db->GetSeekPoints();
  // Read the last lines so their (soon stale) chunk is cached.
  LineRecord* record = nullptr;
  ASSERT_TRUE(t.db->GetLine(before - 1, &record));

  // The last line grows and new lines follow.
  const std::string more = "appended to the last line\nand a new one\tat the end\n";
  dir.Append("grow", more);
  bytes += more;

  CallbackLog log;
  const std::uint64_t from = before - 20;
  ASSERT_TRUE(t.db->Rescan(from, &CallbackLog::Record, &log));
  EXPECT_FALSE(t.db->Rescan(0));  // one scan at a time (or already done: then still consistent)
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 1);
  EXPECT_TRUE(log.ok);
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
  const std::vector<SeekPoint> pointsAfter = t.db->GetSeekPoints();
  for (std::size_t c = 0; c < (from >> 3); ++c) {
    EXPECT_EQ(pointsAfter[c].offset, pointsBefore[c].offset);
    EXPECT_EQ(pointsAfter[c].continued, pointsBefore[c].continued);
  }
}

TEST(ScannerThreadTest, RescanOfAShrunkFileLowersTheCount) {
  TempDir dir;
  std::string bytes = LogText(400, 2);
  const std::string path = dir.Write("shrink", bytes);
  TextDb t = MakeTextDb(path, 32766, 2, 4, 12);
  WaitComplete(*t.db);
  ReferenceLines ref = ParseReference(*t.parser, bytes);
  // Cut the file inside line 250 and rescan from line 100.
  const std::string cut = bytes.substr(0, ref.offsets[250] + 3);
  std::filesystem::resize_file(path, cut.size());
  ASSERT_TRUE(t.db->Rescan(100));
  WaitComplete(*t.db);
  ExpectAllLinesMatch(*t.db, *t.parser, cut);
  EXPECT_EQ(t.db->SeekPointCount(), (t.db->GetLineCount() + 3) / 4);
  LineRecord* record = nullptr;
  EXPECT_FALSE(t.db->GetLine(251, &record));

  // Truncated and rewritten below the start line (log rotation): read again from the top.
  const std::string fresh = "rotated\nfresh content\n";
  dir.Write("shrink", fresh);
  ASSERT_TRUE(t.db->Rescan(200));
  WaitComplete(*t.db);
  ExpectAllLinesMatch(*t.db, *t.parser, fresh);
  EXPECT_EQ(t.db->SeekPointCount(), 1u);
}

TEST(ScannerThreadTest, StartLineWithoutOffsetEndsTheScanUsably) {
  TempDir dir;
  const std::string bytes = "one\ntwo\nthree\n";
  TextDb t = MakeTextDb(dir.Write("x", bytes));
  WaitComplete(*t.db);
  CallbackLog log;
  ASSERT_TRUE(t.db->Rescan(50, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 1);
  EXPECT_FALSE(log.ok);
  EXPECT_EQ(t.db->GetLineCount(), 3u);
  ASSERT_TRUE(t.db->Rescan(0, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(log.ok);
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
}

TEST(ScannerThreadTest, ScanThatCannotStartEndsInOrder) {
  TempDir dir;
  const std::string bytes = "one\ntwo\nthree\n";
  const std::string path = dir.Write("x", bytes);
  {
    // The first scan, from the constructor: the database is complete and empty, and usable.
    WorkerThread::FailNextStarts(1);
    TextDb t = MakeTextDb(path);
    EXPECT_TRUE(t.db->IsComplete());
    EXPECT_EQ(t.db->GetLineCount(), 0u);
    ASSERT_TRUE(t.db->Rescan(0));
    WaitComplete(*t.db);
    ExpectAllLinesMatch(*t.db, *t.parser, bytes);
  }
  // A later rescan: it reports failure through its callback and leaves the index as it was.
  TextDb t = MakeTextDb(path);
  WaitComplete(*t.db);
  CallbackLog log;
  log.ok = true;
  WorkerThread::FailNextStarts(1);
  EXPECT_FALSE(t.db->Rescan(1, &CallbackLog::Record, &log));
  EXPECT_TRUE(t.db->IsComplete());
  EXPECT_EQ(log.calls, 1);
  EXPECT_FALSE(log.ok);
  EXPECT_EQ(t.db->GetProgress(), 100.0f);
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
  ASSERT_TRUE(t.db->Rescan(1, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(log.ok);
}

// A block inside the file that cannot be read ends the scan as a failure: the callback hears
// it, the database says so (with the system error) once complete, and the progress stays where
// the scan stopped; the lines before the block stay readable. A later scan clears the state.
TEST(ScannerThreadTest, UnreadableBlockEndsTheScanAsAFailure) {
  TempDir dir;
  const std::string bytes = LogText(3000, 4);
  TextDb t = MakeTextDb(dir.Write("bad", bytes), 32766, 4, 4, 12);
  WaitComplete(*t.db);
  ASSERT_FALSE(t.db->ScanFailed());
  ASSERT_GT(bytes.size(), 6u * 4096);

  std::atomic<bool> faulty{true};
  t.file->SetReadFaultHook([&faulty](std::uint64_t block, ReadStage) {  // clones inherit it
    return faulty && block == 4 ? ReadFault{ReadFault::Fail, 23, 0} : ReadFault{};
  });
  CallbackLog log;
  ASSERT_TRUE(t.db->Rescan(0, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 1);
  EXPECT_FALSE(log.ok);
  EXPECT_TRUE(t.db->ScanFailed());
  EXPECT_EQ(t.db->ScanOsError(), 23u);
  EXPECT_LT(t.db->GetProgress(), 100.0f);
  ReferenceLines ref = ParseReference(*t.parser, bytes);
  const std::uint64_t count = t.db->GetLineCount();
  ASSERT_GT(count, 0u);
  EXPECT_LE(ref.offsets[count - 1] + ref.lines[count - 1].byteLength, 4u * 4096);
  // The viewer's reader shares the fault: lines whose chunks lie well before the block read.
  for (std::uint64_t i = 0; i < count / 3; ++i) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(t.db->GetLine(i, &record)) << i;
    EXPECT_EQ(*record, ref.lines[i]) << i;
  }

  faulty = false;
  ASSERT_TRUE(t.db->Rescan(0, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(log.ok);
  EXPECT_FALSE(t.db->ScanFailed());
  EXPECT_EQ(t.db->ScanOsError(), 0u);
  EXPECT_EQ(t.db->GetProgress(), 100.0f);
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
}

TEST(ScannerThreadTest, DestroyingTheDatabaseAbortsARunningScan) {
  TempDir dir;
  const std::string path = dir.Write("big", LogText(60000, 9));
  for (int i = 0; i < 3; ++i) {
    TextDb t = MakeTextDb(path, 32766, 10, 8, 12);
    if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    t.db.reset();  // must return once the scan notices the abort
  }
  SUCCEED();
}

}  // namespace
}  // namespace orvane::engine

namespace orvane::engine {
namespace {

// A file of several read runs, opened through the system cache and bypassing it (where the
// runs are read in flight): seek points, lines, widest line, average and progress are the
// reference parse's, whichever way the bytes came.
TEST(ScannerThreadTest, LargeFileScansAlikeCachedAndUncached) {
  TempDir dir;
  const std::string bytes = LogText(80000, 7);
  ASSERT_GT(bytes.size(), 3u << 20);
  const std::string path = dir.Write("large", bytes);
  // Both databases below use a parser like this one.
  const ReferenceLines ref = ParseReference(*MakeTextParser(200), bytes);
  std::uint32_t widest = 0;
  for (const auto& l : ref.lines) widest = std::max(widest, l.length);
  for (const bool uncached : {false, true}) {
    SCOPED_TRACE(uncached ? "uncached" : "cached");
    BlockFileSettings settings;
    settings.nonCachedMinSizeKB = 1;
    settings.allowNonCached = uncached;
    TextDb t;
    t.file = OpenForViewing(path, settings);
    ASSERT_EQ(t.file->BypassesSystemCache(), uncached);
    t.parser = MakeTextParser(200);
    t.db = std::make_unique<CFileLinesDB>(t.file.get(), *t.parser, 200, 4, 4, 8);
    WaitComplete(*t.db);
    ExpectAllLinesMatch(*t.db, ref);
    EXPECT_EQ(t.db->GetWidestLine(), widest);
    EXPECT_DOUBLE_EQ(t.db->GetAverageLineBytes(),
                     static_cast<double>(bytes.size()) / static_cast<double>(ref.lines.size()));
    EXPECT_EQ(t.db->GetProgress(), 100.0f);
    EXPECT_FALSE(t.db->ScanFailed());
  }
}

// A read that comes back short (the file now ends there) ends the scan without failing it:
// the lines finished before that point are published, the rest waits for the next update.
TEST(ScannerThreadTest, ShortReadPublishesWhatWasRead) {
  TempDir dir;
  const std::string bytes = LogText(3000, 6);
  TextDb t = MakeTextDb(dir.Write("short", bytes), 32766, 4, 4, 12);
  WaitComplete(*t.db);
  t.file->SetReadFaultHook([](std::uint64_t block, ReadStage) {
    return block == 5 ? ReadFault{ReadFault::Short, 0, 100} : ReadFault{};
  });
  CallbackLog log;
  ASSERT_TRUE(t.db->Rescan(0, &CallbackLog::Record, &log));
  WaitComplete(*t.db);
  EXPECT_TRUE(log.ok);
  EXPECT_FALSE(t.db->ScanFailed());
  ReferenceLines ref = ParseReference(*t.parser, bytes);
  const std::uint64_t count = t.db->GetLineCount();
  ASSERT_GT(count, 0u);
  // Every line that ends inside the bytes read is there, and none beyond.
  const std::uint64_t readEnd = 5 * 4096 + 100;
  std::uint64_t whole = 0;
  while (whole < ref.lines.size() && ref.offsets[whole] + ref.lines[whole].byteLength <= readEnd) ++whole;
  EXPECT_EQ(count, whole);
}

}  // namespace
}  // namespace orvane::engine
