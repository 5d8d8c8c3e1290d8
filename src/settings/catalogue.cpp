/*
 * Builds the process-wide table of setting defaults and the program information heap, and turns
 * user text into typed setting values. Each catalogue row comes from one of the small constexpr
 * helpers, which fix the value type and whether range, power-of-two or valid-list attributes go
 * with it. BuildDefaults turns every row into an extended value whose attribute heap carries those
 * attributes, then adds the explanation texts. GlobalDefaults and ProgramInfo build their heaps
 * once, on first call, and MakeCurrentSettings chains a fresh heap under the defaults.
 * SetSettingFromText picks its parser from the type the heap chain already records for the name.
 */
#include "settings/catalogue.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "platform/paths.h"
#include "settings/catalogue_texts.h"
#include "settings/var_text.h"

namespace orvane::settings {
namespace {

// One line of the catalogue.
struct Setting {
  const char* name;
  VarType type;
  const char* defaultText;  // null: computed when the catalogue is built (HivePath)
  bool ranged;              // carries "min", "max" and "gran"
  // Read only when ranged is set; the helpers that leave ranged false put zeros here.
  std::uint32_t min, max, gran;
  bool powerOfTwo;          // carries "dispvalorder" = 1
  const char* validList;    // carries "validlist" when not null
};

// A ranged 32-bit number; gran defaults to 1, so any whole value in the range is accepted.
constexpr Setting Num(const char* name, const char* def, std::uint32_t min, std::uint32_t max,
                      std::uint32_t gran = 1) {
  return {name, VarType::DWord, def, true, min, max, gran, false, nullptr};
}
constexpr Setting QNum(const char* name, const char* def, std::uint32_t min, std::uint32_t max,
                       std::uint32_t gran = 1) {
  return {name, VarType::QWord, def, true, min, max, gran, false, nullptr};
}
// Like Num, but marked as a base-2 exponent: BlockSizeLog2 with default 13 is shown as 8192, and
// its range 12..20 as 4096..1048576.
constexpr Setting Pow2(const char* name, const char* def, std::uint32_t min, std::uint32_t max,
                       std::uint32_t gran = 1) {
  return {name, VarType::DWord, def, true, min, max, gran, true, nullptr};
}
// Text rows carry no range; a non-null validList becomes the '^'-separated validlist attribute.
constexpr Setting Text(const char* name, const char* def, const char* validList = nullptr) {
  return {name, VarType::String, def, false, 0, 0, 0, false, validList};
}
constexpr Setting Plain(const char* name, VarType type, const char* def) {
  return {name, type, def, false, 0, 0, 0, false, nullptr};
}

constexpr std::uint32_t kColorMax = 16777215;  // 0x00FFFFFF, colours are 0x00BBGGRR
// Largest signed 32-bit value, used as the upper end of the otherwise open ranges.
constexpr std::uint32_t kIntMax = 2147483647;

// Row order does not decide lookup order, because the heap sorts names byte-wise; rows are grouped
// here only by preference page. A name given twice would keep its last row, since BuildDefaults
// sets values by name.
const Setting kCatalogue[] = {
    // Display page
    Num("Transparent", "0", 0, 1),
    Num("AlphaLevel", "200", 0, 255),
    Text("FontName", "Terminal"),
    Num("FontSize", "14", 6, 36),
    Num("AlwaysMaximized", "0", 0, 1),
    Text("ColorList", "Infobar Background",
         "Highlight Background^Highlight Foreground^Infobar Background^Infobar Foreground^"
         "Text Background^Text Foreground"),
    Num("Highlight.Foreground", "16777215", 0, kColorMax),
    Num("Highlight.Background", "255", 0, kColorMax),
    Num("TextColor.Foreground", "13158600", 0, kColorMax),
    Num("TextColor.Background", "0", 0, kColorMax),
    Num("InfoColor.Foreground", "0", 0, kColorMax),
    Num("InfoColor.Background", "16777215", 0, kColorMax),
    // Searching page
    Num("Highlight.Underline", "0", 0, 1),
    Num("Highlight.Line", "1", 0, 1),
    Num("Highlight.Terms", "1", 0, 1),
    Num("AnimatedSearch", "0", 0, 1),
    // Parsing page
    Num("DetectParsers", "1", 0, 1),
    Num("WrapText", "0", 0, 1),
    Num("IgnoreParsedColors", "0", 0, 1),
    Num("TabSize", "8", 1, 64),
    // Tailing page
    Num("TailingInterval", "5", 1, kIntMax),
    Text("TailingIntervalUnit", "seconds", "milliseconds^seconds^minutes^hours^days"),
    Num("TailingBacktrackKB", "64", 1, kIntMax),
    Num("TailingForceUpdate", "0", 0, 1),
    Num("TailingJumpToEnd", "1", 0, 1),
    Num("DisableTailWarning", "0", 0, 1),
    // Windows page
    Text("EditProgram", "wordpad.exe"),
    // Caching page
    Num("AllowNonCached", "1", 0, 1),
    QNum("NonCachedMinSizeKB", "20480", 4, kIntMax, 4),
    Num("FileCacheSizeKB", "2048", 4, 1048576, 4),
    Pow2("BlockSizeLog2", "13", 12, 20),
    Num("CacheChunks", "8", 2, 128),
    Pow2("SeekGranularityLog2", "10", 2, 24),
    Num("Prefetching", "1", 0, 1),
    // Index hive page
    Num("HiveEnabled", "0", 0, 1),
    Text("HivePath", nullptr),
    Num("HiveCompression", "1", 0, 1),
    Num("HiveMinSizeKB", "20480", 0, kIntMax),
    // Updates page
    Num("UpdatesEnabled", "1", 0, 1),
    Num("UpdatesCheckInterval", "7", 1, 90),
    // Donations page
    Num("IPaid", "0", 0, 1),
    // No control on any page. X and Y are text so that negative positions survive; the default
    // (the most negative 32-bit number) lets the system place the window.
    Text("X", "-2147483648"),
    Text("Y", "-2147483648"),
    Num("Width", "80", 80, 512),
    Num("Height", "25", 10, 512),
    Num("Maximized", "0", 0, 1),
    Plain("CustomColors", VarType::Binary, nullptr),  // 64 zero bytes, filled in below
    Num("DisableSIMD", "0", 0, 1),
    Num("SearchLinesPerJob", "128", 1, 1048576),
    Num("UpdatesFirstTime", "1", 0, 1),
    Plain("UpdatesLastChecked", VarType::QWord, "0"),  // a FILETIME (UTC)
    Num("HexLittleEndian", "1", 0, 1),
    Pow2("HexWordSizeLog2", "0", 0, 3, 0),
    Num("HexConstantWidth", "80", 80, 512),
    Num("HexUseConstantWidth", "0", 0, 1),
    Text("Language", "English", "English"),
    Num("DoneFirstTime", "0", 0, 1),
};

// Gives the row's own text when it has one. Otherwise a Binary row (CustomColors) gets 64 zero
// bytes in Binary text form, and any other row gets the default hive folder; in the catalogue only
// HivePath reaches that last case.
std::string DefaultText(const Setting& s) {
  if (s.defaultText) return s.defaultText;
  if (s.type == VarType::Binary) {
    const std::uint8_t zeros[64] = {};
    return BinaryText(zeros, sizeof zeros);
  }
  return platform::DefaultHiveFolder();
}

// Set replaces the whole value, so each setting's attributes come only from its own row. The
// explanation texts are added afterwards as plain String values without attributes.
SettingsHeap BuildDefaults() {
  SettingsHeap heap;
  for (const Setting& s : kCatalogue) {
    VarAnonExt value(s.type, DefaultText(s));
    if (s.ranged) {
      value.attributes.SetInt("min", s.min);
      value.attributes.SetInt("max", s.max);
      value.attributes.SetInt("gran", s.gran);
    }
    // HexWordSizeLog2 has gran 0 and this flag, so its range 0..3 is shown as 1 to 8.
    if (s.powerOfTwo) value.attributes.SetInt("dispvalorder", 1);
    if (s.validList) value.attributes.SetString("validlist", s.validList);
    heap.Set(s.name, value);
  }
  for (std::size_t i = 0; i < kExplanationTextCount; ++i)
    heap.SetString(kExplanationTexts[i].name, kExplanationTexts[i].text);
  return heap;
}

PlainHeap BuildProgramInfo() {
  PlainHeap heap;
  heap.SetString("ProgramName", "Orvane");
  heap.SetString("Version", "1.0");
  heap.SetString("FullName", "Orvane 1.0");
  heap.SetString("UpdatesFile", "orvane_updateinfo.txt");
  heap.SetString("Website", ORVANE_WEBSITE);
  heap.SetString("E-mail", "orvane@example.org");
  heap.SetString("Credits.PCREPage", "https://www.pcre.org/");
  heap.SetString("Credits.AVLPage", "https://orvane.example/credits/avl-tree");
  heap.SetString("Credits.IconPage", "https://orvane.example/credits/icons");
  return heap;
}

// An optionally signed decimal number and nothing else, that fits a signed or an unsigned
// number of `bits` bits; negative numbers come back as their unsigned bit pattern.
bool ParseNumberText(const std::string& text, int bits, std::uint64_t* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  // A leading '+' is skipped only when more text follows and it does not start with '-'. So '+'
  // alone and '+-5' keep the '+' and fail below, because the unsigned from_chars accepts no sign.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  if (first == last) return false;
  // Negative text is parsed as signed 64-bit. For 32 bits anything below INT32_MIN fails, and the
  // rest comes back as its two's-complement pattern: -1 gives 4294967295 for 32 bits and
  // 18446744073709551615 for 64.
  if (*first == '-') {
    std::int64_t v = 0;
    auto r = std::from_chars(first, last, v);
    // Checking r.ptr against last rejects trailing characters, such as '12 ' or '3x'.
    if (r.ec != std::errc() || r.ptr != last) return false;
    if (bits == 32 && v < INT32_MIN) return false;
    *out = bits == 32 ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
    return true;
  }
  std::uint64_t v = 0;
  auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  // For 32 bits, 4294967295 is accepted and 4294967296 rejected; for 64 bits, from_chars itself
  // reports the overflow.
  if (bits == 32 && v > UINT32_MAX) return false;
  *out = v;
  return true;
}

}  // namespace

const SettingsHeap& GlobalDefaults() {
  // Built on first use rather than by a namespace-scope initialiser: whatever reads the defaults
  // first, even another static initialiser, finds them complete, and the default hive folder
  // they need is computed at that moment.
  static const SettingsHeap defaults = BuildDefaults();
  return defaults;
}

const PlainHeap& ProgramInfo() {
  static const PlainHeap info = BuildProgramInfo();
  return info;
}

// The returned heap points at the static defaults, which last until the program ends. That keeps
// the heap rule that a parent outlives its children.
SettingsHeap MakeCurrentSettings() {
  SettingsHeap heap;
  heap.SetParent(&GlobalDefaults());
  heap.SetRegistryLocation(platform::SettingsRoot::CurrentUser(), kSettingsKeyPath);
  return heap;
}

bool SetSettingFromText(SettingsHeap& heap, const std::string& name, const std::string& text) {
  std::uint64_t number = 0;
  // The type comes from the first heap in the chain that has the name, usually the defaults. A
  // name unknown everywhere reads as Unset and falls through to false.
  switch (heap.Get(name).type) {
    case VarType::DWord:
      if (!ParseNumberText(text, 32, &number)) return false;
      // The number already fits 32 bits, negative input having been wrapped by ParseNumberText.
      heap.SetInt(name, static_cast<std::uint32_t>(number));
      return true;
    case VarType::QWord:
      if (!ParseNumberText(text, 64, &number)) return false;
      heap.SetInt64(name, number);
      return true;
    case VarType::String:
      heap.SetString(name, text);
      return true;
    case VarType::Binary:
      // The text is stored as Binary without being checked against the 'hh ' form.
      heap.Set(name, VarAnonExt(VarType::Binary, text));
      return true;
    case VarType::Unset:
      break;
  }
  return false;
}

}  // namespace orvane::settings
