/*
 * Tests the on-disk index file that stores a file's seek points. The file name is built from the
 * file's identity and the parameters that shape lines. The contents are a 48-byte header, 8 bytes
 * per seek-point offset and one flag bit per point packed into bytes. The tests serialize and
 * parse that layout, reject damaged bytes, write through temporaries that are renamed into place,
 * compute sizes, clean up stale temporaries, race two writers, and count and delete index files in
 * a folder.
 */
#include "engine/hive_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

// Builds n seek points 60000 bytes apart, with points 1, 4, 7 and so on marked continued. The
// other fields only need to survive a round trip.
HiveContents Sample(std::size_t n) {
  HiveContents c;
  c.source = {0x0102030405060708ull, 0x1112131415161718ull, 1ull << 40};
  c.lineCount = n * 1024 - 3;
  c.widestLine = 812;
  c.averageLineLength = 61.25;
  for (std::size_t i = 0; i < n; ++i) {
    c.offsets.push_back(i * 60000);
    c.continued.push_back(i % 3 == 1);
  }
  return c;
}

TEST(HiveKey, NameIsTheNineteenKeyBytesInHex) {
  platform::FileInformation info;
  info.fileIndex = 0x0000000A12345678ull;
  info.volumeSerial = 0xDEADBEEF;
  const HiveKey key = MakeHiveKey(info, 8, 32766, 2, 10);
  // index high, index low, serial (all little-endian), tab, parser, shift, width, version 5.
  EXPECT_EQ(key.FileName(), "0a000000" "78563412" "efbeadde" "08" "02" "0a" "fe7f" "0500" ".ORV");
  // 19 key bytes give 38 hex digits, plus the 4-character extension.
  EXPECT_EQ(key.FileName().size(), 38u + 4u);
}

TEST(HiveKey, EveryLineShapingParameterSelectsAnotherFile) {
  platform::FileInformation info;
  info.fileIndex = 77;
  const std::string base = MakeHiveKey(info, 8, 200, 0, 10).FileName();
  EXPECT_NE(MakeHiveKey(info, 4, 200, 0, 10).FileName(), base);   // tab size
  EXPECT_NE(MakeHiveKey(info, 8, 120, 0, 10).FileName(), base);   // wrap width
  EXPECT_NE(MakeHiveKey(info, 8, 200, 3, 10).FileName(), base);   // parser
  EXPECT_NE(MakeHiveKey(info, 8, 200, 0, 12).FileName(), base);   // granularity
  info.fileIndex = 78;
  EXPECT_NE(MakeHiveKey(info, 8, 200, 0, 10).FileName(), base);   // another file
}

TEST(HiveFile, LayoutOfNineSeekPoints) {
  const HiveContents c = Sample(9);
  const auto bytes = SerializeHive(c);
  // 9 offsets take 72 bytes and 9 flag bits round up to 2 bytes.
  ASSERT_EQ(bytes.size(), 48u + 8 * 9 + 2);
  // The first byte holds the low byte of the seek-point count.
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[4], 0x08);   // creation time, low byte first
  EXPECT_EQ(bytes[11], 0x01);
  EXPECT_EQ(bytes[48 + 8], 0x60);  // offset 1 = 60000 = 0xEA60
  EXPECT_EQ(bytes[48 + 9], 0xEA);
  // Flags: seek points 1, 4, 7 are continued -> bits 1, 4, 7 of byte 0; byte 1 holds point 8.
  EXPECT_EQ(bytes[48 + 72], 0x92);
  EXPECT_EQ(bytes[48 + 73], 0x00);
  HiveContents back;
  ASSERT_TRUE(ParseHive(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back, c);
}

TEST(HiveFile, DamagedContentsAreRejected) {
  const auto good = SerializeHive(Sample(9));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case breaks exactly one rule: the total length, the count against the data that follows,
  // a flag beyond the last point, or the order of offsets.
  cases.push_back({"empty", {}});
  cases.push_back({"truncated header", {good.begin(), good.begin() + 20}});
  cases.push_back({"truncated flags", {good.begin(), good.end() - 1}});
  auto extended = good;
  extended.push_back(0);
  cases.push_back({"extended", extended});
  auto absurd = good;
  absurd[0] = absurd[1] = absurd[2] = absurd[3] = 0xFF;  // N = 4 billion
  cases.push_back({"absurd N", absurd});
  auto stray = good;
  // Bit 1 of flag byte 1 would be point 9, but only points 0 to 8 exist.
  stray[48 + 73] = 0x02;  // a flag bit past N (point 9 of 9)
  cases.push_back({"flag past N", stray});
  auto backwards = good;
  // Zeroing the low three bytes of offset 2 (120000) leaves 0, which is below offset 1 (60000).
  backwards[48 + 16] = 0;  // offset 2 below offset 1
  backwards[48 + 17] = 0;
  backwards[48 + 18] = 0;
  cases.push_back({"offsets decrease", backwards});
  for (const auto& c : cases) {
    HiveContents out;
    EXPECT_FALSE(ParseHive(c.bytes.data(), c.bytes.size(), &out)) << c.what;
  }
}

TEST(HiveFile, WriteReadRoundTripAndGarbageOnDisk) {
  test::TempDir dir;
  const std::string path = dir.File("a.ORV");
  const HiveContents c = Sample(100);
  ASSERT_TRUE(WriteHiveFile(path, c, true));
  HiveContents back;
  ASSERT_TRUE(ReadHiveFile(path, &back));
  EXPECT_EQ(back, c);
  // Only the final file remains: no temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  dir.Write("garbage.ORV", std::string(4000, '\xFF'));
  EXPECT_FALSE(ReadHiveFile(dir.File("garbage.ORV"), &back));
  EXPECT_FALSE(ReadHiveFile(dir.File("missing.ORV"), &back));
  // Writing into a folder that does not exist fails cleanly.
  EXPECT_FALSE(WriteHiveFile(dir.File("no/such/folder/x.ORV"), c, false));
}

TEST(HiveFile, SeekPointCountMustFitItsThirtyTwoBitField) {
  struct Case {
    std::uint64_t points;
    bool fits;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {0, true, 48},
      {9, true, 48 + 72 + 2},
      {0xFFFFFFFFull, true, 48 + 8 * 0xFFFFFFFFull + 0x20000000ull},
      {0x100000000ull, false, 0},
      {~0ull, false, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t bytes = 0;
    EXPECT_EQ(HiveFileBytes(c.points, &bytes), c.fits) << c.points;
    if (c.fits) {
      EXPECT_EQ(bytes, c.bytes) << c.points;
    }
  }
}

TEST(HiveFile, WritingDeletesOnlyTemporariesLeftByACrash) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  // A temporary is named after its final file plus ".ORV." and 20 hex digits and ".tmp". Only such
  // names are candidates for deletion, and of those only the two-hour-old one is removed.
  const std::string stale = "0123456789abcdef0123456789abcdef012345.ORV.000012340000567800ab.tmp";
  const std::string live = "0123456789abcdef0123456789abcdef012345.ORV.000012340000567800ac.tmp";
  // These names are old but do not match the temporary pattern, so they must all survive.
  const std::string keep[] = {"notes.tmp", "x.txt.000012340000567800ab.tmp", "old.ORV",
                              "a.ORV.short.tmp"};
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const std::string& name : keep) {
    dir.Write(name, "keep");
    fs::last_write_time(dir.path() / name, old);
  }
  dir.Write(stale, "partial");
  fs::last_write_time(dir.path() / stale, old);
  dir.Write(live, "being written");  // a live writer's file: just now

  ASSERT_TRUE(WriteHiveFile(dir.File("b.ORV"), Sample(5), false));
  EXPECT_FALSE(fs::exists(dir.path() / stale));
  EXPECT_TRUE(fs::exists(dir.path() / live));
  for (const std::string& name : keep) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

TEST(HiveFile, ConcurrentWritersNeverLeaveAMixedFile) {
  test::TempDir dir;
  const std::string path = dir.File("shared.ORV");
  const HiveContents a = Sample(3000), b = Sample(7);
  std::thread t1([&] { for (int i = 0; i < 30; ++i) WriteHiveFile(path, a, false); });
  std::thread t2([&] { for (int i = 0; i < 30; ++i) WriteHiveFile(path, b, false); });
  // Reads may fail while a write is under way, but any read that succeeds must return one whole
  // sample.
  for (int i = 0; i < 60; ++i) {
    HiveContents r;
    if (ReadHiveFile(path, &r)) {
      EXPECT_TRUE(r == a || r == b);
    }
  }
  t1.join();
  t2.join();
  HiveContents r;
  ASSERT_TRUE(ReadHiveFile(path, &r));
  EXPECT_TRUE(r == a || r == b);
}

TEST(HiveFolder, CountsAndDeletesOnlyIndexFiles) {
  test::TempDir dir;
  dir.Write("0000.ORV", "12345");
  // The extension is matched without regard to case, so both files count, giving 5 + 3 = 8 bytes.
  // The bare name "ORV" has no extension and does not count.
  dir.Write("1111.orv", "123");
  dir.Write("notes.txt", "keep me");
  dir.Write("ORV", "keep me too");
  const HiveFolderStats s = CountHiveFiles(dir.path().string());
  EXPECT_EQ(s.files, 2u);
  EXPECT_EQ(s.bytes, 8u);
  EXPECT_EQ(DeleteHiveFiles(dir.path().string()), 2u);
  EXPECT_EQ(CountHiveFiles(dir.path().string()).files, 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.txt"));
  // A folder that does not exist counts as empty instead of failing.
  EXPECT_EQ(CountHiveFiles(dir.File("missing")).files, 0u);
}

}  // namespace
}  // namespace orvane::engine
