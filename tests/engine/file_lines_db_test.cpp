#include "engine/file_lines_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/line_access.h"
#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

// Every line, offset and offset lookup of the database agrees with a byte-by-byte parse.
void ExpectMatchesReference(CFileLinesDB& db, const ReferenceLines& ref, std::uint64_t fileSize) {
  ASSERT_TRUE(db.IsComplete());
  ASSERT_EQ(db.GetLineCount(), ref.lines.size());
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(db.GetLine(i, &record)) << "line " << i;
    EXPECT_EQ(*record, ref.lines[i]) << "line " << i << ": '" << TextOf(*record) << "' vs '"
                                     << TextOf(ref.lines[i]) << "'";
  }
  // Offsets forward (memo + 1), backward (memo - 1) and in random order (from the seek point).
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    ASSERT_TRUE(db.LineToOffset(i, &offset));
    EXPECT_EQ(offset, ref.offsets[i]) << "forward " << i;
  }
  for (std::size_t i = ref.lines.size(); i-- > 0;) {
    ASSERT_TRUE(db.LineToOffset(i, &offset));
    EXPECT_EQ(offset, ref.offsets[i]) << "backward " << i;
  }
  std::mt19937 rng(7);
  for (int k = 0; k < 50 && !ref.lines.empty(); ++k) {
    const std::size_t i = rng() % ref.lines.size();
    ASSERT_TRUE(db.LineToOffset(i, &offset));
    EXPECT_EQ(offset, ref.offsets[i]) << "random " << i;
  }
  EXPECT_FALSE(db.LineToOffset(ref.lines.size() + (ref.lines.empty() ? 1 : 0), &offset));
  // An offset inside a line finds that line (a line's first byte may report the line before).
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    if (ref.lines[i].byteLength < 2) continue;
    std::uint64_t found = 0;
    ASSERT_TRUE(db.FindLineForOffset(ref.offsets[i] + ref.lines[i].byteLength / 2, &found));
    EXPECT_EQ(found, i);
  }
  std::uint64_t found = 0;
  EXPECT_FALSE(db.FindLineForOffset(fileSize + 1, &found));
}

struct Fixture {
  const char* name;
  std::string bytes;
  std::uint16_t maxLineLength;
  std::uint32_t chunkShift;
  bool wordWrap;
};

std::string LongLines() {
  // Lines longer than the wrap width, so that chunks start inside them, with tabs and CR LF.
  std::string s;
  for (int i = 0; i < 40; ++i) {
    s += std::string(static_cast<std::size_t>(i * 3 % 23), 'a' + i % 26);
    if (i % 3 == 0) s += "\tx\ty";
    s += (i % 4 == 0) ? "\r\n" : "\n";
  }
  s += std::string(200, 'z') + "\n";  // spans several chunks of 4 lines at width 7
  return s + "tail without line feed";
}

TEST(FileLinesDbTest, LinesOffsetsAndLookupsMatchAByteByByteParse) {
  const Fixture fixtures[] = {
      {"empty", "", 32766, 10, false},
      {"one line without LF", "hello", 32766, 10, false},
      {"ends with LF", "a\nbb\n", 32766, 10, false},
      {"last line without LF", "a\nbb\nccc", 32766, 2, false},
      {"blank lines", "\n\n\n\n\n\n", 32766, 2, false},
      {"long lines across chunks", LongLines(), 7, 2, false},
      {"long lines, word wrap", LongLines() + " some words here and there\n", 9, 2, true},
      {"many short lines", std::string(3000, '\n') + "x", 32766, 4, false},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string path = dir.Write("f.txt", f.bytes);
    TextDb t = MakeTextDb(path, f.maxLineLength, f.chunkShift, 3, 12, f.wordWrap);
    WaitComplete(*t.db);
    ExpectMatchesReference(*t.db, ParseReference(*t.parser, f.bytes), f.bytes.size());
    // Again with every chunk parsed afresh in the opposite order (continued starts included).
    t.db->DropAllChunks();
    for (std::uint64_t i = t.db->GetLineCount(); i-- > 0;) {
      LineRecord* record = nullptr;
      ASSERT_TRUE(t.db->GetLine(i, &record));
    }
    ExpectMatchesReference(*t.db, ParseReference(*t.parser, f.bytes), f.bytes.size());
  }
}

// At the largest granularity a chunk covers 2^24 lines: the one chunk of a small file holds
// the lines the file has, not room for 16 Mi records (about 1 GB), and reads back as usual.
TEST(FileLinesDbTest, CoarsestGranularityHoldsOnlyTheLinesThereAre) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + (i % 7 ? "\n" : "\tx\r\n");
  TextDb t = MakeTextDb(dir.Write("g24", bytes), 32766, 24, 2, 12);
  WaitComplete(*t.db);
  const ReferenceLines ref = ParseReference(*t.parser, bytes);
  ExpectMatchesReference(*t.db, ref, bytes.size());
  EXPECT_EQ(t.db->SeekPointCount(), 1u);
  EXPECT_EQ(t.db->CachedChunkCount(), 1u);
  EXPECT_LE(t.db->CachedRecordCapacity(), ref.lines.size());
}

// Chunks split into pieces by weight: every line and offset is that of the whole parse, whether
// the pieces are reached in order, backwards (each from a start noted by an earlier parse) or at
// random (a parse passing over the pieces before); continued starts with and without word wrap,
// a chunk of the whole file, and bytes at the end that make no character.
TEST(FileLinesDbTest, PiecesOfAChunkMatchAByteByByteParse) {
  const Fixture fixtures[] = {
      {"long lines", LongLines(), 7, 4, false},
      {"long lines, word wrap", LongLines() + " some words here and there\n", 9, 4, true},
      {"one chunk for the file", LongLines() + "\r\0\0", 7, 24, false},
      {"short lines", std::string(500, '\n') + "x\r", 32766, 6, false},
  };
  for (const Fixture& f : fixtures) {
    for (std::uint64_t weight : {1, 40, 300}) {
      SCOPED_TRACE(std::string(f.name) + ", weight " + std::to_string(weight));
      TempDir dir;
      TextDb t = MakeTextDb(dir.Write("p.txt", f.bytes), f.maxLineLength, f.chunkShift, 3, 12, f.wordWrap, weight);
      WaitComplete(*t.db);
      const ReferenceLines ref = ParseReference(*t.parser, f.bytes);
      ExpectMatchesReference(*t.db, ref, f.bytes.size());
      if (HasFatalFailure()) return;
      t.db->DropAllChunks();  // forgets the piece starts too
      std::mt19937 rng(11);
      for (int k = 0; k < 40; ++k) {
        const std::size_t i = rng() % ref.lines.size();
        if (k % 4 == 0) t.db->DropAllChunks();
        LineRecord* record = nullptr;
        ASSERT_TRUE(t.db->GetLine(i, &record)) << i;
        EXPECT_EQ(*record, ref.lines[i]) << "random " << i;
      }
      for (std::size_t i = ref.lines.size(); i-- > 0;) {
        LineRecord* record = nullptr;
        ASSERT_TRUE(t.db->GetLine(i, &record)) << i;
        EXPECT_EQ(*record, ref.lines[i]) << "backwards " << i;
      }
    }
  }
}

// Walking a file of one long line holds a bounded part of it however long the line: the cache
// keeps a few pieces of about their weight, not whole chunks of thousands of display lines.
TEST(FileLinesDbTest, CacheOfAOneLineFileStaysWithinItsPieces) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < (3u << 20); ++i) bytes += "word" + std::to_string(i) + (i % 9 ? " " : "\t");
  constexpr std::uint64_t kWeight = 64 * 1024;
  constexpr std::uint32_t kPieces = 4;
  TextDb t = MakeTextDb(dir.Write("one", bytes), 1000, 12, kPieces, 12, false, kWeight);  // a chunk: 4 MB
  WaitComplete(*t.db);
  const std::uint64_t lines = t.db->GetLineCount();
  ASSERT_GT(lines, 3000u);
  std::uint64_t most = 0;
  for (std::uint64_t i = 0; i < lines; i += 7) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(t.db->GetLine(i, &record));
    most = std::max(most, t.db->TextCacheBytes());
  }
  std::uint64_t offset = 0;
  ASSERT_TRUE(t.db->LineToOffset(lines - 1, &offset));
  most = std::max(most, t.db->TextCacheBytes());
  // A piece covers at most its weight plus one line (a byte weighs at least 3: its byte and
  // its character).
  EXPECT_LE(most, kPieces * (kWeight / 3 + 1000 + 48));
  EXPECT_EQ(offset + t.db->LineByteLength(lines - 1, nullptr), bytes.size());
}

TEST(FileLinesDbTest, EmptyFileHasNoLines) {
  TempDir dir;
  TextDb t = MakeTextDb(dir.Write("e", ""));
  WaitComplete(*t.db);
  LineRecord* record = nullptr;
  std::uint64_t offset = 99, line = 0;
  EXPECT_EQ(t.db->GetLineCount(), 0u);
  EXPECT_FALSE(t.db->GetLine(0, &record));
  EXPECT_TRUE(t.db->LineToOffset(0, &offset));
  EXPECT_EQ(offset, 0u);
  EXPECT_FALSE(t.db->FindLineForOffset(0, &line));
  EXPECT_EQ(t.db->GetProgress(), 100.0f);
}

TEST(FileLinesDbTest, ChunkOfLongLineStartsWithContinuedSeekPoint) {
  TempDir dir;
  // Line 0 is 20 characters at width 5: display lines 0..3 (the last one ends with the LF),
  // so chunk 1 (lines 2, 3) starts inside it.
  TextDb t = MakeTextDb(dir.Write("l", std::string(19, 'q') + "\nend\n"), 5, 1, 2);
  WaitComplete(*t.db);
  std::vector<SeekPoint> points = t.db->GetSeekPoints();
  ASSERT_GE(points.size(), 2u);
  EXPECT_FALSE(points[0].continued);
  EXPECT_TRUE(points[1].continued);
  EXPECT_EQ(points[1].offset, 10u);
  t.db->DropAllChunks();
  LineRecord* record = nullptr;
  ASSERT_TRUE(t.db->GetLine(3, &record));
  EXPECT_EQ(TextOf(*record), "qqqq\n");
  EXPECT_EQ(record->continued, 1);
}

TEST(FileLinesDbTest, TwoChunkCacheEvictsTheOldestOfThree) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 12; ++i) bytes += "line " + std::to_string(i) + "\n";
  TextDb t = MakeTextDb(dir.Write("c", bytes), 32766, 2, 2);  // chunks of 4 lines
  WaitComplete(*t.db);
  t.db->DropAllChunks();
  for (int round = 0; round < 3; ++round) {
    for (std::uint64_t line : {0u, 4u, 8u}) {
      LineRecord* record = nullptr;
      ASSERT_TRUE(t.db->GetLine(line + 1, &record));
      EXPECT_EQ(TextOf(*record), "line " + std::to_string(line + 1) + "\n");
      EXPECT_LE(t.db->CachedChunkCount(), 2u);
    }
  }
  // Chunks 1 and 2 are cached; chunk 0 was evicted.
  t.db->DropChunk(0);
  EXPECT_EQ(t.db->CachedChunkCount(), 2u);
  t.db->DropChunk(4);
  EXPECT_EQ(t.db->CachedChunkCount(), 1u);
  // Text cache: the bytes of the cached chunk's lines + one tree node.
  EXPECT_EQ(t.db->TextCacheBytes(), 7u + 7u + 8u + 8u + 48u);  // lines 8..11
  EXPECT_EQ(t.db->SeekPointCount(), 3u);
  EXPECT_EQ(t.db->SeekPointBytes(), 48u);
}

TEST(FileLinesDbTest, SeekPointReaddedElsewhereDropsItsChunk) {
  TempDir dir;
  TextDb t = MakeTextDb(dir.Write("s", "aa\nbb\ncc\ndd\nee\n"), 32766, 1, 4);
  WaitComplete(*t.db);
  t.db->DropAllChunks();
  LineRecord* record = nullptr;
  ASSERT_TRUE(t.db->GetLine(2, &record));
  ASSERT_EQ(t.db->CachedChunkCount(), 1u);
  t.db->AddSeekPoint(2, 6, false);  // same place: kept
  EXPECT_EQ(t.db->CachedChunkCount(), 1u);
  t.db->AddSeekPoint(3, 0, false);  // not chunk-first: ignored
  EXPECT_EQ(t.db->CachedChunkCount(), 1u);
  t.db->AddSeekPoint(2, 9, false);  // moved: the old parse is stale
  EXPECT_EQ(t.db->CachedChunkCount(), 0u);
  ASSERT_TRUE(t.db->GetLine(2, &record));
  EXPECT_EQ(TextOf(*record), "dd\n");
}

TEST(FileLinesDbTest, ThrowingAccessorsAndLogicalLines) {
  TempDir dir;
  // Width 4: "abcdefghij\n" is display lines abcd, efgh, ij\n; then "k\n".
  TextDb t = MakeTextDb(dir.Write("t", "abcdefghij\nk\n"), 4, 10, 8);
  WaitComplete(*t.db);
  ASSERT_EQ(t.db->GetLineCount(), 4u);

  EXPECT_EQ(TextOf(*GetLine(*t.db, 1)), "efgh");
  try {
    GetLine(*t.db, 4);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "runtime_error: CFileLinesDB::GetLine returned false to GetLine");
  }

  std::uint64_t last = 0;
  EXPECT_TRUE(FindLogicalLineEnd(*t.db, 0, 4, &last));
  EXPECT_EQ(last, 2u);
  EXPECT_TRUE(FindLogicalLineEnd(*t.db, 0, 2, &last));  // stops at limit - 1
  EXPECT_EQ(last, 1u);
  EXPECT_FALSE(FindLogicalLineEnd(*t.db, 3, 3, &last));
  EXPECT_EQ(last, 3u);
  try {
    FindLogicalLineEnd(*t.db, 3, 9, &last);  // line 3 has a LF, so it stops before line 4
    EXPECT_EQ(last, 3u);
    FindLogicalLineEnd(*t.db, 4, 9, &last);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "runtime_error: GetLine returned false to GetLineRange");
  }

  const LineRef single = GetLineRange(*t.db, 1, 1);
  EXPECT_TRUE(single.HoldsLock());  // the source's own record, borrowed under its lock
  EXPECT_EQ(single.get(), GetLine(*t.db, 1).get());
  const LineRef joined = GetLineRange(*t.db, 0, 2);
  EXPECT_FALSE(joined.HoldsLock());  // a record of its own
  EXPECT_EQ(TextOf(*joined), "abcdefghij\n");
  EXPECT_EQ(joined->length, 11u);
  EXPECT_EQ(joined->byteLength, 11u);
  EXPECT_EQ(joined->lastChar, 10);
  EXPECT_TRUE(joined->runs.empty());
  EXPECT_EQ(joined->Text()[joined->length], 0);

  std::unique_ptr<LineRecord> copy;
  ASSERT_TRUE(t.db->GetLineCopy(2, &copy));
  EXPECT_EQ(*copy, *GetLine(*t.db, 2));
}

// A read that fails inside a chunk (not at the end of the file) must not leave the chunk cached
// with its missing lines empty: lookups fail while the fault lasts and are right once it clears.
TEST(FileLinesDbTest, BorrowedLineKeepsItsChunkUntilReleased) {
  // The scanner thread drops chunks (a tail update, a shrunk or rotated file) whenever it holds
  // the database's lock: a record handed out must keep that from happening under its reader.
  TempDir dir;
  TextDb t = MakeTextDb(dir.Write("b", "first line\nsecond line\n"), 80, 10, 8);
  WaitComplete(*t.db);
  std::atomic<bool> dropped{false};
  std::thread dropper;
  {
    const LineRef line = GetLine(*t.db, 1);
    dropper = std::thread([&] {
      t.db->DropAllChunks();
      dropped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(dropped.load());
    EXPECT_EQ(TextOf(*line), "second line\n");  // still the cached record, not freed
  }
  dropper.join();
  EXPECT_TRUE(dropped.load());
  EXPECT_EQ(TextOf(*GetLine(*t.db, 1)), "second line\n");
}

TEST(FileLinesDbTest, ReadFailureInsideAChunkCachesNothing) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 1500; ++i) bytes += "line " + std::to_string(i) + "\n";  // ~14 KB
  TextDb t = MakeTextDb(dir.Write("r", bytes), 32766, 10, 4, 12);  // one chunk spans 3 blocks
  WaitComplete(*t.db);
  ReferenceLines ref = ParseReference(*t.parser, bytes);
  ASSERT_EQ(t.db->GetLineCount(), ref.lines.size());
  t.db->DropAllChunks();

  std::atomic<bool> faulty{true};
  t.file->SetReadFaultHook([&faulty](std::uint64_t block, ReadStage) {
    return faulty && block == 1 ? ReadFault{ReadFault::Fail, 5, 0} : ReadFault{};
  });
  const std::uint64_t line = 600;  // in chunk 0, past the 4096 bytes of block 0
  ASSERT_GT(ref.offsets[line], 4096u);
  LineRecord* record = nullptr;
  std::uint64_t offset = 0;
  EXPECT_FALSE(t.db->GetLine(line, &record));
  EXPECT_FALSE(t.db->LineToOffset(line, &offset));
  EXPECT_EQ(t.db->CachedChunkCount(), 0u);

  faulty = false;
  ASSERT_TRUE(t.db->GetLine(line, &record));
  EXPECT_EQ(*record, ref.lines[line]);
  ASSERT_TRUE(t.db->LineToOffset(line, &offset));
  EXPECT_EQ(offset, ref.offsets[line]);
}

}  // namespace
}  // namespace orvane::engine
