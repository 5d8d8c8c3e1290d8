// Numbers kept within their settings' ranges wherever they enter (fitting a text to the
// catalogue, loading a store the user may have edited by hand), and values given for one run
// that stay out of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/test_store_key.h"
#include "settings/var_heap.h"

namespace orvane::settings {
namespace {

using platform::StoreValue;

struct Ranged {
  std::string name;
  VarType type;
  std::int64_t min, max;
  std::string def;
};

// Every setting the catalogue gives "min" and "max".
std::vector<Ranged> RangedSettings() {
  std::vector<Ranged> out;
  for (const VarNamedExt& v : GlobalDefaults().AllVariables()) {
    const VarAnon min = v.attributes.Get("min"), max = v.attributes.Get("max");
    if (min.type != VarType::Unset) out.push_back({v.name, v.type, std::stoll(min.value), std::stoll(max.value), v.value});
  }
  return out;
}

std::string Le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The value as the store holds a number of the setting's own type.
StoreValue Number(const Ranged& s, std::uint64_t v) {
  return s.type == VarType::QWord ? StoreValue{s.name, platform::kStoreQword, Le(v, 8)}
                                  : StoreValue{s.name, platform::kStoreDword, Le(v, 4)};
}
StoreValue Text(const std::string& name, const std::string& text) {
  return {name, platform::kStoreSz, text + std::string(1, '\0')};
}

TEST(ValueRanges, FitToCatalogueClampsEveryNumericSetting) {
  const std::vector<Ranged> ranged = RangedSettings();
  ASSERT_GT(ranged.size(), 40u);
  for (const Ranged& s : ranged) {
    const std::string lo = std::to_string(s.min), hi = std::to_string(s.max);
    const struct {
      std::string text;
      std::optional<std::string> fitted;
    } cases[] = {
        {std::to_string(s.min - 1), lo}, {"-1", lo}, {"-99999999999999999999999", lo},
        {std::to_string(s.max + 1), hi}, {"99999999999999999999999", hi}, {"18446744073709551615", hi},
        {" +" + hi + " ", hi}, {lo, lo},
        {"abc", std::nullopt}, {"", std::nullopt}, {"12abc", std::nullopt}, {"-", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FitToCatalogue(s.name, c.text), c.fitted) << s.name << " = \"" << c.text << "\"";
  }
  // Texts and unknown names are left as they are.
  EXPECT_EQ(FitToCatalogue("FontName", "99999"), "99999");
  EXPECT_EQ(FitToCatalogue("X", "-5"), "-5");
  EXPECT_EQ(FitToCatalogue("NoSuchSetting", "abc"), "abc");
}

TEST(ValueRanges, LoadingTheStoreClampsNumbersAndSkipsWhatIsNoNumber) {
  // Three stores, edited by hand: every numeric setting below its range, past it, and no number.
  const std::vector<Ranged> ranged = RangedSettings();
  TestStoreKey below, above, text;
  std::vector<StoreValue> belowValues, aboveValues, textValues;
  for (const Ranged& s : ranged) {
    belowValues.push_back(s.min > 0 ? Number(s, static_cast<std::uint64_t>(s.min - 1)) : Text(s.name, "-1"));
    aboveValues.push_back(Number(s, static_cast<std::uint64_t>(s.max) + 1));
    textValues.push_back(Text(s.name, "abc"));
  }
  aboveValues.push_back(Text("FontName", "99"));  // a text setting keeps its text
  ASSERT_TRUE(platform::WriteSettingsKey(below.root(), below.path(), belowValues));
  ASSERT_TRUE(platform::WriteSettingsKey(above.root(), above.path(), aboveValues));
  ASSERT_TRUE(platform::WriteSettingsKey(text.root(), text.path(), textValues));

  const auto load = [](const TestStoreKey& key) {
    SettingsHeap heap = MakeCurrentSettings();
    heap.SetRegistryLocation(key.root(), key.path());
    EXPECT_TRUE(heap.LoadFromRegistry());
    return heap;
  };
  const SettingsHeap low = load(below), high = load(above), none = load(text);
  for (const Ranged& s : ranged) {
    EXPECT_EQ(low.GetInt64(s.name), s.min) << s.name;
    EXPECT_EQ(high.GetInt64(s.name), s.max) << s.name;
    EXPECT_EQ(none.GetString(s.name), s.def) << s.name;  // skipped: the default applies
  }
  EXPECT_EQ(high.GetString("FontName"), "99");
  EXPECT_TRUE(none.AllVariables().empty());

  // What was skipped stays in the store as the user wrote it.
  ASSERT_TRUE(none.SaveToRegistry());
  std::vector<StoreValue> kept;
  ASSERT_TRUE(platform::ReadSettingsKey(text.root(), text.path(), &kept));
  EXPECT_EQ(kept.size(), ranged.size());
}

TEST(ValueRanges, AValueForThisRunIsSavedOnlyWhenItWasStoredBefore) {
  TestStoreKey key;
  ASSERT_TRUE(platform::WriteSettingsKey(key.root(), key.path(), {{"WrapText", platform::kStoreDword, Le(0, 4)}}));
  SettingsHeap current = MakeCurrentSettings();
  current.SetRegistryLocation(key.root(), key.path());
  ASSERT_TRUE(current.LoadFromRegistry());

  current.SetTextForRun("TabSize", "4");   // not stored: this run only
  current.SetTextForRun("WrapText", "1");  // stored before: saved
  current.SetInt("TabSize", 4);            // what the tab-size command does with the option's value
  EXPECT_EQ(current.GetInt("TabSize"), 4);
  const auto stored = [&key] {
    std::vector<StoreValue> values;
    EXPECT_TRUE(platform::ReadSettingsKey(key.root(), key.path(), &values));
    std::vector<std::string> out;
    for (const StoreValue& v : values) out.push_back(v.name + "=" + std::to_string(static_cast<unsigned char>(v.data[0])));
    std::sort(out.begin(), out.end());
    return out;
  };
  ASSERT_TRUE(SettingsHeap(current).SaveToRegistry());  // a copy keeps the rule too
  ASSERT_TRUE(current.SaveToRegistry());
  EXPECT_EQ(stored(), (std::vector<std::string>{"WrapText=1"}));

  // Changed by the user later: an ordinary setting from then on, also back at the option's value.
  current.SetInt("TabSize", 3);
  ASSERT_TRUE(current.SaveToRegistry());
  EXPECT_EQ(stored(), (std::vector<std::string>{"TabSize=3", "WrapText=1"}));
  current.SetInt("TabSize", 4);
  ASSERT_TRUE(current.SaveToRegistry());
  EXPECT_EQ(stored(), (std::vector<std::string>{"TabSize=4", "WrapText=1"}));
}

}  // namespace
}  // namespace orvane::settings
