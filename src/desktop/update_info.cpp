/*
 * Splits the update file into lines and takes its two known keys. It also joins the file's address
 * and decides from file times whether the automatic check is due.
 */
#include "desktop/update_info.h"

namespace orvane::desktop {

namespace {

constexpr std::string_view kLatestKey = "LatestVersion=";
constexpr std::string_view kMessageKey = "Message2=";
// 10,000 FileTime units per millisecond times 86,400,000 milliseconds in a day.
constexpr std::uint64_t kFileTimeUnitsPerDay = 10000ull * 86400000ull;

void TakeLine(std::string_view line, std::string* latest, std::string* message, bool* sawLatest) {
  if (line.starts_with(kLatestKey)) {
    *latest = std::string(line.substr(kLatestKey.size(), kLatestVersionLimit));
    *sawLatest = true;
  } else if (line.starts_with(kMessageKey)) {
    std::string text(line.substr(kMessageKey.size(), kMessageLimit));
    for (char& c : text)
      if (c == '`') c = '\n';
    *message = std::move(text);
  }
}

}  // namespace

bool ParseUpdateInfo(std::string_view text, std::string* latest, std::string* message) {
  bool sawLatest = false;
  std::size_t start = 0;
  // Text after the last CR or LF never reaches TakeLine, so an unterminated last line is dropped.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    TakeLine(text.substr(start, i - start), latest, message, &sawLatest);
    start = i + 1;
  }
  return sawLatest;
}

std::string UpdateAddress(const std::string& website, const std::string& fileName) {
  std::string address = website;
  while (!address.empty() && address.back() == '/') address.pop_back();
  std::size_t skip = 0;
  while (skip < fileName.size() && fileName[skip] == '/') ++skip;
  return address + "/" + fileName.substr(skip);
}

bool IsUpdateDue(platform::FileTime now, platform::FileTime last, std::uint32_t intervalDays) {
  if (last > now) return true;
  // Integer division counts whole days. With an interval of 7, a gap of 7.9 days is not due, but 8
  // days is.
  return (now - last) / kFileTimeUnitsPerDay > intervalDays;
}

}  // namespace orvane::desktop
