// Whether the program's text reaches the user through a UTF-8 locale. In the terminal program
// that is the terminal's locale (the first of LC_ALL, LC_CTYPE, LANG that is set names UTF-8):
// then the terminal is written UTF-8, what is typed is read as UTF-8 and a file of plain ASCII
// is read as UTF-8 text (viewer::Viewer::utf8Locale). The Windows program draws UTF-16 itself
// and keeps the 8-bit text parser for such files: false.
#pragma once

namespace orvane::platform {

bool TextLocaleIsUtf8();

}  // namespace orvane::platform
