// Checked access to the lines of the viewer's current text source, for the renderer and the
// search driver. Failures of the source become std::runtime_error with fixed texts, which the
// viewer's top-level handlers report.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/line_source.h"

namespace orvane::engine {

// The record of line, owned by the source (valid while its chunk stays cached).
LineRecord* GetLine(LineSource& source, std::uint64_t line);

// Finds the last display line of the logical line starting at first: the first line from first
// on that ends with a line feed, or limit - 1. Returns false (last = first) when first >= limit.
bool FindLogicalLineEnd(LineSource& source, std::uint64_t first, std::uint64_t limit,
                        std::uint64_t* last);

// Lines first..last joined into one record. For a single line the source's own record is
// returned and *owned is reset; otherwise *owned holds the new joined record (no colour runs)
// and the result points at it.
const LineRecord* GetLineRange(LineSource& source, std::uint64_t first, std::uint64_t last,
                               std::unique_ptr<LineRecord>* owned);

}  // namespace orvane::engine
