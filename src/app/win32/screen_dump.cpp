/*
 * Writes the console grid to the file named by the environment, for tests to read. GridText copies
 * the grid while holding the console's lock. Update writes that text to a ".part" file and moves
 * it over the target, so a reader never sees half a file. A failed write leaves last_ unchanged,
 * so the next call tries again.
 */
#include "app/win32/screen_dump.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/console_lock.h"

namespace orvane::app::win32 {

std::string GridText(console::Console& console) {
  console::ScopedConsoleLock hold(console.Lock());
  const int width = console.Width();
  const int height = console.Height();
  std::string text;
  // Each row needs its width plus one newline; an 80 x 25 grid needs 2025 bytes.
  text.reserve(static_cast<std::size_t>((width + 1) * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint16_t ch = console.CharAt(x, y);
      text.push_back(ch >= 0x20 && ch <= 0x7E ? static_cast<char>(ch) : '.');
    }
    text.push_back('\n');
  }
  return text;
}

ScreenDump::ScreenDump() {
  if (const char* path = std::getenv(kScreenDumpVariable)) path_ = path;
}

void ScreenDump::Update(console::Console& console) {
  if (path_.empty()) return;
  std::string text = GridText(console);
  // An unchanged grid touches no file.
  if (text == last_) return;
  const std::string temporary = path_ + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) return;
  if (MoveFileExA(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) last_ = std::move(text);
}

}  // namespace orvane::app::win32
