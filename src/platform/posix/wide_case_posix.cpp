#include <clocale>
#include <initializer_list>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "platform/wide_case.h"

namespace orvane::platform {

namespace {

// A UTF-8 character-type locale; glibc's built-in C.UTF-8 covers all of Unicode. Null when the
// system has none, in which case the process locale's plain conversions are used.
locale_t UnicodeLocale() {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return static_cast<locale_t>(nullptr);
  }();
  return loc;
}

}  // namespace

std::uint32_t RuntimeToLower(std::uint32_t c) {
  locale_t loc = UnicodeLocale();
  return static_cast<std::uint32_t>(loc ? towlower_l(static_cast<wint_t>(c), loc) : towlower(static_cast<wint_t>(c)));
}

std::uint32_t RuntimeToUpper(std::uint32_t c) {
  locale_t loc = UnicodeLocale();
  return static_cast<std::uint32_t>(loc ? towupper_l(static_cast<wint_t>(c), loc) : towupper(static_cast<wint_t>(c)));
}

bool RuntimeIsSpace(std::uint32_t c) {
  locale_t loc = UnicodeLocale();
  return (loc ? iswspace_l(static_cast<wint_t>(c), loc) : iswspace(static_cast<wint_t>(c))) != 0;
}

}  // namespace orvane::platform
