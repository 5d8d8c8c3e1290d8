// Names whose content cannot be read as a file of a known size: pipes and FIFOs (also the
// /dev/fd/N names of a shell's process substitution) and files that report size 0 but have
// content (the /proc files). The program captures these as they arrive, as it does its
// standard input. Devices are not captured: the file reader refuses them with a message.
#pragma once
#include <string>

namespace orvane::app::posix {

// Opens name without blocking (a FIFO nobody writes to yet opens at once) and decides. True when
// name is a stream to capture: *fd is then open for reading and the caller's to close. False
// for everything else (regular files, devices, folders, names that cannot be opened), which
// the file reader opens or refuses with its own message.
bool OpenStreamSource(const std::string& name, int* fd);

}  // namespace orvane::app::posix
