#include "app/win32/command_line.h"

#include <algorithm>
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
  const auto quoted = [](const std::string& a) { return a.find(' ') != std::string::npos ? "\"" + a + "\"" : a; };
  std::string parameters = quoted(file);
  if (optionsString.find(' ') == std::string::npos) {
    if (!optionsString.empty()) parameters += " " + optionsString;
    return parameters;
  }
  // A value with a space would split into further arguments (the rest read as a file name):
  // every item goes as an argument of its own, quoted when it holds a space. Such an item came
  // from one quoted argument, so it holds no quote.
  for (std::size_t at = 0; at < optionsString.size();) {
    const std::size_t next = std::min(optionsString.find('?', at + 1), optionsString.size());
    parameters += " " + quoted(optionsString.substr(at, next - at));
    at = next;
  }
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
