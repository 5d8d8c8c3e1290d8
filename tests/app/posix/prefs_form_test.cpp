// The terminal's preferences form, key by key on a grid that paints nowhere: the keyboard
// reaches the controls and the buttons, Apply is greyed until something changes, Apply and OK
// store the values, Cancel keeps the old ones, window-only controls are greyed, and colours come
// from the standard list or a typed #RRGGBB.
#include "app/posix/prefs_form.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_fixture.h"
#include "platform/settings_store.h"
#include "viewer/fake_window.h"
#include "viewer/viewer.h"

namespace orvane::app::posix {
namespace {

const std::string kTab = "\t", kBackTab = "\x1b[Z", kUp = "\x1b[A", kDown = "\x1b[B", kEsc = "\x1b\x1b";

class PrefsFormTest : public ::testing::Test {
 protected:
  PrefsFormTest() : console(nullptr, 100, 30) {
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");  // nothing is stored
    viewer.window = &window;
    viewer.console = &console;
  }
  // Pushes the keys and lets the form act on every one of them.
  void Keys(PreferencesForm& form, const std::string& keys) {
    console.PushKeys(keys.data(), static_cast<int>(keys.size()));
    while (!console.InputEmpty() && !form.Closed()) form.HandleKey();
  }
  std::string Row(int y) { return console::ShownRow(console, y); }
  bool ApplyGreyed() {
    const std::string buttons = Row(console.Height() - 2);
    const int x = static_cast<int>(buttons.find("[ Apply ]"));
    return x >= 0 && console.CellColorsAt(x + 2, console.Height() - 2).foreground == 0x808080;
  }
  int FindRow(const std::string& text) {
    for (int y = 0; y < console.Height(); ++y)
      if (Row(y).find(text) != std::string::npos) return y;
    return -1;
  }

  viewer::FakeWindow window;
  viewer::Viewer viewer;
  console::Console console;
  FormColors colors;
};

TEST_F(PrefsFormTest, TabSizeTypedAppliedKeptOrCancelled) {
  {
    PreferencesForm form(viewer, console, colors);
    form.Open();
    EXPECT_TRUE(ApplyGreyed());
    Keys(form, kDown + kDown);  // the Parsing section
    EXPECT_NE(FindRow("Tab size: [8] characters"), -1);
    Keys(form, kTab + kTab + kTab + kTab + "12");
    EXPECT_NE(FindRow("Tab size: [12]"), -1);
    EXPECT_FALSE(ApplyGreyed());
    Keys(form, kTab + kTab + kTab + kTab + "\r");  // leaves the number, then Apply
    EXPECT_EQ(viewer.settings.GetInt("TabSize"), 12);
    EXPECT_TRUE(ApplyGreyed());
    Keys(form, "\r");  // the focus went on to OK
    EXPECT_TRUE(form.Closed());
  }
  {
    PreferencesForm form(viewer, console, colors);
    form.Open();
    Keys(form, kDown + kDown + kTab + kTab + kTab + kTab);
    EXPECT_NE(FindRow("Tab size: [12]"), -1);
    Keys(form, kUp);  // the up arrow is one step more
    EXPECT_NE(FindRow("Tab size: [13]"), -1);
    Keys(form, "3" + kEsc);  // Cancel
    EXPECT_TRUE(form.Closed());
  }
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 12);
}

TEST_F(PrefsFormTest, WindowOnlyControlsAreGreyedWithAReasonAndSkipped) {
  PreferencesForm form(viewer, console, colors);
  form.Open();
  const int font = FindRow("Text font:");
  ASSERT_NE(font, -1);
  EXPECT_NE(Row(font + 1).find("the terminal's own font is used"), std::string::npos) << Row(font + 1);
  EXPECT_NE(FindRow("a terminal window cannot be made transparent"), -1);
  // The Display page's focus stops are the colour list and Pick Color only: two Tabs reach the
  // button, two Shift+Tabs come back to the section list, whose Down shows the next pages.
  Keys(form, kTab + kTab + kBackTab + kBackTab + kDown + kDown + kDown + kDown);
  EXPECT_NE(FindRow("Explorer shell integration"), -1);
  EXPECT_NE(FindRow("Only in the Windows program"), -1);
  Keys(form, kDown + kDown + kDown);
  EXPECT_NE(FindRow("Check for updates every"), -1);
  EXPECT_EQ(FindRow("Check Now"), -1);
  Keys(form, kEsc);
  EXPECT_TRUE(form.Closed());
}

TEST_F(PrefsFormTest, AColourFromTheListOrTyped) {
  PreferencesForm form(viewer, console, colors);
  form.Open();
  // "Colors for:" starts on the info bar's background; two entries on, the text background.
  Keys(form, kTab + kDown + kDown);
  EXPECT_NE(FindRow("< Text Background >"), -1);
  Keys(form, kTab + "\r" + kDown + kDown + "\r");  // the third standard colour: Green
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Background"), 0x008000);
  Keys(form, "\r#" + std::string("\b") + "#12AB3c\r");  // typed: #12AB3C
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Background"), 0x3CAB12);
  Keys(form, kEsc);  // Cancel puts the colour back
  EXPECT_EQ(viewer.settings.GetInt("TextColor.Background"), 0);
}

TEST_F(PrefsFormTest, ScrollsOrSaysTheTerminalIsTooSmall) {
  console::Console low(nullptr, 70, kFormMinRows);
  viewer.console = &low;
  {
    PreferencesForm form(viewer, low, colors);
    form.Open();
    auto row = [&](int y) { return console::ShownRow(low, y); };
    // The Display page is longer than the screen: the focus (Pick Color) is scrolled into view.
    const std::string hint = "Pick Color";
    const std::string bottom = "[ OK ]";
    EXPECT_NE(row(kFormMinRows - 2).find(bottom), std::string::npos);
    auto shown = [&] {
      bool seen = false;
      for (int y = 3; y < kFormMinRows - 2; ++y) seen = seen || row(y).find(hint) != std::string::npos;
      return seen;
    };
    EXPECT_FALSE(shown());
    low.PushKeys("\t\t", 2);
    while (!low.InputEmpty()) form.HandleKey();
    EXPECT_TRUE(shown());
    low.PushKeys("\x1b\x1b", 2);
    while (!form.Closed()) form.HandleKey();  // (a statistics worker may wake the form first)
  }
  console::Console tiny(nullptr, 40, 10);
  PreferencesForm form(viewer, tiny, colors);
  form.Open();
  bool notice = false;
  for (int y = 0; y < 10; ++y) notice = notice || console::ShownRow(tiny, y) == "Terminal too small";
  EXPECT_TRUE(notice);
  tiny.PushKeys("\x1b\x1b", 2);
  while (!form.Closed() && !tiny.InputEmpty()) form.HandleKey();
  EXPECT_TRUE(form.Closed());
}

TEST(ParseHexColor, TakesRrggbbWithOrWithoutTheHash) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t color;
  } cases[] = {
      {"#FF0000", true, 0x0000FF}, {"00ff00", true, 0x00FF00}, {" #0000Fe ", true, 0xFE0000},
      {"#12AB3C", true, 0x3CAB12}, {"#12AB3", false, 0},        {"#12AB3CC", false, 0},
      {"#GG0000", false, 0},       {"", false, 0},               {"#", false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t color = 0;
    EXPECT_EQ(ParseHexColor(c.text, &color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color, c.color) << c.text;
    }
  }
  EXPECT_STREQ(StandardColors()[4].name, "Navy");
  EXPECT_EQ(StandardColors()[4].value, 0x800000u);
}

}  // namespace
}  // namespace orvane::app::posix
