// The file view on its own thread, with the test playing the front end: the start handshake,
// keys and commands from another thread, the timer tick, the end signal and the exit codes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "viewer/file_view.h"
#include "console/console.h"
#include "console/null_output_driver.h"
#include "support/temp_dir.h"
#include "viewer/fake_window.h"

namespace orvane::viewer {
namespace {

using namespace std::chrono_literals;

class FrontEnd : public ::testing::Test {
 protected:
  FrontEnd() : console(nullptr, 80, 25) {
    console.SetOutputDriver(&driver);
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
    viewer.settings.SetString("HivePath", dir.File("hive"));
    viewer.window = &window;
    start.console = &console;
    start.viewer = &viewer;
  }
  ~FrontEnd() override {
    if (thread.joinable()) thread.join();
  }

  // Starts the viewer thread and performs the front end's side of the start handshake.
  void Start(const std::string& fileArgument) {
    start.fileArgument = fileArgument;
    thread = std::thread([this] { exitCode = RunFileView(start); });
    WaitFor([this] { return start.ready.load() == 1; });
    start.ready = 0;  // the window side is bound
    WaitFor([this] { return start.ready.load() == 1; });
  }
  int Join() {
    thread.join();
    return exitCode;
  }
  template <class F>
  static void WaitFor(F done) {
    for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done());
  }

  test::TempDir dir;
  viewer::FakeWindow window;
  console::NullOutputDriver driver;
  console::Console console;
  Viewer viewer;
  ViewerStart start;
  std::thread thread;
  std::atomic<int> exitCode{-1};
};

TEST_F(FrontEnd, FailedOpenEndsLikeANormalEndWithExitCodeOne) {
  Start(dir.File("missing.log"));
  EXPECT_EQ(Join(), kFileViewOpenFailed);
  const auto calls = window.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].rfind("ShowMessage Orvane File Open Error: Could not open file: ", 0), 0u);
  EXPECT_EQ(calls.back(), "FileViewEnded");
  EXPECT_EQ(viewer.view, nullptr);
}

TEST_F(FrontEnd, EscEscQuitsAndTheWindowIsTold) {
  Start(dir.Write("a.log", "alpha\nbeta\n"));
  console.PushKeys("\x1b\x1b\x1b\x1b", 4);
  EXPECT_EQ(Join(), kFileViewOk);
  EXPECT_EQ(window.Calls().back(), "FileViewEnded");
  EXPECT_EQ(viewer.view, nullptr);
}

TEST_F(FrontEnd, TimerTicksRacingTheEndNeverTouchADestroyedView) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = dir.Write("grow.log", text);
  Start(path);
  std::atomic<bool> stop{false};
  std::thread ticker([&] {
    while (!stop) {
      TimerTick(viewer);
      std::this_thread::yield();
    }
  });
  viewer.queue.Post(CmdSetTailing, 1);  // the notice is shown by the fake window and closed
  dir.Append("grow.log", "more\n");
  std::this_thread::sleep_for(50ms);
  viewer.queue.Post(CmdQuit);
  EXPECT_EQ(Join(), kFileViewOk);
  stop = true;
  ticker.join();
  TimerTick(viewer);  // after the end: nothing to touch
}

TEST_F(FrontEnd, PerFileOptionWinsOverTheCommandLine) {
  start.options = {{"wrap", "off"}};
  const std::string path = dir.Write("opt.log", std::string(200, 'w') + "\n");
  Start(path + "?wrap=on");
  WaitFor([this] {
    std::lock_guard<std::mutex> hold(viewer.viewLock);
    return viewer.view && viewer.view->wrap.load();
  });
  viewer.queue.Post(CmdQuit);
  EXPECT_EQ(Join(), kFileViewOk);
}

}  // namespace
}  // namespace orvane::viewer
