// orvane-bench settings [--reads N] [--set Name=Value]...
// Times setting reads through the heap chain the viewer uses: a working copy over the current
// settings over the global defaults. --set values go into the current settings first.
#include <chrono>
#include <cstdio>

#include "bench.h"
#include "settings/catalogue.h"

namespace orvane::bench {
namespace {

// Every pattern below runs the same number of reads and reports nanoseconds per read. A
// non-positive --reads, or a --set that SetSettingFromText rejects, returns 2 before anything is
// timed.
int RunSettings(const Args& args) {
  using Clock = std::chrono::steady_clock;
  const std::int64_t reads = std::strtoll(args.Option("reads", "1000000").c_str(), nullptr, 10);
  if (reads <= 0) {
    std::fprintf(stderr, "--reads must be positive\n");
    return 2;
  }
  // build_defaults_us times the call to GlobalDefaults alone, before any of the reading loops run.
  auto start = Clock::now();
  const settings::SettingsHeap& defaults = settings::GlobalDefaults();
  Report("build_defaults_us",
         std::chrono::duration<double, std::micro>(Clock::now() - start).count());

  settings::SettingsHeap current = settings::MakeCurrentSettings();
  for (const auto& [name, value] : args.settings) {
    if (!settings::SetSettingFromText(current, name, value)) {
      std::fprintf(stderr, "unknown setting or bad value: %s=%s\n", name.c_str(), value.c_str());
      return 2;
    }
  }
  // Width is stored in current itself, so getint_current_hit_ns finds it at the first level.
  // TabSize is left to fall through to the defaults, one level from current and two from working,
  // unless --set gave it.
  current.SetInt("Width", 100);
  settings::SettingsHeap working;
  // working holds nothing of its own. Its parent is the local current, which outlives it here.
  working.SetParent(&current);

  // Every value read is added into sink and reported as checksum, so each read's result is used.
  std::int64_t sink = 0;
  auto time = [&](const char* key, auto&& read) {
    auto t0 = Clock::now();
    for (std::int64_t i = 0; i < reads; ++i) sink += read();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    // Average per read, for example 25,000,000 ns over 1,000,000 reads reports 25.
    Report(key, ns / static_cast<double>(reads));
  };
  time("getint_defaults_ns", [&] { return defaults.GetInt("TabSize"); });
  time("getint_current_hit_ns", [&] { return current.GetInt("Width"); });
  time("getint_current_to_defaults_ns", [&] { return current.GetInt("TabSize"); });
  time("getint_working_to_defaults_ns", [&] { return working.GetInt("TabSize"); });
  // The size of the returned value feeds sink, so this read too counts toward the checksum.
  time("get_with_attributes_ns",
       [&] { return static_cast<std::int64_t>(working.Get("TabSize").value.size()); });
  Report("checksum", static_cast<std::uint64_t>(sink));
  return 0;
}

const bool kRegistered =
    RegisterMode("settings", "[--reads N] [--set Name=Value]...", RunSettings);

}  // namespace
}  // namespace orvane::bench
