/*
 * Stores and loads each source file's line index as a small binary file. SerializeHive and
 * ParseHive convert between HiveContents and the little-endian layout, and both rely on
 * HiveFileBytes for the exact length. WriteHiveFile writes the bytes to a uniquely named temporary
 * beside the target, renames it over the target, then deletes temporaries older than an hour.
 * ReadHiveFile takes N from the header and checks the file length against it before reading the
 * rest and parsing. HiveKey packs the source identity and the line parameters into 19 bytes, whose
 * hex digits form the file name. The folder helpers count or delete files with the hive extension.
 */
#include "engine/hive_format.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/utf8_path.h"

namespace orvane::engine {

namespace fs = std::filesystem;

namespace {

// The header's fields add up to this: 4 for N, then 8+8+8+8, then 4, then 8, giving 48.
constexpr std::size_t kHeaderBytes = 48;

// Bytes go lowest first, and Get32/Get64 read them back in the same order; for example 0x01020304
// is stored as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

bool IsHiveFileName(const fs::path& p) {
  std::string ext = platform::Utf8FromPath(p.extension());
  // Only ASCII letters are upper-cased, so ".orv" and ".Orv" both match while other bytes stay as
  // they are.
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".ORV";
}

// Temporary files are named after their hive file: "<name>.ORV.<20 hex digits>.tmp".
constexpr std::size_t kTemporaryTagDigits = 20;

// For "a.ORV.<tag>.tmp" the stem is "a.ORV.<tag>", and its extension ".<tag>" has 21 characters
// including the dot. That is why the loop starts at index 1, and why stem.stem() "a.ORV" must
// still pass IsHiveFileName.
bool IsHiveTemporaryName(const fs::path& p) {
  if (p.extension() != ".tmp") return false;
  const fs::path stem = p.stem();
  const std::string tag = platform::Utf8FromPath(stem.extension());
  if (tag.size() != 1 + kTemporaryTagDigits) return false;
  for (std::size_t i = 1; i < tag.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(tag[i]))) return false;
  return IsHiveFileName(stem.stem());
}

// A writer fills its temporary file in well under this; an older one was left by a crash.
constexpr std::chrono::hours kStaleTemporaryAge{1};

// Deletes the stale temporary files of the folder that holds path.
void RemoveStaleTemporaries(const fs::path& hivePath) {
  // A bare file name has an empty parent, so the current directory is scanned instead.
  const fs::path folder = hivePath.parent_path().empty() ? fs::path(".") : hivePath.parent_path();
  const auto now = fs::file_time_type::clock::now();
  // Paths are collected first and removed afterwards, so deleting never happens while the
  // directory is still being iterated.
  std::vector<fs::path> victims;
  std::error_code ec;
  // A failing iterator ends the scan quietly, and an entry whose type or time cannot be read is
  // skipped through sec.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!it->is_regular_file(sec) || !IsHiveTemporaryName(it->path())) continue;
    const auto written = it->last_write_time(sec);
    if (!sec && now - written > kStaleTemporaryAge) victims.push_back(it->path());
  }
  for (const auto& p : victims) {
    std::error_code rec;
    fs::remove(p, rec);
  }
}

}  // namespace

// The fields take 4+4+4+1+1+1+2+2 = 19 bytes, exactly what the memcpy copies.
std::array<std::uint8_t, 19> HiveKey::Bytes() const {
  std::vector<std::uint8_t> v;
  Put32(v, fileIndexHigh);
  Put32(v, fileIndexLow);
  Put32(v, volumeSerial);
  v.push_back(tabSize);
  v.push_back(parserIndex);
  v.push_back(chunkShift);
  v.push_back(static_cast<std::uint8_t>(maxLineLength));
  v.push_back(static_cast<std::uint8_t>(maxLineLength >> 8));
  v.push_back(static_cast<std::uint8_t>(version));
  v.push_back(static_cast<std::uint8_t>(version >> 8));
  std::array<std::uint8_t, 19> out{};
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

std::string HiveKey::FileName() const {
  std::string name;
  char hex[3];
  for (std::uint8_t b : Bytes()) {
    // Each byte becomes two lower-case hex digits, and hex holds those two plus the terminating
    // NUL.
    std::snprintf(hex, sizeof hex, "%02x", b);
    name += hex;
  }
  return name + "." + kHiveExtension;
}

HiveKey MakeHiveKey(const platform::FileInformation& source, std::uint32_t tabSize,
                    std::uint32_t maxLineLength, std::uint32_t parserIndex,
                    std::uint32_t chunkShift) {
  HiveKey key;
  key.fileIndexHigh = static_cast<std::uint32_t>(source.fileIndex >> 32);
  key.fileIndexLow = static_cast<std::uint32_t>(source.fileIndex);
  key.volumeSerial = source.volumeSerial;
  // These casts keep only the low bits: a tab size of 260 is stored as 4, and a maxLineLength of
  // 70000 as 4464. The version keeps its default.
  key.tabSize = static_cast<std::uint8_t>(tabSize);
  key.parserIndex = static_cast<std::uint8_t>(parserIndex);
  key.chunkShift = static_cast<std::uint8_t>(chunkShift);
  key.maxLineLength = static_cast<std::uint16_t>(maxLineLength);
  return key;
}

SourceIdentity ReadSourceIdentity(const platform::FileInformation& source) {
  return {source.creationTime, source.lastWriteTime, source.size};
}

bool HiveFileBytes(std::uint64_t seekPoints, std::uint64_t* bytes) {
  // N must fit its 32-bit header field. For example, N = 3 gives 48 + 24 + 1 = 73 bytes.
  if (seekPoints > 0xFFFFFFFFull) return false;
  *bytes = kHeaderBytes + 8 * seekPoints + (seekPoints + 7) / 8;
  return true;
}

std::vector<std::uint8_t> SerializeHive(const HiveContents& c) {
  const std::size_t n = c.offsets.size();
  std::uint64_t length = 0;
  if (!HiveFileBytes(n, &length)) return {};
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(length));
  Put32(out, static_cast<std::uint32_t>(n));
  Put64(out, c.source.creationTime);
  Put64(out, c.source.lastWriteTime);
  Put64(out, c.source.size);
  Put64(out, c.lineCount);
  Put32(out, c.widestLine);
  std::uint64_t avg;
  static_assert(sizeof avg == sizeof c.averageLineLength);
  // The double's bit pattern is stored unchanged as a 64-bit integer, and ParseHive copies it back
  // the same way.
  std::memcpy(&avg, &c.averageLineLength, sizeof avg);
  Put64(out, avg);
  for (std::uint64_t off : c.offsets) Put64(out, off);
  // Flags are packed eight per byte, with flag 8j+k in bit k of byte j. Entries past the end of a
  // shorter continued vector count as 0.
  for (std::size_t j = 0; j < (n + 7) / 8; ++j) {
    std::uint8_t byte = 0;
    for (std::size_t k = 0; k < 8 && 8 * j + k < n; ++k)
      if (8 * j + k < c.continued.size() && c.continued[8 * j + k]) byte |= 1u << k;
    out.push_back(byte);
  }
  return out;
}

bool ParseHive(const std::uint8_t* data, std::size_t size, HiveContents* c) {
  if (size < kHeaderBytes) return false;
  const std::uint64_t n = Get32(data);
  // Check the length before sizing anything by N: an absurd N is rejected here.
  if ((size - kHeaderBytes) / 8 < n) return false;
  // Once N passes the bound, the length must equal exactly 48 + 8N + ⌈N/8⌉.
  if (size != kHeaderBytes + 8 * n + (n + 7) / 8) return false;
  HiveContents r;
  r.source.creationTime = Get64(data + 4);
  r.source.lastWriteTime = Get64(data + 12);
  r.source.size = Get64(data + 20);
  r.lineCount = Get64(data + 28);
  r.widestLine = Get32(data + 36);
  const std::uint64_t avg = Get64(data + 40);
  std::memcpy(&r.averageLineLength, &avg, sizeof avg);
  r.offsets.resize(static_cast<std::size_t>(n));
  r.continued.resize(static_cast<std::size_t>(n));
  const std::uint8_t* p = data + kHeaderBytes;
  for (std::size_t i = 0; i < n; ++i, p += 8) {
    r.offsets[i] = Get64(p);
    // Each offset must lie within the recorded source size and must not be smaller than the one
    // before it.
    if (r.offsets[i] > r.source.size || (i > 0 && r.offsets[i] < r.offsets[i - 1])) return false;
  }
  for (std::size_t j = 0; j < (n + 7) / 8; ++j) {
    const std::uint8_t byte = p[j];
    for (std::size_t k = 0; k < 8; ++k) {
      const bool bit = (byte >> k) & 1u;
      if (8 * j + k < n) r.continued[8 * j + k] = bit;
      else if (bit) return false;  // bits past N must be 0
    }
  }
  *c = std::move(r);
  return true;
}

bool WriteHiveFile(const std::string& path, const HiveContents& contents, bool compress) {
  // A name no other writer uses at the same time: process-unique serial, thread and clock.
  static std::atomic<std::uint32_t> serial{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x%04x.tmp", platform::CurrentThreadId(),
                static_cast<std::uint32_t>(platform::MonotonicMicros()), serial++ & 0xFFFFu);
  const std::string temp = path + suffix;
  std::uint64_t length = 0;
  // This check comes before any write, so an index with too many seek points leaves nothing on
  // disk.
  if (!HiveFileBytes(contents.offsets.size(), &length)) return false;
  const std::vector<std::uint8_t> bytes = SerializeHive(contents);
  if (!platform::WriteWholeFile(temp, bytes.data(), bytes.size())) return false;  // removes temp
  if (compress) platform::TrySetCompression(temp);
  // If the rename fails, the temporary is removed right away instead of waiting an hour for the
  // sweep.
  if (!platform::RenameReplacing(temp, path)) {
    std::error_code ec;
    fs::remove(platform::PathFromUtf8(temp), ec);
    return false;
  }
  // The sweep runs only after a successful replace.
  RemoveStaleTemporaries(platform::PathFromUtf8(path));
  return true;
}

bool ReadHiveFile(const std::string& path, HiveContents* contents) {
  std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
  if (!in) return false;
  // The file length is taken by seeking to the end, without reading any data.
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < static_cast<std::streamoff>(kHeaderBytes)) return false;
  // Read the header first and bound the rest by what N promises, so a huge or lying file is
  // never read whole into memory.
  std::uint8_t header[4];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(header), 4)) return false;
  std::uint64_t expected = 0;
  // The expected length is derived from N in the first 4 bytes. A file of any other length is
  // rejected before the buffer is sized.
  if (!HiveFileBytes(Get32(header), &expected)) return false;
  if (static_cast<std::uint64_t>(length) != expected) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(expected));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return false;
  return ParseHive(bytes.data(), bytes.size(), contents);
}

std::string HivePath(const std::string& folder, const HiveKey& key) {
  std::string path = folder;
  // A separator is added only when the folder is non-empty and does not already end with one, so
  // an empty folder yields the bare file name.
  if (!path.empty() && path.back() != platform::PathSeparator()) path += platform::PathSeparator();
  return path + key.FileName();
}

HiveFolderStats CountHiveFiles(const std::string& folder) {
  HiveFolderStats stats;
  std::error_code ec;
  for (fs::directory_iterator it(platform::PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!it->is_regular_file(sec) || !IsHiveFileName(it->path())) continue;
    ++stats.files;
    // Entries that are not regular files, or whose names lack the extension, are neither counted
    // nor sized.
    stats.bytes += it->file_size(sec);
  }
  return stats;
}

std::uint64_t DeleteHiveFiles(const std::string& folder) {
  std::vector<fs::path> victims;
  std::error_code ec;
  for (fs::directory_iterator it(platform::PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->is_regular_file(sec) && IsHiveFileName(it->path())) victims.push_back(it->path());
  }
  std::uint64_t deleted = 0;
  for (const auto& p : victims) {
    std::error_code rec;
    // Only removals that succeed are counted; a file that has already disappeared makes remove
    // return false.
    if (fs::remove(p, rec)) ++deleted;
  }
  return deleted;
}

}  // namespace orvane::engine
