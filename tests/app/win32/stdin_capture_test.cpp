// Standard-input capture: every byte of the input reaches the capture file, captures never
// share a file, and stopping does not wait for a writer that keeps its pipe open; both for a
// pipe that is polled and for one read by the blocking reader thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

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

INSTANTIATE_TEST_SUITE_P(ReadModes, Capture,
                         ::testing::Values(StdinCapture::ReadMode::kAuto, StdinCapture::ReadMode::kReaderThread));

}  // namespace
}  // namespace orvane::app::win32
