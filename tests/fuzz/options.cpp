// The "?key=value" option parser. The input is one argument. The map it gives writes back as an
// option string that parses to the same map (keys hold neither "?" nor "=", values no "?"), so
// writing is stable; a key already present keeps its first value, whatever text is added; a
// file argument splits into the text before its first "?" and the options of the rest.
#include <string>

#include "fuzz_input.h"
#include "settings/options.h"

using orvane::fuzz::Check;
using orvane::settings::OptionMap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OptionMap map;
  orvane::settings::ParseOptions(text, &map);
  Check(text.starts_with('?') || map.empty(), "text without a leading \"?\" adds nothing");
  for (const auto& [key, value] : map) {
    Check(key.find_first_of("?=") == std::string::npos, "keys hold neither \"?\" nor \"=\"");
    Check(value.find('?') == std::string::npos, "values hold no \"?\"");
  }
  const std::string written = orvane::settings::FormatOptions(map);
  OptionMap back;
  orvane::settings::ParseOptions(written, &back);
  Check(back == map, "ParseOptions(FormatOptions(map)) == map");

  OptionMap first = map;  // the same text again, after the first: nothing changes
  orvane::settings::ParseOptions(text + "?" + text, &first);
  for (const auto& [key, value] : map) Check(first.at(key) == value, "the first occurrence of a key counts");

  std::string fileName;
  OptionMap options;
  orvane::settings::SplitFileArgument(text, &fileName, &options);
  Check(text.starts_with(fileName) && fileName.find('?') == std::string::npos, "the file name is the text before the first \"?\"");
  OptionMap rest;
  orvane::settings::ParseOptions(text.substr(fileName.size()), &rest);
  Check(options == rest, "the options are those of the rest");
  return 0;
}
