// Process-wide configuration of the index hive and the two points where the line scanner meets
// it. The hive itself (reading and writing index files) is not built yet: the configuration is
// disabled by default ("HiveEnabled" is 0) and both hooks do nothing. The hive work fills in
// TryLoadFromHive and StoreInHive here; the scanner already calls them at the right moments.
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
  std::uint64_t minSizeKb = 20480;      // "HiveMinSizeKB"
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

// Called by the scanner before it scans. When the hive holds the index of file, installs the
// seek points, line count, widest line and average into database and returns true.
// Currently always false.
bool TryLoadFromHive(CFileLinesDB& database, BlockFile& file, HiveLoadResult* result);

// Called by the scanner after a complete, unaborted scan. Currently does nothing.
void StoreInHive(CFileLinesDB& database, BlockFile& file);

}  // namespace orvane::engine
