// The keys that ask for a line of text before they act: the search prompts, the line-number
// jump and the skip by a number of lines. Viewer thread only (they run inside the key step).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::viewer {
struct Viewer;
}
namespace orvane::console {
class Console;
}

namespace orvane::viewer {

// How a search prompt treats case sensitivity before the matcher is built.
enum class SearchCase { kKeep, kInsensitive, kSensitive };

// "Search for: ": a non-empty answer becomes the search string and a search starts.
void SearchPrompt(viewer::Viewer& viewer, SearchCase mode);
// "Search for: " for the terminal program's "/" and "?": a non-empty answer becomes the search
// string, case-insensitive, and the next hit is looked for downwards or upwards.
void DirectedSearchPrompt(viewer::Viewer& viewer, bool down);
// "Enter search string: ", opened on the current search string: a non-empty answer becomes the
// search string without starting a search.
void EditSearchPrompt(viewer::Viewer& viewer);
// "Enter line number to jump to: ".
void JumpPrompt(viewer::Viewer& viewer);
// "Enter # of lines to skip forward: ", moving down for "+" (forward) and up for "-".
void SkipPrompt(viewer::Viewer& viewer, bool forward);

// The top line for the jump prompt's number n in a source of count lines: 0 counts as 1, a
// number beyond the count (negative ones included, read as unsigned) selects the last line.
std::uint64_t JumpTarget(std::int64_t n, std::uint64_t count);
// The top line after skipping n lines from topLine (forward: down for positive n; backward: up
// for positive n), clamped to the first and the last line.
std::uint64_t SkipTarget(std::uint64_t topLine, std::int64_t n, bool forward, std::uint64_t count);

// The longest text a prompt can open with: the line editor ends a line by itself past this.
inline constexpr std::size_t kMaxPreloadedText = 4096;

// Queues text (cut to kMaxPreloadedText) and then the Home key in front of the bytes already
// waiting, so that the next prompt opens with it and the cursor at its start, and keys typed
// ahead edit it (behind them, an early Enter would end the prompt and the text would be read as
// commands). The input queue grows when it cannot hold them all; nothing waiting is lost.
void PreloadPrompt(console::Console& console, const std::string& text);

}  // namespace orvane::viewer
