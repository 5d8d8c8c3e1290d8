// The line database over one long wrapped line: chunks that start inside it are parsed from their
// own seek point (with the state the scan recorded there), a seek point whose state is unknown
// falls back to the line's beginning, and a tail rescan restarts inside the line.
#include <gtest/gtest.h>

#include <string>

#include "engine/file_lines_db.h"
#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

// One line of words and tabs, so that word wrap moves words and cuts tabs at the wrap column.
std::string OneLongLine(std::size_t words) {
  std::string s;
  for (std::size_t i = 0; i < words; ++i) {
    s += std::string(1 + i * 7 % 6, static_cast<char>('a' + i % 26));
    s += (i % 3 == 0) ? "\t" : (i % 5 == 0) ? "\r " : " ";
  }
  return s;
}

// Every line and offset, reading the chunks last to first.
void ExpectLinesBackwards(CFileLinesDB& db, const ReferenceLines& ref) {
  ASSERT_EQ(db.GetLineCount(), ref.lines.size());
  for (std::size_t i = ref.lines.size(); i-- > 0;) {
    LineRecord* record = nullptr;
    ASSERT_TRUE(db.GetLine(i, &record)) << "line " << i;
    ASSERT_EQ(*record, ref.lines[i]) << "line " << i << ": '" << TextOf(*record) << "' vs '"
                                     << TextOf(ref.lines[i]) << "'";
    std::uint64_t offset = 0;
    ASSERT_TRUE(db.LineToOffset(i, &offset));
    ASSERT_EQ(offset, ref.offsets[i]) << "line " << i;
  }
}

TEST(LongLineDbTest, ChunksInsideOneLineMatchTheFullParse) {
  const std::string bytes = OneLongLine(400);
  TempDir dir;
  const std::string path = dir.Write("one", bytes);
  for (bool wordWrap : {false, true}) {
    SCOPED_TRACE(wordWrap ? "word wrap" : "plain wrap");
    TextDb t = MakeTextDb(path, 7, 2, 3, 12, wordWrap);
    WaitComplete(*t.db);
    const ReferenceLines ref = ParseReference(*t.parser, bytes);
    ASSERT_GT(ref.lines.size(), 100u);
    ExpectLinesBackwards(*t.db, ref);

    // The same seek points without their state (as an index read from a hive file has them):
    // chunks walk back to the line's beginning and still give the same lines.
    const std::vector<SeekPoint> points = t.db->GetSeekPoints();
    for (std::size_t c = 0; c < points.size(); ++c)
      t.db->AddSeekPoint(c << 2, points[c].offset, points[c].continued);
    t.db->DropAllChunks();
    ExpectLinesBackwards(*t.db, ref);
  }
}

TEST(LongLineDbTest, TailRescanRestartsInsideTheLongLine) {
  std::string bytes = "first\n" + OneLongLine(200);
  TempDir dir;
  const std::string path = dir.Write("grow", bytes);
  TextDb t = MakeTextDb(path, 9, 3, 4, 12, true);
  WaitComplete(*t.db);
  const std::uint64_t before = t.db->GetLineCount();
  bool continued = false;
  t.db->LineByteLength(before - 30, &continued);
  ASSERT_TRUE(continued);  // the rescan starts inside the line

  const std::string more = OneLongLine(50) + "\nlast\tline\n";
  dir.Append("grow", more);
  bytes += more;
  ASSERT_TRUE(t.db->Rescan(before - 30));
  WaitComplete(*t.db);
  ASSERT_FALSE(t.db->ScanFailed());
  ExpectLinesBackwards(*t.db, ParseReference(*t.parser, bytes));
}

}  // namespace
}  // namespace orvane::engine
