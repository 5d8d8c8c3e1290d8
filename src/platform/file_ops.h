// Whole-file operations on the program's own files (index files, settings): writing a new file,
// replacing a file atomically and asking the file system to compress a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::platform {

// Creates the file at path (UTF-8), or empties it if it exists, and writes size bytes of data to
// it. False when any step failed, closing included (where a full disk or a lost network share may
// show only then); the file is then removed. Nothing is flushed to the disk: the file may be lost
// or damaged by a system crash, so it suits files a reader checks and can do without.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size);

// Renames `from` to `to`, replacing `to` if it exists, as one step: a reader sees either the old
// or the new file, never a mix. Both are UTF-8 paths on the same volume.
bool RenameReplacing(const std::string& from, const std::string& to);

// The space of the file system that holds the folder (UTF-8): the bytes this user may still
// write and the file system's size. False when the system cannot say.
bool DiskSpace(const std::string& folder, std::uint64_t* available, std::uint64_t* total);

// Asks the file system to store the file compressed. Best effort: false when it could not.
bool TrySetCompression(const std::string& path);

}  // namespace orvane::platform
