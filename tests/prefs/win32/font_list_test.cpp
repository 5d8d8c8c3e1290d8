// The fixed-pitch font list as the system offers it: no vertical ("@") faces, no name twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "prefs/win32/win32_host.h"

namespace orvane::prefs::win32 {
namespace {

TEST(FontListTest, FixedPitchFontsAreUniqueAndHorizontal) {
  HDC dc = GetDC(nullptr);
  const std::vector<std::string> names = FixedPitchFontList(dc);
  ReleaseDC(nullptr, dc);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const std::string& name : names) {
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name[0], '@') << name;
  }
}

}  // namespace
}  // namespace orvane::prefs::win32
