// A file that changes under the line database while it is tailed: a writer thread appends,
// truncates, rewrites the middle, rotates (rename and recreate) and deletes the file while the
// reading thread drives tail rescans as the viewer does and reads lines as the viewer does.
//
// The writer races freely inside a round; that is where crashes and sanitizer reports come
// from. At the end of each round the writer is paused, a rescan starts after the last change
// and, once it has finished, every line must equal a reference parse of the bytes of the file
// the database has open. While the writer races the database may legitimately describe old
// bytes, so nothing is compared then.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_access.h"
#include "engine/scanner_thread.h"
#include "line_db_support.h"
#include "parser_test_util.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

enum class Change { kAppend, kTruncate, kRewriteMiddle, kRotate, kDelete };
const char* const kChangeNames[] = {"append", "truncate", "rewrite", "rotate", "delete"};

constexpr std::uint64_t kClean = ~std::uint64_t{0};
// The writer keeps the file below this size, so that reference parses stay cheap.
constexpr std::size_t kMaxFileBytes = 48 * 1024;

// Random text with the shapes that matter to the parser: short and empty lines, lines longer
// than the maximum line length (continued lines), tabs, CR LF, lone CR, and a piece that ends
// in the middle of a line or between CR and LF.
std::string RandomText(std::mt19937& rng, std::size_t approxBytes) {
  std::string s;
  while (s.size() < approxBytes) {
    const std::uint32_t shape = rng() % 16;
    const std::size_t length = shape == 0 ? 0 : shape == 1 ? 100 + rng() % 300 : rng() % 50;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t r = rng() % 40;
      s.push_back(r == 0 ? '\t' : r == 1 ? ' ' : r == 2 ? '\r' : static_cast<char>('a' + r % 26));
    }
    const std::uint32_t end = rng() % 8;
    s += end == 0 ? "\r\n" : end == 1 ? "\r" : "\n";
  }
  if (rng() % 4 == 0) s.resize(rng() % (s.size() + 1));
  return s;
}

// The bytes of the file at the path and of the file the database has open; they differ once
// the named file was rotated away or deleted. Guarded by the test's mutex.
struct FileModel {
  std::string named;
  bool namedExists = true;
  std::string viewed;
  bool viewedIsNamed = true;
  // Lowest offset of the viewed file changed since the last check (kClean: none).
  std::uint64_t dirtyFrom = kClean;
};

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Torture {
 public:
  Torture(std::uint32_t seed, bool canRotate)
      : rng_(seed), canRotate_(canRotate), path_(dir_.File("tailed.log")) {
    model_.named = RandomText(rng_, 4096);
    model_.viewed = model_.named;
    WriteWhole(path_, model_.named);
  }

  // One change of the named file, as another process would make it.
  Change ApplyRandomChange() {
    std::uint32_t kinds = canRotate_ ? 5 : 3;
    Change change = static_cast<Change>(rng_() % kinds);
    // Mostly appends, as a log grows; a missing file is created again first.
    if (rng_() % 3 == 0) change = Change::kAppend;
    if (model_.named.size() > kMaxFileBytes && change == Change::kAppend) change = Change::kTruncate;
    if (!model_.namedExists) change = Change::kAppend;
    switch (change) {
      case Change::kAppend: {
        const std::string more = RandomText(rng_, 1 + rng_() % (rng_() % 8 == 0 ? 6000 : 300));
        if (model_.namedExists) {
          std::ofstream out(path_, std::ios::binary | std::ios::app);
          out.write(more.data(), static_cast<std::streamsize>(more.size()));
        } else {
          WriteWhole(path_, more);
        }
        Changed(model_.named.size(), [&](std::string& s) { s += more; });
        model_.namedExists = true;
        break;
      }
      case Change::kTruncate: {
        const std::size_t size = model_.named.size();
        // Sometimes to nothing, sometimes by a few bytes, sometimes anywhere.
        const std::size_t to = rng_() % 4 == 0 ? 0 : rng_() % 2 ? size - std::min<std::size_t>(size, rng_() % 8)
                                                                : rng_() % (size + 1);
        fs::resize_file(path_, to);
        Changed(to, [&](std::string& s) { s.resize(to); });
        break;
      }
      case Change::kRewriteMiddle: {
        const std::size_t size = model_.named.size();
        if (size == 0) break;
        const std::size_t at = rng_() % size;
        std::string bytes = RandomText(rng_, 1 + rng_() % 200);
        bytes.resize(std::min(bytes.size(), size - at));
        std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>(at));
        io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.close();
        Changed(at, [&](std::string& s) { s.replace(at, bytes.size(), bytes); });
        break;
      }
      case Change::kRotate: {
        std::error_code ec;
        fs::rename(path_, path_ + ".1", ec);
        if (ec) break;
        std::lock_guard<std::mutex> hold(mutex_);
        model_.viewedIsNamed = false;
        model_.named = RandomText(rng_, rng_() % 600);
        WriteWhole(path_, model_.named);
        break;
      }
      case Change::kDelete: {
        std::error_code ec;
        if (!fs::remove(path_, ec)) break;
        std::lock_guard<std::mutex> hold(mutex_);
        model_.viewedIsNamed = false;
        model_.named.clear();
        model_.namedExists = false;
        break;
      }
    }
    return change;
  }

  // The reading side of a round: tail rescans as the viewer's tail update starts them, and
  // reads of lines as the renderer and the search make them, until the writer is done.
  void RaceReads(CFileLinesDB& db, std::uint32_t seed, const std::atomic<bool>& writerDone) {
    std::mt19937 rng(seed);
    while (!writerDone.load()) {
      if (db.IsComplete()) {
        const std::uint64_t size = db.File()->DiskSize();
        const std::uint64_t last = size > 0 ? size - 1 : 0;
        const std::uint64_t back = rng() % 3 * 1024;
        std::uint64_t line = 0;
        if (!db.FindLineForOffset(last < back ? 0 : last - back, &line)) line = 0;
        if (line > 0) --line;
        db.Rescan(line, &DropChunksWhenDone, &db);
      }
      ReadSomeLines(db, rng);
      if (rng() % 4 == 0) std::this_thread::yield();
    }
  }

  // Pauses the writer's effects: waits for the running scan, rescans from just before the
  // first changed byte and compares the whole database with a reference parse.
  void CheckQuiescent(CFileLinesDB& db, const LineParser& parser) {
    WaitComplete(db);
    FileModel model;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      model = model_;
      model_.dirtyFrom = kClean;
    }
    if (model.dirtyFrom != kClean || !model.viewedIsNamed) {
      const ReferenceLines ref = ParseReference(parser, model.viewed);
      // The line holding the first changed byte, and one more before it (a line that ended in
      // CR may now end in CR LF).
      std::uint64_t start = 0;
      while (start + 1 < ref.offsets.size() && ref.offsets[start + 1] <= std::min<std::uint64_t>(model.dirtyFrom, model.viewed.size()))
        ++start;
      if (start > 0) --start;
      const std::uint64_t count = db.GetLineCount();
      start = std::min<std::uint64_t>(start, count > 0 ? count - 1 : 0);
      ASSERT_TRUE(db.Rescan(start));
      WaitComplete(db);
      if (!model.viewedIsNamed) {
        // The name now belongs to another file (or none): the scanner cannot read the viewed
        // file again, and the lines it published before may describe bytes of the race.
        ASSERT_TRUE(db.ScanFailed()) << "a rescan read the file that replaced the viewed one";
        ReadAllLines(db);
        return;
      }
      ASSERT_FALSE(db.ScanFailed()) << "rescan from line " << start << " failed, os error " << db.ScanOsError();
    }
    ASSERT_EQ(db.File()->GetSize(), model.viewed.size());
    ExpectLinesMatch(db, parser, model.viewed);
  }

  // Opens a new database on the named file once the old one's file was rotated or deleted,
  // as a user reopening the file would.
  bool NeedsReopen() {
    std::lock_guard<std::mutex> hold(mutex_);
    return !model_.viewedIsNamed;
  }
  void Reopened() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!model_.namedExists) {
      model_.named = RandomText(rng_, 1000);
      WriteWhole(path_, model_.named);
      model_.namedExists = true;
    }
    model_.viewed = model_.named;
    model_.viewedIsNamed = true;
    model_.dirtyFrom = kClean;
  }

  const std::string& Path() const { return path_; }
  std::mt19937& Rng() { return rng_; }

 private:
  // Applies an edit to the named bytes, and to the viewed ones while they are the same file.
  template <typename Edit>
  void Changed(std::uint64_t from, Edit edit) {
    std::lock_guard<std::mutex> hold(mutex_);
    edit(model_.named);
    if (!model_.viewedIsNamed) return;
    edit(model_.viewed);
    model_.dirtyFrom = std::min(model_.dirtyFrom, from);
  }

  // The viewer's tail callback: the cached chunks go once the rescan has published.
  static void DropChunksWhenDone(bool, void* db) { static_cast<CFileLinesDB*>(db)->DropAllChunks(); }

  static void ReadSomeLines(CFileLinesDB& db, std::mt19937& rng) {
    db.Lock();
    try {
      const std::uint64_t count = db.GetLineCount();
      if (count > 0) {
        const std::uint64_t first = rng() % 2 ? count - 1 - rng() % std::min<std::uint64_t>(count, 8) : rng() % count;
        std::uint64_t last = first;
        FindLogicalLineEnd(db, first, std::min(count, first + 20), &last);
        const LineRef joined = GetLineRange(db, first, last);
        volatile std::uint32_t sink = joined->length;
        (void)sink;
      }
    } catch (const std::runtime_error&) {
      // A line the racing writer made unreadable (the file shrank under its chunk): the
      // viewer reports these, they are not faults of the database.
    }
    db.Unlock();
  }

  static void ReadAllLines(CFileLinesDB& db) {
    for (std::uint64_t i = 0; i < db.GetLineCount(); ++i) {
      LineRecord* record = nullptr;
      db.GetLine(i, &record);
    }
  }

  static void ExpectLinesMatch(CFileLinesDB& db, const LineParser& parser, const std::string& bytes) {
    const ReferenceLines ref = ParseReference(parser, bytes);
    ASSERT_EQ(db.GetLineCount(), ref.lines.size());
    for (std::size_t i = 0; i < ref.lines.size(); ++i) {
      LineRecord* record = nullptr;
      ASSERT_TRUE(db.GetLine(i, &record)) << "line " << i;
      ASSERT_EQ(*record, ref.lines[i]) << "line " << i << ": " << Describe(*record) << " instead of "
                                       << Describe(ref.lines[i]);
      std::uint64_t offset = 0;
      ASSERT_TRUE(db.LineToOffset(i, &offset)) << "line " << i;
      ASSERT_EQ(offset, ref.offsets[i]) << "line " << i;
    }
  }

  TempDir dir_;
  std::mt19937 rng_;
  bool canRotate_;
  std::string path_;
  std::mutex mutex_;  // guards model_
  FileModel model_;
};

// A tail rescan that starts on a continued line must first walk back to the start of its long
// line. When that line cannot be read at that moment (the file shrank under the database's
// reader), the scan must not take it for a line start: that would store a chunk seek point that
// says "not continued", and the chunk would be parsed from there wrongly for good.
TEST(FileTortureTest, RescanFromAnUnreadableContinuedLineStartsAtARealLineStart) {
  TempDir dir;
  // Chunks of 4 lines, lines of at most 10 characters: line 4, the first of chunk 1, continues
  // the 45-character line that starts at line 1.
  const std::string bytes = "ab\n" + std::string(45, 'x') + "\n" + "one\ttab\ntwo\n";
  TextDb t = MakeTextDb(dir.Write("wrapped", bytes), 10, 2, 4, 12);
  WaitComplete(*t.db);
  const ReferenceLines ref = ParseReference(*t.parser, bytes);
  ASSERT_TRUE(ref.lines[4].continued);

  // The first block read after the rescan starts (the walk-back's) fails; the scan's own reads
  // work.
  std::atomic<int> reads{0};
  t.file->SetReadFaultHook([&reads](std::uint64_t, ReadStage stage) {
    return stage == ReadStage::Synchronous && reads++ == 0 ? ReadFault{ReadFault::Fail, 5, 0} : ReadFault{};
  });
  t.db->DropAllChunks();
  ASSERT_TRUE(t.db->Rescan(4));
  WaitComplete(*t.db);
  ASSERT_GE(reads.load(), 2);
  t.db->DropAllChunks();
  ASSERT_EQ(t.db->GetLineCount(), ref.lines.size());
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(t.db->GetLine(i, &record)) << i;
    EXPECT_EQ(Describe(*record), Describe(ref.lines[i])) << "line " << i;
  }
}

// Whether the system lets a file open for reading be renamed and deleted (Windows may not).
bool CanRenameOpenFiles() {
  TempDir dir;
  const std::string path = dir.Write("probe", "x\n");
  std::unique_ptr<BlockFile> open = OpenTestFile(path);
  std::error_code ec;
  fs::rename(path, path + ".moved", ec);
  return !ec;
}

// A tail rescan after the viewed file was renamed away and another created under its name
// (log rotation): the scanner opens its reader by the name, and must not publish lines of the
// new file over the old one, which the database goes on reading lines from.
TEST(FileTortureTest, RescanAfterRotationKeepsTheViewedFilesLines) {
  if (!CanRenameOpenFiles()) GTEST_SKIP() << "files open for reading cannot be renamed here";
  TempDir dir;
  std::string viewed;
  for (int i = 0; i < 200; ++i) viewed += "old line " + std::to_string(i) + "\n";
  const std::string path = dir.Write("rotated.log", viewed);
  TextDb t = MakeTextDb(path, 32766, 3, 4, 12);
  WaitComplete(*t.db);
  fs::rename(path, path + ".1");
  dir.Write("rotated.log", std::string(20000, 'n') + "\nnew\n");
  ASSERT_TRUE(t.db->Rescan(150));
  WaitComplete(*t.db);
  EXPECT_TRUE(t.db->ScanFailed());
  const ReferenceLines ref = ParseReference(*t.parser, viewed);
  ASSERT_EQ(t.db->GetLineCount(), ref.lines.size());
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(t.db->GetLine(i, &record)) << i;
    EXPECT_EQ(TextOf(*record), TextOf(ref.lines[i])) << "line " << i;
  }
}

std::uint32_t TortureSeed() {
  const char* text = std::getenv("ORVANE_TORTURE_SEED");
  return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 20261216u;
}

void TortureRounds(int rounds, int leastChanges) {
  const std::uint32_t seed = TortureSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set ORVANE_TORTURE_SEED to repeat another)");
  const bool canRotate = CanRenameOpenFiles();
  if (!canRotate) std::printf("files open for reading cannot be renamed here: no rotation, no deletion\n");
  Torture torture(seed, canRotate);
  std::mt19937& rng = torture.Rng();

  const int kRounds = rounds;
  int changes = 0;
  for (int round = 0; round < kRounds && !::testing::Test::HasFatalFailure();) {
    // A database as the viewer builds one: small chunks and cache, so that chunks are parsed
    // again all the time, and a short maximum line length, with or without word wrap.
    // Any of the parser kinds (text, binary, UTF-16, coloured text): a rescan must restart
    // each of them cleanly at a line start.
    const std::uint16_t maxLength = static_cast<std::uint16_t>(30 + rng() % 60);
    const std::size_t kind = rng() % 4;
    TextDb t;
    t.file = OpenTestFile(torture.Path());
    t.parser = MakeParser(kind, maxLength, rng() % 2 == 0);
    t.db = std::make_unique<CFileLinesDB>(t.file.get(), *t.parser, maxLength, 2 + rng() % 3, 3, 8);
    SCOPED_TRACE("parser kind " + std::to_string(kind) + ", maximum line length " + std::to_string(maxLength));
    WaitComplete(*t.db);
    for (; round < kRounds && !torture.NeedsReopen(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::string log;
      std::atomic<bool> writerDone{false};
      const std::uint32_t readerSeed = rng();
      const int roundChanges = 1 + static_cast<int>(rng() % 5);
      std::thread writer([&] {
        for (int i = 0; i < roundChanges; ++i) {
          log += std::string(kChangeNames[static_cast<int>(torture.ApplyRandomChange())]) + " ";
          if (i % 2) platform::SleepMs(1);
        }
        writerDone = true;
      });
      torture.RaceReads(*t.db, readerSeed, writerDone);
      writer.join();
      changes += roundChanges;
      SCOPED_TRACE("changes of the round: " + log);
      torture.CheckQuiescent(*t.db, *t.parser);
      if (::testing::Test::HasFatalFailure()) return;
    }
    torture.Reopened();
  }
  EXPECT_GE(changes, leastChanges);
}

TEST(FileTortureTest, TailedFileChangingInEveryWayReadsBackAsItsBytes) { TortureRounds(250, 500); }

// The same with scans cut into segments of a few hundred bytes that helper threads read while
// the file changes: each segment's ends are found by two threads at different times.
TEST(FileTortureTest, SegmentedScansOfAChangingFile) {
  struct Segmenting {
    Segmenting() { SetScanSegmenting({300, 2}); }
    ~Segmenting() { SetScanSegmenting({}); }
  } segmenting;
  TortureRounds(150, 300);
}

}  // namespace
}  // namespace orvane::engine
