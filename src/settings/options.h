// Command-line options: "?key=value" items, as separate arguments or glued to a file name.
#pragma once
#include <map>
#include <string>

namespace orvane::settings {

// Key -> value; keys compare byte by byte (case-sensitive); one value per key.
using OptionMap = std::map<std::string, std::string>;

// Adds the "?key=value" items of text to map. Text not starting with "?" adds nothing; an item
// runs to the next "?"; the first "=" splits key and value (an item without "=" gives an empty
// key and value); a key already in the map keeps its first value.
void ParseOptions(const std::string& text, OptionMap* map);

// The map written back as "?key=value" items in key order.
std::string FormatOptions(const OptionMap& map);

// "name?k=v?..." -> the name (text before the first "?") and its options.
void SplitFileArgument(const std::string& argument, std::string* fileName, OptionMap* options);

// The text with ASCII letters in lower case (keys and yes/no words compare this way).
std::string LowerAscii(std::string text);

// Yes and no words: "1", "yes", "on", "true" / "0", "no", "off", "false", in any case.
bool IsYes(const std::string& value);
bool IsNo(const std::string& value);

}  // namespace orvane::settings
