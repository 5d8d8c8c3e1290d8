// The terminal program's arguments: "?key=value" arguments are options shared by every file
// shown, every other non-empty argument is a file (it may carry options glued to its name),
// shown one after another.
#pragma once
#include <string>
#include <vector>

#include "settings/options.h"

namespace orvane::app::posix {

struct CommandLine {
  std::vector<std::string> files;  // in the order given, glued options still attached
  settings::OptionMap options;
  bool help = false;     // -h or --help
  bool version = false;  // --version
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text (several lines, ending in a line feed).
std::string UsageText(const std::string& program);

}  // namespace orvane::app::posix
