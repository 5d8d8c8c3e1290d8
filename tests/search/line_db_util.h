// Line databases over fixture files and a host that keeps only the statuses, for the tests
// that run the search driver over files.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/parser_registry.h"
#include "platform/clock.h"
#include "search/search_driver.h"

namespace orvane::search {

struct Db {
  std::unique_ptr<engine::BlockFile> file;
  std::unique_ptr<engine::CFileLinesDB> db;
};

// The file with parser `parserIndex` (of the registry) and display lines of at most
// maxLineLength units, scanned to the end.
inline Db OpenDb(const std::string& path, std::size_t parserIndex, std::uint16_t maxLineLength, bool wordWrap,
                 std::uint32_t tabSize) {
  engine::BlockFileSettings settings;
  settings.blockSizeLog2 = 12;
  settings.fileCacheSizeKB = 64;
  settings.allowNonCached = false;
  Db d;
  d.file = engine::OpenForViewing(path, settings);
  engine::ParserOptions options;
  options.maxLineLength = maxLineLength;
  options.wordWrap = wordWrap;
  options.tabSize = tabSize;
  auto parser = engine::ParserRegistry::Create(parserIndex, options);
  d.db = std::make_unique<engine::CFileLinesDB>(d.file.get(), *parser, maxLineLength, 2, 4, tabSize);
  while (!d.db->IsComplete()) platform::SleepMs(1);
  return d;
}

struct QuietHost : SearchHost {
  SearchStepSettings settings;
  std::vector<std::string> statuses;
  SearchStepSettings ReadSearchSettings() override { return settings; }
  void PostRedrawInfo() override {}
  void PostRedrawText() override {}
  void PostStatus(const std::string& text) override { statuses.push_back(text); }
  void BringIntoView(std::uint64_t) override {}
};

}  // namespace orvane::search
