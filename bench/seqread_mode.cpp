// `orvane-bench seqread FILE`: reads a whole file front to back through the sequential reader
// the scanner uses (large runs straight into its buffers; read ahead by a thread of its own
// through the system cache, or several uncached reads in flight), looks at every byte (counts
// line feeds) and reports the throughput. Options: --run BYTES (run size), --inflight N (runs
// read ahead plus one; 1: synchronous), --uncached 1 (bypass the system cache).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bench.h"
#include "engine/sequential_reader.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace orvane::bench {
namespace {

int SeqReadMode(const Args& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "usage: orvane-bench seqread FILE [--run BYTES] [--inflight N] [--uncached 0|1]\n");
    return 2;
  }
  const std::string& path = args.positional[0];
  engine::SequentialReaderOptions options;
  options.runBytes = static_cast<std::uint32_t>(
      std::strtoul(args.Option("run", std::to_string(options.runBytes)).c_str(), nullptr, 10));
  options.runsInFlight = static_cast<std::uint32_t>(
      std::strtoul(args.Option("inflight", std::to_string(options.runsInFlight)).c_str(), nullptr, 10));
  options.bypassCache = args.Option("uncached", "0") == "1";

  std::uint64_t size = 0;
  {
    platform::ReadOnlyFile probe;
    std::uint32_t err = 0;
    if (!probe.Open(path, {}, &err) || !probe.GetSize(&size, &err)) {
      std::fprintf(stderr, "cannot open %s (error %u)\n", path.c_str(), err);
      return 1;
    }
  }
  const std::uint64_t start = platform::MonotonicMicros();
  const std::clock_t cpuStart = std::clock();
  engine::SequentialReader reader(path, 0, size, options);
  std::uint64_t bytes = 0, lines = 0;
  engine::ByteSpan span;
  while (reader.Next(&span)) {
    for (const std::uint8_t *p = span.data, *end = span.data + span.size;
         (p = static_cast<const std::uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p)
      ++lines;
    bytes += span.size;
  }
  if (reader.GetStatus() != engine::SequentialReader::Status::kEnd) {
    std::fprintf(stderr, "read stopped at %llu (error %u)\n",
                 static_cast<unsigned long long>(reader.Position()), reader.OsError());
    return 1;
  }
  const double seconds = static_cast<double>(platform::MonotonicMicros() - start) / 1e6;
  Report("bytes", bytes);
  Report("lines", lines);
  Report("seconds", seconds);
  Report("mb_per_s", static_cast<double>(bytes) / 1e6 / seconds);
  Report("cpu_seconds", static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
  Report("peak_rss_kb", PeakRssKb());
  Report("bypasses_system_cache", std::string(reader.BypassesCache() ? "yes" : "no"));
  return 0;
}

const bool kRegistered =
    RegisterMode("seqread", "FILE [--run BYTES] [--inflight N] [--uncached 0|1]", SeqReadMode);

}  // namespace
}  // namespace orvane::bench
