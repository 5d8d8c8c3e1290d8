/*
 * Checks the settings catalogue against a hand-written table. Each expected entry is looked up in
 * the global defaults, where its type, default value and exact set of attributes must agree. Every
 * default not in the table must be an attribute-free explanation string. A fresh current-settings
 * heap must hold nothing of its own and read through to those defaults. Text written into it is
 * converted by the catalogue's type for that name, and the program-information heap is checked
 * separately.
 */
#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/paths.h"

namespace orvane::settings {
namespace {

// One-letter aliases keep each row of the expected table on a single line.
constexpr VarType D = VarType::DWord, Q = VarType::QWord, S = VarType::String,
                  B = VarType::Binary;

// The catalogue as the product defines it. Numeric settings list "min", "max" and "gran"
// (gran -1: no numeric attributes); pow2 marks "dispvalorder" = 1; list is the "validlist".
struct Expected {
  const char* name;
  VarType type;
  std::string def;
  // With the default gran of -1 the row expects no numeric attributes, so string rows need only
  // name, type and default.
  long long min = 0, max = 0, gran = -1;
  // When true, the setting must also carry "dispvalorder" equal to 1.
  bool pow2 = false;
  // When non-null, the setting must carry a "validlist" string equal to this text, with entries
  // joined by '^'.
  const char* list = nullptr;
};

std::vector<Expected> ExpectedCatalogue() {
  // kInt is the largest 32-bit signed value, used as the upper bound of the open-ended numeric
  // settings.
  const long long kColor = 16777215, kInt = 2147483647;
  return {
      {"Transparent", D, "0", 0, 1, 1},
      {"AlphaLevel", D, "200", 0, 255, 1},
      {"FontName", S, "Terminal"},
      {"FontSize", D, "14", 6, 36, 1},
      {"AlwaysMaximized", D, "0", 0, 1, 1},
      {"ColorList", S, "Infobar Background", 0, 0, -1, false,
       "Highlight Background^Highlight Foreground^Infobar Background^Infobar Foreground^"
       "Text Background^Text Foreground"},
      {"Highlight.Foreground", D, "16777215", 0, kColor, 1},
      {"Highlight.Background", D, "255", 0, kColor, 1},
      {"TextColor.Foreground", D, "13158600", 0, kColor, 1},
      {"TextColor.Background", D, "0", 0, kColor, 1},
      {"InfoColor.Foreground", D, "0", 0, kColor, 1},
      {"InfoColor.Background", D, "16777215", 0, kColor, 1},
      {"Highlight.Underline", D, "0", 0, 1, 1},
      {"Highlight.Line", D, "1", 0, 1, 1},
      {"Highlight.Terms", D, "1", 0, 1, 1},
      {"AnimatedSearch", D, "0", 0, 1, 1},
      {"DetectParsers", D, "1", 0, 1, 1},
      {"WrapText", D, "0", 0, 1, 1},
      {"IgnoreParsedColors", D, "0", 0, 1, 1},
      {"TabSize", D, "8", 1, 64, 1},
      {"TailingInterval", D, "5", 1, kInt, 1},
      {"TailingIntervalUnit", S, "seconds", 0, 0, -1, false,
       "milliseconds^seconds^minutes^hours^days"},
      {"TailingBacktrackKB", D, "64", 1, kInt, 1},
      {"TailingForceUpdate", D, "0", 0, 1, 1},
      {"TailingJumpToEnd", D, "1", 0, 1, 1},
      {"DisableTailWarning", D, "0", 0, 1, 1},
      {"EditProgram", S, "wordpad.exe"},
      {"AllowNonCached", D, "1", 0, 1, 1},
      {"NonCachedMinSizeKB", Q, "20480", 4, kInt, 4},
      {"FileCacheSizeKB", D, "2048", 4, 1048576, 4},
      {"BlockSizeLog2", D, "13", 12, 20, 1, true},
      {"CacheChunks", D, "8", 2, 128, 1},
      {"SeekGranularityLog2", D, "10", 2, 24, 1, true},
      {"Prefetching", D, "1", 0, 1, 1},
      {"HiveEnabled", D, "0", 0, 1, 1},
      {"HivePath", S, platform::DefaultHiveFolder()},
      {"HiveCompression", D, "1", 0, 1, 1},
      {"HiveMinSizeKB", D, "20480", 0, kInt, 1},
      {"UpdatesEnabled", D, "1", 0, 1, 1},
      {"UpdatesCheckInterval", D, "7", 1, 90, 1},
      {"IPaid", D, "0", 0, 1, 1},
      {"X", S, "-2147483648"},
      {"Y", S, "-2147483648"},
      {"Width", D, "80", 80, 512, 1},
      {"Height", D, "25", 10, 512, 1},
      {"Maximized", D, "0", 0, 1, 1},
      {"CustomColors", B, std::string(64 * 3, ' ')},  // checked separately below
      {"DisableSIMD", D, "0", 0, 1, 1},
      {"SearchLinesPerJob", D, "128", 1, 1048576, 1},
      {"UpdatesFirstTime", D, "1", 0, 1, 1},
      {"UpdatesLastChecked", Q, "0"},
      {"HexLittleEndian", D, "1", 0, 1, 1},
      {"HexWordSizeLog2", D, "0", 0, 3, 0, true},
      {"HexConstantWidth", D, "80", 80, 512, 1},
      {"HexUseConstantWidth", D, "0", 0, 1, 1},
      {"Language", S, "English", 0, 0, -1, false, "English"},
      {"DoneFirstTime", D, "0", 0, 1, 1},
  };
}

TEST(Catalogue, DefaultsAndAttributesMatchTheProductTables) {
  const SettingsHeap& defaults = GlobalDefaults();
  std::set<std::string> seen;
  for (const Expected& e : ExpectedCatalogue()) {
    SCOPED_TRACE(e.name);
    seen.insert(e.name);
    // Get returns the value together with its attributes, so both the default and the attributes
    // are checked from one lookup.
    const VarAnonExt v = defaults.Get(e.name);
    EXPECT_EQ(v.type, e.type);
    if (e.type == B) {
      // For the binary setting the def text in the table is not compared; the default must be
      // exactly 64 zero bytes.
      EXPECT_EQ(defaults.GetBinary(e.name), std::vector<std::uint8_t>(64, 0));
    } else {
      EXPECT_EQ(v.value, e.def);
    }
    std::set<std::string> attrs;
    for (const VarNamed& a : v.attributes.AllVariables()) attrs.insert(a.name);
    std::set<std::string> expectedAttrs;
    // The test is gran >= 0 rather than > 0, so HexWordSizeLog2, whose gran is 0, still expects
    // min, max and gran.
    if (e.gran >= 0) {
      expectedAttrs.insert({"min", "max", "gran"});
      EXPECT_EQ(v.attributes.GetInt64("min"), e.min);
      EXPECT_EQ(v.attributes.GetInt64("max"), e.max);
      EXPECT_EQ(v.attributes.GetInt64("gran"), e.gran);
      // The "max" attribute must be a DWord even where the setting itself is a QWord, as with
      // NonCachedMinSizeKB.
      EXPECT_EQ(v.attributes.Get("max").type, VarType::DWord);
    }
    if (e.pow2) {
      expectedAttrs.insert("dispvalorder");
      EXPECT_EQ(v.attributes.GetInt("dispvalorder"), 1);
    }
    if (e.list) {
      expectedAttrs.insert("validlist");
      EXPECT_EQ(v.attributes.GetString("validlist"), e.list);
      EXPECT_EQ(v.attributes.Get("validlist").type, VarType::String);
    }
    // Comparing the whole set fails on any extra attribute as well as on a missing one.
    EXPECT_EQ(attrs, expectedAttrs);
  }
  // Everything else in the defaults is an explanation text without attributes.
  std::set<std::string> explanations;
  for (const VarNamedExt& v : defaults.AllVariables()) {
    // Any default that is not in the table must be an explanation text, so a setting added to the
    // catalogue but not to the table fails here.
    if (seen.count(v.name)) continue;
    explanations.insert(v.name);
    EXPECT_EQ(v.type, VarType::String) << v.name;
    EXPECT_FALSE(v.value.empty()) << v.name;
    // FirstName on the attribute heap returning nothing means the entry has no attributes.
    EXPECT_FALSE(v.attributes.FirstName()) << v.name;
  }
  EXPECT_EQ(explanations,
            (std::set<std::string>{"_CachingExplain", "_DisplayExplain", "_DonateExplain",
                                   "_EditExplain", "_HiveExplain", "_IPaidExplain",
                                   "_RMBExplain", "_SearchingExplain", "_TailingExplain",
                                   "_TailingNotice", "_UpdatesExplain"}));
  EXPECT_EQ(defaults.GetString("_SearchingExplain"),
            "Animated searches will graphically show the progress of a search operation at the "
            "expense of performance.\n");
  EXPECT_EQ(defaults.GetString("_RMBExplain"),
            "Enabling the shell integration will add a 'List' verb to the right-click menu for "
            "all files. This is a convenient way to open any file using Orvane.\nThis setting "
            "affects all users.");
}

TEST(Catalogue, FreshCurrentSettingsReadTheDefaultsAndStoreNothing) {
  // The heap returned here is expected to start empty, so every read below comes from the global
  // defaults.
  SettingsHeap current = MakeCurrentSettings();
  EXPECT_EQ(current.GetInt("Width"), 80);
  EXPECT_EQ(current.GetInt("Height"), 25);
  EXPECT_EQ(current.GetString("FontName"), "Terminal");
  EXPECT_EQ(current.GetInt("FontSize"), 14);
  EXPECT_EQ(current.GetInt("TextColor.Foreground"), 0xC8C8C8);
  EXPECT_EQ(current.GetInt("TextColor.Background"), 0);
  // X is stored as a string default, yet GetInt yields the 32-bit minimum, so integer reads parse
  // string values.
  EXPECT_EQ(current.GetInt("X"), INT32_MIN);  // the system places the window
  // No first name means the heap holds no variables of its own.
  EXPECT_FALSE(current.FirstName());
}

TEST(Catalogue, SetSettingFromTextUsesTheCataloguesType) {
  SettingsHeap current = MakeCurrentSettings();
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    VarType type;
    const char* stored;
  };
  const Case cases[] = {
      {"BlockSizeLog2", "16", true, VarType::DWord, "16"},
      {"Width", "-1", true, VarType::DWord, "4294967295"},
      {"Height", "4294967295", true, VarType::DWord, "4294967295"},
      {"NonCachedMinSizeKB", "+8589934592", true, VarType::QWord, "8589934592"},
      {"FontName", "Courier New", true, VarType::String, "Courier New"},
      {"CustomColors", "ff ", true, VarType::Binary, "ff "},
      {"TabSize", "4294967296", false, VarType::Unset, nullptr},
      {"TabSize", "12x", false, VarType::Unset, nullptr},
      {"TabSize", "", false, VarType::Unset, nullptr},
      {"TabSize", "+-3", false, VarType::Unset, nullptr},
      {"NoSuchSetting", "1", false, VarType::Unset, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    // A name that is not in the catalogue is refused like badly formed text.
    EXPECT_EQ(SetSettingFromText(current, c.name, c.text), c.ok);
    // Only this heap is written; a refused text leaves nothing behind.
    std::vector<VarNamedExt> own = current.AllVariables();
    auto it = std::find_if(own.begin(), own.end(), [&](auto& v) { return v.name == c.name; });
    if (c.ok) {
      ASSERT_NE(it, own.end());
      EXPECT_EQ(it->type, c.type);
      EXPECT_EQ(it->value, c.stored);
    } else {
      EXPECT_EQ(it, own.end());
    }
  }
  // Writing BlockSizeLog2 = 16 into the current heap must leave the global default at 13.
  EXPECT_EQ(GlobalDefaults().GetInt("BlockSizeLog2"), 13);
}

TEST(Catalogue, ProgramInformation) {
  const PlainHeap& info = ProgramInfo();
  EXPECT_EQ(info.GetString("ProgramName"), "Orvane");
  EXPECT_EQ(info.GetString("Version"), "1.0");
  EXPECT_EQ(info.GetString("FullName"), "Orvane 1.0");
  EXPECT_EQ(info.GetString("UpdatesFile"), "orvane_updateinfo.txt");
  // Every program-information value is a string, and the Website and "Credits." entries must begin
  // with "http".
  for (const VarNamed& v : info.AllVariables()) {
    EXPECT_EQ(v.type, VarType::String) << v.name;
    if (v.name == "Website" || v.name.rfind("Credits.", 0) == 0) {
      EXPECT_EQ(v.value.rfind("http", 0), 0u) << v.name;
    }
  }
  // Exactly nine entries, so an added or dropped key fails here.
  EXPECT_EQ(info.AllVariables().size(), 9u);
  EXPECT_EQ(info.GetString("Credits.PCREPage"), "https://www.pcre.org/");
  // Only the presence of '@' is checked, not the address itself.
  EXPECT_NE(info.GetString("E-mail").find('@'), std::string::npos);
}

}  // namespace
}  // namespace orvane::settings
