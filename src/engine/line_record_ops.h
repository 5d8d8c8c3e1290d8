// Operations on display records that the line sources and their users share: an empty record,
// copies and the concatenation used to join display lines into a logical line.
#pragma once
#include <memory>

#include "engine/line_record.h"

namespace orvane::engine {

// A record with an empty text (a single 0 unit), no bytes, continued 0, lastChar -1, no runs.
std::unique_ptr<LineRecord> NewEmptyRecord();

// A copy of record with its text (always NUL-terminated, empty when the source had none);
// runs are copied only when withRuns.
std::unique_ptr<LineRecord> CopyRecord(const LineRecord& record, bool withRuns);

// first followed by second: byteLength and length summed, continued of first, lastChar of
// second, the texts joined and NUL-terminated, no runs.
std::unique_ptr<LineRecord> ConcatRecords(const LineRecord& first, const LineRecord& second);

}  // namespace orvane::engine
