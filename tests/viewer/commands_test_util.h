// Fixture texts and helpers shared by the command handler's tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "viewer/viewer_command.h"

namespace orvane::viewer::test_util {

// n lines "line NNNN\n" (10 bytes each), so line i starts at byte 10 * i.
inline std::string NumberedLines(int n) {
  std::string text;
  char line[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "line %04d\n", i);
    text += line;
  }
  return text;
}

// n lines of `width` characters each.
inline std::string LinesOfWidth(int n, int width) {
  std::string text;
  for (int i = 0; i < n; ++i) text += std::string(static_cast<std::size_t>(width), 'x') + "\n";
  return text;
}

inline viewer::ViewerCommand ResizeCommand(int cols, int rows, bool maximized) {
  auto record = std::make_unique<viewer::ResizeRecord>();
  record->columns = cols;
  record->rows = rows;
  record->maximized = maximized;
  return viewer::ViewerCommand(viewer::CmdResize, 0, 0, 0, 0, std::move(record));
}

}  // namespace orvane::viewer::test_util
