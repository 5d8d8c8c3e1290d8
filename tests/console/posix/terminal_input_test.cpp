#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/term/terminal_input_driver.h"
#include "console/term/terminal_key_decoder.h"
#include "console/term/terminal_raw_mode.h"
#include "platform/clock.h"
#include "pty.h"

namespace orvane::console {
namespace {

std::string Drain(Console& c) {
  std::string s;
  unsigned char b;
  while (c.PopKey(&b)) s.push_back(static_cast<char>(b));
  return s;
}

// Pumps the driver until `expected` bytes are queued or two seconds pass.
std::string PumpFor(TerminalInputDriver& driver, Console& c, std::size_t expected) {
  std::string got;
  const std::uint32_t start = platform::TickCount();
  while (got.size() < expected && platform::TickCount() - start < 2000) {
    driver.Pump(20);
    got += Drain(c);
  }
  return got;
}

TEST(TerminalInput, MapsTerminalKeysThroughAPseudoTerminal) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  TerminalRawMode raw(pty.slave);
  ASSERT_TRUE(raw.Active());
  Console c(nullptr, 20, 10);
  TerminalInputDriver driver(pty.slave);
  ASSERT_TRUE(c.SetInputDriver(&driver));
  struct Case {
    std::string typed, queued;
  } cases[] = {
      {"\x1b[A", "\x1b[A"},        {"\x1bOB", "\x1b[B"},       {"\x1b[1;5C", "\x1b[C"},
      {"\x1bOD", "\x1b[D"},        {"\x1b[H", "\x1b[H"},       {"\x1b[F", "\x1b[F"},
      {"\x1b[1~", "\x1b[H"},       {"\x1b[4~", "\x1b[F"},      {"\x1b[7~", "\x1b[H"},
      {"\x1b[8~", "\x1b[F"},       {"\x1bOH", "\x1b[H"},       {"\x1b[5~", "\x1b[I"},
      {"\x1b[6~", "\x1b[G"},       {"\x1b[2~", "\x1b[L"},      {"\x1b[3~", "\x7f"},
      {"\x1bOP", "\x1b[M"},        {"\x1bOS", "\x1b[P"},       {"\x1b[11~", "\x1b[M"},
      {"\x1b[15~", "\x1b[Q"},      {"\x1b[17~", "\x1b[R"},     {"\x1b[21~", "\x1b[V"},
      {"\x1b[23~", "\x1b[W"},      {"\x1b[24~", "\x1b[X"},     {"\x1b[[A", "\x1b[M"},
      {"\x7f", "\b"},              {"\b", "\b"},               {"\r", "\r"},
      {"q\x03\xc3\xa9", "q\x03\xc3\xa9"},  // plain bytes, Ctrl+C and UTF-8 pass unchanged
      {"\x1bx", "\x1bx"},                   // Alt+x
      {"\x1b[Z", "\x1b[Z"},                 // Shift+Tab
      {"\x1b[I\x1b[200~a", "a"},            // focus and paste markers are not keys
  };
  for (const Case& k : cases) {
    pty.Type(k.typed);
    EXPECT_EQ(PumpFor(driver, c, k.queued.size()), k.queued) << k.typed.substr(1);
  }
}

TEST(TerminalInput, LoneEscapeBecomesTwoEscapesAfterTheTimeout) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  TerminalRawMode raw(pty.slave);
  Console c(nullptr, 20, 10);
  TerminalInputDriver driver(pty.slave, 40);
  ASSERT_TRUE(c.SetInputDriver(&driver));
  pty.Type("\x1b");
  driver.Pump(100);  // reads the ESC: too early to decide
  EXPECT_EQ(PumpFor(driver, c, 2), "\x1b\x1b");
  // A sequence split across reads inside the timeout is still one key.
  pty.Type("\x1b");
  driver.Pump(100);
  pty.Type("[B");
  EXPECT_EQ(PumpFor(driver, c, 3), "\x1b[B");
}

TEST(TerminalInput, ReaderThreadFeedsReadKeyAndReadLine) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  TerminalRawMode raw(pty.slave);
  Console c(nullptr, 40, 10);
  TerminalInputDriver driver(pty.slave);
  ASSERT_TRUE(c.SetInputDriver(&driver));
  ASSERT_TRUE(driver.Start());
  pty.Type("abc\x1b[D\x1b[DX\r");
  char line[32];
  EXPECT_STREQ(c.ReadLine(line, 31, false, false), "aXbc");
  driver.Stop();
}

TEST(TerminalInput, KeyboardIsStandardInputOrTheControllingTerminal) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  bool owned = true;
  EXPECT_EQ(TerminalInputDriver::OpenKeyboard(pty.slave, &owned), pty.slave);
  EXPECT_FALSE(owned);
  // With a pipe as standard input, keys come from /dev/tty. Check it in a child that makes
  // the pseudo-terminal its controlling terminal.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int tty = ::open(::ptsname(pty.master), O_RDWR);
    int pipeFds[2];
    if (tty < 0 || ::pipe(pipeFds) != 0) _exit(2);
    bool childOwned = false;
    const int fd = TerminalInputDriver::OpenKeyboard(pipeFds[0], &childOwned);
    _exit(fd >= 0 && fd != pipeFds[0] && childOwned && ::isatty(fd) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

bool IsRaw(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(TerminalRawMode, RestoredOnEveryWayOut) {
  {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_FALSE(IsRaw(pty.slave));
    {
      TerminalRawMode raw(pty.slave);
      EXPECT_TRUE(IsRaw(pty.slave));
      TerminalRawMode second(pty.slave);  // only one at a time
      EXPECT_FALSE(second.Active());
    }
    EXPECT_FALSE(IsRaw(pty.slave));
  }
  enum class Way { Exit, Signal, Fault, UncaughtException };
  struct Case {
    const char* what;
    Way way;
    int signal;  // 0: normal exit expected
  } cases[] = {
      {"exit() without destructors", Way::Exit, 0},
      {"termination signal", Way::Signal, SIGTERM},
      {"segmentation fault", Way::Fault, SIGSEGV},
      {"uncaught exception", Way::UncaughtException, SIGABRT},
  };
  for (const Case& k : cases) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);  // keep the runtime's last words out
      ::dup2(quiet, 2);
      // Never destroyed (static storage, so leak checkers stay quiet at exit).
      alignas(TerminalRawMode) static unsigned char storage[sizeof(TerminalRawMode)];
      new (storage) TerminalRawMode(pty.slave, "\x1b[?25h");
      if (!IsRaw(pty.slave)) _exit(3);
      switch (k.way) {
        case Way::Exit: std::exit(0);
        case Way::Signal: ::raise(SIGTERM); break;
        case Way::Fault: ::raise(SIGSEGV); break;
        case Way::UncaughtException: {
          // An exception leaving a noexcept function ends in std::terminate.
          void (*volatile thrower)() = [] { throw std::runtime_error("escaped"); };
          [&]() noexcept { thrower(); }();
          break;
        }
      }
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << k.what;
    if (k.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == k.signal) << k.what << " " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << k.what << " " << status;
    }
    EXPECT_FALSE(IsRaw(pty.slave)) << k.what;
    char shown[16] = {};
    EXPECT_EQ(::read(pty.master, shown, sizeof shown - 1), 6) << k.what;
    EXPECT_STREQ(shown, "\x1b[?25h") << k.what;
  }
}

TEST(TerminalKeyDecoder, UnfinishedSequenceIsDroppedOnFlush) {
  TerminalKeyDecoder d;
  std::string out;
  for (unsigned char b : std::string("\x1b[1")) d.Feed(b, out);
  EXPECT_TRUE(d.Pending());
  d.Flush(out);
  EXPECT_EQ(out, "");
  for (unsigned char b : std::string("\x1b\x1b")) d.Feed(b, out);
  d.Flush(out);
  EXPECT_EQ(out, "\x1b\x1b\x1b\x1b");  // Esc pressed twice
}

TEST(TerminalKeyDecoder, MouseReportsAreNeverKeysAndWheelTurnsAndClicksReachTheirHandlers) {
  TerminalKeyDecoder d;
  std::vector<std::string> wheel;
  d.SetWheelHandler([&](bool up, bool shift) { wheel.push_back(std::string(up ? "up" : "down") + (shift ? "+shift" : "")); });
  std::vector<std::pair<int, int>> clicks;
  d.SetClickHandler([&](int x, int y) { clicks.emplace_back(x, y); });
  std::string out;
  const std::string reports =
      "\x1b[<64;10;5M"   // wheel up (SGR)
      "\x1b[<65;10;5M"   // wheel down
      "\x1b[<69;1;1M"    // wheel down with Shift
      "\x1b[<0;3;4M"     // left button press at column 3, row 4 (1-based)
      "\x1b[<0;3;4m"     // its release: nothing
      "\x1b[<4;7;7M"     // Shift with the left button: the terminal's selection, dropped
      "\x1b[<2;7;7M"     // right button: dropped
      "\x1b[<32;7;7M"    // motion with the button held: dropped
      "\x1b[M`!!"        // wheel up in the old form (button 64 + 32 = '`')
      "\x1b[M #%"        // a left press in the old form at column 3, row 5: its bytes are not keys
      "x";
  for (unsigned char b : reports) d.Feed(b, out);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(wheel, (std::vector<std::string>{"up", "down", "down+shift", "up"}));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 3}, {2, 4}}));
}

}  // namespace
}  // namespace orvane::console
