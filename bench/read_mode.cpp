// `orvane-bench read FILE`: reads a whole file front to back through the block reader the way
// the scanner does (take a block, keep read-ahead eight blocks in front of it, look at every
// byte) and reports the throughput. The reader is opened like the viewer opens files, from the
// settings (BlockSizeLog2, FileCacheSizeKB, AllowNonCached, NonCachedMinSizeKB, Prefetching,
// DisableSIMD; override with --set Name=Value). --ahead N changes the read-ahead depth.
//
// `orvane-bench seqread FILE`: the same through the sequential reader the scanner uses (large
// runs straight into its buffers; read ahead by a thread of its own through the system cache,
// or several uncached reads in flight). Options: --run BYTES (run size), --inflight N (runs read
// ahead plus one; 1: synchronous), --uncached 1 (bypass the system cache).
//
// `orvane-bench randread FILE`: the disk alone: reads of --bytes N (65536) at random offsets with
// the system cache bypassed, --reads N (1000) of them: median and 99th percentile.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <random>
#include <vector>

#include "bench.h"
#include "disk_probe.h"
#include "engine/block_copy.h"
#include "engine/block_file.h"
#include "engine/sequential_reader.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace orvane::bench {
namespace {

// Looks at every byte, as a parser would: counts line feeds.
std::uint64_t CountLineFeeds(const std::uint8_t* data, std::size_t size) {
  std::uint64_t lines = 0;
  for (const std::uint8_t *p = data, *end = data + size;
       (p = static_cast<const std::uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p)
    ++lines;
  return lines;
}

// The figures both modes print first.
void ReportThroughput(std::uint64_t bytes, std::uint64_t lines, std::uint64_t startMicros,
                      std::clock_t cpuStart) {
  const double seconds = static_cast<double>(platform::MonotonicMicros() - startMicros) / 1e6;
  Report("bytes", bytes);
  Report("lines", lines);
  Report("seconds", seconds);
  Report("mb_per_s", static_cast<double>(bytes) / 1e6 / seconds);
  // Processor time of the whole process (reader threads included): on a busy machine the wall
  // time above also holds time spent waiting for a processor.
  Report("cpu_seconds", static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
  Report("peak_rss_kb", PeakRssKb());
}

int ReadMode(const Args& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "usage: orvane-bench read FILE [--ahead N] [--set Name=Value]...\n");
    return 2;
  }
  engine::BlockFileSettings s;
  s.blockSizeLog2 = static_cast<std::uint32_t>(args.SettingInt("BlockSizeLog2", s.blockSizeLog2));
  s.fileCacheSizeKB = static_cast<std::uint32_t>(args.SettingInt("FileCacheSizeKB", s.fileCacheSizeKB));
  s.allowNonCached = args.SettingInt("AllowNonCached", s.allowNonCached) != 0;
  s.nonCachedMinSizeKB =
      static_cast<std::uint32_t>(args.SettingInt("NonCachedMinSizeKB", s.nonCachedMinSizeKB));
  s.prefetching = args.SettingInt("Prefetching", s.prefetching) != 0;
  engine::DetectCpuFeatures(args.SettingInt("DisableSIMD", 0) == 1);
  const std::uint64_t ahead = std::strtoull(args.Option("ahead", "8").c_str(), nullptr, 10);

  const std::uint64_t start = platform::MonotonicMicros();
  const std::clock_t cpuStart = std::clock();
  auto file = engine::OpenForViewing(args.positional[0], s);
  if (file->Status() != engine::BlockFileStatus::Ok) {
    std::fprintf(stderr, "cannot open %s (error %u)\n", args.positional[0].c_str(), file->LastOsError());
    return 1;
  }
  const std::uint64_t blocks = file->BlockCount();
  const std::uint32_t shift = file->BlockShift();
  std::uint64_t bytes = 0, lines = 0;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    const std::uint8_t* data = nullptr;
    std::uint32_t valid = 0;
    if (!file->GetBlock(b, &data, &valid)) {
      std::fprintf(stderr, "read failed at block %llu (error %u)\n",
                   static_cast<unsigned long long>(b), file->LastOsError());
      return 1;
    }
    for (std::uint64_t k = 1; k <= ahead; ++k) file->Prefetch((b + k) << shift);
    lines += CountLineFeeds(data, valid);
    bytes += valid;
  }
  ReportThroughput(bytes, lines, start, cpuStart);
  Report("bypasses_system_cache", std::string(file->BypassesSystemCache() ? "yes" : "no"));
  Report("prefetching", std::string(file->PrefetchAllowed() && ahead > 0 ? "yes" : "no"));
  Report("block_size", std::uint64_t{file->BlockSize()});
  Report("copy_path", std::string(engine::CopyPathName()));
  return 0;
}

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
    lines += CountLineFeeds(span.data, span.size);
    bytes += span.size;
  }
  if (reader.GetStatus() != engine::SequentialReader::Status::kEnd) {
    std::fprintf(stderr, "read stopped at %llu (error %u)\n",
                 static_cast<unsigned long long>(reader.Position()), reader.OsError());
    return 1;
  }
  ReportThroughput(bytes, lines, start, cpuStart);
  Report("bypasses_system_cache", std::string(reader.BypassesCache() ? "yes" : "no"));
  return 0;
}

int RandReadMode(const Args& args) {
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "usage: orvane-bench randread FILE [--bytes N] [--reads N] [--seed S]\n");
    return 2;
  }
  const auto bytes = static_cast<std::uint32_t>(std::strtoul(args.Option("bytes", "65536").c_str(), nullptr, 10));
  const long reads = std::strtol(args.Option("reads", "1000").c_str(), nullptr, 10);
  RandomReadProbe disk;
  if (reads < 1 || !disk.Open(args.positional[0], bytes)) {
    std::fprintf(stderr, "cannot read %s in pieces of %u bytes\n", args.positional[0].c_str(), bytes);
    return 1;
  }
  std::mt19937_64 rng(std::strtoull(args.Option("seed", "1").c_str(), nullptr, 10));
  std::vector<double> ms;
  for (long i = 0; i < reads; ++i) {
    const double one = disk.ReadMs(rng);
    if (one < 0) {
      std::fprintf(stderr, "read failed\n");
      return 1;
    }
    ms.push_back(one);
  }
  std::sort(ms.begin(), ms.end());
  Report("bypasses_system_cache", std::string(disk.BypassesCache() ? "yes" : "no"));
  Report("read_bytes", std::uint64_t{bytes});
  Report("p50_ms", ms[ms.size() / 2]);
  Report("p99_ms", ms[static_cast<std::size_t>(0.99 * static_cast<double>(ms.size() - 1))]);
  Report("max_ms", ms.back());
  return 0;
}

const bool kRegistered =
    RegisterMode("read", "FILE [--ahead N]", ReadMode) &&
    RegisterMode("seqread", "FILE [--run BYTES] [--inflight N] [--uncached 0|1]", SeqReadMode) &&
    RegisterMode("randread", "FILE [--bytes N] [--reads N]   random reads bypassing the system cache",
                 RandReadMode);

}  // namespace
}  // namespace orvane::bench
