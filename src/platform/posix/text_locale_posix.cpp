#include <cstdlib>
#include <string_view>

#include "platform/text_locale.h"

namespace orvane::platform {

bool TextLocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view v(value);
    // "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro": the code set lies between the dot and any @.
    const std::size_t dot = v.find('.');
    if (dot == std::string_view::npos) return false;
    v = v.substr(dot + 1);
    v = v.substr(0, v.find('@'));
    return v == "UTF-8" || v == "utf-8" || v == "UTF8" || v == "utf8";
  }
  return false;
}

}  // namespace orvane::platform
