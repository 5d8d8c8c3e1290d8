// A test aid of the Windows program: when the environment variable ORVANE_SCREEN_DUMP names a
// file, the window thread writes the console grid there as text (one line per row, trailing
// blanks kept) whenever it changed, every 100 ms. End-to-end tests read the screen from it.
#pragma once
#include <string>

namespace orvane::console {
class Console;
}

namespace orvane::app::win32 {

inline constexpr const char* kScreenDumpVariable = "ORVANE_SCREEN_DUMP";

// The grid as text: characters below 0x20 and above 0x7E become '.', rows end with "\n".
std::string GridText(console::Console& console);

class ScreenDump {
 public:
  ScreenDump();  // reads the environment
  bool Enabled() const { return !path_.empty(); }
  // Writes the grid when it differs from the last one written (replacing the file whole).
  void Update(console::Console& console);

 private:
  std::string path_;
  std::string last_;
};

}  // namespace orvane::app::win32
