// Standard-input capture: every byte of the input reaches the capture file, captures never
// share a file, and stopping does not wait for a writer that keeps its pipe open; both for a
// pipe that is polled and for one read by the blocking reader thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <cstdint>

#include "app/win32/stdin_capture.h"
#include "support/temp_dir.h"

namespace orvane::app::win32 {
namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until the file holds `size` bytes (the capture thread copies in the background).
bool WaitForSize(const std::string& name, std::size_t size) {
  for (int i = 0; i < 400; ++i) {
    if (ReadAll(name).size() >= size) return true;
    Sleep(10);
  }
  return false;
}

class Capture : public ::testing::TestWithParam<StdinCapture::ReadMode> {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0)); }
  void TearDown() override {
    if (writeEnd) CloseHandle(writeEnd);
  }
  void Write(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
  }

  test::TempDir dir;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
};

TEST_P(Capture, KeepsEveryByteInItsOwnFile) {
  StdinCapture capture(readEnd, dir.path().string(), GetParam());
  ASSERT_TRUE(capture.Ok());
  StdinCapture other(INVALID_HANDLE_VALUE, dir.path().string());
  ASSERT_TRUE(other.Ok());
  EXPECT_NE(capture.CaptureFileName(), other.CaptureFileName());
  const std::string name = capture.CaptureFileName();
  const std::string base = name.substr(name.find_last_of("\\/") + 1);
  EXPECT_EQ(base.rfind("_$orv", 0), 0u);
  EXPECT_EQ(base.size(), 5u + 16u + 4u);

  ASSERT_TRUE(capture.Start());
  // Bare line feeds, a NUL in the middle of a chunk and every byte value come through as sent.
  std::string bytes = "one\ntwo\n";
  bytes += std::string("a\0b", 3);
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += std::string(100000, 'x');  // more than one chunk
  Write(bytes);
  ASSERT_TRUE(WaitForSize(name, bytes.size()));
  EXPECT_EQ(ReadAll(name), bytes);
}

TEST_P(Capture, StopsWhileTheWriterKeepsThePipeOpen) {
  std::string name;
  const auto begin = std::chrono::steady_clock::now();
  {
    StdinCapture capture(readEnd, dir.path().string(), GetParam());
    ASSERT_TRUE(capture.Ok());
    name = capture.CaptureFileName();
    ASSERT_TRUE(capture.Start());
    Write("partial");
    ASSERT_TRUE(WaitForSize(name, 7));
  }  // the writer still holds its end; destruction must not hang
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  EXPECT_EQ(ReadAll(name), "partial");
  EXPECT_TRUE(DeleteFileA(name.c_str()));
}

TEST_P(Capture, AnEmptyInputLeavesAnEmptyFile) {
  StdinCapture capture(readEnd, dir.path().string(), GetParam());
  ASSERT_TRUE(capture.Ok());
  ASSERT_TRUE(capture.Start());
  CloseHandle(writeEnd);
  writeEnd = nullptr;
  Sleep(100);
  capture.Stop();
  EXPECT_EQ(ReadAll(capture.CaptureFileName()), "");
}

// The guard: the capture stops at the size cap, or where the disk would be left short, keeps
// exactly what fitted and says why; the writer then finds nobody reading.
TEST_P(Capture, StopsAtTheSizeCapOrBeforeTheDiskRunsShortAndKeepsWhatItHas) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  struct Case {
    const char* name;
    CaptureLimits limits;
    std::size_t kept;
    CaptureStop why;
  };
  CaptureLimits cap;
  cap.maxBytes = 1 * kMiB;
  cap.diskSpace = [](std::uint64_t* available, std::uint64_t* total) {
    *available = *total = std::uint64_t{1} << 40;
    return true;
  };
  // A disk of 100 MiB with 5 MiB + 300000 bytes free before the capture, less as it writes.
  std::string captureFile;
  CaptureLimits disk;
  disk.diskSpace = [&captureFile, kMiB](std::uint64_t* available, std::uint64_t* total) {
    std::error_code error;
    const std::uint64_t written = std::filesystem::file_size(captureFile, error);
    *total = 100 * kMiB;
    *available = 5 * kMiB + 300000 - (error ? 0 : std::min<std::uint64_t>(written, 5 * kMiB + 300000));
    return true;
  };
  for (const Case& c : {Case{"cap", cap, std::size_t{kMiB}, CaptureStop::kSizeCap},
                        Case{"disk", disk, std::size_t{300000}, CaptureStop::kDiskSpace}}) {
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    StdinCapture capture(reader, dir.path().string(), GetParam(), c.limits);
    ASSERT_TRUE(capture.Ok());
    captureFile = capture.CaptureFileName();
    ASSERT_TRUE(capture.Start());
    const std::string chunk(64 * 1024, 'z');
    std::thread feed([&] {
      // 2 MiB, or less once the capture has stopped reading and the pipe breaks.
      for (int i = 0; i < 32; ++i) {
        DWORD written = 0;
        if (!WriteFile(writer, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr)) break;
      }
      CloseHandle(writer);
    });
    for (int i = 0; i < 1000 && capture.StopReason() == CaptureStop::kNone; ++i) Sleep(10);
    EXPECT_EQ(capture.StopReason(), c.why) << c.name;
    capture.Stop();
    feed.join();  // the stopped capture reads no more: the writer's pipe breaks
    EXPECT_EQ(capture.BytesCaptured(), c.kept) << c.name;
    EXPECT_EQ(ReadAll(capture.CaptureFileName()).size(), c.kept) << c.name;
  }
  EXPECT_EQ(CaptureStopNotice(CaptureStop::kSizeCap, kMiB), "Capture stopped at its size cap (CaptureLimitMB), 1 MB kept");
}

INSTANTIATE_TEST_SUITE_P(ReadModes, Capture,
                         ::testing::Values(StdinCapture::ReadMode::kAuto, StdinCapture::ReadMode::kReaderThread));

}  // namespace
}  // namespace orvane::app::win32
