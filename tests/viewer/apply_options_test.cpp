// Command-line options applied to a running file view: which commands each option posts, the
// "_" settings overrides, the searches they define or start, and the order of application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/apply_options.h"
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
