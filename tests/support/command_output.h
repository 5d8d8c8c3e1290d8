// What a shell command prints on its standard output (POSIX tests only).
#pragma once
#include <cstdio>
#include <string>

namespace orvane::test {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    pclose(f);
  }
  return out;
}

}  // namespace orvane::test
