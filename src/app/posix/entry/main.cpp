// The terminal program: shows the files named on the command line, one after another, or what
// is piped to its standard input.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/posix/command_line.h"
#include "app/posix/terminal_host.h"
#include "app/posix/terminal_screen.h"

int main(int argc, char** argv) {
  using namespace orvane::app::posix;
  const std::string program = argc > 0 && argv[0] ? argv[0] : "orvane";
  try {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    TerminalHost host;
    return host.Run(ParseCommandLine(arguments), program);
  } catch (const std::exception& e) {
    TerminalScreen::RestoreForFatalExit();
    std::fprintf(stderr, "Unhandled C++ Exception: %s\n", e.what());
  } catch (...) {
    TerminalScreen::RestoreForFatalExit();
    std::fprintf(stderr, "Unhandled C++ Exception: (unknown exception type)\n");
  }
  return 1;
}
