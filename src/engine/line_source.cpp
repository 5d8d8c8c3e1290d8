#include "engine/line_source.h"

#include "engine/line_record_ops.h"

namespace orvane::engine {

LineSource::LineSource(BlockFile* file) : file_(file) {}

LineSource::~LineSource() = default;

bool LineSource::GetLineCopy(std::uint64_t line, std::unique_ptr<LineRecord>* copy) {
  OwnerLock::Guard guard(lock_);  // keeps the record alive until it is copied
  LineRecord* record = nullptr;
  if (!GetLine(line, &record) || !record) return false;
  *copy = CopyRecord(*record, true);
  return true;
}

}  // namespace orvane::engine
