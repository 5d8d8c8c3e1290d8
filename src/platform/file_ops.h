// Whole-file operations on the program's own files (index files, settings): replacing a file
// atomically and asking the file system to compress a file.
#pragma once
#include <string>

namespace orvane::platform {

// Renames `from` to `to`, replacing `to` if it exists, as one step: a reader sees either the old
// or the new file, never a mix. Both are UTF-8 paths on the same volume.
bool RenameReplacing(const std::string& from, const std::string& to);

// Asks the file system to store the file compressed. Best effort: false when it could not.
bool TrySetCompression(const std::string& path);

}  // namespace orvane::platform
