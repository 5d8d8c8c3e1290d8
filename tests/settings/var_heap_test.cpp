/*
 * Tests the text helpers for numbers and binary values, then the VarHeap containers. Typed setters
 * store a text form together with a type. Lookups fall back through a chain of parent heaps, while
 * writes stay in the heap written to. Merge copies another heap's entries, copies stay
 * independent, and DebugText prints every nested level. The last test runs readers along the chain
 * against writers changing both heaps.
 */
#include "settings/var_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "settings/var_text.h"

namespace orvane::settings {
namespace {

TEST(VarText, ReadsNumbersTheWayAtoiDoes) {
  struct Case {
    const char* text;
    std::int64_t as64;
    std::int32_t as32;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"42", 42, 42},
      {"  \t\n\v\f\r-17xyz", -17, -17},
      {"+8 9", 8, 8},
      {"- 5", 0, 0},  // no digits right after the sign
      {"12.9", 12, 12},
      {"2147483648", 2147483648LL, INT32_MIN},
      // Unsigned values printed with "%u" read back as the same bit pattern.
      {"4294967295", 4294967295LL, -1},
      {"18446744073709551615", -1, -1},
      {"-2147483648", -2147483648LL, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt64(c.text), c.as64);
    EXPECT_EQ(ParseInt32(c.text), c.as32);
  }
}

TEST(VarText, BinaryFormAndItsShortTexts) {
  const std::uint8_t two[] = {0x0A, 0xFF};
  EXPECT_EQ(BinaryText(two, 2), "0a ff ");
  EXPECT_EQ(DecodeBinaryText("0a ff "), (std::vector<std::uint8_t>{0x0A, 0xFF}));
  // Each byte takes three characters, and the count is the length divided by three, rounded down:
  // 4/3 gives 1 byte, 2/3 gives 0, and the seven characters below give 2.
  EXPECT_EQ(DecodeBinaryText("0aff"), (std::vector<std::uint8_t>{0x0A}));  // 4 chars: 1 byte
  EXPECT_TRUE(DecodeBinaryText("0a").empty());                            // 2 chars: none
  // Capitals count, other characters read as 0, and the third character is never looked at.
  EXPECT_EQ(DecodeBinaryText("FfxzgQ7"), (std::vector<std::uint8_t>{0xFF, 0x00}));
}

using Heap = SettingsHeap;

// A missing name reads as zero, an empty text or empty bytes, and an empty heap has no first name.
TEST(VarHeap, MissingNamesReadAsUnset) {
  Heap heap;
  EXPECT_EQ(heap.Get("Width").type, VarType::Unset);
  EXPECT_EQ(heap.GetInt("Width"), 0);
  EXPECT_EQ(heap.GetInt64("Width"), 0);
  EXPECT_EQ(heap.GetString("Width"), "");
  EXPECT_TRUE(heap.GetBinary("Width").empty());
  EXPECT_FALSE(heap.FirstName().has_value());
}

TEST(VarHeap, TypedWritesPrintTheirTextForm) {
  PlainHeap heap;
  heap.SetInt("D", 4294967295u);
  heap.SetInt64("Q", 18446744073709551615ull);
  heap.SetString("S", "text");
  const std::uint8_t bytes[] = {0x0A, 0xFF};
  heap.SetBinary("B", bytes, 2);
  EXPECT_EQ(heap.Get("D").type, VarType::DWord);
  EXPECT_EQ(heap.GetString("D"), "4294967295");
  // The text stays in unsigned form, while GetInt reads the same bits as a signed 32-bit value.
  EXPECT_EQ(heap.GetInt("D"), -1);
  EXPECT_EQ(heap.Get("Q").type, VarType::QWord);
  EXPECT_EQ(heap.GetString("Q"), "18446744073709551615");
  EXPECT_EQ(heap.Get("S").type, VarType::String);
  EXPECT_EQ(heap.Get("B").type, VarType::Binary);
  EXPECT_EQ(heap.GetString("B"), "0a ff ");
  EXPECT_EQ(heap.GetBinary("B"), (std::vector<std::uint8_t>{0x0A, 0xFF}));
}

TEST(VarHeap, SetTextAndSetTypeChangeOnlyTheirPart) {
  PlainHeap heap;
  // SetText changes only the text: a new name stays Unset, and an existing DWord keeps its type.
  heap.SetText("New", "12");  // a new variable keeps the Unset type but reads normally
  EXPECT_EQ(heap.Get("New").type, VarType::Unset);
  EXPECT_EQ(heap.GetInt("New"), 12);
  heap.SetInt("N", 5);
  heap.SetText("N", "7");
  EXPECT_EQ(heap.Get("N").type, VarType::DWord);
  heap.SetType("N", VarType::String);
  EXPECT_EQ(heap.Get("N").type, VarType::String);
  EXPECT_EQ(heap.GetString("N"), "7");
}

TEST(VarHeap, NamesAreCaseSensitiveAndIterateInByteOrder) {
  PlainHeap heap;
  for (const char* name : {"tabsize", "TabSize", "_Explain", "Z", "\xC3\xA9"}) heap.SetString(name, name);
  EXPECT_EQ(heap.GetString("TabSize"), "TabSize");
  EXPECT_EQ(heap.GetString("tabsize"), "tabsize");
  EXPECT_EQ(heap.GetString("TABSIZE"), "");
  std::vector<std::string> names;
  for (auto n = heap.FirstName(); n; n = heap.NextName(*n)) names.push_back(*n);
  // Byte order gives 'T' 0x54 < 'Z' 0x5A < '_' 0x5F < 't' 0x74 < 0xC3, so "_Explain" sits between
  // the capitals and the lowercase name.
  const std::vector<std::string> expected = {"TabSize", "Z", "_Explain", "tabsize", "\xC3\xA9"};
  EXPECT_EQ(names, expected);
  std::vector<std::string> all;
  for (const VarNamed& v : heap.AllVariables()) all.push_back(v.name);
  EXPECT_EQ(all, expected);
}

// Defaults with attributes, current settings over them, a working copy over those.
struct Chain {
  // Declared parent first, so on destruction each child goes before the heap its parent pointer
  // refers to.
  Heap defaults, current, working;
  Chain() {
    VarAnonExt tab(VarType::DWord, "8");
    tab.attributes.SetInt("min", 1);
    tab.attributes.SetInt("max", 64);
    defaults.Set("TabSize", tab);
    defaults.SetString("FontName", "Terminal");
    current.SetParent(&defaults);
    working.SetParent(&current);
  }
};

TEST(VarHeap, LookupsFallBackThroughParentsAndWritesStayLocal) {
  Chain c;
  EXPECT_EQ(c.working.GetInt("TabSize"), 8);
  // The value found through two parents comes with its attributes, so the range stays visible from
  // the working heap.
  EXPECT_EQ(c.working.Get("TabSize").attributes.GetInt("max"), 64);  // copy includes attributes
  c.current.SetInt("TabSize", 4);
  EXPECT_EQ(c.working.GetInt("TabSize"), 4);
  EXPECT_EQ(c.defaults.GetInt("TabSize"), 8);
  EXPECT_EQ(c.current.Get("TabSize").type, VarType::DWord);
  // SetInt in a child creates a new variable, so the default's min and max are not carried into
  // current.
  EXPECT_FALSE(c.current.Get("TabSize").attributes.FirstName());  // created fresh, not copied
  EXPECT_EQ(c.current.AllVariables().size(), 1u);  // own names only; the parent is not visited
  c.working.SetString("FontName", "Courier");
  EXPECT_EQ(c.current.GetString("FontName"), "Terminal");
}

TEST(VarHeap, MergeSetsTheOthersEntriesAndKeepsTheRest) {
  Chain c;
  c.current.SetInt("Width", 100);
  c.current.SetInt("Height", 30);
  c.working.SetInt("Width", 120);
  c.working.SetString("FontName", "Courier");
  // Merge reads from working without emptying it, which the size check of 2 below confirms.
  c.current.Merge(c.working);
  EXPECT_EQ(c.current.GetInt("Width"), 120);
  EXPECT_EQ(c.current.GetInt("Height"), 30);
  EXPECT_EQ(c.current.GetString("FontName"), "Courier");
  EXPECT_EQ(c.defaults.GetString("FontName"), "Terminal");
  EXPECT_EQ(c.working.AllVariables().size(), 2u);
  c.current.Merge(c.current);  // merging a heap into itself changes nothing
  EXPECT_EQ(c.current.AllVariables().size(), 3u);
}

TEST(VarHeap, CopiesAreIndependent) {
  Chain c;
  c.current.SetInt("Width", 100);
  Heap copy(c.current);
  copy.SetInt("Width", 200);
  EXPECT_EQ(c.current.GetInt("Width"), 100);
  // The copy keeps the same parent, so TabSize still falls back to the default 8.
  EXPECT_EQ(copy.GetInt("TabSize"), 8);  // the parent pointer came along
  Heap assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetInt("Width"), 200);
  assigned.Clear();
  EXPECT_EQ(copy.GetInt("Width"), 200);
  EXPECT_EQ(assigned.GetInt("Width"), 0);
}

TEST(VarHeap, DebugTextNamesEveryLevel) {
  PlainHeap plain;
  // The numeric type shows as type=1 for DWord and type=2 for String; entries print in name order.
  EXPECT_EQ(plain.DebugText(), "VarHeap<VarAnon, VarNamed> ()");
  plain.SetInt("b", 2);
  plain.SetString("a", "x");
  EXPECT_EQ(plain.DebugText(),
            "VarHeap<VarAnon, VarNamed> (VarNamed (name='a', VarAnon (val='x', type=2)), "
            "VarNamed (name='b', VarAnon (val='2', type=1)))");
  Heap ext;
  VarAnonExt v(VarType::DWord, "8");
  v.attributes.SetInt("min", 1);
  ext.Set("TabSize", v);
  EXPECT_EQ(ext.DebugText(),
            "VarHeap<VarAnonExt, VarNamedExt> (VarNamedExt (name='TabSize', VarAnonExt (VarAnon "
            "(val='8', type=1), VarHeap<VarAnon, VarNamed> (VarNamed (name='min', VarAnon "
            "(val='1', type=1))))))");
}

// Readers walk the chain (child lock, then parent lock) while writers change both heaps; run
// under ThreadSanitizer this shows the locking is complete and the order cannot deadlock.
TEST(VarHeap, ConcurrentReadersAndWritersAlongTheChain) {
  Chain c;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  // Each reader walks working to current to defaults while the main thread changes current and
  // working.
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      while (!stop) {
        std::int32_t v = c.working.GetInt("TabSize");
        // The writer sets 100 + i for i from 0 to 299, so values run from 100 to 399. After both
        // Clear calls the default 8 shows through again.
        EXPECT_TRUE(v == 8 || (v >= 100 && v < 400)) << v;
        (void)c.working.DebugText();
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    c.current.SetInt("TabSize", static_cast<std::uint32_t>(100 + i));
    Heap copy(c.current);
    // Merging a copy locks two heaps in one call, and the copy's parent still points at defaults.
    c.working.Merge(copy);
    c.working.Clear();
    c.current.Clear();
  }
  // Writes finish before readers are told to stop, so every write overlaps running readers.
  stop = true;
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace orvane::settings
