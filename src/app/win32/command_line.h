// The Windows program's command line: split into arguments, then sorted into the file to show
// here, the options shared by every file view, and the further files that get windows of their
// own.
#pragma once
#include <string>
#include <vector>

#include "settings/options.h"

namespace orvane::app::win32 {

// Splits at white space; a double quote groups up to the next double quote (both quotes
// dropped); an unquoted argument ends at the next space only. Empty arguments ("") are kept.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

struct StartArguments {
  bool hasFile = false;
  std::string fileArgument;           // the first non-empty argument not starting with "?"
  settings::OptionMap options;        // every "?" argument
  std::string optionsString;          // the options written back, for further windows
  std::vector<std::string> launches;  // parameters of the further windows, one per file
};

StartArguments ParseStartArguments(const std::string& commandLine);

// The parameters that show one further file in a new window: the file (quoted again when it
// holds a space, so the new process sees one argument) and the options string; when a value in
// it holds a space, its items follow one argument each, quoted where they hold a space, so that
// the new process reads the same options.
std::string NewWindowParameters(const std::string& file, const std::string& optionsString);

}  // namespace orvane::app::win32
