// The engine objects of one file view, built headless the way the viewer builds them, with the
// catalogue's default settings overridable by --set Name=Value. Shared by the engine modes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "bench.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_parser.h"

namespace orvane::bench {

struct Engine {
  std::unique_ptr<engine::BlockFile> file;
  std::unique_ptr<engine::LineParser> parser;
  std::unique_ptr<engine::CFileLinesDB> db;  // starts its scan when built
};

// Opens path, picks the parser by content (unless DetectParsers=0) and builds the text line
// database. False (with a message on stderr) when the file cannot be opened.
bool OpenEngine(const Args& args, const std::string& path, Engine* engine);
void WaitForScan(const engine::CFileLinesDB& db);
// Seconds since a platform::MonotonicMicros() reading.
double Seconds(std::uint64_t fromMicros);

}  // namespace orvane::bench
