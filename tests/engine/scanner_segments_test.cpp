// The scan of a range cut into segments that several threads parse: the same lines, offsets and
// widest line as one parse from the start, wherever the cuts fall, and the same ending when a
// read stops or fails inside a later segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/parser_registry.h"
#include "engine/scanner_thread.h"
#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

// Segments of a few bytes and helpers even on one processor, for one test.
class SegmentedScan : public ::testing::Test {
 protected:
  void TearDown() override { SetScanSegmenting({}); }
};

struct Callback {
  int calls = 0;
  bool ok = false;
  static void Record(bool ok, void* self) {
    auto* log = static_cast<Callback*>(self);
    ++log->calls;
    log->ok = ok;
  }
};

std::string Words(std::mt19937& rng, std::size_t lines) {
  std::string s;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::uint32_t shape = rng() % 10;
    const std::size_t length = shape == 0 ? 0 : shape == 1 ? 200 + rng() % 400 : rng() % 40;
    for (std::size_t k = 0; k < length; ++k) {
      const std::uint32_t r = rng() % 30;
      s.push_back(r == 0 ? '\t' : r == 1 ? '\r' : r == 2 ? '\0' : static_cast<char>('a' + r % 26));
    }
    s += rng() % 4 == 0 ? "\r\n" : "\n";
  }
  return s;
}

TEST_F(SegmentedScan, GivesTheLinesOfOneParseWhereverTheCutsFall) {
  std::mt19937 rng(11);
  const std::string text = Words(rng, 400);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"mixed lines", text},
      {"no line feed at the end", text + "an unfinished line"},
      // Bytes that make no character after the last line feed join the line before it.
      {"NUL and CR after the last line", text + std::string(300, '\0') + "\r\r"},
      {"nothing but NUL and CR after the first line", "one\n" + std::string(5000, '\0')},
      // A line far longer than a segment (and than the line length): the segments it covers
      // have no line of their own.
      {"a long line across segments", "head\n" + std::string(9000, 'x') + "\n" + text.substr(0, 3000)},
      {"no line feed at all", std::string(7000, 'y')},
      // More bytes in one line than a short length field holds, nearly all making no character.
      {"a line of 40,000 bytes", "one\n" + std::string(40000, '\0') + "two\n" + text.substr(0, 2000)},
      {"only line feeds", std::string(3000, '\n')},
      // Lines counted whole from their control bytes, and those the parse takes over.
      {"a control byte at every position of a block", [] {
         std::string s;
         for (const char c : {'\t', '\r', '\0', '\x01'}) {
           for (std::size_t k = 0; k < 64; ++k) {
             std::string line(64 + k % 5, 'a');
             line[k] = c;
             s += line + "\n";
           }
         }
         return s;
       }()},
      {"LF CR line ends", [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "line " + std::to_string(i) + "\n\r";
         return s;
       }()},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Write("seg", c.bytes);
    for (const std::uint32_t segmentBytes : {1u, 7u, 64u, 1000u}) {
      for (const std::uint16_t maxLength : {std::uint16_t{30}, std::uint16_t{32766}}) {
        SCOPED_TRACE(std::string(c.name) + ", segments of " + std::to_string(segmentBytes) + ", line length " +
                     std::to_string(maxLength));
        SetScanSegmenting({segmentBytes, 1 + segmentBytes % 2});
        TextDb t = MakeTextDb(path, maxLength, 3, 4, 12);
        WaitComplete(*t.db);
        EXPECT_FALSE(t.db->ScanFailed());
        ExpectAllLinesMatch(*t.db, *t.parser, c.bytes);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The UTF-8 parser resets at every line feed too: escapes and sequences cut by a line feed, an
// OSC left open, colours, invalid bytes and wide characters give the same lines segmented.
TEST_F(SegmentedScan, Utf8TextGivesTheLinesOfOneParse) {
  std::mt19937 rng(5);
  const char* const pieces[] = {"caf\xC3\xA9 ", "\xE6\x97\xA5\xE6\x9C\xAC", "\x1B[31m", "\x1B[0m", "\x1B[38;5;200m",
                                "\x1B]0;title\x07", "\x1B]0;open", "\xF0\x9F\x98\x80", "\xE6\x97", "\xC0\xAF",
                                "\x80", "q\xCC\x83", "\t", "\r", "plain words ", "\xEF\xBB\xBF", "\x1B["};
  std::string bytes = "\xEF\xBB\xBF";
  for (int line = 0; line < 500; ++line) {
    const std::uint32_t count = rng() % 12;
    for (std::uint32_t k = 0; k < count; ++k) bytes += pieces[rng() % std::size(pieces)];
    if (rng() % 20 == 0) bytes += std::string(300, 'w');
    bytes += "\n";
  }
  TempDir dir;
  const std::string path = dir.Write("utf8", bytes);
  for (const std::uint32_t segmentBytes : {1u, 7u, 64u, 1000u}) {
    for (const std::uint16_t maxLength : {std::uint16_t{30}, std::uint16_t{32766}}) {
      SCOPED_TRACE("segments of " + std::to_string(segmentBytes) + ", line length " + std::to_string(maxLength));
      SetScanSegmenting({segmentBytes, 1 + segmentBytes % 2});
      ParserOptions options;
      options.maxLineLength = maxLength;
      auto parser = ParserRegistry::Create(4, options);
      ASSERT_TRUE(parser->RestartsAfterLineFeed());
      auto file = OpenTestFile(path, 12);
      CFileLinesDB db(file.get(), *parser, maxLength, 3, 4, 8);
      WaitComplete(db);
      EXPECT_FALSE(db.ScanFailed());
      ExpectAllLinesMatch(db, *parser, bytes);
      if (HasFatalFailure()) return;
    }
  }
}

// A tail rescan starts at a line inside a long line (a continued one, restarted with its carry)
// and goes on in segments over the appended bytes.
TEST_F(SegmentedScan, TailRescanOverAppendedBytes) {
  std::mt19937 rng(12);
  std::string bytes = Words(rng, 300);
  TempDir dir;
  const std::string path = dir.Write("grow", bytes);
  SetScanSegmenting({50, 2});
  TextDb t = MakeTextDb(path, 30, 3, 4, 12);
  WaitComplete(*t.db);
  const std::uint64_t before = t.db->GetLineCount();
  const std::string more = std::string(100, 'z') + "\n" + Words(rng, 200);
  dir.Append("grow", more);
  bytes += more;
  Callback log;
  ASSERT_TRUE(t.db->Rescan(before - 7, &Callback::Record, &log));
  WaitComplete(*t.db);
  EXPECT_TRUE(log.ok);
  ExpectAllLinesMatch(*t.db, *t.parser, bytes);
}

// A read that fails in a later segment fails the scan with its error; one that comes back short
// (the file ends earlier now) publishes the lines before it and nothing after.
TEST_F(SegmentedScan, ReadFaultsInALaterSegmentEndTheScanThere) {
  std::mt19937 rng(13);
  const std::string bytes = Words(rng, 2000);
  TempDir dir;
  const std::string path = dir.Write("faults", bytes);
  SetScanSegmenting({4096, 2});
  const ReferenceLines ref = ParseReference(*MakeTextParser(), bytes);
  for (const bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "failed read" : "short read");
    TextDb t = MakeTextDb(path, 32766, 3, 4, 12);
    WaitComplete(*t.db);
    t.file->SetReadFaultHook([fail](std::uint64_t block, ReadStage) {
      if (block != 6) return ReadFault{};
      return fail ? ReadFault{ReadFault::Fail, 23, 0} : ReadFault{ReadFault::Short, 0, 100};
    });
    Callback log;
    ASSERT_TRUE(t.db->Rescan(0, &Callback::Record, &log));
    WaitComplete(*t.db);
    EXPECT_EQ(log.ok, !fail);
    EXPECT_EQ(t.db->ScanFailed(), fail);
    // Every line that ends before the fault is there, and none past it.
    const std::uint64_t readEnd = 6 * 4096 + (fail ? 0 : 100);
    std::uint64_t whole = 0;
    while (whole < ref.lines.size() && ref.offsets[whole] + ref.lines[whole].byteLength <= readEnd) ++whole;
    EXPECT_EQ(t.db->GetLineCount(), whole);
  }
}

}  // namespace
}  // namespace orvane::engine
