// Saving heaps to the settings store and loading them back: the registry on Windows (run under
// Wine, whose registry is real), the settings file on POSIX. Each test has a key of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/catalogue.h"
#include "settings/test_store_key.h"
#include "settings/var_heap.h"

namespace orvane::settings {
namespace {

using platform::StoreValue;

std::vector<StoreValue> ReadKey(const TestStoreKey& key) {
  std::vector<StoreValue> values;
  EXPECT_TRUE(platform::ReadSettingsKey(key.root(), key.path(), &values));
  std::sort(values.begin(), values.end(),
            [](const StoreValue& a, const StoreValue& b) { return a.name < b.name; });
  return values;
}

std::vector<std::string> Names(const std::vector<StoreValue>& values) {
  std::vector<std::string> names;
  for (const StoreValue& v : values) names.push_back(v.name);
  return names;
}

TEST(SettingsStore, SavesOnlyValuesSetInTheCurrentHeap) {
  TestStoreKey key;
  SettingsHeap current = MakeCurrentSettings();
  current.SetRegistryLocation(key.root(), key.path());
  current.SetInt("TabSize", 4);             // only the defaults held it before
  current.SetText("NewUnset", "text");      // created Unset: kept in memory, never saved
  current.SetString("_Explain", "hidden");  // explanation texts are never saved
  EXPECT_EQ(current.GetString("_Explain"), "hidden");
  ASSERT_TRUE(current.SaveToRegistry());

  std::vector<StoreValue> stored = ReadKey(key);
  ASSERT_EQ(Names(stored), (std::vector<std::string>{"TabSize"}));
  EXPECT_EQ(stored[0].type, platform::kStoreDword);
  EXPECT_EQ(stored[0].data, std::string("\x04\0\0\0", 4));
}

TEST(SettingsStore, EveryTypeRoundTrips) {
  TestStoreKey key;
  PlainHeap out;
  out.SetRegistryLocation(key.root(), key.path());
  out.SetInt("Dword", 4294967295u);
  out.SetInt64("Qword", 18446744073709551615ull);
  out.SetInt64("Big", 1ull << 40);
  out.SetString("Text", "caf\xC3\xA9 \"quoted\" back\\slash\ttab\nline");
  out.SetString("Empty", "");
  out.SetString("X", "-2147483648");
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7F};
  out.SetBinary("Bytes", bytes, sizeof bytes);
  out.SetBinary("NoBytes", bytes, 0);
  out.SetText("Dword2", "12abc");  // an Unset value...
  out.SetType("Dword2", VarType::DWord);  // ...typed later is saved as its atoi value
  ASSERT_TRUE(out.SaveToRegistry());

  PlainHeap in;
  in.SetInt("Stale", 1);  // loading starts from an empty heap
  in.SetRegistryLocation(key.root(), key.path());
  ASSERT_TRUE(in.LoadFromRegistry());
  EXPECT_EQ(in.Get("Stale").type, VarType::Unset);
  EXPECT_EQ(in.GetString("Dword"), "4294967295");
  EXPECT_EQ(in.Get("Dword").type, VarType::DWord);
  EXPECT_EQ(in.GetString("Qword"), "18446744073709551615");
  EXPECT_EQ(in.Get("Qword").type, VarType::QWord);
  EXPECT_EQ(in.GetInt64("Big"), 1ll << 40);
  EXPECT_EQ(in.GetString("Text"), "caf\xC3\xA9 \"quoted\" back\\slash\ttab\nline");
  EXPECT_EQ(in.Get("Empty").type, VarType::String);
  EXPECT_EQ(in.GetString("X"), "-2147483648");
  EXPECT_EQ(in.GetString("Bytes"), "00 0a ff 7f ");
  EXPECT_EQ(in.Get("NoBytes").type, VarType::Binary);
  EXPECT_EQ(in.GetString("Dword2"), "12");
}

TEST(SettingsStore, LoadSkipsTypesTheSettingsDoNotUse) {
  TestStoreKey key;
  const std::string wide = std::string("a\0b\0\0\0", 6);
  ASSERT_TRUE(platform::WriteSettingsKey(
      key.root(), key.path(),
      {{"Multi", 7, wide},                            // REG_MULTI_SZ
       {"Expand", 2, std::string("%P%\0\0\0", 6)},    // REG_EXPAND_SZ
       {"ShortDword", platform::kStoreDword, "ab"},   // damaged: too short for its type
       {"Kept", platform::kStoreSz, std::string("yes\0", 4)}}));
  PlainHeap heap;
  heap.SetRegistryLocation(key.root(), key.path());
  ASSERT_TRUE(heap.LoadFromRegistry());
  ASSERT_EQ(heap.AllVariables().size(), 1u);
  EXPECT_EQ(heap.GetString("Kept"), "yes");
}

TEST(SettingsStore, ValuesAreNeverDeletedFromTheKey) {
  TestStoreKey key;
  PlainHeap heap;
  heap.SetRegistryLocation(key.root(), key.path());
  heap.SetInt("Width", 100);
  heap.SetInt("Height", 30);
  ASSERT_TRUE(heap.SaveToRegistry());
  heap.Clear();
  heap.SetInt("Width", 120);
  ASSERT_TRUE(heap.SaveToRegistry());
  ASSERT_TRUE(heap.LoadFromRegistry());
  EXPECT_EQ(heap.GetInt("Width"), 120);
  EXPECT_EQ(heap.GetInt("Height"), 30);
}

TEST(SettingsStore, MissingKeyOrLocationFails) {
  TestStoreKey key;
  PlainHeap heap;
  heap.SetString("Kept", "x");
  EXPECT_FALSE(heap.LoadFromRegistry());  // no location set
  EXPECT_EQ(heap.AllVariables().size(), 0u);
  EXPECT_FALSE(heap.SaveToRegistry());
  heap.SetRegistryLocation(key.root(), key.path());
  EXPECT_FALSE(heap.LoadFromRegistry());  // the key was never created
}

}  // namespace
}  // namespace orvane::settings
