// hive FILE: open the file twice with the index hive enabled (no minimum size). The first open
// scans and stores the index; the second should take it from the hive. Prints the first open's
// scan time and the second open's time until the full line count is known.
#include <filesystem>
#include <string>

#include "bench.h"
#include "engine/hive_config.h"
#include "engine/hive_format.h"
#include "engine_setup.h"
#include "platform/clock.h"

namespace orvane::bench {
namespace {

int HiveMode(const Args& args) {
  if (args.positional.empty()) return 2;
  namespace fs = std::filesystem;
  // A private folder unless one is named, so earlier runs cannot serve the first open.
  const bool ownFolder = args.settings.count("HivePath") == 0;
  const fs::path folder = ownFolder ? fs::temp_directory_path() /
                                          ("orvane-bench-hive-" + std::to_string(platform::MonotonicMicros()))
                                    : fs::path(args.Setting("HivePath", ""));
  engine::SetHiveFolder(folder.string());
  engine::SetHiveCompression(args.SettingInt("HiveCompression", 1) != 0);
  engine::SetHiveMinimumSize(static_cast<std::uint64_t>(args.SettingInt("HiveMinSizeKB", 0)) * 1024);
  engine::SetHiveEnabled(true);

  std::uint64_t lines[2] = {0, 0};
  double ms[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    const std::uint64_t start = platform::MonotonicMicros();
    Engine e;
    if (!OpenEngine(args, args.positional[0], &e)) return 1;
    WaitForScan(*e.db);
    ms[run] = Seconds(start) * 1000.0;
    lines[run] = e.db->GetLineCount();
  }
  const engine::HiveFolderStats stats = engine::CountHiveFiles(folder.string());
  Report("first_open_ms", ms[0]);
  Report("first_lines", lines[0]);
  Report("second_open_ms", ms[1]);
  Report("second_lines", lines[1]);
  Report("hive_files", stats.files);
  Report("hive_bytes", stats.bytes);
  if (ownFolder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return lines[0] == lines[1] ? 0 : 1;
}

const bool kRegistered = RegisterMode(
    "hive", "FILE   open twice with the index hive: first_open_ms, second_open_ms, lines", HiveMode);

}  // namespace
}  // namespace orvane::bench
