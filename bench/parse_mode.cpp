// Mode `parse FILE`: how fast a parser turns bytes into lines, without any I/O. The file is
// loaded into memory first (or, with --generate MB and no such file, a log-like buffer of that
// many MiB is generated and written to FILE, so that other tools can be timed on the same
// bytes). The buffer is then fed in 8 KiB pieces through the parser, by default the text parser
// in counting mode as the scanner uses it, draining the finished lines after every piece.
//
// Options: --parser N (registry index, default 0), --storing (storing mode), --coded (counting
// into line words as the segmented scan does, read back after every piece), --piece BYTES,
// --repeat N (best of N runs); settings WrapText, TabSize, MaxLineLength.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench.h"
#include "engine/line_code.h"
#include "engine/parser_registry.h"

namespace orvane::bench {
namespace {

using orvane::engine::LineCode;
using orvane::engine::LineParser;
using orvane::engine::LineRecord;
using orvane::engine::ParserOptions;
using orvane::engine::ParserRegistry;

// Log-like lines: a timestamp, a level, a source and a message of varying length; now and then
// a tab, a CR LF line end or a very long line.
std::vector<std::uint8_t> GenerateLog(std::uint64_t bytes) {
  static const char* const kLevels[] = {"INFO ", "DEBUG", "WARN ", "ERROR", "TRACE"};
  static const char* const kWords[] = {"request", "served", "cache", "miss", "for", "user", "id", "path",
                                       "/api/v1/items", "status=200", "took", "ms", "connection",
                                       "reset", "by", "peer", "retrying", "in", "seconds"};
  std::vector<std::uint8_t> out;
  out.reserve(bytes + 512);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  char line[4096];
  std::uint64_t n = 0;
  while (out.size() < bytes) {
    ++n;
    int len = std::snprintf(line, sizeof line, "2026-12-16 08:%02u:%02u.%03u %s [worker-%u] ",
                            static_cast<unsigned>(n / 60000 % 60), static_cast<unsigned>(n / 1000 % 60),
                            static_cast<unsigned>(n % 1000), kLevels[next() % 5],
                            static_cast<unsigned>(next() % 16));
    const unsigned words = 4 + static_cast<unsigned>(next() % 14);
    for (unsigned w = 0; w < words && len < 3000; ++w) {
      len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), "%s%s",
                           w ? (next() % 50 == 0 ? "\t" : " ") : "", kWords[next() % std::size(kWords)]);
    }
    if (next() % 20 == 0) line[len++] = '\r';
    line[len++] = '\n';
    out.insert(out.end(), line, line + len);
  }
  return out;
}

bool LoadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  out.resize(size);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

int ParseMode(const Args& args) {
  if (args.positional.empty()) {
    std::fprintf(stderr, "parse: FILE missing\n");
    return 2;
  }
  const std::string& path = args.positional[0];
  std::vector<std::uint8_t> data;
  if (!LoadFile(path, data)) {
    const auto mb = std::strtoull(args.Option("generate", "0").c_str(), nullptr, 10);
    if (mb == 0) {
      std::fprintf(stderr, "parse: cannot read %s\n", path.c_str());
      return 1;
    }
    data = GenerateLog(mb << 20);
    std::ofstream outFile(path, std::ios::binary);
    outFile.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!outFile) {
      std::fprintf(stderr, "parse: cannot write %s\n", path.c_str());
      return 1;
    }
  }

  ParserOptions options;
  options.maxLineLength = static_cast<std::uint16_t>(args.SettingInt("MaxLineLength", 32766));
  options.wordWrap = args.SettingInt("WrapText", 0) != 0;
  options.tabSize = static_cast<std::uint32_t>(args.SettingInt("TabSize", 8));
  const auto index = std::strtoull(args.Option("parser", "0").c_str(), nullptr, 10);
  auto parser = ParserRegistry::Create(index, options);
  if (!parser) {
    std::fprintf(stderr, "parse: no parser %llu\n", static_cast<unsigned long long>(index));
    return 2;
  }
  const bool storing = args.Flag("storing");
  const bool coded = !storing && args.Flag("coded");
  const std::size_t piece = std::max<std::size_t>(1, std::strtoull(args.Option("piece", "8192").c_str(), nullptr, 10));
  const int repeat = std::max(1, std::atoi(args.Option("repeat", "1").c_str()));

  double best = 1e300, bestCpu = 1e300;
  std::uint64_t lines = 0, covered = 0;
  std::uint32_t widest = 0;  // coded: the widest line's length
  for (int run = 0; run < repeat; ++run) {
    parser->SetCounting(!storing);
    parser->Reset(0);
    lines = covered = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    LineCode code;
    widest = 0;
    auto readBack = [&] {
      for (const LineCode::Word* p = code.begin(); p < code.end(); ++lines) {
        bool continued = false;
        std::uint16_t carry = 0;
        covered += LineCode::Take(p, &continued, &carry);
      }
      code.clear();
    };
    for (std::size_t at = 0; at < data.size(); at += piece) {
      if (coded) {
        parser->PutBytesCoded(data.data() + at, std::min(piece, data.size() - at), code, &widest);
        readBack();
        continue;
      }
      parser->PutBytes(data.data() + at, std::min(piece, data.size() - at));
      while (const LineRecord* r = parser->FrontLine()) {
        covered += r->byteLength;
        ++lines;
        parser->PopLine(true);
      }
    }
    parser->Flush();
    if (coded) {
      parser->DrainCoded(code, &widest);
      readBack();
    }
    while (const LineRecord* r = parser->FrontLine()) {
      covered += r->byteLength;
      ++lines;
      parser->PopLine(true);
    }
    covered += parser->TakeTrailingBytes();  // the end's bytes of a line taken earlier
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    bestCpu = std::min(bestCpu, static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
  }
  if (covered != data.size()) {
    std::fprintf(stderr, "parse: lines cover %llu bytes of %llu\n", static_cast<unsigned long long>(covered),
                 static_cast<unsigned long long>(data.size()));
    return 1;
  }
  Report("parser", std::string(ParserRegistry::Name(index)));
  Report("mode", std::string(storing ? "storing" : coded ? "coded" : "counting"));
  Report("bytes", static_cast<std::uint64_t>(data.size()));
  Report("lines", lines);
  if (coded) Report("widest", static_cast<std::uint64_t>(widest));
  Report("seconds", best);
  Report("gb_per_s", static_cast<double>(data.size()) / best / 1e9);
  // Processor time of the feeding loop: on a busy machine a steadier figure than the wall clock.
  Report("cpu_seconds", bestCpu);
  Report("cpu_gb_per_s", static_cast<double>(data.size()) / bestCpu / 1e9);
  Report("peak_rss_kb", PeakRssKb());
  return 0;
}

const bool kRegistered =
    RegisterMode("parse", "FILE [--generate MB] [--parser N] [--storing] [--coded] [--piece BYTES] [--repeat N]", ParseMode);

}  // namespace
}  // namespace orvane::bench
