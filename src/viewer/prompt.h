// The one-line prompt on the bottom row: asks for a search string, a line number or a number of
// lines with the console's line editor while the command queue is suspended.
#pragma once
#include <cstdint>
#include <string>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

inline constexpr const char* kPromptSearch = "Search for: ";
inline constexpr const char* kPromptEditSearch = "Enter search string: ";
inline constexpr const char* kPromptJumpLine = "Enter line number to jump to: ";
inline constexpr const char* kPromptSkipLines = "Enter # of lines to skip forward: ";

// Shows text on the bottom row and returns the line typed (empty when cancelled).
std::string Prompt(viewer::Viewer& viewer, const char* text);

// A signed 64-bit decimal number: leading blanks and one sign allowed, digits up to the first
// other character; no digits gives 0; values beyond the range saturate.
std::int64_t ParsePromptNumber(const std::string& answer);

}  // namespace orvane::viewer
