// Cache residency: a file just written is in the system cache; ranges past its end, empty
// ranges and a file that shrank under the question are not.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/file_residency.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

TEST(FileResidency, WrittenBytesAreCachedAndNothingPastTheEndIs) {
  test::TempDir dir;
  const std::uint64_t size = 3 * 4096 + 100;
  const std::string path = dir.Write("cached", std::string(size, 'x'));
  ReadOnlyFile file;
  std::uint32_t error = 0;
  ASSERT_TRUE(file.Open(path, OpenFlags{}, &error));
  struct Case {
    std::uint64_t offset, length;
    bool cached;
  };
  const Case cases[] = {
      {0, size, true},  {4097, 5000, true},     {size - 1, 1, true},
      {0, 0, false},    {0, size + 1, false},   {size, 1, false},
      {size + 4096, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RangeInSystemCache(file, c.offset, c.length), c.cached) << c.offset << " +" << c.length;
  // The file shrinks: the question is about the file as it is now.
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  EXPECT_FALSE(RangeInSystemCache(file, 0, size));
  EXPECT_TRUE(RangeInSystemCache(file, 0, 4096));
  EXPECT_FALSE(RangeInSystemCache(ReadOnlyFile{}, 0, 1));
}

}  // namespace
}  // namespace orvane::platform
