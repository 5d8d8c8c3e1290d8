// The guard every capture of a stream keeps (standard input, a pipe or FIFO copied into a
// capture file): it never fills the disk and it stops at the size cap. Before each write it
// leaves at least min(5 % of the file system, 1 GiB) free and keeps within "CaptureLimitMB"
// (0: no cap); a capture it stops keeps what it has and says why in the bottom bar.
//
// Portable: the POSIX and the Windows captures both ask it before they write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/options.h"
#include "settings/var_heap.h"

namespace orvane::app {

// Why a capture stopped before its input ended.
enum class CaptureStop { kNone, kSizeCap, kDiskSpace, kWriteFailed };

struct CaptureLimits {
  std::uint64_t maxBytes = 0;  // 0: no cap
  // The free and total bytes of the capture file's file system; empty: ask the system.
  std::function<bool(std::uint64_t* available, std::uint64_t* total)> diskSpace;
};

// The most a capture may take of the available space: all of it but min(5 % of total, 1 GiB).
std::uint64_t CaptureRoom(std::uint64_t available, std::uint64_t total);

// The limits of a capture: the cap from the option "_CaptureLimitMB" when given, else from the
// setting "CaptureLimitMB", within the catalogue's maximum; the disk of folder (none for an
// empty folder: the capture asks the disk of its own).
CaptureLimits CaptureLimitsFor(const settings::SettingsHeap& settings, const settings::OptionMap& options,
                               const std::string& folder);

// Of a chunk of n bytes that arrived after `done` were written, the bytes that may still be
// written; sets *why when fewer than n (the capture stops then).
std::size_t CaptureAllowance(const CaptureLimits& limits, std::uint64_t done, std::size_t n, CaptureStop* why);

// The bottom bar's words for a stopped capture: why, and how much was kept.
std::string CaptureStopNotice(CaptureStop reason, std::uint64_t bytesKept);

}  // namespace orvane::app
