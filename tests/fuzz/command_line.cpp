// The command-line splitters. The input is a Windows command line; split at NUL bytes it is
// also the argument list of the terminal program.
//   Windows: the arguments never start with white space and hold no quote that began them;
//   the start arguments take the options of every "?" argument, the file is the first other
//   non-empty argument, every further file gets a launch whose parameters split back into
//   that file and the same options.
//   Terminal: every non-empty argument is an option, a file or a flag, in order.
#include <cctype>
#include <string>
#include <vector>

#include "app/posix/command_line.h"
#include "app/win32/command_line.h"
#include "fuzz_input.h"

using orvane::fuzz::Check;

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Whether the splitter can give `file` back as one argument: no quote inside, and, when it is
// not quoted (no space in it), no white space or quote in front.
bool SplitsBack(const std::string& file) {
  if (file.empty() || file.find('"') != std::string::npos) return false;
  return file.find(' ') != std::string::npos || !IsSpace(file.front());
}

void CheckWindows(const std::string& commandLine) {
  const std::vector<std::string> arguments = orvane::app::win32::SplitCommandLine(commandLine);
  for (const std::string& a : arguments) Check(a.empty() || !IsSpace(a.front()) || commandLine.find('"') != std::string::npos,
                                               "an unquoted argument never starts with white space");
  const orvane::app::win32::StartArguments start = orvane::app::win32::ParseStartArguments(commandLine);
  orvane::settings::OptionMap options;
  std::vector<std::string> files;
  for (const std::string& a : arguments) {
    if (a.empty()) continue;
    if (a.front() == '?') orvane::settings::ParseOptions(a, &options);
    else files.push_back(a);
  }
  Check(start.options == options, "the options are those of the \"?\" arguments");
  Check(start.hasFile == !files.empty() && (files.empty() || start.fileArgument == files.front()), "the file is the first other argument");
  Check(start.launches.size() == (files.empty() ? 0 : files.size() - 1), "one launch per further file");
  Check(start.optionsString == orvane::settings::FormatOptions(options), "the options string is the options written back");
  for (std::size_t i = 0; i < start.launches.size(); ++i) {
    const std::string& file = files[i + 1];
    if (!SplitsBack(file)) continue;
    const orvane::app::win32::StartArguments launched = orvane::app::win32::ParseStartArguments(start.launches[i]);
    Check(launched.hasFile && launched.fileArgument == file && launched.launches.empty(), "a launch opens its file alone");
    Check(launched.options == options, "a launch carries the options");
  }
}

void CheckTerminal(const std::string& input) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = input.find('\0', start);
    arguments.push_back(input.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  const orvane::app::posix::CommandLine line = orvane::app::posix::ParseCommandLine(arguments);
  std::size_t f = 0;
  for (const std::string& a : arguments) {
    if (a.empty() || a == "-h" || a == "--help" || a == "--version" || a.front() == '?') continue;
    Check(f < line.files.size() && line.files[f] == a, "every other argument is a file, in order");
    ++f;
  }
  Check(f == line.files.size(), "no file that was not an argument");
  for (const auto& [key, value] : line.options) Check(key.find('?') == std::string::npos, "option keys hold no \"?\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckWindows(input);
  CheckTerminal(input);
  return 0;
}
