/*
 * On Windows the text locale is never reported as UTF-8.
 */
#include "platform/text_locale.h"

namespace orvane::platform {

bool TextLocaleIsUtf8() { return false; }

}  // namespace orvane::platform
