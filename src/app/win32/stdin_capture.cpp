#include "app/win32/stdin_capture.h"

#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_ops.h"
#include "platform/thread.h"

namespace orvane::app::win32 {

namespace {

constexpr DWORD kChunkBytes = 64 * 1024;
constexpr DWORD kIdleMs = 250;     // pause between drains
constexpr DWORD kPollMs = 50;      // a pipe with nothing waiting is asked again this often
constexpr int kNameAttempts = 100;
constexpr char kNameAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string TempFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  if (length == 0 || length > MAX_PATH) return ".\\";
  return buffer;
}

}  // namespace

// Input that cannot be asked how much is waiting (a pipe the system cannot peek) is read by a
// detached thread that blocks in the reads and hands the bytes over here. It may stay blocked
// until the process ends, so it owns its own handle and shares only this state.
struct StdinCapture::ReaderState {
  std::mutex lock;
  std::string bytes;   // read, not yet written to the file; guarded by lock
  bool ended = false;  // the input ended or failed; guarded by lock
  bool abandoned = false;  // the capture wants no more bytes (stopped or gone); guarded by lock
};

namespace {

void RunBlockingReader(HANDLE handle, std::shared_ptr<StdinCapture::ReaderState> state) {
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    DWORD got = 0;
    const BOOL ok = ReadFile(handle, buffer.data(), kChunkBytes, &got, nullptr);
    const bool ended = ok ? got == 0 : GetLastError() != ERROR_MORE_DATA;
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->abandoned) break;
    state->bytes.append(buffer.data(), got);
    if (ended) {
      state->ended = true;
      break;
    }
  }
  CloseHandle(handle);
}

}  // namespace

std::string MakeCaptureName(std::uint64_t random) {
  std::string name = "_$orv";
  for (int i = 0; i < 16; ++i) {
    name.push_back(kNameAlphabet[random % 36]);
    random /= 36;
    if (random == 0) random = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(i + 1);
  }
  return name + ".tmp";
}

StdinCapture::StdinCapture(HANDLE input, const std::string& folder, ReadMode mode, CaptureLimits limits)
    : pipe_(input), mode_(mode), limits_(std::move(limits)) {
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  isPipe_ = GetFileType(pipe_) == FILE_TYPE_PIPE;
  std::string directory = folder.empty() ? TempFolder() : folder;
  if (!limits_.diskSpace)
    limits_.diskSpace = [directory](std::uint64_t* available, std::uint64_t* total) {
      return platform::DiskSpace(directory, available, total);
    };
  if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory.push_back('\\');
  std::random_device device;
  std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ GetTickCount64() ^
                            (static_cast<std::uint64_t>(GetCurrentProcessId()) << 20));
  for (int attempt = 0; attempt < kNameAttempts && output_ == INVALID_HANDLE_VALUE; ++attempt) {
    const std::string name = directory + MakeCaptureName(generator());
    // CREATE_NEW: a name that exists already (another capture's) is never reused.
    output_ = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output_ != INVALID_HANDLE_VALUE) fileName_ = name;
    else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

StdinCapture::~StdinCapture() {
  Stop();
  if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
  if (pipe_ != INVALID_HANDLE_VALUE && pipe_ != nullptr) CloseHandle(pipe_);
  if (stop_) CloseHandle(stop_);
}

void StdinCapture::Stop() {
  if (stop_) SetEvent(stop_);
  Join();
  AbandonReader();
}

void StdinCapture::AbandonReader() {
  if (!reader_) return;
  std::lock_guard<std::mutex> hold(reader_->lock);
  reader_->abandoned = true;
  reader_->bytes.clear();
}

bool StdinCapture::Append(const char* bytes, DWORD count) {
  CaptureStop why = CaptureStop::kNone;
  const auto keep = static_cast<DWORD>(CaptureAllowance(limits_, captured_.load(), count, &why));
  if (!WriteAll(bytes, keep)) why = CaptureStop::kWriteFailed;
  if (why == CaptureStop::kNone) return true;
  stopReason_ = why;
  return false;
}

bool StdinCapture::WriteAll(const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(output_, bytes, count, &written, nullptr) || written == 0) return false;
    bytes += written;
    count -= written;
    captured_ += written;
  }
  return true;
}

bool StdinCapture::StartReader() {
  HANDLE own = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), pipe_, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return false;
  reader_ = std::make_shared<ReaderState>();
  try {
    std::thread(RunBlockingReader, own, reader_).detach();
  } catch (const std::system_error&) {
    CloseHandle(own);
    reader_.reset();
    return false;
  }
  return true;
}

bool StdinCapture::DrainReader() {
  std::string bytes;
  bool ended = false;
  {
    std::lock_guard<std::mutex> hold(reader_->lock);
    bytes.swap(reader_->bytes);
    ended = reader_->ended;
  }
  if (!bytes.empty() && !Append(bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  return !ended;
}

bool StdinCapture::Drain() {
  if (reader_) return DrainReader();
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return true;
    DWORD want = kChunkBytes;
    if (isPipe_) {
      DWORD available = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA)
          return false;  // the writer is gone
        // The system cannot peek this pipe: a reader thread blocks for us instead.
        return StartReader() && DrainReader();
      }
      if (available == 0) return true;
      if (available < want) want = available;
    }
    DWORD got = 0;
    if (!ReadFile(pipe_, buffer.data(), want, &got, nullptr)) {
      if (GetLastError() != ERROR_MORE_DATA) return false;
    }
    if (got == 0) return true;  // nothing more for now (a redirected file may still grow)
    if (!Append(buffer.data(), got)) return false;
  }
}

bool StdinCapture::Run() {
  platform::SetCurrentThreadPriority(platform::ThreadPriority::Lowest);
  bool open = true;
  if (isPipe_ && mode_ == ReadMode::kReaderThread) open = StartReader();
  for (;;) {
    if (open) open = Drain();
    if (stopReason_.load() != CaptureStop::kNone && pipe_ != INVALID_HANDLE_VALUE) {
      // Nothing more is read: the writer sees the pipe closed once the program's own standard
      // input is gone too, and what was captured stays viewable.
      CloseHandle(pipe_);
      pipe_ = INVALID_HANDLE_VALUE;
      AbandonReader();
    }
    // A pipe is polled more often than the pause between drains, so new input shows quickly.
    const DWORD wait = open && isPipe_ ? kPollMs : kIdleMs;
    if (WaitForSingleObject(stop_, wait) == WAIT_OBJECT_0) break;
  }
  return false;  // the owner keeps the object
}

std::unique_ptr<StdinCapture> StartCapture(const CaptureLimits& limits) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE duplicate = nullptr;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &duplicate, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  auto capture = std::make_unique<StdinCapture>(duplicate, std::string(), StdinCapture::ReadMode::kAuto, limits);
  if (!capture->Ok() || !capture->Start()) return nullptr;
  return capture;
}

}  // namespace orvane::app::win32
