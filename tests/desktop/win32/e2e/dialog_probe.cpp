// A test aid for the desktop end-to-end test: reads and presses the controls of another
// program's top-level window, found by its exact title.
//
//   dialog_probe text TITLE ID...   prints "ID=text" per control (CR and LF written as \r, \n)
//   dialog_probe children TITLE     prints "ID class visible" per child window
//   dialog_probe click TITLE ID     presses a button as a click does
//   dialog_probe close TITLE        asks the window to close
//
// Exit codes: 0 done, 1 no such window or control, 2 usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Escaped(const char* text) {
  std::string out;
  for (; *text; ++text) {
    if (*text == '\r')
      out += "\\r";
    else if (*text == '\n')
      out += "\\n";
    else
      out += *text;
  }
  return out;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  char name[128] = {};
  GetClassNameA(child, name, sizeof(name));
  std::printf("%d %s %d\n", GetDlgCtrlID(child), name, IsWindowVisible(child) ? 1 : 0);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  HWND window = FindWindowA(nullptr, argv[2]);
  if (!window) return 1;
  if (command == "text") {
    for (int i = 3; i < argc; ++i) {
      HWND control = GetDlgItem(window, std::atoi(argv[i]));
      if (!control) return 1;
      char text[4096] = {};
      SendMessageA(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
      std::printf("%s=%s\n", argv[i], Escaped(text).c_str());
    }
    return 0;
  }
  if (command == "children") {
    EnumChildWindows(window, PrintChild, 0);
    return 0;
  }
  if (command == "click" && argc == 4) {
    HWND control = GetDlgItem(window, std::atoi(argv[3]));
    if (!control) return 1;
    PostMessageA(control, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == "close") {
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
