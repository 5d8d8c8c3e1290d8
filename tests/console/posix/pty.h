// A pseudo-terminal pair for tests: the test writes what a terminal would send into the master
// and the code under test reads the slave, which is a real terminal device.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string_view>

namespace orvane::console {

struct PseudoTerminal {
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    const char* name = ::ptsname(master);
    if (name) slave = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return master >= 0 && slave >= 0; }
  void Type(std::string_view bytes) const { (void)!::write(master, bytes.data(), bytes.size()); }

  int master = -1;
  int slave = -1;
};

}  // namespace orvane::console
