// Cache residency on Windows: the system offers no way to ask about the pages of a file, so
// every range counts as not cached and readers keep bypassing the cache as they were opened.
#include "platform/file_residency.h"

namespace orvane::platform {

bool RangeInSystemCache(const ReadOnlyFile&, std::uint64_t, std::uint64_t) { return false; }

}  // namespace orvane::platform
