/*
 * Builds one file view's engine in a fixed order: the block file from the catalogue settings, then
 * the parser, then the line database over both. The parser comes from --parser, from content
 * detection, or is entry 0. The database is handed the raw file pointer and a parser reference,
 * and the Engine's other two members own those objects.
 */
#include "engine_setup.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench.h"
#include "engine/parser_registry.h"
#include "platform/clock.h"

namespace orvane::bench {

using namespace orvane::engine;

bool OpenEngine(const Args& args, const std::string& path, Engine* engine) {
  BlockFileSettings settings;
  settings.blockSizeLog2 = static_cast<std::uint32_t>(args.SettingInt("BlockSizeLog2", 13));
  settings.fileCacheSizeKB = static_cast<std::uint32_t>(args.SettingInt("FileCacheSizeKB", 2048));
  settings.allowNonCached = args.SettingInt("AllowNonCached", 1) != 0;
  settings.nonCachedMinSizeKB = static_cast<std::uint32_t>(args.SettingInt("NonCachedMinSizeKB", 20480));
  settings.prefetching = args.SettingInt("Prefetching", 1) != 0;
  engine->file = OpenForViewing(path, settings);
  if (!engine->file || engine->file->Status() != BlockFileStatus::Ok) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return false;
  }

  std::size_t index = 0;
  const std::string forced = args.Option("parser", "");  // --parser N: this registry entry
  if (!forced.empty()) {
    // strtoull gives 0 for text that is not a number, so a bad --parser value selects entry 0.
    index = std::strtoull(forced.c_str(), nullptr, 10);
  } else if (args.SettingInt("DetectParsers", 1) != 0) {
    std::vector<std::uint8_t> head(ParserRegistry::kDetectBytes, 0);
    std::uint64_t got = 0;
    {
      // The head is read under the file's lock, and the earlier position is restored afterward, so
      // detection leaves the file where it found it.
      BlockFile::LockGuard guard(*engine->file);
      const std::uint64_t position = engine->file->Tell();
      if (engine->file->Seek(0)) engine->file->Read(head.data(), head.size(), &got);
      engine->file->Seek(position);
    }
    index = ParserRegistry::Choose(head);
  }
  const bool wrap = args.SettingInt("WrapText", 0) != 0;
  ParserOptions options;
  // Without wrapping, lines are cut at 32766 units; with wrapping, they are cut at the Width
  // setting, 80 by default.
  options.maxLineLength = static_cast<std::uint16_t>(wrap ? args.SettingInt("Width", 80) : 32766);
  options.wordWrap = wrap;
  options.tabSize = static_cast<std::uint32_t>(args.SettingInt("TabSize", 8));
  options.foreground = static_cast<ColorRef>(args.SettingInt("TextColor.Foreground", 13158600));
  options.background = static_cast<ColorRef>(args.SettingInt("TextColor.Background", 0));
  engine->parser = ParserRegistry::Create(index, options);
  if (!engine->parser) {
    std::fprintf(stderr, "no parser %zu\n", index);
    return false;
  }
  Report("parser", std::string(ParserRegistry::Name(index)));
  engine->db = std::make_unique<CFileLinesDB>(
      engine->file.get(), *engine->parser, options.maxLineLength,
      static_cast<std::uint32_t>(args.SettingInt("SeekGranularityLog2", 10)),
      static_cast<std::uint32_t>(args.SettingInt("CacheChunks", 8)), options.tabSize);
  return true;
}

// Polls once a millisecond and returns only once the scan is complete, so it blocks for as long as
// the scan runs.
void WaitForScan(const CFileLinesDB& db) {
  while (!db.IsComplete()) platform::SleepMs(1);
}

// A reading taken 1,500,000 microseconds earlier gives 1.5.
double Seconds(std::uint64_t fromMicros) {
  return static_cast<double>(platform::MonotonicMicros() - fromMicros) / 1e6;
}

}  // namespace orvane::bench
