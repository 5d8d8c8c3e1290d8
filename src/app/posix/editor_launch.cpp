/*
 * Picks and starts an external editor for one file and reports the start in shell-style codes.
 * EditorCommand splits the configured program, or VISUAL, EDITOR and then vi when it is blank or
 * wordpad.exe, into an argument vector with the file last. RunEditor forks, puts the terminal on
 * the child's standard input and output, execs the program and waits for it to end, with SIGINT
 * and SIGQUIT ignored in the parent meanwhile. An exec failure comes back as errno through a
 * close-on-exec pipe.
 */
#include "app/posix/editor_launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace orvane::app::posix {

namespace {

// Returned when the editor started, apart from the 0, 2, 5, 8 and 11 that ShellCode gives.
constexpr int kLaunched = 42;

std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool IsUnsetProgram(const std::string& program) {
  std::string lower;
  for (char ch : program) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The comparison is made on the lowercased name, so "WordPad.EXE" also counts as unset.
  return SplitAtBlanks(lower).empty() || lower == "wordpad.exe";
}

// Maps the errno of a failed fork or exec to 2, 5, 8 or 11. Any other error gives 0, as a failing
// pipe2 does.
int ShellCode(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return 2;
    case EACCES: case EPERM: return 5;
    case ENOMEM: case E2BIG: return 8;
    case ENOEXEC: return 11;
    default: return 0;
  }
}

}  // namespace

std::vector<std::string> EditorCommand(const std::string& editProgram, const std::string& parameters) {
  std::string program = editProgram;
  if (IsUnsetProgram(program)) {
    const char* visual = std::getenv("VISUAL");
    const char* editor = std::getenv("EDITOR");
    if (visual && !SplitAtBlanks(visual).empty()) program = visual;
    else if (editor && !SplitAtBlanks(editor).empty()) program = editor;
    else program = "vi";
  }
  std::vector<std::string> argv = SplitAtBlanks(program);
  std::string file = parameters;
  // Strips leading spaces and one pair of enclosing double quotes, so `  "my file.txt"` becomes a
  // single argument `my file.txt`. Trailing spaces and inner quotes stay.
  file.erase(0, file.find_first_not_of(' '));
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
  argv.push_back(file);
  return argv;
}

int RunEditor(const std::vector<std::string>& argv, int terminalIn, int terminalOut) {
  if (argv.empty() || argv[0].empty()) return 2;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int report[2];  // the child writes errno here when exec fails; closed on exec
  // O_CLOEXEC closes the write end in the child when exec succeeds, so the parent's read sees end
  // of file instead of an errno.
  if (::pipe2(report, O_CLOEXEC) != 0) return 0;

  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The parent ignores interrupt and quit while the editor holds the terminal, so Ctrl-C there
  // does not end the viewer. Both old actions are restored on every path past here.
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t child = ::fork();
  if (child == 0) {
    // Ignored signals stay ignored across exec, so the child resets these to their defaults before
    // running the editor.
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
      std::signal(s, SIG_DFL);
    if (terminalIn != STDIN_FILENO) ::dup2(terminalIn, STDIN_FILENO);
    if (terminalOut != STDOUT_FILENO) ::dup2(terminalOut, STDOUT_FILENO);
    ::execvp(args[0], args.data());
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  int result = kLaunched;
  if (child < 0) {
    result = ShellCode(errno);
  } else {
    ::close(report[1]);
    // The parent closes its write end at once, since an open copy would keep its read from ever
    // reaching end of file. Setting it to -1 stops the close below from closing it again.
    report[1] = -1;
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    // Only a full errno-sized read means exec failed. Zero bytes means it succeeded, and result
    // stays kLaunched.
    if (got == static_cast<ssize_t>(sizeof error)) result = ShellCode(error);
    int status = 0;
    // Waits for the editor to exit, retrying when a signal interrupts the wait. The exit status is
    // not used.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (report[1] >= 0) ::close(report[1]);
  ::close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace orvane::app::posix
