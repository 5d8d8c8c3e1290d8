#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/error_text.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

using test::PatternBytes;
using test::TempDir;

TEST(ReadOnlyFile, ReadsAtOffsetsWithEveryFlagCombination) {
  TempDir dir;
  const std::string content = PatternBytes(0, 3 * 4096 + 100);
  const std::string path = dir.Write("data.bin", content);
  for (int bits = 0; bits < 8; ++bits) {
    OpenFlags flags{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    SCOPED_TRACE(bits);
    ReadOnlyFile f;
    std::uint32_t err = 1;
    ASSERT_TRUE(f.Open(path, flags, &err));
    EXPECT_EQ(err, 0u);
    std::uint64_t size = 0;
    ASSERT_TRUE(f.GetSize(&size, &err));
    EXPECT_EQ(size, content.size());
    // Aligned reads work with or without the system cache; the last one is short.
    alignas(kDirectIoAlignment) static char buf[2 * 4096];
    std::uint32_t got = 0;
    ASSERT_TRUE(f.ReadAt(4096, buf, 4096, &got, &err));
    ASSERT_EQ(got, 4096u);
    EXPECT_EQ(std::string(buf, got), content.substr(4096, 4096));
    ASSERT_TRUE(f.ReadAt(3 * 4096, buf, 8192, &got, &err));
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(std::string(buf, got), content.substr(3 * 4096));
    ASSERT_TRUE(f.ReadAt(4 * 4096, buf, 4096, &got, &err));
    EXPECT_EQ(got, 0u);
  }
}

TEST(ReadOnlyFile, OpenFailureReportsSystemError) {
  TempDir dir;
  ReadOnlyFile f;
  std::uint32_t err = 0;
  EXPECT_FALSE(f.Open(dir.File("missing.txt"), {}, &err));
  EXPECT_NE(err, 0u);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(ErrorText(err).empty());
  EXPECT_NE(ErrorText(err).back(), '\n');
}

TEST(ReadOnlyFile, OpensNonAsciiNames) {
  TempDir dir;
  const std::string path = dir.Write("d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC.log", "x\n");
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {}, &err)) << ErrorText(err);
}

TEST(ReadOnlyFile, SeesGrowthAndIdentity) {
  TempDir dir;
  const std::string path = dir.Write("grow.log", "one\n");
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {}, &err));
  FileInformation a, b;
  ASSERT_TRUE(f.GetInformation(&a));
  EXPECT_EQ(a.size, 4u);
  const FileTime now = CurrentFileTime();
  // Within a day of now: the epoch conversion is right.
  EXPECT_LT(a.lastWriteTime > now ? a.lastWriteTime - now : now - a.lastWriteTime,
            864000000000ull);
  ASSERT_TRUE(f.GetInformation(&b));
  EXPECT_EQ(a.creationTime, b.creationTime);  // stable while the file is unchanged
  dir.Append("grow.log", "two\n");
  std::uint64_t size = 0;
  ASSERT_TRUE(f.GetSize(&size, &err));
  EXPECT_EQ(size, 8u);
  ASSERT_TRUE(f.GetInformation(&b));
  EXPECT_EQ(a.fileIndex, b.fileIndex);
  EXPECT_EQ(a.volumeSerial, b.volumeSerial);
  EXPECT_EQ(b.size, 8u);

  ReadOnlyFile other;
  ASSERT_TRUE(other.Open(dir.Write("other.log", "x"), {}, &err));
  FileInformation c;
  ASSERT_TRUE(other.GetInformation(&c));
  EXPECT_NE(c.fileIndex, a.fileIndex);
}

// The file is shared for writing: another writer may keep changing it while we read.
TEST(ReadOnlyFile, SharesWithWriters) {
  TempDir dir;
  const std::string path = dir.Write("shared.log", "abc");
  ReadOnlyFile f;
  std::uint32_t err = 0;
  ASSERT_TRUE(f.Open(path, {}, &err));
  std::ofstream w(dir.path() / "shared.log", std::ios::binary | std::ios::app);
  ASSERT_TRUE(w.good());
  w << "def";
  w.flush();
  char buf[8];
  std::uint32_t got = 0;
  ASSERT_TRUE(f.ReadAt(0, buf, 8, &got, &err));
  EXPECT_EQ(std::string(buf, got), "abcdef");
}

}  // namespace
}  // namespace orvane::platform

namespace orvane::platform {
namespace {

// Positions past 4 GiB, with and without the 64-bit positioning call (on Windows the fallback
// moves the file pointer in 1 GiB steps, and refuses, as Windows does and Wine does not, a move
// past 4 GiB without the high word). The file is sparse, so this costs no disk space.
TEST(ReadOnlyFile, ReadsBeyondFourGigabytesEitherWayOfPositioning) {
  test::TempDir dir;
  const auto path = dir.path() / "sparse.bin";
  const std::uint64_t offsets[] = {0x40000000ull, 0x80000000ull, 0x100000001ull, 0x100000000ull + 8191};
  {
    std::fstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
    for (std::uint64_t off : offsets) {
      out.seekp(static_cast<std::streamoff>(off));
      out.put(static_cast<char>(off % 251));
    }
    ASSERT_TRUE(out.good());
  }
  for (bool stepped : {false, true}) {
    SCOPED_TRACE(stepped);
    ForceSteppedFilePositioning(stepped);
    ReadOnlyFile f;
    std::uint32_t err = 0;
    ASSERT_TRUE(f.Open(dir.File("sparse.bin"), {}, &err));
    for (std::uint64_t off : offsets) {
      char c = 0;
      std::uint32_t got = 0;
      ASSERT_TRUE(f.ReadAt(off, &c, 1, &got, &err));
      ASSERT_EQ(got, 1u);
      EXPECT_EQ(c, static_cast<char>(off % 251)) << off;
    }
  }
  ForceSteppedFilePositioning(false);
}

}  // namespace
}  // namespace orvane::platform
