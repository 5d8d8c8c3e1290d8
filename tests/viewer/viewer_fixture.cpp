/*
 * Runs a file view under test without a real window. Each Open writes the content into a scratch
 * directory, builds a fresh console whose output driver only clears dirty flags, and starts the
 * view on it. Tests then run the viewer's loop by hand, one pass at a time or until nothing is
 * left to do, and read the screen back as strings. Settings set before Open take effect when the
 * view starts. The open-file hook that SlowReads installs stays in place until the destructor
 * clears it.
 */
#include "viewer/viewer_fixture.h"

#include <chrono>
#include <thread>

#include "console/console_lock.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "viewer/engine_config.h"

namespace orvane::viewer {

// Stands in for painting: clearing the dirty flag of each cell in the inclusive rectangle lets
// tests check that everything drawn was handed to the driver.
void PaintingDriver::Refresh(int x1, int y1, int x2, int y2) {
  ++refreshes;
  console::ScopedConsoleLock hold(console_->Lock());
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) console_->CellAt(x, y)->dirty = 0;
}

ViewerFixture::ViewerFixture() {
  // Settings of tests are never written anywhere.
  viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
  viewer.window = &window;
  viewer.settings.SetString("HivePath", dir.File("hive"));
  loop.idleWaitMs = 1;
}

ViewerFixture::~ViewerFixture() {
  if (started && viewer.view) viewer::EndFileView(viewer);
  // Clearing the hook keeps slowed reads from reaching files opened by later tests.
  SetOpenFileHook(nullptr);
}

void ViewerFixture::SlowReads(int ms) {
  SetOpenFileHook([ms](engine::BlockFile& file) {
    file.SetReadFaultHook([ms](std::uint64_t, engine::ReadStage) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return engine::ReadFault{};
    });
  });
}

void ViewerFixture::Set(const std::string& name, std::uint32_t value) { viewer.settings.SetInt(name, value); }

void ViewerFixture::SetText(const std::string& name, const std::string& value) {
  viewer.settings.SetString(name, value);
}

bool ViewerFixture::Open(std::string_view content, int cols, int rows) {
  filePath = dir.Write("file.txt", content);
  return OpenPath(filePath, cols, rows);
}

bool ViewerFixture::OpenPath(const std::string& fileArgument, int cols, int rows) {
  console = std::make_unique<console::Console>(nullptr, cols, rows);
  console->SetOutputDriver(&driver);
  start.fileArgument = fileArgument;
  start.console = console.get();
  start.viewer = &viewer;
  // The size settings follow the console, so the view starts at the console's size.
  viewer.settings.SetInt("Width", static_cast<std::uint32_t>(cols));
  viewer.settings.SetInt("Height", static_cast<std::uint32_t>(rows));
  started = viewer::BeginFileView(viewer, start, false);
  return started;
}

bool ViewerFixture::OpenWhileScanning() {
  SlowReads(20);
  std::string big;
  while (big.size() < 200000) big += "a line of text that is long enough\n";
  Set("DetectParsers", 0);
  return Open(big);
}

void ViewerFixture::Append(std::string_view bytes) { dir.Append("file.txt", bytes); }

void ViewerFixture::WaitForScan() {
  // Polls for up to about ten seconds (10000 waits of 1 ms) before the assertion fails.
  for (int i = 0; i < 10000 && !View().textSource->IsComplete(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(View().textSource->IsComplete());
}

void ViewerFixture::Pass(int n) {
  for (int i = 0; i < n && !viewer.quitRequested; ++i) viewer::LoopPass(viewer, loop);
}

void ViewerFixture::Settle(int maxPasses) {
  for (int i = 0; i < maxPasses && !viewer.quitRequested; ++i) {
    viewer::LoopPass(viewer, loop);
    // Stops only when nothing is queued, dirty, searching, scanning, waiting as input or pending
    // as a scroll, and only after more than ten loop passes in all.
    if (viewer.queue.Size() == 0 && !viewer.infoDirty && !viewer.textDirty &&
        !View().search.searching && View().textSource->IsComplete() && console->InputEmpty() &&
        !viewer.scrollPending && viewer.loopCount > 10)
      return;
  }
}

void ViewerFixture::Keys(std::string_view bytes) {
  console->PushKeys(bytes.data(), static_cast<int>(bytes.size()));
}

void ViewerFixture::Post(std::int32_t code, std::uint32_t p1, std::uint32_t p2) {
  viewer.queue.Post(code, p1, p2);
}

std::string ViewerFixture::Row(int y) {
  std::string s;
  for (int x = 0; x < console->Width(); ++x) {
    auto c = console->CharAt(x, y);
    // Characters above 255 show as '?', and trailing spaces are trimmed, so a blank row reads as
    // empty.
    s.push_back(c < 256 ? static_cast<char>(c) : '?');
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> ViewerFixture::TextRows() {
  std::vector<std::string> rows;
  // Skips row 0 and the last row, which hold the bars.
  for (int y = 1; y < console->Height() - 1; ++y) rows.push_back(Row(y));
  return rows;
}

}  // namespace orvane::viewer
