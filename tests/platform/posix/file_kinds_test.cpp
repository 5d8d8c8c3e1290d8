// The file reader opens nothing that is not a regular file, and never waits to find out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/error_text.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

TEST(FileKinds, DevicesAndFifosAreRefusedWithoutBlocking) {
  test::TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    for (const bool noBuffering : {false, true}) {
      auto opening = std::async(std::launch::async, [&] {
        ReadOnlyFile file;
        std::uint32_t error = 0;
        const bool opened = file.Open(name, OpenFlags{false, noBuffering, false}, &error);
        return std::make_pair(opened, error);
      });
      if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Blocked in open: a writer lets it go, so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        opening.wait();
        ::close(writer);
        FAIL() << "opening blocked";
      }
      const auto [opened, error] = opening.get();
      EXPECT_FALSE(opened);
      EXPECT_EQ(error, kErrorNotAFile);
    }
  }
  EXPECT_NE(ErrorText(kErrorNotAFile).find("pipe it in"), std::string::npos);
}

}  // namespace
}  // namespace orvane::platform
