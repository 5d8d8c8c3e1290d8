// Running the user's editor on the viewed file in the same terminal.
#pragma once
#include <string>
#include <vector>

namespace orvane::app::posix {

// The program and arguments to run: the "EditProgram" setting when the user set one (the
// default "wordpad.exe" and an empty value mean not set), else $VISUAL, $EDITOR, then vi. The
// program text is split at blanks (so "emacs -nw" works; there is no shell); the file name is
// appended as one argument. parameters is what the viewer hands over: the file name, possibly
// with leading blanks and enclosing double quotes, which are removed.
std::vector<std::string> EditorCommand(const std::string& editProgram, const std::string& parameters);

// Runs argv (no shell) with the terminal as its standard input and output and waits for it.
// While it runs this process ignores the keyboard's interrupt signals, which the editor
// handles itself. Returns a value above 32 when the program ran, else an error code in the
// shell's numbering: 2 not found, 5 access denied, 8 out of memory, 11 not an executable,
// 0 anything else.
int RunEditor(const std::vector<std::string>& argv, int terminalIn, int terminalOut);

}  // namespace orvane::app::posix
