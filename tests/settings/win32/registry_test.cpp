// What the settings look like in the Windows registry, read with the registry's own functions.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/win32/wide.h"
#include "settings/test_store_key.h"
#include "settings/var_heap.h"

namespace orvane::settings {
namespace {

// Holds a value's registry type and its bytes exactly as stored; bytes stays empty when the key or
// the value cannot be read.
struct RawValue {
  DWORD type = 0;
  std::string bytes;
};

// Reads the value with the Windows API rather than through the heap, so each test sees the layout
// actually stored; it always opens the path under HKEY_CURRENT_USER, and a value longer than the
// 256-byte buffer fails the query and leaves bytes empty.
RawValue QueryRaw(const TestStoreKey& key, const wchar_t* name) {
  HKEY h = nullptr;
  RawValue v;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, platform::win32::Widen(key.path()).c_str(), 0, KEY_READ,
                    &h) != ERROR_SUCCESS)
    return v;
  BYTE buf[256];
  DWORD size = sizeof buf;
  // size goes in as the buffer's capacity and comes back as the stored length, so bytes keeps any
  // terminator the value was saved with.
  if (RegQueryValueExW(h, name, nullptr, &v.type, buf, &size) == ERROR_SUCCESS)
    v.bytes.assign(reinterpret_cast<char*>(buf), size);
  RegCloseKey(h);
  return v;
}

TEST(Registry, ValuesHaveTheRegistryTypesAndLayouts) {
  TestStoreKey key;
  PlainHeap heap;
  heap.SetRegistryLocation(key.root(), key.path());
  heap.SetInt("TabSize", 4);
  // Eight distinct bytes make the byte order visible: a little-endian REG_QWORD stores them as 08
  // 07 06 05 04 03 02 01.
  heap.SetInt64("NonCachedMinSizeKB", 0x0102030405060708ull);
  // The two-byte UTF-8 sequence must come out as the single UTF-16 unit 0x00E9.
  heap.SetString("FontName", "caf\xC3\xA9");
  const std::uint8_t bytes[] = {0x0A, 0xFF};
  heap.SetBinary("CustomColors", bytes, 2);
  ASSERT_TRUE(heap.SaveToRegistry());

  RawValue d = QueryRaw(key, L"TabSize");
  EXPECT_EQ(d.type, static_cast<DWORD>(REG_DWORD));
  // A REG_DWORD is four little-endian bytes, so 4 is stored as 04 00 00 00.
  EXPECT_EQ(d.bytes, std::string("\x04\0\0\0", 4));
  RawValue q = QueryRaw(key, L"NonCachedMinSizeKB");
  EXPECT_EQ(q.type, static_cast<DWORD>(REG_QWORD));
  EXPECT_EQ(q.bytes, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  // Four characters at two bytes each, plus a two-byte terminator, give the 10 bytes expected
  // below.
  RawValue s = QueryRaw(key, L"FontName");
  EXPECT_EQ(s.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(s.bytes, std::string("c\0a\0f\0\xE9\0\0\0", 10));  // UTF-16 with its NUL
  RawValue b = QueryRaw(key, L"CustomColors");
  EXPECT_EQ(b.type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(b.bytes, std::string("\x0A\xFF", 2));
}

TEST(Registry, TextWithoutItsTerminatorLoadsUpToTheEndOfTheData) {
  TestStoreKey key;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, platform::win32::Widen(key.path()).c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // Six bytes are the three UTF-16 units of "abc" without the literal's terminator.
  RegSetValueExW(h, L"NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 6);
  // Twelve bytes are six units (a, b, NUL, c, d and the literal's own NUL); loading stops at the
  // first NUL, so only "ab" is read.
  RegSetValueExW(h, L"Inner", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"ab\0cd"), 12);
  RegCloseKey(h);
  PlainHeap heap;
  heap.SetRegistryLocation(key.root(), key.path());
  ASSERT_TRUE(heap.LoadFromRegistry());
  EXPECT_EQ(heap.GetString("NoNul"), "abc");
  EXPECT_EQ(heap.GetString("Inner"), "ab");
}

TEST(Paths, DefaultHiveFolderIsAnOrvaneFolder) {
  const std::string folder = platform::DefaultHiveFolder();
  // A length above 10 keeps both substr calls in range and leaves room for a drive prefix and the
  // folder name.
  ASSERT_GT(folder.size(), 10u);
  EXPECT_EQ(folder.substr(folder.size() - 7), "\\Orvane");
  EXPECT_EQ(folder.substr(1, 2), ":\\");
  EXPECT_EQ(platform::PathSeparator(), '\\');
}

}  // namespace
}  // namespace orvane::settings
