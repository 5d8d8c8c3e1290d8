// Building a file view's engine objects from the settings: opening the file, choosing and
// creating the parser, and creating or rebuilding the text and hex line sources whenever a
// setting, the window width or the mode changes. Viewer thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvane::viewer {
struct Viewer;
}
namespace orvane::engine {
class BlockFile;
class LineSource;
}  // namespace orvane::engine

namespace orvane::viewer {

// Opens the file with the I/O settings; the result may be failed (Status, LastOsError).
std::unique_ptr<engine::BlockFile> OpenFile(viewer::Viewer& viewer, const std::string& name);

// Test hook: called with every file OpenFile opened successfully, before anything reads it (a
// test installs a read fault hook there, e.g. to slow the scan down). Null removes it.
using OpenFileHook = std::function<void(engine::BlockFile&)>;
void SetOpenFileHook(OpenFileHook hook);

std::size_t ParserCount();
// The parser's name, "n/a" for an index without a parser.
std::string ParserName(std::size_t index);
// The parser the start of the open file asks for (read without moving the file position).
std::size_t DetectParser(viewer::Viewer& viewer);
// Creates the parser for index (replacing the file view's parser) with the current settings.
void CreateParser(viewer::Viewer& viewer, std::uint32_t index);
// Creates the hex source (hex) or the text source of the file view, replacing the old one.
void CreateLineSource(viewer::Viewer& viewer, bool hex);
// Brings the line sources in line with the settings, the window width and the mode.
void Rebuild(viewer::Viewer& viewer, bool fromScratch, bool flush);

// The visible columns when wrapping, else 32766.
std::uint32_t ComputeWrapWidth(viewer::Viewer& viewer);

// Translations between the two modes: the hex line holding a text line's first byte, and the
// text line holding a hex line's first byte; false when the translation fails.
bool TextLineToHexLine(viewer::Viewer& viewer, std::uint64_t textLine, std::uint64_t* hexLine);
bool HexLineToTextLine(viewer::Viewer& viewer, std::uint64_t hexLine, std::uint64_t* textLine);

}  // namespace orvane::viewer
