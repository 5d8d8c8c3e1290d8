/*
 * Sorts the program's arguments into flags, shared options and files in one pass, and builds the
 * usage text.
 */
#include "app/posix/command_line.h"

namespace orvane::app::posix {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    // Empty arguments are dropped. Help and version must match exactly, a leading '?' sends the
    // whole argument to ParseOptions, and anything else, including other words starting with '-',
    // becomes a file.
    if (argument.empty()) continue;
    if (argument == "-h" || argument == "--help") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (argument[0] == '?') {
      settings::ParseOptions(argument, &line.options);
    } else {
      line.files.push_back(argument);
    }
  }
  return line;
}

std::string UsageText(const std::string& program) {
  return "usage: " + program + " [?option=value ...] FILE [FILE ...]\n"
         "       some-command | " + program + " [?option=value ...]\n"
         "Shows large text, log and binary files; press F1 in the viewer for the keys.\n"
         "Options: ?wrap=on ?tail=yes ?dosearch=TEXT ?searchtype=regex ?_Setting=value ...\n";
}

}  // namespace orvane::app::posix
