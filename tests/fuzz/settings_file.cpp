// The POSIX settings file reader. The input is a settings file's text. Whatever it holds, every
// value read from it writes as one line without a line break that reads back as that same value
// (name, type and bytes; a hex(N) line may carry any bytes for any type, the readers of the
// values check their sizes); the values written line after line read back as the whole list.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/posix/settings_text_posix.h"

using orvane::fuzz::Check;
using orvane::platform::StoreValue;

namespace {

bool Same(const StoreValue& a, const StoreValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<StoreValue> values = orvane::platform::posix::ParseSettingsText(text);
  std::string file;
  for (const StoreValue& v : values) {
    const std::string line = orvane::platform::posix::FormatSettingsLine(v);
    Check(line.find_first_of("\r\n") == std::string::npos, "a value is written on one line");
    const std::vector<StoreValue> back = orvane::platform::posix::ParseSettingsText(line);
    Check(back.size() == 1 && Same(back[0], v), "a written value reads back the same");
    file += line + "\n";
  }
  const std::vector<StoreValue> again = orvane::platform::posix::ParseSettingsText(file);
  Check(again.size() == values.size(), "every written value reads back");
  for (std::size_t i = 0; i < values.size(); ++i) Check(Same(again[i], values[i]), "the file reads back in order");
  return 0;
}
