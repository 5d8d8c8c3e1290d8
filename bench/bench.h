// The benchmark driver's mode registry and argument model. A mode is a function registered
// under a name; `orvane-bench MODE ARGS...` runs it. Modes print their figures one per line as
// "key: value" so scripts can read them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvane::bench {

struct Args {
  std::vector<std::string> positional;            // arguments that are not options
  std::map<std::string, std::string> settings;    // --set Name=Value, by setting name
  std::map<std::string, std::string> options;     // --name value / --flag (value "1")

  bool Flag(const std::string& name) const { return options.count(name) != 0; }
  std::string Option(const std::string& name, const std::string& fallback) const;
  // A setting's value: the --set override, else the given default (the catalogue's).
  std::string Setting(const std::string& name, const std::string& fallback) const;
  std::int64_t SettingInt(const std::string& name, std::int64_t fallback) const;
};

using Mode = std::function<int(const Args&)>;

// Registers a mode; use through a namespace-scope `static const bool x = RegisterMode(...)`.
bool RegisterMode(const std::string& name, const std::string& usage, Mode mode);

// Peak resident set size of this process in KiB (0 where unknown).
std::uint64_t PeakRssKb();
// Prints "key: value".
void Report(const std::string& key, const std::string& value);
void Report(const std::string& key, double value);
void Report(const std::string& key, std::uint64_t value);

}  // namespace orvane::bench
