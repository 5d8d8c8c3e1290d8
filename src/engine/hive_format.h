// Index files ("hive" files): the line index of a big file kept between runs. One small binary
// file per source file and line-building parameters, named after a key that identifies both.
//
// File layout, little-endian, no padding:
//   0        4   N, number of seek points
//   4        8   creation time of the source file (FileTime: low 32 bits, then high)
//   12       8   last-write time of the source file
//   20       8   size of the source file
//   28       8   line count
//   36       4   widest line in characters
//   40       8   average bytes per line (IEEE 754 double)
//   48       8N  byte offset of the first line of each chunk
//   48+8N    ⌈N/8⌉ continued flags, bit k of byte j for seek point 8j+k; bits past N are 0
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace orvane::engine {

inline constexpr std::uint16_t kHiveFormatVersion = 5;
inline constexpr const char* kHiveExtension = "ORV";

// 19 bytes that name a hive file: the source's identity on its volume and the parameters that
// shape its lines, so that any change of either selects another file.
struct HiveKey {
  std::uint32_t fileIndexHigh = 0;
  std::uint32_t fileIndexLow = 0;
  std::uint32_t volumeSerial = 0;
  std::uint8_t tabSize = 0;           // low 8 bits of the tab size
  std::uint8_t parserIndex = 0;       // registry position of the parser
  std::uint8_t chunkShift = 0;        // log2 of the lines per seek point
  std::uint16_t maxLineLength = 0;    // the wrap width of the line database
  std::uint16_t version = kHiveFormatVersion;

  // The packed little-endian bytes in file-name order.
  std::array<std::uint8_t, 19> Bytes() const;
  // 38 lower-case hexadecimal digits, "." and the extension.
  std::string FileName() const;
};

HiveKey MakeHiveKey(const platform::FileInformation& source, std::uint32_t tabSize,
                    std::uint32_t maxLineLength, std::uint32_t parserIndex,
                    std::uint32_t chunkShift);

// The source's identity that must match for an index to be used.
struct SourceIdentity {
  platform::FileTime creationTime = 0;
  platform::FileTime lastWriteTime = 0;
  std::uint64_t size = 0;
  friend bool operator==(const SourceIdentity&, const SourceIdentity&) = default;
};

SourceIdentity ReadSourceIdentity(const platform::FileInformation& source);

struct HiveContents {
  SourceIdentity source;
  std::uint64_t lineCount = 0;
  std::uint32_t widestLine = 0;
  double averageLineLength = 0;
  std::vector<std::uint64_t> offsets;   // byte offset of the first line of each chunk
  std::vector<std::uint8_t> continued;  // one 0/1 flag per seek point

  friend bool operator==(const HiveContents&, const HiveContents&) = default;
};

// The length of a hive file with seekPoints seek points; false when N does not fit its 32-bit
// field (such an index is never written: no reader could accept it).
bool HiveFileBytes(std::uint64_t seekPoints, std::uint64_t* bytes);

// Serialises contents into the file layout above, and back. Parse is strict: a buffer whose
// length is not exactly what its N says, whose flag bits past N are set, or whose offsets are
// not non-decreasing within the source size is rejected, so a damaged or truncated file is
// never taken as an index.
// Precondition of SerializeHive: HiveFileBytes accepts the number of seek points.
std::vector<std::uint8_t> SerializeHive(const HiveContents& contents);
bool ParseHive(const std::uint8_t* data, std::size_t size, HiveContents* contents);

// Writes path (UTF-8) so that no reader ever sees a partial file: the bytes go to a temporary
// file in the same folder that then replaces path. Two writers of the same path each replace it
// whole. When compress is set the file system is asked to compress it (failure ignored). False,
// writing nothing, when the seek points are too many for the layout.
//
// Temporary files that a crashed writer left in the folder (older than an hour, so never one
// that a live writer still fills) are deleted after each write; other files are never touched.
bool WriteHiveFile(const std::string& path, const HiveContents& contents, bool compress);
// Reads and checks path; false when it is missing, unreadable or damaged.
bool ReadHiveFile(const std::string& path, HiveContents* contents);

// folder + separator + key.FileName().
std::string HivePath(const std::string& folder, const HiveKey& key);

// The index files in a folder (names ending in ".ORV", any letter case), for the preferences:
// their number and total bytes, and deleting them all. Other files are never touched.
struct HiveFolderStats {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};
HiveFolderStats CountHiveFiles(const std::string& folder);
std::uint64_t DeleteHiveFiles(const std::string& folder);  // returns the number deleted

}  // namespace orvane::engine
