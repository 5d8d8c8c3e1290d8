/*
 * Parses, formats and tests command-line option items of the form ?key=value, kept in a sorted
 * map.
 */
#include "settings/options.h"

#include <algorithm>

namespace orvane::settings {

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return text;
}

void ParseOptions(const std::string& text, OptionMap* map) {
  std::size_t pos = 0;
  // Each item ends at the next '?' or at the end of the text, so after the first item the loop
  // stops only at the end. For example '?a=1?b' adds a -> '1', then 'b', having no '=', adds an
  // empty key with an empty value.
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
  // With no '?', q is npos, so the whole argument becomes the file name.
  const std::size_t q = argument.find('?');
  *fileName = argument.substr(0, q);
  if (q != std::string::npos) ParseOptions(argument.substr(q), options);
}

bool IsYes(const std::string& value) {
  // Lower-casing first makes 'YES' and 'On' count as well.
  const std::string v = LowerAscii(value);
  return v == "1" || v == "yes" || v == "on" || v == "true";
}

bool IsNo(const std::string& value) {
  const std::string v = LowerAscii(value);
  return v == "0" || v == "no" || v == "off" || v == "false";
}

}  // namespace orvane::settings
