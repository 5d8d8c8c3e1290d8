// Asynchronous reads on Windows: ReadFileEx on an overlapped handle; the system queues the
// completion routine to the starting thread and runs it when that thread waits alertably
// (SleepEx with TRUE), which RunCompletions does.
#include <windows.h>

#include "platform/async_read.h"

namespace orvane::platform {

namespace {

// One outstanding read: the OVERLAPPED comes first so the completion routine can find the rest.
struct Request {
  OVERLAPPED overlapped;
  AsyncCompletion completion;
  void* context;
};

void CALLBACK Completed(DWORD error, DWORD bytes, LPOVERLAPPED overlapped) {
  Request* r = reinterpret_cast<Request*>(overlapped);
  AsyncCompletion completion = r->completion;
  void* context = r->context;
  delete r;
  completion(context, error, bytes);
}

}  // namespace

bool StartAsyncRead(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                    AsyncCompletion completion, void* context, std::uint32_t* osError) {
  if (!file.IsOpen() || !file.Flags().overlapped) {
    if (osError) *osError = ERROR_INVALID_HANDLE;
    return false;
  }
  Request* r = new Request{};
  r->overlapped.Offset = static_cast<DWORD>(offset);
  r->overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  r->completion = completion;
  r->context = context;
  if (!ReadFileEx(reinterpret_cast<HANDLE>(file.NativeHandle()), buffer, count, &r->overlapped,
                  Completed)) {
    if (osError) *osError = GetLastError();
    delete r;
    return false;
  }
  if (osError) *osError = 0;
  return true;
}

void ForceReaderThreads(bool) {}

bool RunCompletions(std::uint32_t timeoutMs) {
  return SleepEx(timeoutMs == kInfinite ? INFINITE : timeoutMs, TRUE) == WAIT_IO_COMPLETION;
}

}  // namespace orvane::platform
