/*
 * Defines the static layout of the preferences: nine sections, each naming its page template and
 * an array of controls closed by kEnd, followed by an end entry whose name is empty. The entries
 * are positional aggregates in ControlInfo's field order (var, type, ID, ID2, Proc, caption,
 * label, unit), so any trailing texts left out stay "". SectionTable hands out the whole array for
 * the model and the views to read.
 */
#include "prefs/picker_types.h"
#include "prefs/control_procedures.h"

namespace orvane::prefs {

namespace {

using enum ControlType;

// Every control array must end with this ControlInvalid marker, because readers copy controls only
// up to it.
constexpr ControlInfo kEnd{"", ControlInvalid, 0, 0, nullptr};

// Transparent and AlphaLevel share one procedure. IDs 1043, 1044, 1045 and 1028 must equal
// kIdTransparent, kIdAlphaLevel, kIdAlphaSpin and kIdColorList, which the code addresses directly.
const ControlInfo kDisplayControls[] = {
    {"Transparent", ControlCheckBox, 1043, 0, AlphaSpinButtonProc, "Transparent window:"},
    {"AlphaLevel", ControlEditAndSpin, 1044, 1045, AlphaSpinButtonProc, "", "", "alpha value (0..255)"},
    {"FontName", ControlComboBox, 1046, 0, FontNameComboBoxProc, "", "Text font:"},
    {"FontSize", ControlEditAndSpin, 1048, 1050, nullptr, "", "Font size:"},
    {"AlwaysMaximized", ControlCheckBox, 1058, 0, nullptr, "Always open maximized"},
    {"ColorList", ControlComboBox, 1028, 0, nullptr, "", "Colors for:"},
    {"", ControlButton, 1047, 0, PickColorButtonProc, "Pick Color ..."},
    {"Highlight.Foreground", ControlVarOnly, 0, 0, nullptr},
    {"Highlight.Background", ControlVarOnly, 0, 0, nullptr},
    {"TextColor.Foreground", ControlVarOnly, 0, 0, nullptr},
    {"TextColor.Background", ControlVarOnly, 0, 0, nullptr},
    {"InfoColor.Foreground", ControlVarOnly, 0, 0, nullptr},
    {"InfoColor.Background", ControlVarOnly, 0, 0, nullptr},
    {"_DisplayExplain", ControlText, 1068, 0, nullptr},
    kEnd,
};

const ControlInfo kSearchingControls[] = {
    {"Highlight.Underline", ControlCheckBox, 1107, 0, nullptr, "Underline matching search terms"},
    {"Highlight.Line", ControlCheckBox, 1110, 0, nullptr, "Highlight entire matching line"},
    {"Highlight.Terms", ControlCheckBox, 1108, 0, nullptr, "Highlight individual search terms"},
    {"AnimatedSearch", ControlCheckBox, 1023, 0, nullptr, "Animated searches"},
    {"_SearchingExplain", ControlText, 1109, 0, nullptr},
    kEnd,
};

const ControlInfo kParsingControls[] = {
    {"DetectParsers", ControlCheckBox, 1025, 0, nullptr, "Auto-detect parsers based on file contents"},
    {"WrapText", ControlCheckBox, 1013, 0, nullptr, "Wrap long lines (word wrap)"},
    {"IgnoreParsedColors", ControlCheckBox, 1086, 0, nullptr, "Discard color and other formatting (mIRC log files)"},
    {"TabSize", ControlEditAndSpin, 1015, 1016, nullptr, "", "Tab size:", "characters"},
    kEnd,
};

const ControlInfo kTailingControls[] = {
    {"TailingInterval", ControlEditAndSpin, 1080, 1081, nullptr, "", "Update interval:"},
    {"TailingIntervalUnit", ControlComboBox, 1079, 0, nullptr},
    {"TailingBacktrackKB", ControlEditAndSpin, 1082, 1083, nullptr, "", "Backtrack distance:", "KB"},
    {"TailingForceUpdate", ControlCheckBox, 1084, 0, nullptr,
     "Force update, even if file may not have changed (IIS log files)"},
    {"TailingJumpToEnd", ControlCheckBox, 1085, 0, nullptr, "Jump to end of file after updating"},
    {"DisableTailWarning", ControlCheckBox, 1055, 0, nullptr, "Enable tailing without warning dialog"},
    {"_TailingExplain", ControlText, 1076, 0, nullptr},
    kEnd,
};

const ControlInfo kWindowsControls[] = {
    {"", ControlCheckBox, 1056, 0, ShellIntButtonProc, "Explorer shell integration"},
    {"_RMBExplain", ControlText, 1066, 0, nullptr},
    {"EditProgram", ControlText, 1101, 0, nullptr, "", "External editor:"},
    {"", ControlButton, 1092, 0, EditBrowseButtonProc, "Change ..."},
    {"_EditExplain", ControlText, 1102, 0, nullptr},
    kEnd,
};

const ControlInfo kCachingControls[] = {
    {"AllowNonCached", ControlCheckBox, 1000, 0, nullptr, "Bypass Windows cache for files larger than:"},
    {"NonCachedMinSizeKB", ControlEditAndSpin, 1001, 1003, nullptr, "", "", "KB"},
    {"FileCacheSizeKB", ControlEditAndSpin, 1002, 1004, nullptr, "", "File I/O cache size:", "KB"},
    {"BlockSizeLog2", ControlEditAndSpin, 1010, 1012, nullptr, "", "File I/O block size:", "bytes"},
    {"CacheChunks", ControlEditAndSpin, 1006, 1008, nullptr, "", "String cache chunks:"},
    {"SeekGranularityLog2", ControlEditAndSpin, 1063, 1064, nullptr, "", "String cache chunk size:", "lines"},
    {"Prefetching", ControlCheckBox, 1059, 0, nullptr, "Use prefetching"},
    {"_CachingExplain", ControlText, 1069, 0, nullptr},
    kEnd,
};

const ControlInfo kHiveControls[] = {
    {"HiveEnabled", ControlCheckBox, 1018, 0, nullptr, "Enable index hive:"},
    {"HivePath", ControlText, 1034, 0, nullptr},
    {"HiveCompression", ControlCheckBox, 1112, 0, HiveCompressionButtonProc, "Compress index files (via NTFS)"},
    {"HiveMinSizeKB", ControlEditAndSpin, 1041, 1042, nullptr, "", "Minimum file size:", "KB"},
    {"_HiveExplain", ControlText, 1061, 0, nullptr},
    {"", ControlButton, 1040, 0, HiveBrowseButtonProc, "Browse ..."},
    {"", ControlButton, 1060, 0, HiveClearButtonProc, "Clear"},
    {"", ControlText, 1062, 0, HiveStatsTextProc},
    kEnd,
};

const ControlInfo kUpdatesControls[] = {
    {"_UpdatesExplain", ControlText, 1087, 0, nullptr},
    {"UpdatesEnabled", ControlCheckBox, 1088, 0, nullptr, "Check for updates every"},
    {"UpdatesCheckInterval", ControlEditAndSpin, 1089, 1090, nullptr, "", "", "days"},
    {"", ControlButton, 1093, 0, UpdateNowButtonProc, "Check Now"},
    {"", ControlText, 1099, 0, UpdateDaysLeftTextProc},
    kEnd,
};

const ControlInfo kDonationsControls[] = {
    {"_IPaidExplain", ControlText, 1072, 0, nullptr},
    {"", ControlButton, 1071, 0, IPaidButtonProc, "I paid!"},
    {"", ControlButton, 1075, 0, JustKiddingButtonProc, "Just kidding"},
    {"_DonateExplain", ControlText, 1073, 0, nullptr},
    {"", ControlButton, 1070, 0, DonateButtonProc, "Donate"},
    kEnd,
};

// ShowSection and the initial section look sections up by name, and GotoDonations asks for
// "Donations", so renaming an entry breaks that lookup. The numbers are page template IDs.
const SectionEntry kSections[] = {
    {"Display", 132, kDisplayControls},
    {"Searching", 149, kSearchingControls},
    {"Parsing", 129, kParsingControls},
    {"Tailing", 138, kTailingControls},
    {"Windows", 133, kWindowsControls},
    {"Caching", 130, kCachingControls},
    {"Index Hive", 131, kHiveControls},
    {"Updates", 142, kUpdatesControls},
    {"Donations", 135, kDonationsControls},
    {"", 0, nullptr},
};

}  // namespace

// The span covers every entry including the empty-named end entry, so callers stop at that entry
// and not at size().
std::span<const SectionEntry> SectionTable() { return kSections; }

}  // namespace orvane::prefs
