// The update information file the product's website publishes, and when to fetch it.
//
// The file is plain text. Every CR and every LF ends a line (so CR LF gives an extra empty
// line); a last line without an end is ignored. "LatestVersion=" at the start of a line gives
// the latest version (the rest of the line, at most 128 characters), "Message2=" the message
// (at most 1024 characters, every "`" standing for a line break). Other lines are ignored, and
// a later line of either kind replaces an earlier one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace orvane::desktop {

inline constexpr std::size_t kLatestVersionLimit = 128;
inline constexpr std::size_t kMessageLimit = 1024;
// A download that grows beyond this is not an update file: the check fails.
inline constexpr std::size_t kUpdateFileLimit = 64 * 1024;

// Reads the file's text. True when a "LatestVersion=" line was seen; latest and message keep
// their values for a kind that does not occur.
bool ParseUpdateInfo(std::string_view text, std::string* latest, std::string* message);

// The file's address: the website and the file name joined by exactly one "/".
std::string UpdateAddress(const std::string& website, const std::string& fileName);

// Whether the automatic check is due: more whole days than intervalDays have passed between
// last and now (FileTime counts). A last check in the future cannot be right (the clock was
// wrong then or is now), so it makes the check due as well.
bool IsUpdateDue(platform::FileTime now, platform::FileTime last, std::uint32_t intervalDays);

}  // namespace orvane::desktop
