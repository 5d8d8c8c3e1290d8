#include "app/win32/command_line.h"

#include <cctype>

namespace orvane::app::win32 {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  const std::size_t size = commandLine.size();
  std::size_t at = 0;
  for (;;) {
    while (at < size && std::isspace(static_cast<unsigned char>(commandLine[at]))) ++at;
    if (at >= size) break;
    char end = ' ';
    if (commandLine[at] == '"') {
      end = '"';
      ++at;
    }
    const std::size_t close = commandLine.find(end, at);
    if (close == std::string::npos) {
      arguments.push_back(commandLine.substr(at));
      break;
    }
    arguments.push_back(commandLine.substr(at, close - at));
    at = close + 1;
  }
  return arguments;
}

std::string NewWindowParameters(const std::string& file, const std::string& optionsString) {
  std::string parameters = file.find(' ') != std::string::npos ? "\"" + file + "\"" : file;
  if (!optionsString.empty()) parameters += " " + optionsString;
  return parameters;
}

StartArguments ParseStartArguments(const std::string& commandLine) {
  StartArguments start;
  std::vector<std::string> files;
  for (const std::string& argument : SplitCommandLine(commandLine)) {
    if (argument.empty()) continue;
    if (argument.front() == '?') {
      settings::ParseOptions(argument, &start.options);
    } else if (!start.hasFile) {
      start.hasFile = true;
      start.fileArgument = argument;
    } else {
      files.push_back(argument);
    }
  }
  start.optionsString = settings::FormatOptions(start.options);
  for (const std::string& file : files) start.launches.push_back(NewWindowParameters(file, start.optionsString));
  return start;
}

}  // namespace orvane::app::win32
