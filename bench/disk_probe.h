// The disk's own figure for a benchmark to stand beside: reads of a fixed size at random aligned
// offsets of a file, with the system cache bypassed where the file system allows it, each one
// timed. The jump benchmark interleaves them with its jumps, so both see the same machine load.
#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "platform/file.h"

namespace orvane::bench {

class RandomReadProbe {
 public:
  RandomReadProbe() = default;
  ~RandomReadProbe();
  RandomReadProbe(const RandomReadProbe&) = delete;
  RandomReadProbe& operator=(const RandomReadProbe&) = delete;

  // bytes: a multiple of the direct-transfer alignment. False when the file cannot be opened or
  // is smaller than one read.
  bool Open(const std::string& path, std::uint32_t bytes);
  // One read at a random offset: its wall time in milliseconds, or a negative value when it
  // failed.
  double ReadMs(std::mt19937_64& rng);
  bool BypassesCache() const { return file_.BypassesCache(); }

 private:
  platform::ReadOnlyFile file_;
  std::uint64_t size_ = 0;
  std::uint32_t bytes_ = 0;
  void* buffer_ = nullptr;
};

}  // namespace orvane::bench
