// The index file writer under failures injected below the platform seam: the temporary file
// cannot be created, the disk fills up, closing reports a deferred error, the rename fails.
// Each must report the failure, keep the previous index readable and unchanged, and leave no
// temporary file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/hive_format.h"
#include "platform/posix/write_faults.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

namespace fs = std::filesystem;
using test::WriteFaults;

HiveContents Sample(std::size_t n, std::uint64_t lines) {
  HiveContents c;
  c.source = {7, 9, 1ull << 30};
  c.lineCount = lines;
  c.widestLine = 80;
  c.averageLineLength = 40.5;
  for (std::size_t i = 0; i < n; ++i) {
    c.offsets.push_back(i * 4096);
    c.continued.push_back(i % 2);
  }
  return c;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HiveWriteFaults, FailedWriteKeepsTheOldIndexAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    WriteFaults::Faults faults;
  };
  const Case cases[] = {
      {"temporary cannot be created", {.createErrno = EACCES}},
      {"disk full at the first write", {.writeErrno = ENOSPC}},
      {"disk full half-way", {.writeErrno = ENOSPC, .writeBudget = 100}},
      {"close reports a deferred error", {.closeErrno = EIO}},
      {"rename fails", {.renameErrno = EACCES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("a.ORV");
    const HiveContents old = Sample(50, 1000);
    ASSERT_TRUE(WriteHiveFile(path, old, false));
    const std::string before = Bytes(path);
    {
      WriteFaults faults(c.faults);
      EXPECT_FALSE(WriteHiveFile(path, Sample(300, 7000), false));
    }
    EXPECT_EQ(Bytes(path), before);
    HiveContents back;
    ASSERT_TRUE(ReadHiveFile(path, &back));
    EXPECT_EQ(back, old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no temporary left
  }
}

}  // namespace
}  // namespace orvane::engine
