#include <ctype.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include "platform/wide_case.h"

// msvcrt exports the locale-taking conversions, but MinGW declares them only for newer runtime
// versions than the one we link against.
extern "C" {
__declspec(dllimport) wint_t __cdecl _towlower_l(wint_t c, _locale_t locale);
__declspec(dllimport) wint_t __cdecl _towupper_l(wint_t c, _locale_t locale);
}

namespace orvane::platform {

namespace {

// The "C" locale of the runtime maps only A..Z; a named locale maps all of Unicode. English is
// present on every Windows installation. Null when it cannot be created, in which case the
// plain conversions are used.
_locale_t UnicodeLocale() {
  static const _locale_t loc = _create_locale(LC_CTYPE, "English_United States.1252");
  return loc;
}

}  // namespace

std::uint32_t RuntimeToLower(std::uint32_t c) {
  if (c > 0xFFFF) return c;  // wchar_t is 16 bits here
  _locale_t loc = UnicodeLocale();
  return loc ? _towlower_l(static_cast<wint_t>(c), loc) : towlower(static_cast<wint_t>(c));
}

std::uint32_t RuntimeToUpper(std::uint32_t c) {
  if (c > 0xFFFF) return c;
  _locale_t loc = UnicodeLocale();
  return loc ? _towupper_l(static_cast<wint_t>(c), loc) : towupper(static_cast<wint_t>(c));
}

// The runtime classifies wide characters by the full Unicode table in every locale.
bool RuntimeIsSpace(std::uint32_t c) {
  if (c > 0xFFFF) return false;
  return iswspace(static_cast<wint_t>(c)) != 0;
}

}  // namespace orvane::platform
