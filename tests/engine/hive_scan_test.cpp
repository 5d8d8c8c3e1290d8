#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/hive_config.h"
#include "engine/hive_format.h"
#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

std::string Lines(int n, const char* tag) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(tag) + " line " + std::to_string(i) + "\twith a tab\n";
  return s;
}

// Each test gets an enabled hive in its own folder, with no minimum size; the hive is disabled
// again afterwards so the other tests of this binary scan as usual.
class HiveScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hive_ = dir_.path() / "hive";
    SetHiveFolder(HiveDir());
    SetHiveCompression(true);
    SetHiveMinimumSize(0);
    SetHiveEnabled(true);
  }
  void TearDown() override { HiveConfig::Instance().Set(HiveSettings{}); }

  std::string HiveDir() const { return hive_.string(); }
  std::uint64_t HiveFiles() const { return CountHiveFiles(HiveDir()).files; }
  std::filesystem::path OnlyHiveFile() const {
    for (const auto& e : std::filesystem::directory_iterator(hive_)) return e.path();
    return {};
  }
  std::uint64_t ScanOnce(const std::string& path, std::uint32_t chunkShift = 4,
                         std::uint16_t width = 32766) {
    TextDb t = MakeTextDb(path, width, chunkShift);
    WaitComplete(*t.db);
    return t.db->GetLineCount();
  }

  TempDir dir_;
  std::filesystem::path hive_;
};

TEST_F(HiveScanTest, SecondOpenTakesTheIndexFromTheHive) {
  const std::string bytes = Lines(1000, "a");
  const std::string path = dir_.Write("log", bytes);
  EXPECT_EQ(ScanOnce(path), 1000u);
  ASSERT_EQ(HiveFiles(), 1u);

  // The stored index serves the second open: every line reads back as a fresh parse gives it.
  {
    TextDb t = MakeTextDb(path, 32766, 4);
    WaitComplete(*t.db);
    ReferenceLines ref = ParseReference(*t.parser, bytes);
    ASSERT_EQ(t.db->GetLineCount(), ref.lines.size());
    for (std::uint64_t i = 0; i < ref.lines.size(); i += 37) {
      LineRecord* r = nullptr;
      ASSERT_TRUE(t.db->GetLine(i, &r));
      EXPECT_EQ(*r, ref.lines[i]);
    }
  }
  // Proof that no scan happened: an index edited to claim one line less is believed.
  HiveContents c;
  ASSERT_TRUE(ReadHiveFile(OnlyHiveFile().string(), &c));
  c.lineCount -= 1;
  ASSERT_TRUE(WriteHiveFile(OnlyHiveFile().string(), c, false));
  EXPECT_EQ(ScanOnce(path), 999u);
}

TEST_F(HiveScanTest, AppendedFileIsScannedAndItsIndexRewritten) {
  const std::string path = dir_.Write("log", Lines(300, "a"));
  ASSERT_EQ(ScanOnce(path), 300u);
  HiveContents before;
  ASSERT_TRUE(ReadHiveFile(OnlyHiveFile().string(), &before));
  dir_.Append("log", Lines(50, "b"));
  EXPECT_EQ(ScanOnce(path), 350u);
  HiveContents after;
  ASSERT_TRUE(ReadHiveFile(OnlyHiveFile().string(), &after));
  EXPECT_EQ(after.lineCount, 350u);
  EXPECT_GT(after.source.size, before.source.size);
  EXPECT_EQ(HiveFiles(), 1u);  // same key: replaced, not added
}

TEST_F(HiveScanTest, LineShapingParametersSelectAnotherFile) {
  const std::string path = dir_.Write("log", Lines(200, "a"));
  ScanOnce(path, 4, 32766);
  ScanOnce(path, 5, 32766);  // granularity
  ScanOnce(path, 4, 30);     // wrap width
  EXPECT_EQ(HiveFiles(), 3u);
}

TEST_F(HiveScanTest, OnlyFilesLargerThanTheMinimumAreStored) {
  const std::string bytes = Lines(100, "a");
  const std::string path = dir_.Write("log", bytes);
  SetHiveMinimumSize(bytes.size());
  ScanOnce(path);
  EXPECT_EQ(HiveFiles(), 0u);
  SetHiveMinimumSize(bytes.size() - 1);
  ScanOnce(path);
  EXPECT_EQ(HiveFiles(), 1u);
}

TEST_F(HiveScanTest, DamagedOrForeignIndexMeansScan) {
  const std::string bytes = Lines(500, "a");
  const std::string path = dir_.Write("log", bytes);
  ASSERT_EQ(ScanOnce(path), 500u);
  const std::string hiveFile = OnlyHiveFile().string();
  HiveContents good;
  ASSERT_TRUE(ReadHiveFile(hiveFile, &good));

  // Truncated file.
  std::filesystem::resize_file(hiveFile, std::filesystem::file_size(hiveFile) - 3);
  EXPECT_EQ(ScanOnce(path), 500u);
  // An index that claims more lines than its seek points can reach.
  HiveContents lying = good;
  lying.lineCount = (lying.offsets.size() << 4) + 1;
  ASSERT_TRUE(WriteHiveFile(hiveFile, lying, false));
  EXPECT_EQ(ScanOnce(path), 500u);
  // Garbage.
  dir_.Write("hive/" + OnlyHiveFile().filename().string(), std::string(1000, 'x'));
  EXPECT_EQ(ScanOnce(path), 500u);
}

TEST_F(HiveScanTest, DisabledHiveNeitherReadsNorWrites) {
  SetHiveEnabled(false);
  const std::string path = dir_.Write("log", Lines(100, "a"));
  ScanOnce(path);
  EXPECT_EQ(HiveFiles(), 0u);
}

// A file that grows after a rescan was asked for, before the scanner made its own reader: the
// scan stops at the size recorded by the rescan, so its index covers part of the file only and
// must not be stored under the identity of the grown file (the next open would believe it).
TEST_F(HiveScanTest, IndexOfPartOfAGrownFileIsNotStored) {
  const std::string path = dir_.Write("log", Lines(300, "a"));
  TextDb t = MakeTextDb(path, 32766, 4);
  WaitComplete(*t.db);
  // The scanner clones the database's reader under the reader's lock: holding it keeps the
  // clone from being made until the file has grown. Both locks are taken in the program's own
  // order, the database's first.
  t.db->Lock();
  {
    BlockFile::LockGuard hold(*t.file);
    EXPECT_TRUE(t.db->Rescan(0));
    dir_.Append("log", Lines(50, "b"));
  }
  t.db->Unlock();
  WaitComplete(*t.db);
  EXPECT_EQ(t.db->GetLineCount(), 300u);
  EXPECT_EQ(ScanOnce(path), 350u);
}

}  // namespace
}  // namespace orvane::engine
