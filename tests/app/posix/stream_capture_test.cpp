// Captures of streams: which names are streams, and the limits that keep a capture from
// filling the disk.
#include "app/posix/stream_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/posix/stream_source.h"
#include "support/temp_dir.h"

namespace orvane::app::posix {
namespace {

constexpr std::uint64_t kMiB = 1 << 20, kGiB = std::uint64_t{1} << 30;

TEST(StreamSource, PipesFifosAndFilesWithoutASizeAreStreams) {
  test::TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  struct Case {
    std::string name;
    bool stream;
  };
  const Case cases[] = {
      {fifo, true},                                                  // nobody writes yet: no wait
      {"/dev/fd/" + std::to_string(pipeFds[0]), true},               // a shell's <(command)
      {"/proc/self/status", true},                                   // size 0, yet content
      {dir.Write("empty.txt", ""), false},                           // really empty: a file
      {dir.Write("text.txt", "some text\n"), false},
      {"/dev/null", false},                                          // devices: the reader says no
      {(dir.path() / "missing").string(), false},
      {dir.path().string(), false},
  };
  for (const Case& c : cases) {
    int fd = -1;
    EXPECT_EQ(OpenStreamSource(c.name, &fd), c.stream) << c.name;
    EXPECT_EQ(fd >= 0, c.stream) << c.name;
    if (fd >= 0) ::close(fd);
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(StreamCapture, LeavesFivePercentOrOneGibibyteFree) {
  EXPECT_EQ(CaptureRoom(50 * kMiB, 100 * kMiB), 45 * kMiB);        // 5 % of a small disk
  EXPECT_EQ(CaptureRoom(500 * kGiB, 1000 * kGiB), 499 * kGiB);     // 1 GiB of a big one
  EXPECT_EQ(CaptureRoom(4 * kMiB, 100 * kMiB), 0u);                // already short
}

// Writes 3 MiB into a pipe and captures it under the given limits.
struct Limited {
  std::uint64_t fileSize = 0, captured = 0;
  CaptureStop reason = CaptureStop::kNone;
  bool writerSawTheEnd = false;
};

Limited CaptureThreeMiB(const CaptureLimits& limits) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  Limited result;
  StreamCapture capture;
  std::string error;
  EXPECT_TRUE(capture.Start(fds[0], limits, &error)) << error;
  ::close(fds[0]);
  std::thread writer([&] {
    const std::string chunk(64 * 1024, 'x');
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < 48; ++i)
      if (::write(fds[1], chunk.data(), chunk.size()) < 0) {
        result.writerSawTheEnd = true;
        break;
      }
    ::close(fds[1]);
  });
  writer.join();
  for (int i = 0; i < 5000 && !capture.InputEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  result.fileSize = std::filesystem::file_size(capture.FileName());
  result.captured = capture.BytesCaptured();
  result.reason = capture.StopReason();
  return result;
}

TEST(StreamCapture, StopsAtTheSizeCapOrBeforeTheDiskRunsShortAndKeepsWhatItHas) {
  test::TempDir dir;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  CaptureLimits cap;
  cap.maxBytes = kMiB;
  Limited capped = CaptureThreeMiB(cap);
  EXPECT_EQ(capped.reason, CaptureStop::kSizeCap);
  EXPECT_EQ(capped.fileSize, kMiB);
  EXPECT_EQ(capped.captured, kMiB);
  EXPECT_TRUE(capped.writerSawTheEnd);

  // A disk of 100 MiB with 6.5 MiB free before the capture, less as it writes: 1.5 MiB fit.
  CaptureLimits disk;
  disk.diskSpace = [&](std::uint64_t* available, std::uint64_t* total) {
    std::uint64_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) written += entry.file_size();
    *total = 100 * kMiB;
    *available = 13 * kMiB / 2 - std::min(written, 13 * kMiB / 2);
    return true;
  };
  Limited full = CaptureThreeMiB(disk);
  EXPECT_EQ(full.reason, CaptureStop::kDiskSpace);
  EXPECT_EQ(full.fileSize, 3 * kMiB / 2);
  EXPECT_EQ(full.captured, 3 * kMiB / 2);
  EXPECT_TRUE(full.writerSawTheEnd);

  Limited all = CaptureThreeMiB(CaptureLimits{});
  EXPECT_EQ(all.reason, CaptureStop::kNone);
  EXPECT_EQ(all.fileSize, 3 * kMiB);
  ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace orvane::app::posix
