// A real file view driven headless: a console with a painting-nowhere driver, a recording fake
// window, a Viewer with settings that are never stored, and the file view started on a fixture
// file exactly as the viewer thread starts it (without the thread and its handshake). Tests
// push keys into the console, post commands, and run passes of the real loop.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "viewer/file_view.h"
#include "viewer/viewer.h"
#include "console/console.h"
#include "console/null_output_driver.h"
#include "support/temp_dir.h"
#include "viewer/fake_window.h"

namespace orvane::viewer {

// Paints nowhere but clears the dirty flags of what it is asked to paint, as a real driver does.
struct PaintingDriver : console::NullOutputDriver {
  void Refresh(int x1, int y1, int x2, int y2) override;
  int refreshes = 0;
};

class ViewerFixture : public ::testing::Test {
 protected:
  ViewerFixture();
  ~ViewerFixture() override;

  // Sets a setting in the viewer's current settings (do it before Open for start-up settings).
  void Set(const std::string& name, std::uint32_t value);
  void SetText(const std::string& name, const std::string& value);
  // Writes content into a fixture file and starts a file view on it in a cols x rows grid.
  // Returns false when the file view could not start.
  bool Open(std::string_view content, int cols = 80, int rows = 25);
  // Starts a file view on an existing path (or a file argument with glued options).
  bool OpenPath(const std::string& fileArgument, int cols = 80, int rows = 25);
  // Makes every block read of files opened from now on (the scanner's included) take ms
  // milliseconds, so that a test sees the file view while its scan runs. Removed by the fixture.
  void SlowReads(int ms);
  // Opens a text file of about 200 KB whose block reads are slowed down, so that its scan is
  // still running when the call returns (parser detection off).
  bool OpenWhileScanning();
  // Appends to the fixture file.
  void Append(std::string_view bytes);

  // Waits (up to 10 s) for the text source's scan to complete.
  void WaitForScan();
  // Runs n passes of the loop.
  void Pass(int n = 1);
  // Runs passes until the queue is empty, nothing is dirty, no search runs and the scan is
  // complete (at most maxPasses).
  void Settle(int maxPasses = 500);
  // Pushes key bytes into the console's input queue.
  void Keys(std::string_view bytes);
  void Post(std::int32_t code, std::uint32_t p1 = 0, std::uint32_t p2 = 0);

  // Row y of the grid, trailing spaces removed.
  std::string Row(int y);
  // The text rows (1 .. rows - 2), trailing spaces removed.
  std::vector<std::string> TextRows();
  viewer::FileView& View() { return *viewer.view; }

  test::TempDir dir;
  std::string filePath;
  FakeWindow window;
  PaintingDriver driver;
  std::unique_ptr<console::Console> console;
  viewer::Viewer viewer;
  viewer::ViewerStart start;
  viewer::LoopState loop;
  bool started = false;
};

}  // namespace orvane::viewer
