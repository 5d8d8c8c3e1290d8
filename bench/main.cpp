/*
 * Holds the mode registry and the Args lookups, and runs the driver. main checks the mode name
 * against the registry and sorts the remaining arguments into settings, options and positional
 * arguments. It then calls the mode and returns its result as the exit code. Modes register during
 * static initialization, before main runs, so the registry is a function-local static built on
 * first use, whatever order the files initialize in.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench.h"

namespace orvane::bench {

namespace {
struct Entry {
  std::string usage;
  Mode mode;
};
std::map<std::string, Entry>& Modes() {
  static std::map<std::string, Entry> modes;
  return modes;
}
}  // namespace

bool RegisterMode(const std::string& name, const std::string& usage, Mode mode) {
  // Registering the same name again replaces the earlier entry. The function always returns true
  // so that it can initialize a namespace-scope const bool.
  Modes()[name] = {usage, std::move(mode)};
  return true;
}

std::string Args::Option(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

std::string Args::Setting(const std::string& name, const std::string& fallback) const {
  auto it = settings.find(name);
  return it == settings.end() ? fallback : it->second;
}

std::int64_t Args::SettingInt(const std::string& name, std::int64_t fallback) const {
  auto it = settings.find(name);
  // Text that is not a number reads as 0, not as the fallback.
  return it == settings.end() ? fallback : std::strtoll(it->second.c_str(), nullptr, 10);
}

std::uint64_t PeakRssKb() {
  // Reads the Linux process status file. Where it cannot be opened, the loop finds nothing and 0
  // is returned.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  return 0;
}

void Report(const std::string& key, const std::string& value) {
  std::printf("%s: %s\n", key.c_str(), value.c_str());
}
void Report(const std::string& key, double value) { std::printf("%s: %.3f\n", key.c_str(), value); }
void Report(const std::string& key, std::uint64_t value) {
  std::printf("%s: %llu\n", key.c_str(), static_cast<unsigned long long>(value));
}

}  // namespace orvane::bench

int main(int argc, char** argv) {
  using namespace orvane::bench;
  auto usage = [] {
    std::fprintf(stderr, "usage: orvane-bench MODE ARGS... [--set Name=Value]...\nmodes:\n");
    for (const auto& [name, e] : Modes()) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage.c_str());
    return 2;
  };
  if (argc < 2 || !Modes().count(argv[1])) return usage();
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // A trailing --set with no argument after it falls through to the option branch and becomes
    // option "set" with value "1".
    if (a == "--set" && i + 1 < argc) {
      std::string kv = argv[++i];
      auto eq = kv.find('=');
      if (eq == std::string::npos) return usage();
      // Splits at the first '=', so a value may itself contain '='. A repeated setting keeps its
      // last value.
      args.settings[kv.substr(0, eq)] = kv.substr(eq + 1);
    } else if (a.rfind("--", 0) == 0) {
      std::string name = a.substr(2);
      // Options that never take a value; every other --name takes the next argument.
      static const char* const kBareFlags[] = {"icase", "quiet", "reference", "during-scan", "up"};
      bool bare = false;
      for (const char* f : kBareFlags) bare = bare || name == f;
      // "--jumps 50" stores "50", while "--icase", or an option followed by another "--" argument
      // or by nothing, stores "1".
      if (!bare && i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
        args.options[name] = argv[++i];
      else
        args.options[name] = "1";
    } else {
      args.positional.push_back(a);
    }
  }
  // The name was checked against the registry above, so operator[] finds an existing entry here.
  return Modes()[argv[1]].mode(args);
}
