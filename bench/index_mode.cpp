// Engine modes of orvane-bench: the text line database driven headless, with the settings the
// viewer would use (the catalogue's defaults, each overridable with --set Name=Value).
//
//   index FILE   open as the viewer does, build the line database, wait for the scan
//   first FILE   time from opening to the first 25 lines being readable
//   jump FILE    after the scan, GetLine at 1000 random lines: median and 99th percentile, wall
//                and processor time; beside them the disk's own figure, measured in the same
//                run: before each jump one 64 KiB read at a random offset of the same file with
//                the system cache bypassed (--disk-bytes N changes the size, 0 leaves them out);
//                then the last line: its time and whether its offset and length end at the
//                file's end
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "disk_probe.h"
#include "engine_setup.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hive_format.h"
#include "engine/line_parser.h"
#include "engine/parser_registry.h"
#include "platform/clock.h"

namespace orvane::bench {
namespace {

using namespace orvane::engine;

// The index in memory (seek points) and the size its hive file would have.
void ReportIndexSize(CFileLinesDB& db) {
  Report("seek_points", db.SeekPointCount());
  Report("index_bytes", db.SeekPointBytes());
  std::uint64_t hiveBytes = 0;
  if (HiveFileBytes(db.SeekPointCount(), &hiveBytes)) Report("hive_file_bytes", hiveBytes);
}

int IndexMode(const Args& args) {
  if (args.positional.empty()) return 2;
  const std::uint64_t start = platform::MonotonicMicros();
  Engine engine;
  if (!OpenEngine(args, args.positional[0], &engine)) return 1;
  WaitForScan(*engine.db);
  const double seconds = Seconds(start);
  const std::uint64_t bytes = engine.file->GetSize();
  Report("bytes", bytes);
  Report("lines", engine.db->GetLineCount());
  Report("seconds", seconds);
  Report("mb_per_s", static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds);
  Report("peak_rss_kb", PeakRssKb());
  ReportIndexSize(*engine.db);
  return 0;
}

int FirstMode(const Args& args) {
  if (args.positional.empty()) return 2;
  const std::uint64_t start = platform::MonotonicMicros();
  Engine engine;
  if (!OpenEngine(args, args.positional[0], &engine)) return 1;
  CFileLinesDB& db = *engine.db;
  while (db.GetLineCount() < 25 && !db.IsComplete()) platform::SleepMs(0);
  const std::uint64_t lines = std::min<std::uint64_t>(25, db.GetLineCount());
  for (std::uint64_t l = 0; l < lines; ++l) {
    LineRecord* record = nullptr;
    if (!db.GetLine(l, &record)) {
      std::fprintf(stderr, "line %llu not readable\n", static_cast<unsigned long long>(l));
      return 1;
    }
  }
  Report("first_ms", Seconds(start) * 1000.0);
  Report("lines_read", lines);
  return 0;
}

int JumpMode(const Args& args) {
  if (args.positional.empty()) return 2;
  Engine engine;
  if (!OpenEngine(args, args.positional[0], &engine)) return 1;
  CFileLinesDB& db = *engine.db;
  const std::uint64_t scanStart = platform::MonotonicMicros();
  WaitForScan(db);
  const double scanSeconds = Seconds(scanStart);
  const std::uint64_t count = db.GetLineCount();
  if (count == 0) return 1;
  const int jumps = static_cast<int>(std::stoll(args.Option("jumps", "1000")));
  std::mt19937_64 rng(static_cast<std::uint64_t>(std::stoll(args.Option("seed", "1"))));
  // Wall time per jump, and the process's processor time per jump (which a busy machine does
  // not inflate).
  std::vector<double> ms, cpuMs, diskMs;
  ms.reserve(static_cast<std::size_t>(jumps));
  cpuMs.reserve(static_cast<std::size_t>(jumps));
  RandomReadProbe disk;
  const auto diskBytes = static_cast<std::uint32_t>(std::stoul(args.Option("disk-bytes", "65536")));
  const bool probing = diskBytes > 0 && disk.Open(args.positional[0], diskBytes);
  std::mt19937_64 diskRng(rng());
  for (int i = 0; i < jumps; ++i) {
    if (probing) {
      const double read = disk.ReadMs(diskRng);
      if (read >= 0) diskMs.push_back(read);
    }
    const std::uint64_t line = rng() % count;
    const std::uint64_t t0 = platform::MonotonicMicros();
    const std::clock_t c0 = std::clock();
    LineRecord* record = nullptr;
    if (!db.GetLine(line, &record)) return 1;
    cpuMs.push_back(static_cast<double>(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
    ms.push_back(static_cast<double>(platform::MonotonicMicros() - t0) / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpuMs.begin(), cpuMs.end());
  auto pick = [](const std::vector<double>& v, double q) {
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  auto at = [&](double q) { return pick(ms, q); };
  Report("lines", count);
  Report("jumps", static_cast<std::uint64_t>(jumps));
  Report("p50_ms", at(0.50));
  Report("p90_ms", at(0.90));
  Report("p99_ms", at(0.99));
  Report("max_ms", ms.back());
  Report("cpu_p50_ms", pick(cpuMs, 0.50));
  Report("cpu_p99_ms", pick(cpuMs, 0.99));
  Report("file_bypasses_system_cache", std::string(engine.file->BypassesSystemCache() ? "yes" : "no"));
  if (!diskMs.empty()) {
    std::sort(diskMs.begin(), diskMs.end());
    Report("disk_read_bytes", std::uint64_t{diskBytes});
    Report("disk_bypasses_system_cache", std::string(disk.BypassesCache() ? "yes" : "no"));
    Report("disk_p50_ms", pick(diskMs, 0.50));
    Report("disk_p99_ms", pick(diskMs, 0.99));
  }

  // The last line, from a cold chunk cache: it must end exactly at the end of the file.
  db.DropAllChunks();
  const std::uint64_t t0 = platform::MonotonicMicros();
  const std::clock_t c0 = std::clock();
  std::uint64_t lastOffset = 0;
  LineRecord* last = nullptr;
  if (!db.GetLine(count - 1, &last) || !db.LineToOffset(count - 1, &lastOffset)) return 1;
  const double lastCpuMs = static_cast<double>(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
  Report("last_line_ms", static_cast<double>(platform::MonotonicMicros() - t0) / 1000.0);
  Report("last_line_cpu_ms", lastCpuMs);
  Report("last_line_offset", lastOffset);
  const bool endsAtEnd = lastOffset + last->byteLength == engine.file->GetSize();
  Report("last_line_ends_at_file_end", std::uint64_t{endsAtEnd ? 1u : 0u});
  Report("scan_seconds", scanSeconds);
  Report("peak_rss_kb", PeakRssKb());
  ReportIndexSize(db);
  return endsAtEnd ? 0 : 1;
}

const bool kRegistered =
    RegisterMode("index", "FILE   build the line index; bytes, lines, seconds, mb_per_s, peak_rss_kb",
                 IndexMode) &&
    RegisterMode("first", "FILE   time until the first 25 lines are readable (first_ms)", FirstMode) &&
    RegisterMode("jump", "FILE [--jumps N] [--seed S] [--disk-bytes N]   GetLine at random lines after the scan",
                 JumpMode);

}  // namespace
}  // namespace orvane::bench
