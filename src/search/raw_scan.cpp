#include "search/raw_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "search/driver_lines.h"

namespace orvane::search {

bool RawReader::Open(const std::string& name, const platform::ReadOnlyFile& viewed) {
  if (!file_.IsOpen() || name != name_) {
    file_.Close();
    name_.clear();
    platform::OpenFlags flags;
    flags.sequential = true;
    std::uint32_t error = 0;
    if (!file_.Open(name, flags, &error)) return false;
    name_ = name;
  }
  platform::FileInformation mine, theirs;
  if (!file_.GetInformation(&mine) || !viewed.GetInformation(&theirs)) return false;
  return mine.volumeSerial == theirs.volumeSerial && mine.fileIndex == theirs.fileIndex;
}

namespace {

// The index of the first byte from 0x80 up in p[0, n), or n (in UTF-8 text every such byte
// belongs to a character past ASCII).
std::size_t FirstHighByte(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] & 0x80) return i;
  return n;
}

}  // namespace

bool RawReader::Read(std::uint64_t offset, std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  std::uint32_t error = 0;
  return file_.IsOpen() && file_.ReadAt(offset, buffer, count, got, &error);
}

std::uint8_t* RawReader::Buffer() {
  if (buffer_.empty()) buffer_.resize(kRunBytes);
  return buffer_.data();
}

RawScan::RawScan(RawReader& reader, const CandidatePlan& plan)
    : reader_(reader), finder_(plan), regex_(plan.regex), buffer_(reader.Buffer()) {
  alwaysHigh_ = std::all_of(plan.always.begin() + 0x80, plan.always.end(), [](bool b) { return b; });
  for (std::size_t c = 0; c < (alwaysHigh_ ? 0x80u : 256u); ++c)
    if (plan.always[c]) always_.push_back(static_cast<std::uint8_t>(c));
}

bool RawScan::Load(std::uint64_t offset) {
  // A run (to a candidate, or to a long line's end) may cross hundreds of megabytes: between
  // windows the step gives way to waiting keys.
  detail::GiveWayProbe::Check();
  std::uint32_t got = 0;
  if (!reader_.Read(offset, buffer_, RawReader::kRunBytes, &got)) {
    failed_ = true;
    start_ = end_ = 0;
    return false;
  }
  start_ = offset;
  end_ = offset + got;
  atFileEnd_ = got < RawReader::kRunBytes;
  return got > 0;
}

bool RawScan::NextRegexCandidate(std::uint64_t from, std::uint64_t to, std::uint64_t* at) {
  for (std::uint64_t pos = from; pos < to;) {
    // The window holds the byte before pos too, which a test at pos may look back at.
    if (!Covers(pos) || (pos > 0 && !Covers(pos - 1))) {
      if (!Load(pos > 0 ? pos - 1 : 0) || !Covers(pos)) return false;
    }
    // The expression sees whole lines: the window up to its last line feed, unless the file
    // ends in it.
    std::uint64_t whole = end_;
    if (!atFileEnd_) {
      std::uint64_t q = end_;
      while (q > pos && buffer_[static_cast<std::size_t>(q - 1 - start_)] != 10) --q;
      if (q == pos) {
        if (pos - start_ <= 1) {  // a line longer than a run: tested as it is
          *at = pos;
          return true;
        }
        start_ = end_ = 0;  // read again from pos
        continue;
      }
      whole = q;
    }
    const std::uint64_t limit = std::min(to, whole);
    const std::size_t base = static_cast<std::size_t>(pos - start_);
    std::size_t first = regex_->Find(buffer_, static_cast<std::size_t>(whole - start_), base);
    // A byte that makes its line a candidate, before that match.
    const std::size_t stop = std::min(first, static_cast<std::size_t>(limit - start_));
    for (std::uint8_t b : always_) {
      if (stop <= base) break;
      const void* hit = std::memchr(buffer_ + base, b, std::min(first, stop) - base);
      if (hit) first = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer_);
    }
    if (alwaysHigh_ && std::min(first, stop) > base) {
      const std::size_t span = std::min(first, stop) - base;
      const std::size_t high = FirstHighByte(buffer_ + base, span);
      if (high < span) first = base + high;
    }
    if (start_ + first < limit) {
      *at = start_ + first;
      return true;
    }
    pos = limit;
  }
  return false;
}

bool RawScan::NextCandidate(std::uint64_t from, std::uint64_t to, std::uint64_t* at) {
  if (regex_) return NextRegexCandidate(from, to, at);
  const std::uint64_t reach = finder_.Reach();
  for (std::uint64_t pos = from; pos < to;) {
    // The window must hold pos and, unless the file ends in it, the bytes a decision looks at.
    if (!Covers(pos) || (!atFileEnd_ && end_ - pos <= reach)) {
      if (!Load(pos)) return false;
    }
    const bool more = !atFileEnd_;
    const std::uint64_t limit = std::min(to, more ? end_ - reach : end_);
    if (limit <= pos) return false;  // a needle longer than a run: the plan is not used so
    const std::size_t p = finder_.Find(buffer_, static_cast<std::size_t>(end_ - start_),
                                       static_cast<std::size_t>(pos - start_),
                                       static_cast<std::size_t>(limit - start_), more);
    if (start_ + p < limit) {
      *at = start_ + p;
      return true;
    }
    pos = limit;
  }
  return false;
}

bool RawScan::LineEndAfter(std::uint64_t from, std::uint64_t* end) {
  for (std::uint64_t pos = from;;) {
    if (!Covers(pos) && !Load(pos)) {
      if (failed_) return false;
      *end = pos;  // the end of the file
      return true;
    }
    const std::uint8_t* base = buffer_ + (pos - start_);
    const void* lf = std::memchr(base, 10, static_cast<std::size_t>(end_ - pos));
    if (lf) {
      *end = pos + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(lf) - base) + 1;
      return true;
    }
    pos = end_;
  }
}

bool RawScan::LineStartBefore(std::uint64_t floor, std::uint64_t at, std::uint64_t* start) {
  for (std::uint64_t pos = at; pos > floor;) {
    if (!Covers(pos - 1)) {
      const std::uint64_t back = std::min<std::uint64_t>(RawReader::kRunBytes, pos - floor);
      if (!Load(pos - back) || !Covers(pos - 1)) return false;
    }
    const std::uint64_t low = std::max(floor, start_);
    for (std::uint64_t q = pos; q > low; --q)
      if (buffer_[static_cast<std::size_t>(q - 1 - start_)] == 10) {
        *start = q;
        return true;
      }
    pos = low;
  }
  *start = floor;
  return true;
}

bool RawScan::ByteAt(std::uint64_t offset, std::uint8_t* byte) {
  if (!Covers(offset) && (!Load(offset) || !Covers(offset))) return false;
  *byte = buffer_[static_cast<std::size_t>(offset - start_)];
  return true;
}

}  // namespace orvane::search
