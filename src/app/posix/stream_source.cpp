#include "app/posix/stream_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::app::posix {

bool OpenStreamSource(const std::string& name, int* fd) {
  *fd = -1;
  const int opened = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return false;
  struct stat info {};
  bool stream = false;
  if (::fstat(opened, &info) == 0) {
    if (S_ISFIFO(info.st_mode)) {
      stream = true;
    } else if (S_ISREG(info.st_mode) && info.st_size == 0) {
      // Empty, or a file that only says so (/proc/cpuinfo): a byte at the start tells.
      char byte = 0;
      stream = ::pread(opened, &byte, 1, 0) == 1;
    }
  }
  if (!stream) {
    ::close(opened);
    return false;
  }
  *fd = opened;
  return true;
}

}  // namespace orvane::app::posix
