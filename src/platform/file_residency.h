// Whether a byte range of an open file is held in the system's file cache, so that a reader
// that normally bypasses the cache (to leave other data cached) may read it through the cache
// instead: reading pages that are already there evicts nothing, and costs a memory copy where
// a direct read would go to the disk.
#pragma once
#include <cstdint>

#include "platform/file.h"

namespace orvane::platform {

// True when every page of [offset, offset + length) of the file was in the system cache when
// asked (pages may leave it at any time after). False when some page was not, when the range
// is empty or reaches past the end of the file, or when the system cannot say.
bool RangeInSystemCache(const ReadOnlyFile& file, std::uint64_t offset, std::uint64_t length);

}  // namespace orvane::platform
