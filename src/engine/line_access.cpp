#include "engine/line_access.h"

#include <stdexcept>
#include <vector>


namespace orvane::engine {

LineRecord* GetLine(LineSource& source, std::uint64_t line) {
  LineRecord* record = nullptr;
  if (!source.GetLine(line, &record))
    throw std::runtime_error("runtime_error: CFileLinesDB::GetLine returned false to GetLine");
  if (!record) throw std::runtime_error("runtime_error: CFileLinesDB::GetLine returned NULL to GetLine");
  return record;
}

bool FindLogicalLineEnd(LineSource& source, std::uint64_t first, std::uint64_t limit,
                        std::uint64_t* last) {
  for (std::uint64_t l = first; l < limit; ++l) {
    LineRecord* record = nullptr;
    if (!source.GetLine(l, &record))
      throw std::runtime_error("runtime_error: GetLine returned false to GetLineRange");
    if (!record) throw std::runtime_error("runtime_error: GetLine returned NULL to GetLineRange");
    const bool endsWithLineFeed =
        record->HasText() && record->length > 0 && record->Text()[record->length - 1] == 10;
    if (endsWithLineFeed || l + 1 == limit) {
      *last = l;
      return true;
    }
  }
  *last = first;
  return false;
}

const LineRecord* GetLineRange(LineSource& source, std::uint64_t first, std::uint64_t last,
                               std::unique_ptr<LineRecord>* owned) {
  owned->reset();
  if (first == last) return GetLine(source, first);
  // Joined as repeated concatenation onto an empty record would be, in one growing buffer
  // (a logical line may span thousands of display lines). Each record is used before the next
  // GetLine, which may evict its chunk.
  auto joined = std::make_unique<LineRecord>();
  std::vector<std::uint16_t> text;
  for (std::uint64_t l = first; l <= last; ++l) {
    const LineRecord* part = GetLine(source, l);
    if (part->HasText()) text.insert(text.end(), part->Text(), part->Text() + part->length);
    joined->byteLength += part->byteLength;
    joined->lastChar = part->lastChar;
  }
  joined->SetText(text.data(), static_cast<std::uint32_t>(text.size()));
  *owned = std::move(joined);
  return owned->get();
}

}  // namespace orvane::engine
