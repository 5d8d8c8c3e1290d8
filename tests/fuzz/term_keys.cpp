// The terminal key decoder. The input is the byte stream a terminal sends, fed byte by byte and
// then flushed. Whatever arrives, the output stays within the console's key vocabulary: every
// ESC is followed by a second ESC (the Escape key), by "[" and a key letter, or by an ordinary
// key (Alt with a key); nothing is left pending after Flush; a stream without ESC comes out as
// it went in, with 0x7F turned into Backspace; the wheel is reported at most once per report.
#include <algorithm>
#include <string>
#include <string_view>

#include "console/term/terminal_key_decoder.h"
#include "fuzz_input.h"

using orvane::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvane::console::TerminalKeyDecoder decoder;
  std::size_t wheels = 0;
  decoder.SetWheelHandler([&wheels](bool, bool) { ++wheels; });
  std::string out;
  for (std::size_t i = 0; i < size; ++i) decoder.Feed(data[i], out);
  decoder.Flush(out);
  Check(!decoder.Pending(), "nothing is pending after Flush");

  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.find('\x1b') == std::string_view::npos) {
    std::string expected(in);
    std::replace(expected.begin(), expected.end(), '\x7f', '\x08');
    Check(out == expected, "bytes outside escape sequences pass unchanged");
  }
  Check(wheels <= static_cast<std::size_t>(std::count(in.begin(), in.end(), 'M')), "one wheel notch per mouse report");

  static constexpr std::string_view kLetters = "ABCDFGHILMNOPQRSTUVWXZ";  // Z: Shift+Tab
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') continue;
    Check(i + 1 < out.size(), "an ESC never ends the output");
    if (out[i + 1] == '\x1b') {
      ++i;
    } else if (out[i + 1] == '[') {
      Check(i + 2 < out.size() && kLetters.find(out[i + 2]) != std::string_view::npos, "ESC [ is followed by a key letter");
      i += 2;
    }
  }
  return 0;
}
