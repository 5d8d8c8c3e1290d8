// orvane-bench search FILE PATTERN [--type literal|regex|boolean] [--icase] [--during-scan]
//                     [--hits N] [--up]
//
// Runs the real search driver over the text line database as the viewer loop does: one
// SearchStep per pass from line 0 downward until the first hit, with a host that only keeps
// the status. Without --during-scan the scan is waited for first (scan_seconds) and "seconds"
// times the search alone; with it the search starts right after the open, and while the scan
// runs each pass also takes the loop's 10 ms pause, as the viewer does.
//
// Figures: seconds; cpu_seconds (the process's processor time meanwhile, which with the scan
// done is the search's: fairer than seconds on a busy machine); bytes (the byte offset of the
// hit line: what was searched); mb_per_s (bytes / 1e6 / seconds); hit_line (1-based display
// line); steps; peak_rss_kb. With --hits N the search goes on to N hits, as "next hit" does
// (next_hit_seconds: the slowest of hits 2..N, next_hit_cpu_seconds likewise). Without a hit
// (exit status 1) seconds and cpu_seconds are those of the search through every line. --up searches
// upward from the last line. Settings as the viewer reads them ("SearchLinesPerJob", "Prefetching",
// "SeekGranularityLog2"), overridable with --set; --set RawPrefilter=0 builds and tests every
// line instead of looking for candidates in the raw bytes first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine_setup.h"
#include "platform/clock.h"
#include "search/case_tables.h"
#include "search/search_driver.h"

namespace orvane::bench {
namespace {

// The file view's side of the driver, reduced to what a headless run needs.
class BenchHost : public search::SearchHost {
 public:
  explicit BenchHost(const search::SearchStepSettings& settings) : settings_(settings) {}
  search::SearchStepSettings ReadSearchSettings() override { return settings_; }
  void PostRedrawInfo() override {}
  void PostRedrawText() override {}
  void PostStatus(const std::string& text) override { status = text; }
  void BringIntoView(std::uint64_t) override {}
  std::string status;

 private:
  search::SearchStepSettings settings_;
};

int SearchMode(const Args& args) {
  if (args.positional.size() != 2) {
    std::fprintf(stderr, "search: FILE and PATTERN required\n");
    return 2;
  }
  const std::string type = args.Option("type", "literal");
  search::SearchState state;
  if (type == "literal") state.searchType = search::kSearchLiteral;
  else if (type == "boolean") state.searchType = search::kSearchBoolean;
  else if (type == "regex") state.searchType = search::kSearchRegex;
  else {
    std::fprintf(stderr, "search: unknown --type %s\n", type.c_str());
    return 2;
  }
  state.caseSensitive = !args.Flag("icase");
  // --set RawPrefilter=0: every line built and tested, for comparison.
  state.rawPrefilter = args.SettingInt("RawPrefilter", 1) == 1;
  const bool duringScan = args.Flag("during-scan");

  search::SearchStepSettings settings;
  settings.linesPerJob = static_cast<std::uint32_t>(args.SettingInt("SearchLinesPerJob", 128));
  settings.prefetching = args.SettingInt("Prefetching", 1) == 1;
  settings.seekGranularityLog2 = static_cast<std::uint32_t>(args.SettingInt("SeekGranularityLog2", 10));
  settings.animated = false;
  settings.sliceMs = 10;
  BenchHost host(settings);

  search::FillCaseTables();
  search::SetSearchString(state, args.positional[1], host);
  if (!state.matcher || !host.status.empty()) {
    std::fprintf(stderr, "search: %s\n", host.status.c_str());
    return 1;
  }

  const std::uint64_t openStart = platform::MonotonicMicros();
  Engine engine;
  if (!OpenEngine(args, args.positional[0], &engine)) return 1;
  engine::CFileLinesDB& db = *engine.db;
  if (!duringScan) {
    WaitForScan(db);
    Report("scan_seconds", Seconds(openStart));
  }

  const bool up = args.Flag("up");
  const std::uint64_t hits = std::max<std::uint64_t>(1, std::strtoull(args.Option("hits", "1").c_str(), nullptr, 10));
  state.direction = up ? -1 : 1;
  state.nextSearchLine = up ? db.GetLineCount() : 0;
  std::uint64_t steps = 0, found = 0;
  double seconds = 0, cpuSeconds = 0, nextSeconds = 0, nextCpuSeconds = 0;
  std::uint64_t firstHit = 0;
  for (; found < hits; ++found) {
    state.searching = true;
    search::ClearHit(state);
    const std::uint64_t start = platform::MonotonicMicros();
    const std::clock_t cpuStart = std::clock();
    while (state.searching) {
      search::SearchStep(state, db, *engine.file, host);
      ++steps;
      if (state.searching && !db.IsComplete()) platform::SleepMs(10);  // the loop's pause while scanning
    }
    const double took = Seconds(start);
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (found == 0) {
      // Also without a hit: then the search ran through every line.
      seconds = took;
      cpuSeconds = cpu;
    }
    if (!state.hitPresent) break;
    if (found == 0) {
      firstHit = state.hitLine;
    } else {
      nextSeconds = std::max(nextSeconds, took);
      nextCpuSeconds = std::max(nextCpuSeconds, cpu);
    }
  }

  if (found == 0) {
    std::fprintf(stderr, "search: %s\n", host.status.c_str());
    Report("seconds", seconds);
    Report("cpu_seconds", cpuSeconds);
    Report("hit_line", std::string("none"));
    return 1;
  }
  state.hitLine = firstHit;
  std::uint64_t bytes = 0;
  db.LineToOffset(state.hitLine, &bytes);
  Report("type", type);
  Report("case_sensitive", std::string(state.caseSensitive ? "1" : "0"));
  Report("during_scan", std::string(duringScan ? "1" : "0"));
  Report("seconds", seconds);
  Report("cpu_seconds", cpuSeconds);
  Report("bytes", bytes);
  Report("mb_per_s", seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0);
  Report("hit_line", state.hitLine + 1);
  Report("steps", steps);
  if (hits > 1) {
    Report("hits", found);
    Report("next_hit_seconds", nextSeconds);
    Report("next_hit_cpu_seconds", nextCpuSeconds);
  }
  Report("peak_rss_kb", PeakRssKb());
  return 0;
}

const bool registered = RegisterMode(
    "search", "FILE PATTERN [--type literal|regex|boolean] [--icase] [--during-scan] [--hits N] [--up]   driver to the first hit (or N)",
    SearchMode);

}  // namespace
}  // namespace orvane::bench
