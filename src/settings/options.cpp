#include "settings/options.h"

#include <algorithm>
#include <cctype>

namespace orvane::settings {

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

void ParseOptions(const std::string& text, OptionMap* map) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == '?') {
    const std::size_t start = pos + 1;
    std::size_t end = text.find('?', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const std::size_t eq = item.find('=');
    std::string key, value;
    if (eq != std::string::npos) {
      key = item.substr(0, eq);
      value = item.substr(eq + 1);
    }
    map->emplace(std::move(key), std::move(value));  // keeps an earlier value
    pos = end;
  }
}

std::string FormatOptions(const OptionMap& map) {
  std::string out;
  for (const auto& [key, value] : map) out += "?" + key + "=" + value;
  return out;
}

void SplitFileArgument(const std::string& argument, std::string* fileName, OptionMap* options) {
  const std::size_t q = argument.find('?');
  *fileName = argument.substr(0, q);
  if (q != std::string::npos) ParseOptions(argument.substr(q), options);
}

bool IsYes(const std::string& value) {
  const std::string v = Lower(value);
  return v == "1" || v == "yes" || v == "on" || v == "true";
}

bool IsNo(const std::string& value) {
  const std::string v = Lower(value);
  return v == "0" || v == "no" || v == "off" || v == "false";
}

}  // namespace orvane::settings
