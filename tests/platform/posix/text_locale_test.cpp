// The terminal's locale: the first of LC_ALL, LC_CTYPE and LANG that is set decides whether its
// text is UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/text_locale.h"

namespace orvane::platform {
namespace {

// Sets the three variables for one case and puts the old values back afterwards.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  void Use(const char* all, const char* ctype, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved_[3];
};

TEST(TextLocale, FirstSetVariableDecides) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},           // LC_ALL wins
      {"", "C.UTF-8", "C", true},                      // an empty one does not count
      {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  LocaleVariables variables;
  for (const Case& c : cases) {
    variables.Use(c.all, c.ctype, c.lang);
    EXPECT_EQ(TextLocaleIsUtf8(), c.utf8) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                          << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace orvane::platform
