/*
 * Builds new records on the heap from nothing, from one record, or from two joined ones. Text,
 * when present, is always given a terminating 0 unit. Colour runs are never joined, only copied on
 * request.
 */
#include "engine/line_record_ops.h"

#include <algorithm>

namespace orvane::engine {

// SetText with a count of 0 allocates the single 0 unit, so HasText() is true here, unlike a
// default-built record whose text stays null.
std::unique_ptr<LineRecord> NewEmptyRecord() {
  auto record = std::make_unique<LineRecord>();
  record->SetText(nullptr, 0);
  return record;
}

std::unique_ptr<LineRecord> CopyRecord(const LineRecord& record, bool withRuns) {
  auto copy = std::make_unique<LineRecord>();
  copy->byteLength = record.byteLength;
  copy->continued = record.continued;
  copy->lastChar = record.lastChar;
  if (record.HasText()) copy->SetText(record.Text(), record.length);  // a counting record stays textless
  copy->length = record.length;
  if (withRuns) copy->runs = record.runs;
  copy->marks = record.marks;
  return copy;
}

std::unique_ptr<LineRecord> ConcatRecords(const LineRecord& first, const LineRecord& second) {
  auto joined = std::make_unique<LineRecord>();
  const std::uint32_t a = first.HasText() ? first.length : 0;
  const std::uint32_t b = second.HasText() ? second.length : 0;
  // Records without text (counting mode) contribute their length but no units.
  joined->text = std::make_unique<std::uint16_t[]>(std::size_t{a} + b + 1);
  if (a) std::copy(first.Text(), first.Text() + a, joined->text.get());
  if (b) std::copy(second.Text(), second.Text() + b, joined->text.get() + a);
  joined->text[a + b] = 0;
  joined->length = first.length + second.length;
  joined->byteLength = first.byteLength + second.byteLength;
  joined->continued = first.continued;
  joined->lastChar = second.lastChar;
  joined->marks = first.marks;
  // Marks of the second record are shifted by first.length so they land on the joined cells; for
  // example, a mark at 2 after a first record of length 5 becomes 7.
  for (CellMarks m : second.marks) {
    m.index += static_cast<std::int32_t>(first.length);
    joined->marks.push_back(m);
  }
  return joined;
}

}  // namespace orvane::engine
