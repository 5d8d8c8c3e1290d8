#include "engine/line_access.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvane::engine {

LineRef LineRef::Borrowed(LineSource& source, const LineRecord* record) {
  LineRef ref;
  source.Lock();
  ref.source_ = &source;
  ref.record_ = record;
  return ref;
}

LineRef LineRef::Owned(std::unique_ptr<LineRecord> record) {
  LineRef ref;
  ref.owned_ = std::move(record);
  ref.record_ = ref.owned_.get();
  return ref;
}

LineRef::LineRef(LineRef&& other) noexcept
    : source_(std::exchange(other.source_, nullptr)),
      record_(std::exchange(other.record_, nullptr)),
      owned_(std::move(other.owned_)) {}

LineRef& LineRef::operator=(LineRef&& other) noexcept {
  if (this != &other) {
    Release();
    source_ = std::exchange(other.source_, nullptr);
    record_ = std::exchange(other.record_, nullptr);
    owned_ = std::move(other.owned_);
  }
  return *this;
}

LineRef::~LineRef() { Release(); }

void LineRef::Release() {
  record_ = nullptr;
  owned_.reset();
  if (source_) std::exchange(source_, nullptr)->Unlock();
}

namespace {

// The record of line; the caller holds the source's lock. what names the operation for the
// error text.
const LineRecord* FetchLocked(LineSource& source, std::uint64_t line, const char* falseText,
                              const char* nullText) {
  LineRecord* record = nullptr;
  if (!source.GetLine(line, &record)) throw std::runtime_error(falseText);
  if (!record) throw std::runtime_error(nullText);
  return record;
}

constexpr const char* kGetLineFalse = "runtime_error: CFileLinesDB::GetLine returned false to GetLine";
constexpr const char* kGetLineNull = "runtime_error: CFileLinesDB::GetLine returned NULL to GetLine";
constexpr const char* kRangeFalse = "runtime_error: GetLine returned false to GetLineRange";
constexpr const char* kRangeNull = "runtime_error: GetLine returned NULL to GetLineRange";

}  // namespace

LineRef GetLine(LineSource& source, std::uint64_t line) {
  LineSource::Guard hold(source);
  return LineRef::Borrowed(source, FetchLocked(source, line, kGetLineFalse, kGetLineNull));
}

LineRef GetLineOfRange(LineSource& source, std::uint64_t line) {
  LineSource::Guard hold(source);
  return LineRef::Borrowed(source, FetchLocked(source, line, kRangeFalse, kRangeNull));
}

bool FindLogicalLineEnd(LineSource& source, std::uint64_t first, std::uint64_t limit,
                        std::uint64_t* last) {
  for (std::uint64_t l = first; l < limit; ++l) {
    bool endsWithLineFeed = false;
    {
      LineSource::Guard hold(source);
      const LineRecord* record = FetchLocked(source, l, kRangeFalse, kRangeNull);
      endsWithLineFeed = record->HasText() && record->length > 0 && record->Text()[record->length - 1] == 10;
    }
    if (endsWithLineFeed || l + 1 == limit) {
      *last = l;
      return true;
    }
  }
  *last = first;
  return false;
}

LineRef GetLineRange(LineSource& source, std::uint64_t first, std::uint64_t last,
                     std::vector<std::uint32_t>* lengths) {
  if (lengths) lengths->clear();
  if (first == last) {
    LineRef one = GetLine(source, first);
    if (lengths) lengths->push_back(one->HasText() ? one->length : 0);
    return one;
  }
  // Joined as repeated concatenation onto an empty record would be, into one buffer of the
  // whole length (a logical line may span thousands of display lines): the parts are measured
  // first, then copied. Each part is read under the lock and the lock is let go between parts,
  // so the scanner is never held up for long.
  std::vector<std::uint32_t> own;
  std::vector<std::uint32_t>& parts = lengths ? *lengths : own;
  std::uint64_t total = 0;
  for (std::uint64_t l = first; l <= last; ++l) {
    LineSource::Guard hold(source);
    const LineRecord* part = FetchLocked(source, l, kGetLineFalse, kGetLineNull);
    parts.push_back(part->HasText() ? part->length : 0);
    total += parts.back();
  }
  if (total >= std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error("runtime_error: line too long for GetLineRange");
  auto joined = std::make_unique<LineRecord>();
  // Left uninitialised: every unit is written below.
  joined->text.reset(new std::uint16_t[total + 1]);
  std::uint64_t at = 0;
  for (std::uint64_t l = first; l <= last; ++l) {
    LineSource::Guard hold(source);
    const LineRecord* part = FetchLocked(source, l, kGetLineFalse, kGetLineNull);
    // A part that changed length since it was measured (the file changed under the lock's
    // gaps) gives no more units than were measured for it.
    const std::uint32_t units = std::min(parts[static_cast<std::size_t>(l - first)], part->HasText() ? part->length : 0);
    if (units) std::copy(part->Text(), part->Text() + units, joined->text.get() + at);
    for (CellMarks m : part->marks) {
      if (static_cast<std::uint32_t>(m.index) >= units) break;
      m.index += static_cast<std::int32_t>(at);
      joined->marks.push_back(m);
    }
    at += units;
    joined->byteLength += part->byteLength;
    joined->lastChar = part->lastChar;
  }
  joined->text[at] = 0;
  joined->length = static_cast<std::uint32_t>(at);
  return LineRef::Owned(std::move(joined));
}

}  // namespace orvane::engine
