// The Windows program's entry: runs the program and turns anything that escapes into a message
// box and exit code 1.
#include <windows.h>

#include <exception>

#include "app/win32/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int showCommand) {
  using namespace orvane::app::win32;
  try {
    return RunProgram(commandLine ? commandLine : "", showCommand);
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), kUnhandledCaption, MB_OK);
  } catch (...) {
    MessageBoxA(nullptr, kUnknownExceptionText, kUnhandledCaption, MB_OK);
  }
  return 1;
}
