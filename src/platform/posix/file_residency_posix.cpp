// Cache residency on POSIX. Linux 6.5 on counts a range's cached pages directly (cachestat), a
// folio at a time; elsewhere, or where that call is refused, the range is mapped without being
// touched and mincore reports its pages. Mapping alone reads nothing and cannot fault, whatever
// happens to the file meanwhile.
#include "platform/file_residency.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace orvane::platform {

namespace {

// The number of cached pages of [first, first + length) (whole pages), or -1 when the system
// cannot say this way.
long long CachedPages(int fd, std::uint64_t first, std::uint64_t length) {
#if defined(__linux__)
  // The call's number and structures (linux/mman.h), not in every system's headers yet; new
  // calls have one number on every architecture.
  constexpr long kCachestat = 451;
  struct {
    std::uint64_t offset, length;
  } range = {first, length};
  struct {
    std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
  } stat = {};
  if (::syscall(kCachestat, fd, &range, &stat, 0) != 0) return -1;
  return static_cast<long long>(stat.cached);
#else
  (void)fd, (void)first, (void)length;
  return -1;
#endif
}

}  // namespace

bool RangeInSystemCache(const ReadOnlyFile& file, std::uint64_t offset, std::uint64_t length) {
  if (!file.IsOpen() || length == 0) return false;
  const int fd = static_cast<int>(file.NativeHandle());
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (offset >= size || length > size - offset) return false;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return false;
  const auto page = static_cast<std::uint64_t>(pageSize);
  {
    const std::uint64_t first = offset / page * page;
    const std::uint64_t pages = (offset + length - first + page - 1) / page;
    const long long cached = CachedPages(fd, first, pages * page);
    if (cached >= 0) return static_cast<std::uint64_t>(cached) >= pages;
  }
  // A piece at a time, so that a large range needs little address space and a small vector.
  constexpr std::uint64_t kPieceBytes = std::uint64_t{64} << 20;
  std::vector<unsigned char> resident;
  std::uint64_t at = offset / page * page;
  const std::uint64_t end = offset + length;
  while (at < end) {
    const std::uint64_t piece = std::min(kPieceBytes, end - at);
    void* map = ::mmap(nullptr, static_cast<std::size_t>(piece), PROT_READ, MAP_SHARED, fd, static_cast<off_t>(at));
    if (map == MAP_FAILED) return false;
    resident.resize(static_cast<std::size_t>((piece + page - 1) / page));
    const bool asked = ::mincore(map, static_cast<std::size_t>(piece), resident.data()) == 0;
    ::munmap(map, static_cast<std::size_t>(piece));
    if (!asked) return false;
    for (const unsigned char r : resident)
      if ((r & 1) == 0) return false;
    at += piece;
  }
  return true;
}

}  // namespace orvane::platform
