/*
 * Implements the random-read probe: Open opens the file unbuffered, records its size and allocates
 * one aligned buffer of the read size, and ReadMs then times one read into that buffer at a random
 * slot. ReadMs divides by the read size, so it needs a successful Open first.
 */
#include "disk_probe.h"

#include <new>

#include "platform/clock.h"

namespace orvane::bench {

RandomReadProbe::~RandomReadProbe() {
  // The buffer is freed with the same alignment it was allocated with, as aligned new and delete
  // must match.
  if (buffer_) ::operator delete(buffer_, std::align_val_t{platform::kDirectIoAlignment});
}

bool RandomReadProbe::Open(const std::string& path, std::uint32_t bytes) {
  platform::OpenFlags flags;
  flags.noBuffering = true;
  std::uint32_t err = 0;
  if (!file_.Open(path, flags, &err) || !file_.GetSize(&size_, &err) || size_ < bytes || bytes == 0)
    return false;
  bytes_ = bytes;
  buffer_ = ::operator new(bytes, std::align_val_t{platform::kDirectIoAlignment});
  return true;
}

double RandomReadProbe::ReadMs(std::mt19937_64& rng) {
  const std::uint64_t slots = size_ / bytes_;
  // Offsets are whole multiples of the read size, so no read runs past the end: a 1 MiB file with
  // 64 KiB reads has 16 slots, at offsets 0 to 15 × 65536.
  const std::uint64_t offset = rng() % slots * bytes_;
  std::uint32_t got = 0, err = 0;
  const std::uint64_t t0 = platform::MonotonicMicros();
  if (!file_.ReadAt(offset, buffer_, bytes_, &got, &err) || got != bytes_) return -1.0;
  return static_cast<double>(platform::MonotonicMicros() - t0) / 1000.0;
}

}  // namespace orvane::bench
