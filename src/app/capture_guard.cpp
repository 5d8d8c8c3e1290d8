/*
 * Decides how much of each arriving chunk a stream capture may still write, and words the notice
 * shown when it stops. CaptureLimitsFor turns the option or setting into a byte cap and, for a
 * non-empty folder, a free-space query. CaptureAllowance applies the cap first and then the disk
 * room from CaptureRoom, so the smaller limit wins and the last one to cut sets the reason.
 * CaptureStopNotice turns the reason and the bytes kept into text, rounded by Megabytes.
 */
#include "app/capture_guard.h"

#include <algorithm>
#include <cstdlib>

#include "platform/file_ops.h"

namespace orvane::app {

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kCaptureLimitMaxMB = 16777216;  // the catalogue's maximum

std::string Megabytes(std::uint64_t bytes) {
  // Rounds to the nearest MiB and inserts commas every three digits from the right: 1,610,612,736
  // bytes gives "1,536 MB".
  std::string digits = std::to_string((bytes + kMiB / 2) / kMiB);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits + " MB";
}

}  // namespace

std::uint64_t CaptureRoom(std::uint64_t available, std::uint64_t total) {
  // For example, a 10 GiB file system reserves 512 MiB, so 600 MiB available leaves 88 MiB of
  // room. Totals from 20 GiB up reserve 1 GiB, and anything at or under the reserve gives 0.
  const std::uint64_t reserve = std::min(total / 20, kGiB);
  return available > reserve ? available - reserve : 0;
}

CaptureLimits CaptureLimitsFor(const settings::SettingsHeap& settings, const settings::OptionMap& options,
                               const std::string& folder) {
  // Going through a 32-bit unsigned cast turns a negative setting into a large count, which the
  // clamp below brings down to the maximum.
  std::uint64_t megabytes = static_cast<std::uint32_t>(settings.GetInt("CaptureLimitMB"));
  const auto option = options.find("_CaptureLimitMB");
  // A present option replaces the setting. strtoull gives 0 for non-numeric text, which means no
  // cap.
  if (option != options.end()) megabytes = std::strtoull(option->second.c_str(), nullptr, 10);
  CaptureLimits limits;
  // Clamping to 2^24 MB before shifting by 20 keeps the byte count at most 2^44.
  limits.maxBytes = std::min<std::uint64_t>(megabytes, kCaptureLimitMaxMB) << 20;
  if (!folder.empty())
    limits.diskSpace = [folder](std::uint64_t* available, std::uint64_t* total) {
      return platform::DiskSpace(folder, available, total);
    };
  return limits;
}

std::size_t CaptureAllowance(const CaptureLimits& limits, std::uint64_t done, std::size_t n, CaptureStop* why) {
  // The min keeps the subtraction from wrapping once done has passed the cap. For example, cap 100
  // MiB, done 99 MiB and n 2 MiB leaves 1 MiB.
  if (limits.maxBytes != 0 && done + n > limits.maxBytes) {
    n = static_cast<std::size_t>(limits.maxBytes - std::min(done, limits.maxBytes));
    *why = CaptureStop::kSizeCap;
  }
  std::uint64_t available = 0, total = 0;
  // A failing query sets no disk limit and leaves n as the cap left it. Room is measured afresh
  // for every chunk.
  if (limits.diskSpace && limits.diskSpace(&available, &total)) {
    const std::uint64_t room = CaptureRoom(available, total);
    if (n > room) {
      n = static_cast<std::size_t>(room);
      *why = CaptureStop::kDiskSpace;
    }
  }
  return n;
}

std::string CaptureStopNotice(CaptureStop reason, std::uint64_t bytesKept) {
  const std::string kept = Megabytes(bytesKept) + " kept";
  switch (reason) {
    case CaptureStop::kSizeCap: return "Capture stopped at its size cap (CaptureLimitMB), " + kept;
    case CaptureStop::kDiskSpace: return "Capture stopped: the disk is nearly full, " + kept;
    case CaptureStop::kWriteFailed: return "Capture stopped: the capture file could not be written, " + kept;
    case CaptureStop::kNone: break;
  }
  // kNone has no notice: an empty string.
  return "";
}

}  // namespace orvane::app
