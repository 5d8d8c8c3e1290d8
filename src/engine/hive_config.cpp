/*
 * Holds the hive settings in one process-wide object guarded by a mutex, and lets the scanner
 * reuse or save a finished line index. The setters copy the settings, change one field and store
 * them back. TryLoadFromHive and StoreInHive each take one snapshot with Get and locate the index
 * file by a key from the file's information and the database's line-building parameters. Both
 * check the file's recorded identity, so an index is only installed for the bytes it was built
 * from.
 */
#include "engine/hive_config.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hive_format.h"
#include "engine/line_parser.h"
#include "platform/utf8_path.h"

namespace orvane::engine {

HiveConfig& HiveConfig::Instance() {
  // A function-local static is constructed once, even when first reached from several threads.
  static HiveConfig config;
  return config;
}

HiveSettings HiveConfig::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

void HiveConfig::Set(const HiveSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
}

void SetHiveFolder(const std::string& folder) {
  HiveSettings s = HiveConfig::Instance().Get();
  s.path = folder;
  HiveConfig::Instance().Set(s);
  std::error_code ec;
  // The error_code overload reports failure instead of throwing; the result is not checked.
  std::filesystem::create_directories(platform::PathFromUtf8(folder), ec);
}

void SetHiveEnabled(bool enabled) {
  HiveSettings s = HiveConfig::Instance().Get();
  s.enabled = enabled;
  HiveConfig::Instance().Set(s);
}

void SetHiveCompression(bool compress) {
  HiveSettings s = HiveConfig::Instance().Get();
  s.compression = compress;
  HiveConfig::Instance().Set(s);
}

void SetHiveMinimumSize(std::uint64_t bytes) {
  HiveSettings s = HiveConfig::Instance().Get();
  s.minimumSize = bytes;
  HiveConfig::Instance().Set(s);
}

namespace {

// The key includes tab size, maximum line length, parser index and chunk shift, so an index built
// with other parameters is looked up under another path and never loaded.
HiveKey KeyFor(CFileLinesDB& database, const platform::FileInformation& info) {
  return MakeHiveKey(info, database.GetTabSize(), database.GetMaxLineLength(),
                     database.GetParser().GetIndex(), database.GetChunkShift());
}

}  // namespace

bool TryLoadFromHive(CFileLinesDB& database, BlockFile& file, HiveLoadResult* result) {
  const HiveSettings settings = HiveConfig::Instance().Get();
  if (!settings.enabled) return false;
  platform::FileInformation info;
  if (!file.GetHandle().GetInformation(&info)) return false;
  HiveContents contents;
  if (!ReadHiveFile(HivePath(settings.path, KeyFor(database, info)), &contents)) return false;
  if (!(contents.source == ReadSourceIdentity(info))) return false;  // the file changed
  // The index must cover its lines: every line below the count needs its chunk's seek point,
  // and chunk 0 starts at the start of the file.
  const std::uint32_t shift = database.GetChunkShift();
  const std::uint64_t points = contents.offsets.size();
  if (points == 0 || contents.offsets[0] != 0 || contents.continued[0] != 0) return false;
  // Needs one seek point per chunk, rounded up: shift 10 and 2,500 lines need 3 points. Extra
  // points are accepted.
  if (points < ((contents.lineCount + (std::uint64_t{1} << shift) - 1) >> shift)) return false;
  // The hive keeps no carries, so each point gets the default carry kCarryUnknown; i << shift
  // makes each line a chunk-first line.
  for (std::uint64_t i = 0; i < points; ++i)
    database.AddSeekPoint(i << shift, contents.offsets[i], contents.continued[i] != 0);
  // The seek points go in before the line count, so every line the count publishes already has its
  // chunk's point, as the database's invariant requires.
  database.SetLineCount(contents.lineCount);
  database.SetWidestLine(static_cast<std::uint16_t>(contents.widestLine));
  database.SetAverageLineBytes(contents.averageLineLength);
  result->lineCount = contents.lineCount;
  result->widestLine = contents.widestLine;
  return true;
}

void StoreInHive(CFileLinesDB& database, BlockFile& file, std::uint64_t scannedSize) {
  const HiveSettings settings = HiveConfig::Instance().Get();
  if (!settings.enabled) return;
  // A size equal to the minimum is skipped too.
  if (scannedSize <= settings.minimumSize) return;
  platform::FileInformation info;
  if (!file.GetHandle().GetInformation(&info)) return;
  if (info.size != scannedSize || info.lastWriteTime != file.GetLastWriteTime()) return;
  HiveContents contents;
  contents.source = ReadSourceIdentity(info);
  contents.lineCount = database.GetLineCount();
  contents.widestLine = database.GetWidestLine();
  contents.averageLineLength = database.GetAverageLineBytes();
  const std::uint64_t needed =
      (contents.lineCount + (std::uint64_t{1} << database.GetChunkShift()) - 1) >>
      database.GetChunkShift();
  std::uint64_t length = 0;
  if (!HiveFileBytes(needed, &length)) return;  // more seek points than the layout can count
  for (const SeekPoint& p : database.GetSeekPoints()) {
    // Writes only the points the line count needs, but at least one. With 0 lines, needed is 0 and
    // chunk 0's point is still written, since TryLoadFromHive rejects an index without points.
    // Points past the needed count are left out.
    if (contents.offsets.size() >= std::max<std::uint64_t>(needed, 1)) break;
    contents.offsets.push_back(p.offset);
    contents.continued.push_back(p.continued ? 1 : 0);
  }
  WriteHiveFile(HivePath(settings.path, KeyFor(database, info)), contents, settings.compression);
}

}  // namespace orvane::engine
