// Command-line options applied to a running file view: which commands each option posts, the
// "_" settings overrides, the searches they define or start, and the order of application.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/file_lines_db.h"
#include "settings/catalogue.h"
#include "search/search_driver.h"
#include "viewer/apply_options.h"
#include "viewer/settings_apply.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

class ApplyOptionsTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open("alpha\nerror one\nbeta\n"));
    Settle();
    Drain();
  }
  // The queued commands as "code:p1", emptying the queue.
  std::vector<std::string> Drain() {
    std::vector<std::string> posted;
    viewer::ViewerCommand command;
    while (viewer.queue.Pop(&command))
      if (command.code != viewer::CmdRedrawText && command.code != viewer::CmdRedrawInfo)
        posted.push_back(std::to_string(command.code) + ":" + std::to_string(command.p1));
    return posted;
  }
};

TEST_F(ApplyOptionsTest, EachOptionPostsItsCommands) {
  struct Case {
    const char* key;
    const char* value;
    std::vector<std::string> posted;
  };
  const std::string wrap = std::to_string(viewer::CmdSetWrap);
  const std::string type = std::to_string(viewer::CmdSetSearchType);
  const std::string kase = std::to_string(viewer::CmdSetCaseSensitive);
  const std::vector<Case> cases = {
      {"WRAP", "ON", {wrap + ":1"}},  // keys and yes/no words in any case
      {"wrapping", "False", {wrap + ":0"}},
      {"wrap", "maybe", {}},  // neither yes nor no
      {"tail", "yes", {std::to_string(viewer::CmdSetTailing) + ":1", std::to_string(viewer::CmdEnd) + ":0"}},
      {"Tailing", "off", {}},  // only "yes" does something
      {"searchtype", "REGEX", {type + ":2"}},
      {"searchtype", "x", {type + ":2"}},
      {"searchtype", "bool", {type + ":1"}},
      {"searchtype", "0", {type + ":0"}},
      {"searchtype", "glob", {}},
      {"searchcase", "no", {kase + ":0"}},
      {"searchcase", "1", {kase + ":1"}},
      {"colour", "red", {}},  // unknown keys are ignored
      {"", "", {}},           // an item without "="
  };
  for (const Case& c : cases) {
    ApplyOption(viewer, c.key, c.value);
    EXPECT_EQ(Drain(), c.posted) << "?" << c.key << "=" << c.value;
  }
}

TEST_F(ApplyOptionsTest, UnderscoreKeySetsTheNamedSettingAndAppliesIt) {
  ApplyOption(viewer, "_TabSize", "4");
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 4);
  EXPECT_EQ(Drain(), std::vector<std::string>{std::to_string(viewer::CmdSetTabSize) + ":4"});
  // The name after "_" is case-sensitive: "tabsize" is another setting.
  ApplyOption(viewer, "_tabsize", "2");
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 4);
}

// A granularity given for this run reaches the open file's lines (it is set in the current
// settings before they are applied, so comparing them with themselves saw no change).
TEST_F(ApplyOptionsTest, GranularityOptionRereadsTheOpenFile) {
  ASSERT_NE(View().textSource->GetChunkShift(), 24u);
  ApplyOption(viewer, "_SeekGranularityLog2", "24");
  Settle();
  EXPECT_EQ(View().textSource->GetChunkShift(), 24u);
  EXPECT_EQ(View().textSource->SeekPointCount(), 1u);
  EXPECT_EQ(TextRows()[0], "alpha");
}

TEST_F(ApplyOptionsTest, NumbersOutsideTheirRangeAreClampedThroughOptionsAndApply) {
  // Every numeric setting of the catalogue, as "?_Name=value" and as a value given to Apply:
  // below its minimum, past its maximum (also past 64 bits), and no number at all (the option
  // is ignored; Apply takes the default). Each value runs through the file view's commands
  // (a reread for "SeekGranularityLog2", a resize for "Width", ...), so nothing may crash.
  std::size_t ranged = 0;
  for (const settings::VarNamedExt& s : settings::GlobalDefaults().AllVariables()) {
    const settings::VarAnon min = s.attributes.Get("min"), max = s.attributes.Get("max");
    if (min.type == settings::VarType::Unset) continue;
    ++ranged;
    const std::int64_t lo = std::stoll(min.value), hi = std::stoll(max.value), def = std::stoll(s.value);
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {std::to_string(lo - 1), lo}, {"-99999999999999999999999", lo}, {std::to_string(hi + 1), hi},
        {std::to_string(hi + 16), hi},  // "SeekGranularityLog2" = 40 once ended every start
        {"99999999999999999999999", hi}, {"abc", def}, {"12abc", def}, {"", def}};
    for (const auto& [text, used] : cases) {
      viewer.settings.SetText(s.name, s.value);
      ApplyOption(viewer, "_" + s.name, text);
      Settle();
      EXPECT_EQ(viewer.settings.GetInt64(s.name), used) << "?_" << s.name << "=" << text;
      settings::SettingsHeap changes;
      changes.Set(s.name, settings::VarAnonExt(s.type, text));
      ApplySettings(viewer, changes);
      Settle();
      EXPECT_EQ(viewer.settings.GetInt64(s.name), used) << "Apply " << s.name << " = " << text;
    }
  }
  EXPECT_GT(ranged, 40u);
  EXPECT_EQ(TextRows()[0], "alpha");  // the file view came through all of it
}

TEST_F(ApplyOptionsTest, SetSearchDefinesTheStringAndDoSearchStartsIt) {
  ApplyOption(viewer, "setsearch", "Error");
  EXPECT_TRUE(View().search.searchStringSet);
  EXPECT_EQ(View().search.searchString, "Error");  // as given, not lower-cased
  EXPECT_FALSE(View().search.searching);

  ApplyOption(viewer, "dosearch", "error");
  EXPECT_EQ(View().search.searchString, "error");
  EXPECT_TRUE(View().search.searching);
  Settle();
  EXPECT_TRUE(View().search.hitPresent);
  EXPECT_EQ(View().search.hitLine, 1u);
}

// How to search comes before what to search, whatever the options' order: "b.ta" finds
// "beta" only as a regex, "Beta" finds it only without case.
TEST_F(ApplyOptionsTest, SearchTypeAndCaseApplyBeforeTheSearchTheyQualify) {
  struct Case {
    const char* options;
    bool hit;
  };
  const Case cases[] = {{"?dosearch=b.ta?searchtype=regex", true},
                        {"?dosearch=b.ta?searchtype=literal", false},
                        {"?DoSearch=Beta?SearchCase=no", true},
                        {"?dosearch=Beta?searchcase=yes", false}};
  for (const Case& c : cases) {
    View().search.nextSearchLine = 0;
    search::ClearHit(View().search);
    settings::OptionMap options;
    settings::ParseOptions(c.options, &options);
    ApplyOptions(viewer, options);
    Settle();
    EXPECT_EQ(View().search.hitPresent, c.hit) << c.options;
    if (c.hit) {
      EXPECT_EQ(View().search.hitLine, 2u) << c.options;
    }
  }
}

TEST_F(ApplyOptionsTest, UnderscoreKeysSortFirstSoCaptureTailingShowsNoNotice) {
  Set("DisableTailWarning", 0);
  settings::OptionMap options;
  settings::ParseOptions("?tailing=on?_DisableTailWarning=1", &options);
  ASSERT_EQ(options.begin()->first, "_DisableTailWarning");
  ApplyOptions(viewer, options);
  Settle();
  EXPECT_TRUE(View().tailing);
  EXPECT_FALSE(window.Called("ShowTailingNotice"));
}

}  // namespace
}  // namespace orvane::viewer
