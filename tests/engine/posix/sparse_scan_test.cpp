// A line covering more than 4 GiB of bytes that make no character (a zero-filled disk image or
// preallocated log): the scanner's seek points past it and the lines read back there must be
// exact. The file is sparse, so the test needs no disk space; where the file system cannot make
// sparse files it is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "engine/line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

bool WriteAt(int fd, std::string_view bytes, std::uint64_t offset) {
  return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
         static_cast<ssize_t>(bytes.size());
}

TEST(SparseScan, SeekPointsStayExactPastFourGiBOfZeros) {
  test::TempDir dir;
  const std::string path = dir.File("image");
  // "a\n", zeros up to 4 GiB + 64, then "b\nc\n": the zeros are counted with the b.
  const std::uint64_t tailAt = (std::uint64_t{1} << 32) + 64;
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool made = ftruncate(fd, static_cast<off_t>(tailAt)) == 0 && WriteAt(fd, "a\n", 0) &&
                    WriteAt(fd, "b\nc\n", tailAt);
  struct stat st {};
  const bool sparse = made && fstat(fd, &st) == 0 && st.st_blocks * 512 < 16 * 1024 * 1024;
  close(fd);
  if (!sparse) GTEST_SKIP() << "no sparse file here";

  TextDb t;
  t.file = OpenTestFile(path, 20, 8 * 1024 * 1024);
  t.parser = MakeTextParser();
  t.db = std::make_unique<CFileLinesDB>(t.file.get(), *t.parser, 32766, 0, 4, 8);  // a chunk per line
  WaitComplete(*t.db);
  ASSERT_FALSE(t.db->ScanFailed());

  ASSERT_EQ(t.db->GetLineCount(), 3u);
  const std::vector<SeekPoint> points = t.db->GetSeekPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1].offset, 2u);
  EXPECT_EQ(points[2].offset, tailAt + 2);
  std::uint64_t offset = 0;
  ASSERT_TRUE(t.db->LineToOffset(2, &offset));
  EXPECT_EQ(offset, tailAt + 2);
  LineRecord* last = nullptr;
  ASSERT_TRUE(t.db->GetLine(2, &last));
  EXPECT_EQ(TextOf(*last), "c\n");
  EXPECT_EQ(offset + last->byteLength, tailAt + 4);  // the lines cover the file exactly
}

}  // namespace
}  // namespace orvane::engine
