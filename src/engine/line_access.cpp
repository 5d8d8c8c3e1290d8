#include "engine/line_access.h"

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

LineRef GetLineRange(LineSource& source, std::uint64_t first, std::uint64_t last) {
  if (first == last) return GetLine(source, first);
  // Joined as repeated concatenation onto an empty record would be, in one growing buffer
  // (a logical line may span thousands of display lines). Each part is copied under the lock
  // and the lock is let go between parts, so the scanner is never held up for long.
  auto joined = std::make_unique<LineRecord>();
  std::vector<std::uint16_t> text;
  for (std::uint64_t l = first; l <= last; ++l) {
    LineSource::Guard hold(source);
    const LineRecord* part = FetchLocked(source, l, kGetLineFalse, kGetLineNull);
    if (part->HasText()) text.insert(text.end(), part->Text(), part->Text() + part->length);
    joined->byteLength += part->byteLength;
    joined->lastChar = part->lastChar;
  }
  joined->SetText(text.data(), static_cast<std::uint32_t>(text.size()));
  return LineRef::Owned(std::move(joined));
}

}  // namespace orvane::engine
