// Applying command-line options to a file view ("?tail=yes", "?wrap=on", "?dosearch=text",
// "?_Setting=value", ...).
#pragma once
#include <string>

#include "settings/options.h"

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

void ApplyOption(viewer::Viewer& viewer, const std::string& key, const std::string& value);
// Every entry in key order.
void ApplyOptions(viewer::Viewer& viewer, const settings::OptionMap& options);

}  // namespace orvane::viewer
