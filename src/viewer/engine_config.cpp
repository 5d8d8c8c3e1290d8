/*
 * Turns the viewer's integer settings into the engine objects of the current file view. OpenFile
 * builds the block file from the I/O settings, DetectParser and CreateParser pick and build the
 * parser, and CreateLineSource builds the hex or the text line source over the open file. Rebuild
 * ties these together: it recomputes the wrap width, recreates each source that no longer matches,
 * points view.current at the active mode's source and, in hex mode, requeues the top line. The
 * text source is built from view.parser, so CreateParser must run before it.
 */
#include "viewer/engine_config.h"

#include <algorithm>
#include <array>

#include "viewer/viewer.h"
#include "viewer/viewer_command.h"
#include "console/console.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "engine/line_parser.h"
#include "engine/parser_registry.h"
#include "search/search_driver.h"

namespace orvane::viewer {

namespace {

std::uint32_t Setting(viewer::Viewer& viewer, const char* name) {
  return static_cast<std::uint32_t>(viewer.settings.GetInt(name));
}

// Cache size handed to every HexLineSource created below.
constexpr std::uint32_t kHexLineCache = 1024;

// A function-local static starts as an empty std::function, which tests false, so OpenFile skips
// it until a hook is set.
OpenFileHook& TestOpenHook() {
  static OpenFileHook hook;
  return hook;
}

}  // namespace

// Passing an empty function clears the hook.
void SetOpenFileHook(OpenFileHook hook) { TestOpenHook() = std::move(hook); }

std::unique_ptr<engine::BlockFile> OpenFile(viewer::Viewer& viewer, const std::string& name) {
  engine::BlockFileSettings s;
  s.blockSizeLog2 = Setting(viewer, "BlockSizeLog2");
  s.fileCacheSizeKB = Setting(viewer, "FileCacheSizeKB");
  // Both flags are on only for exactly 1; any other value, 2 included, leaves them off.
  s.prefetching = Setting(viewer, "Prefetching") == 1;
  s.allowNonCached = Setting(viewer, "AllowNonCached") == 1;
  s.nonCachedMinSizeKB = Setting(viewer, "NonCachedMinSizeKB");
  auto file = engine::OpenForViewing(name, s);
  // The hook runs only on a file whose status is Ok; a failed file is returned unchanged so the
  // caller can show its OS error.
  if (file->Status() == engine::BlockFileStatus::Ok && TestOpenHook()) TestOpenHook()(*file);
  return file;
}

std::size_t ParserCount() { return engine::ParserRegistry::Count(); }

std::string ParserName(std::size_t index) { return std::string(engine::ParserRegistry::Name(index)); }

std::size_t DetectParser(viewer::Viewer& viewer) {
  // Zero-filled, so a file shorter than kDetectBytes leaves trailing zeros, and an empty file
  // hands all zeros to Choose.
  std::array<std::uint8_t, engine::ParserRegistry::kDetectBytes> head{};
  engine::BlockFile& file = *viewer.view->file;
  if (file.GetSize() > 0) {
    const std::uint64_t position = file.Tell();
    if (file.Seek(0)) file.Read(head.data(), head.size());
    // Restores the old position, clamped to the last byte: a 100-byte file read up to position 100
    // goes back to 99.
    file.Seek(std::min(position, file.GetSize() - 1));
  }
  return engine::ParserRegistry::Choose(head, viewer.utf8Locale);
}

void CreateParser(viewer::Viewer& viewer, std::uint32_t index) {
  viewer::FileView& view = *viewer.view;
  // The old parser is destroyed before the new one is created, so the two never exist together.
  view.parser.reset();
  engine::ParserOptions options;
  options.maxLineLength = static_cast<std::uint16_t>(view.wrapWidth);
  options.wordWrap = Setting(viewer, "WrapText") != 0;
  options.tabSize = Setting(viewer, "TabSize");
  options.foreground = Setting(viewer, "TextColor.Foreground");
  options.background = Setting(viewer, "TextColor.Background");
  options.attribute = 0;
  view.parser = engine::ParserRegistry::Create(index, options);
  // Rebuild recreates the parser from this index.
  view.parserIndex = index;
}

void CreateLineSource(viewer::Viewer& viewer, bool hex) {
  viewer::FileView& view = *viewer.view;
  if (hex) {
    const std::uint32_t width = Setting(viewer, "HexUseConstantWidth") == 1
                                    ? Setting(viewer, "HexConstantWidth")
                                    : static_cast<std::uint32_t>(viewer.Columns());
    // Capped at 3, so words are 1, 2, 4 or 8 bytes: a setting of 5 gives 1u << 3 = 8.
    const std::uint32_t wordLog2 = std::min<std::uint32_t>(Setting(viewer, "HexWordSizeLog2"), 3);
    view.hexSource.reset();
    view.hexSource = std::make_unique<engine::HexLineSource>(
        view.file.get(), static_cast<std::uint16_t>(width), kHexLineCache, 1u << wordLog2,
        Setting(viewer, "HexLittleEndian") != 0);
  } else {
    view.textSource.reset();
    // Dereferences view.parser, so a parser must already exist.
    view.textSource = std::make_unique<engine::CFileLinesDB>(
        view.file.get(), *view.parser, static_cast<std::uint16_t>(view.wrapWidth),
        Setting(viewer, "SeekGranularityLog2"), Setting(viewer, "CacheChunks"), Setting(viewer, "TabSize"));
  }
}

std::uint32_t ComputeWrapWidth(viewer::Viewer& viewer) {
  if (!viewer.view || !viewer.view->wrap) return viewer::kNoWrapWidth;
  // Columns clamped to 1..kNoWrapWidth: 0 columns gives 1.
  return static_cast<std::uint32_t>(std::clamp(viewer.Columns(), 1, static_cast<int>(viewer::kNoWrapWidth)));
}

void Rebuild(viewer::Viewer& viewer, bool fromScratch, bool flush) {
  viewer::FileView& view = *viewer.view;
  view.wrapWidth = ComputeWrapWidth(viewer);
  view.file->RefreshSize();
  view.file->RefreshTime();
  if (flush) view.file->ResetCache();

  bool keepTopByte = false;
  std::uint64_t topByte = 0;
  if (view.hexSource && view.hex) {
    keepTopByte = true;
    topByte = view.topLine * view.hexSource->BytesPerLine();
  }

  const auto cols = static_cast<std::uint32_t>(viewer.Columns());
  const int wordLog2 = static_cast<int>(Setting(viewer, "HexWordSizeLog2"));
  if (fromScratch || !view.hexSource || view.hexSource->LineWidth() != cols ||
      view.hexSource->WordSizeLog2() != wordLog2)
    CreateLineSource(viewer, true);

  if (fromScratch || !view.textSource || view.textSource->GetMaxLineLength() != view.wrapWidth) {
    // Cleared before the sources are replaced, so it never points at a destroyed one; reassigned
    // below.
    view.current = nullptr;
    CreateParser(viewer, view.parserIndex);
    CreateLineSource(viewer, false);
    if (!view.hex) {
      view.topLine = 0;
      viewer.infoDirty = true;
      viewer.textDirty = true;
      search::ClearHit(view.search);
    }
  }

  view.current = view.hex ? static_cast<engine::LineSource*>(view.hexSource.get())
                          : static_cast<engine::LineSource*>(view.textSource.get());

  if (keepTopByte) {
    viewer.queue.PostFront(viewer::ViewerCommand::With64(viewer::CmdSetTopLine,
                                                      topByte / view.hexSource->BytesPerLine()));
    viewer.queue.Post(viewer::CmdRedrawText);
  }
  // Lets the loop note the new scan's end and redraw.
  view.scanDoneNoted = false;
}

bool TextLineToHexLine(viewer::Viewer& viewer, std::uint64_t textLine, std::uint64_t* hexLine) {
  viewer::FileView* view = viewer.view.get();
  if (!view || !view->textSource || !view->hexSource) return false;
  std::uint64_t offset = 0;
  // On failure hexLine is left untouched.
  if (!view->textSource->LineToOffset(textLine, &offset)) return false;
  *hexLine = view->hexSource->OffsetToLine(offset);
  return true;
}

bool HexLineToTextLine(viewer::Viewer& viewer, std::uint64_t hexLine, std::uint64_t* textLine) {
  viewer::FileView* view = viewer.view.get();
  if (!view || !view->textSource || !view->hexSource) return false;
  const std::uint64_t offset = view->hexSource->LineToOffset(hexLine);
  std::uint64_t line = 0;
  if (!view->textSource->FindLineForOffset(offset, &line)) return false;
  // A byte that starts a line may be reported as part of the line before it.
  std::uint64_t next = 0;
  if (view->textSource->LineToOffset(line + 1, &next) && next <= offset) ++line;
  *textLine = line;
  return true;
}

}  // namespace orvane::viewer
