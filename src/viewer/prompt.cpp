// The one-line prompt on the bottom row, and reading its numeric answers.
//
// The prompt runs on the viewer thread inside the key step and blocks the loop until the user
// accepts or cancels. Meanwhile the command queue is suspended, so commands from other threads
// (which would draw over the prompt) are dropped; the window resize is re-queued by the window
// side on its own. Everything the prompt covers is repainted by the next pass.
#include "viewer/prompt.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "viewer/viewer.h"
#include "console/console.h"

namespace orvane::viewer {

namespace {

// The answer buffer: at most kAnswerBytes - 1 characters and the terminating NUL.
constexpr int kAnswerBytes = 16384;

// Keeps the command queue suspended for the life of the object.
class QueueSuspension {
 public:
  explicit QueueSuspension(viewer::CommandQueue& queue) : queue_(queue) { queue_.Suspend(); }
  ~QueueSuspension() { queue_.Resume(); }
  QueueSuspension(const QueueSuspension&) = delete;
  QueueSuspension& operator=(const QueueSuspension&) = delete;

 private:
  viewer::CommandQueue& queue_;
};

// Puts back the console's output region and colours.
class RegionKeeper {
 public:
  explicit RegionKeeper(console::Console& console)
      : console_(console),
        left_(console.RegionLeft()),
        top_(console.RegionTop()),
        right_(console.RegionRight()),
        bottom_(console.RegionBottom()),
        colors_(console.GetColors()) {}
  ~RegionKeeper() {
    console_.SetRegion(left_, top_, right_, bottom_);
    console_.SetForeground(colors_.foreground);
    console_.SetBackground(colors_.background);
    console_.SetAttribute(colors_.attribute);
  }
  RegionKeeper(const RegionKeeper&) = delete;
  RegionKeeper& operator=(const RegionKeeper&) = delete;

 private:
  console::Console& console_;
  int left_, top_, right_, bottom_;
  console::CellColors colors_;
};

}  // namespace

std::string Prompt(viewer::Viewer& viewer, const char* text) {
  console::Console* console = viewer.console;
  if (!console) return {};

  std::vector<char> answer(kAnswerBytes, '\0');
  {
    QueueSuspension suspended(viewer.queue);
    RegionKeeper keeper(*console);
    const int cols = console->Width();
    const int rows = console->Height();

    // The bottom row alone, in the bar colours, cleared.
    console->SetRegion(0, rows - 1, cols - 1, rows - 1);
    console->SetForeground(static_cast<console::ColorRef>(viewer.settings.GetInt("InfoColor.Foreground")));
    console->SetBackground(static_cast<console::ColorRef>(viewer.settings.GetInt("InfoColor.Background")));
    console->SetAttribute(0);
    console->ClearRegion();

    // Everything below the top bar: an answer longer than the row scrolls the text area up and
    // never the top bar. The cursor starts the bottom row (region-relative coordinates).
    console->SetRegion(0, 1, cols - 1, rows - 1);
    console->GotoXY(0, rows - 2);
    console->Printf("%s", text ? text : "");
    console->ReadLine(answer.data(), kAnswerBytes - 1, false, true);
  }

  viewer.queue.Post(viewer::CmdRedrawInfo);
  viewer.queue.Post(viewer::CmdRedrawText);
  viewer.queue.PostStatus("");
  return std::string(answer.data());
}

std::int64_t ParsePromptNumber(const std::string& answer) {
  std::size_t i = 0;
  while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) ++i;
  bool negative = false;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) {
    negative = answer[i] == '-';
    ++i;
  }
  // The magnitude saturates at the largest the sign allows: 2^63 - 1 up, 2^63 down.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(answer[i] - '0');
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // -(2^63) has no positive twin: build it from -(magnitude - 1) - 1.
  return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

}  // namespace orvane::viewer
