// The texts the special controls show, computed without any window: the size display shared by
// the hive statistics and the clear confirmation, the statistics sentence, the clear
// confirmation and result, the colour edited for a list position, the days until the next
// update check, and the donation address.
#pragma once
#include <cstdint>
#include <string>

namespace orvane::prefs {

// A byte total in its display unit: "GB" above 2^30, "MB" above 2^20, "KB" above 1024, else
// "bytes"; the number is the total divided by the unit (rounded down).
struct SizeDisplay {
  std::uint64_t number = 0;
  const char* unit = "bytes";
};
SizeDisplay DisplaySize(std::uint64_t bytes);

// Decimal digits with a comma before every group of three from the right: 1234567 -> 1,234,567.
std::string GroupThousands(std::uint64_t value);

// "There are 2 index files totalling 3 KB in the hive." ("is" and "file" for exactly one).
std::string HiveStatsSentence(std::uint64_t files, std::uint64_t bytes);
// The question asked before the index files of folder are deleted.
std::string ClearConfirmText(const std::string& folder, std::uint64_t bytes);
// "Deleted 1 index file" / "Deleted 1,000 index files".
std::string DeletedText(std::uint64_t count);

// The colour setting the colour picker edits for a position of the "ColorList" list; any
// position it does not know edits the first, "Highlight.Background".
const char* ColorVariableForIndex(int index);
// The six colour settings, in list order.
inline constexpr const char* kColorVariables[6] = {
    "Highlight.Background", "Highlight.Foreground", "InfoColor.Background",
    "InfoColor.Foreground", "TextColor.Background", "TextColor.Foreground"};

// "Updates will be checked for in approximately N days." with N = interval less the whole days
// from lastChecked to now (both in 100-ns units), at least 0; "" when updates are disabled.
std::string DaysLeftText(std::int64_t now, std::int64_t lastChecked, std::int64_t intervalDays, bool enabled);

// The address the Donate button opens. The program keeps it scrambled; the first call in a
// process restores it in place, once.
std::string DonationAddress();

// The text of the shell-integration failure box.
std::string ShellIntegrationErrorText(bool enabling);

}  // namespace orvane::prefs
