// Process-wide configuration of the index hive and the two points where the line scanner meets
// it: before a scan the scanner asks the hive for the finished index of the file, and after a
// complete scan of a big enough file it stores the index there (the file layout is in
// hive_format.h). Disabled by default ("HiveEnabled" is 0).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvane::engine {

class CFileLinesDB;
class BlockFile;

struct HiveSettings {
  bool enabled = false;                 // "HiveEnabled"
  std::string path;                     // "HivePath"
  bool compression = true;              // "HiveCompression"
  std::uint64_t minimumSize = 20480ull * 1024;  // "HiveMinSizeKB" x 1024: this size or less is never stored
};

// The settings in force for every scanner of the process; applied by the settings code.
class HiveConfig {
 public:
  static HiveConfig& Instance();
  HiveSettings Get() const;
  void Set(const HiveSettings& settings);

 private:
  mutable std::mutex mutex_;  // guards settings_
  HiveSettings settings_;
};

// What the scanner learns from the hive.
struct HiveLoadResult {
  std::uint64_t lineCount = 0;
  std::uint32_t widestLine = 0;
};

// Setters used when settings are applied. SetHiveFolder also creates the folder (a failure
// only means that index files cannot be written).
void SetHiveFolder(const std::string& folder);
void SetHiveEnabled(bool enabled);
void SetHiveCompression(bool compress);
void SetHiveMinimumSize(std::uint64_t bytes);

// Called by the scanner (on its thread, with its own clone of the file) before it scans. When
// the hive holds an index of this unchanged file made with the database's line-building
// parameters, installs its seek points, line count, widest line and average into database and
// returns true. A missing, stale or damaged index file returns false: scan instead.
bool TryLoadFromHive(CFileLinesDB& database, BlockFile& file, HiveLoadResult* result);

// Called by the scanner after a complete, unaborted scan. Stores the index when the hive is
// enabled and the file is larger than the minimum size; failures are ignored. scannedSize is
// the number of bytes the scan covered. Nothing is stored unless the file's size now equals
// scannedSize and its time still equals the one file recorded: a file that changed during the
// scan, or grew past the size the scan was limited to, would get an index of other bytes than
// the identity it records.
void StoreInHive(CFileLinesDB& database, BlockFile& file, std::uint64_t scannedSize);

}  // namespace orvane::engine
