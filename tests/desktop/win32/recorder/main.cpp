// A stand-in for the program in the context-menu tests: writes the parameters of its command
// line (what follows its own name) to the file named by ORVANE_RECORDER_OUTPUT, then ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  const char* output = std::getenv("ORVANE_RECORDER_OUTPUT");
  if (!output) return 2;
  const char* line = GetCommandLineA();
  // Skip the program's own name (quoted or not) and the blanks after it.
  if (*line == '"') {
    const char* end = std::strchr(line + 1, '"');
    line = end ? end + 1 : line + std::strlen(line);
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  std::FILE* file = std::fopen(output, "wb");
  if (!file) return 3;
  std::fputs(line, file);
  std::fclose(file);
  return 0;
}
