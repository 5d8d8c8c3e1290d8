// Asynchronous reads whose completions run on the thread that started them, and only while that
// thread waits in RunCompletions (on Windows: ReadFileEx completion routines delivered in an
// alertable SleepEx). Code that starts reads therefore sees completions only at points it chose.
#pragma once
#include <cstdint>

#include "platform/file.h"

namespace orvane::platform {

// Called with osError 0 on success, kErrorHandleEof when the read started at or beyond the end
// of the file, or another system error code.
using AsyncCompletion = void (*)(void* context, std::uint32_t osError, std::uint32_t bytesRead);

// Starts reading count bytes at offset of file (opened with overlapped = true) into buffer, which
// must stay valid until the completion has run. Returns false (and *osError) when the read could
// not be started; the completion then never runs.
bool StartAsyncRead(ReadOnlyFile& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                    AsyncCompletion completion, void* context, std::uint32_t* osError);

// Runs the completions that have arrived for the calling thread. When none is waiting, waits up
// to timeoutMs (0: do not wait; kInfinite: until one arrives). Returns true if any ran.
bool RunCompletions(std::uint32_t timeoutMs);

// Test hook: on POSIX, serve new reads with the reader threads even where the kernel's
// submission ring is available, so both ways can be tested. No effect elsewhere.
void ForceReaderThreads(bool on);

}  // namespace orvane::platform
