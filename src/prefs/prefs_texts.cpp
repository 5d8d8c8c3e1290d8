/*
 * Builds the texts of the special controls from plain numbers, with no window involved.
 * DisplaySize and GroupThousands feed the size figures of both the statistics sentence and the
 * clear confirmation. The donation address sits in a static transformed buffer that
 * DonationAddress turns back in place on first use, under a once flag, and then copies out on
 * every call.
 */
#include "prefs/prefs_texts.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace orvane::prefs {

SizeDisplay DisplaySize(std::uint64_t bytes) {
  constexpr std::uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  // The comparisons are strict, so exactly 1024 bytes stays "1024 bytes" while 1025 becomes 1 KB,
  // and 3,000,000 bytes gives 2 MB (rounded down).
  if (bytes > kGB) return {bytes / kGB, "GB"};
  if (bytes > kMB) return {bytes / kMB, "MB"};
  if (bytes > kKB) return {bytes / kKB, "KB"};
  return {bytes, "bytes"};
}

std::string GroupThousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose remaining count, itself included, is a multiple of
    // three; for "1234", i = 1 leaves 3, giving "1,234".
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string HiveStatsSentence(std::uint64_t files, std::uint64_t bytes) {
  const bool one = files == 1;
  const SizeDisplay size = DisplaySize(bytes);
  // The count is printed as the 32-bit number it was in the original format.
  return std::string("There ") + (one ? "is" : "are") + " " + std::to_string(static_cast<std::uint32_t>(files)) +
         " index file" + (one ? "" : "s") + " totalling " + GroupThousands(size.number) + " " + size.unit +
         " in the hive.";
}

std::string ClearConfirmText(const std::string& folder, std::uint64_t bytes) {
  const SizeDisplay size = DisplaySize(bytes);
  return "Clicking 'Yes' will delete all files with the ORV extension in the following directory:\n\t" + folder +
         "\nThis operation will save " + GroupThousands(size.number) + " " + size.unit + " of disk space.";
}

std::string DeletedText(std::uint64_t count) {
  // Every count except exactly 1 takes the plural, 0 included.
  return "Deleted " + GroupThousands(count) + " index file" + (count == 1 ? "" : "s");
}

const char* ColorVariableForIndex(int index) {
  // A -1 from a list with no selection, or any position past the six, falls back to the first
  // colour.
  if (index < 0 || index >= 6) return kColorVariables[0];
  return kColorVariables[index];
}

std::string DaysLeftText(std::int64_t now, std::int64_t lastChecked, std::int64_t intervalDays, bool enabled) {
  if (!enabled) return {};
  // In unsigned arithmetic the difference cannot overflow; read back as signed it is the
  // elapsed time for any two times within 29,000 years of each other.
  const auto elapsedUnits = static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(lastChecked));
  // There are 10,000 units per millisecond and 86,400,000 ms per day; division truncates, so 1.9
  // elapsed days count as 1.
  const std::int64_t elapsedDays = elapsedUnits / 10000 / 86400000;
  std::int64_t left = 0;
  // These guards keep interval minus elapsed from overflowing: a huge elapsed time gives 0, and a
  // lastChecked far ahead of now gives INT64_MAX; otherwise interval 7 with 3 days elapsed leaves
  // 4.
  if (elapsedDays > 0 && intervalDays < INT64_MIN + elapsedDays) {
    left = 0;
  } else if (elapsedDays < 0 && intervalDays > INT64_MAX + elapsedDays) {
    left = INT64_MAX;
  } else {
    left = intervalDays - elapsedDays;
  }
  if (left < 0) left = 0;
  return "Updates will be checked for in approximately " + std::to_string(left) + " days.";
}

std::string ShellIntegrationErrorText(bool enabling) {
  return std::string("The shell integration could not be ") + (enabling ? "enabled" : "disabled") +
         ". Please make sure you have the appropriate user permissions.";
}

namespace {

#ifndef ORVANE_DONATE_URL
#define ORVANE_DONATE_URL "https://donate.example.org/orvane"
#endif

constexpr std::size_t kAddressBytes = 211;

// The address, NUL-padded to its fixed length, each byte stored as 255 minus its value.
constexpr std::array<unsigned char, kAddressBytes> Scramble(const char* text) {
  std::array<unsigned char, kAddressBytes> out{};
  std::size_t i = 0;
  // The loop stops at the first NUL or at kAddressBytes; the padding bytes become 255, which turns
  // back into NUL.
  for (; text[i] != '\0' && i < kAddressBytes; ++i) out[i] = static_cast<unsigned char>(255 - static_cast<unsigned char>(text[i]));
  for (; i < kAddressBytes; ++i) out[i] = 255;
  return out;
}

static_assert(sizeof(ORVANE_DONATE_URL) - 1 <= kAddressBytes, "the donation address is longer than 211 bytes");

constinit std::array<unsigned char, kAddressBytes> donationBytes = Scramble(ORVANE_DONATE_URL);
std::once_flag donationRestored;

}  // namespace

std::string DonationAddress() {
  // call_once makes the in-place flip happen exactly once even if several threads call first; a
  // second flip would undo it.
  std::call_once(donationRestored, [] {
    for (unsigned char& b : donationBytes) b = static_cast<unsigned char>(255 - b);
  });
  // The extra zero byte ends the string even when all 211 bytes are used; std::string stops at the
  // first NUL and drops the padding.
  std::array<char, kAddressBytes + 1> copy{};
  for (std::size_t i = 0; i < kAddressBytes; ++i) copy[i] = static_cast<char>(donationBytes[i]);
  return std::string(copy.data());
}

}  // namespace orvane::prefs
