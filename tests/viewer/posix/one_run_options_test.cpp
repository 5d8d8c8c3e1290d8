// "?_Name=value" options set a setting for this run: a setting that was not stored before stays
// out of the store, also over the saves that the commands they cause post (the tab size and the
// wrap commands store their value and save). Uses a settings file of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "settings/var_text.h"
#include "viewer/apply_options.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

class OneRunOptionsTest : public ViewerFixture {
 protected:
  // The settings file with the given numbers stored, loaded as at start-up.
  void Store(const std::map<std::string, std::uint32_t>& values) {
    root = platform::SettingsRoot::Folder(dir.File("config"));
    std::vector<platform::StoreValue> out;
    for (const auto& [name, v] : values)
      out.push_back({name, platform::kStoreDword, std::string{static_cast<char>(v), 0, 0, 0}});
    ASSERT_TRUE(platform::WriteSettingsKey(root, kPath, out));
    viewer.settings.SetRegistryLocation(root, kPath);
    ASSERT_TRUE(viewer.settings.LoadFromRegistry());
    viewer.settings.SetString("HivePath", dir.File("hive"));
  }
  // The numbers in the settings file now.
  std::map<std::string, std::uint32_t> Stored() {
    std::vector<platform::StoreValue> values;
    EXPECT_TRUE(platform::ReadSettingsKey(root, kPath, &values));
    std::map<std::string, std::uint32_t> out;
    for (const platform::StoreValue& v : values)
      if (v.type == platform::kStoreDword) out[v.name] = static_cast<unsigned char>(v.data[0]);
    return out;
  }
  void Options(const std::string& text) {
    settings::OptionMap options;
    settings::ParseOptions(text, &options);
    ApplyOptions(viewer, options);
    Settle();
  }

  static constexpr const char* kPath = "SOFTWARE\\Orvane";
  platform::SettingsRoot root;
};

TEST_F(OneRunOptionsTest, OptionsForSettingsNotStoredAreNotSaved) {
  Store({{"HexLittleEndian", 1}});
  ASSERT_TRUE(Open("a\tb\n" + std::string(100, 'x') + "\n"));
  Settle();
  Options("?_TabSize=4?_WrapText=1");
  EXPECT_EQ(TextRows()[0], "a   b");  // both are in force for this run
  EXPECT_TRUE(View().wrap);
  EXPECT_EQ(TextRows()[2], std::string(20, 'x'));
  Post(viewer::CmdSaveSettings);  // as at the end of the file view
  Settle();
  std::map<std::string, std::uint32_t> stored = Stored();
  EXPECT_EQ(stored.count("TabSize"), 0u);
  EXPECT_EQ(stored.count("WrapText"), 0u);

  // Changed by the user afterwards: saved as any change is.
  Post(viewer::CmdSetTabSize, 3);
  Post(viewer::CmdToggleWrap);
  Settle();
  stored = Stored();
  EXPECT_EQ(stored["TabSize"], 3u);
  EXPECT_EQ(stored["WrapText"], 0u);
}

TEST_F(OneRunOptionsTest, OptionsForStoredSettingsAreSaved) {
  Store({{"TabSize", 8}, {"WrapText", 0}});
  ASSERT_TRUE(Open("a\tb\n"));
  Settle();
  Options("?_TabSize=4?_WrapText=1");
  const std::map<std::string, std::uint32_t> stored = Stored();
  EXPECT_EQ(stored.at("TabSize"), 4u);
  EXPECT_EQ(stored.at("WrapText"), 1u);
}

}  // namespace
}  // namespace orvane::viewer
