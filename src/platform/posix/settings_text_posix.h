// The text form of the POSIX settings store's files (settings_store_posix.cpp describes it),
// apart from the file access, so that the reading and writing of one value can be checked on
// their own.
#pragma once
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace orvane::platform::posix {

// The values of a settings file's text in file order; lines that are not understood (comments
// included) are skipped.
std::vector<StoreValue> ParseSettingsText(const std::string& text);

// The line (without its line feed) that holds one value.
std::string FormatSettingsLine(const StoreValue& value);

}  // namespace orvane::platform::posix
