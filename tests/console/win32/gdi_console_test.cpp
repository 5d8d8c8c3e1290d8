// The console window under a real (hidden) window: creation, painting, fitting, the message
// hook, mouse selection with copy, paste, and destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "console/gdi/gdi_console.h"
#include "console/gdi/gdi_font.h"
#include "console/win32/gdi_test_desktop.h"

namespace orvane::console {
namespace {

constexpr const char* kClass = "Orvane console test";

std::string RowText(Console& c, int y, int from, int to) {
  std::string s;
  for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(c.CharAt(x, y) & 0xFF));
  return s;
}

LPARAM CellPoint(GdiOutputDriver* d, int x, int y) {
  return MAKELPARAM(x * d->CellWidth() + 1, y * d->CellHeight() + 1);
}

std::string ClipboardText(HWND window) {
  std::string text;
  if (!OpenClipboard(window)) return "<clipboard not opened>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Window tests run on a desktop that can hold windows (see gdi_test_desktop.h).
class GdiConsole : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::EnsureWindowDesktop()); }
};

TEST_F(GdiConsole, PaintsFitsAndGoesAwayCleanly) {
  HWND window = nullptr;
  {
    GDICons cons(kClass, 40, 12, 10, 10, "Courier New", 16, nullptr, nullptr, nullptr, nullptr,
                 false);
    window = cons.Window();
    ASSERT_NE(window, nullptr);
    GdiOutputDriver* driver = cons.GetGdiDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->Name(), "Tessera Win32 GDI Output Driver");
    EXPECT_EQ(cons.GetOutputDriver(), driver);
    EXPECT_GT(driver->CellWidth(), 0);
    EXPECT_GT(driver->CellHeight(), 0);

    // Writing paints at once: the written cells are clean afterwards; only the cursor cell
    // stays dirty, so that the next refresh removes its bar.
    cons.WriteString("hello");
    for (int x = 0; x < 5; ++x) EXPECT_FALSE(cons.IsDirty(x, 0)) << x;
    EXPECT_TRUE(cons.IsDirty(5, 0));
    cons.Invalidate(0, 0, 39, 11);
    EXPECT_FALSE(cons.AnyDirty(0, 1, 39, 11));
    driver->DrawCursor();

    // The client area holds the grid exactly, and one more row when asked.
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 40 * driver->CellWidth());
    EXPECT_EQ(client.bottom, 12 * driver->CellHeight());
    driver->SetExtraRow(true);
    driver->FitWindow();
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.bottom, 13 * driver->CellHeight());

    // Scrolling a shown window moves pixels and leaves only the exposed row to paint.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    PumpMessages();
    cons.ScrollRect(0, -1, 0, 0, 39, 11);
    EXPECT_TRUE(cons.AnyDirty(0, 11, 39, 11));
    EXPECT_FALSE(cons.AnyDirty(0, 0, 39, 9));

    // The hook sees messages after the drivers and gets its pointer-sized data back.
    static void* seen = nullptr;
    cons.SetHookData(&cons);
    cons.SetMessageHook([](void* data, LRESULT* result, HWND, UINT message, WPARAM, LPARAM) {
      if (message != WM_USER + 7) return false;
      seen = data;
      *result = 42;
      return true;
    });
    EXPECT_EQ(SendMessageA(window, WM_USER + 7, 0, 0), 42);
    EXPECT_EQ(seen, &cons);
    cons.SetMessageHook(nullptr);
    PumpMessages();
  }
  EXPECT_FALSE(IsWindow(window));
  // The class went with the window: the next console registers it again.
  GDICons again(kClass, 20, 10, 0, 0, "Courier New", 16, nullptr, nullptr, nullptr, nullptr, false);
  EXPECT_NE(again.Window(), nullptr);
}

TEST_F(GdiConsole, MouseSelectionCopiesAndShiftRightClickPastes) {
  GDICons cons(kClass, 20, 10, 0, 0, "Courier New", 16, nullptr, nullptr, nullptr, nullptr, false);
  HWND window = cons.Window();
  ASSERT_NE(window, nullptr);
  GdiOutputDriver* d = cons.GetGdiDriver();
  cons.WriteString("first line\nsecond one\nthird");

  // Shift-drag from (6, 0) to (2, 2) joins the rows; the copy ends the selection.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, CellPoint(d, 6, 0));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, CellPoint(d, 2, 2));
  SendMessageA(window, WM_LBUTTONUP, MK_SHIFT, CellPoint(d, 2, 2));
  EXPECT_TRUE(d->IsSelecting());
  d->SendCopy();
  EXPECT_FALSE(d->IsSelecting());
  EXPECT_EQ(ClipboardText(window), "line          second one          thi");

  // Selection colours are shown inverted only while painting: the grid keeps its own.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(d, 0, 1));
  cons.Invalidate(0, 0, 19, 9);
  EXPECT_EQ(cons.CellColorsAt(0, 1).foreground, 0xC0C0C0u);
  // A typed character other than Enter ends the selection without copying.
  SendMessageA(window, WM_CHAR, 'x', 0);
  EXPECT_FALSE(d->IsSelecting());
  EXPECT_EQ(ClipboardText(window), "line          second one          thi");

  // A right click without a selection or modifier does nothing; with Shift it pastes.
  unsigned char b;
  while (cons.PopKey(&b)) {
  }
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  const char text[] = "ab\r\ncd";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(memory), text, sizeof text);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  SendMessageA(window, WM_RBUTTONUP, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(cons.InputEmpty());
  SendMessageA(window, WM_RBUTTONUP, MK_SHIFT, 0);
  std::string got;
  for (int i = 0; i < 500 && got.size() < 5; ++i) {
    while (cons.PopKey(&b)) got.push_back(static_cast<char>(b));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, "ab\rcd");
}

TEST_F(GdiConsole, FontsAreFoundByFaceOrFallBackToAnsi) {
  HDC screen = GetDC(nullptr);
  LOGFONTA info;
  EXPECT_FALSE(FindFontInfo(screen, "No Such Face Installed", &info));
  ReleaseDC(nullptr, screen);
  GdiOutputDriver driver;
  driver.SetFont("No Such Face Installed", 20);
  EXPECT_GT(driver.CellWidth(), 0);
  EXPECT_GT(driver.CellHeight(), 0);
  EXPECT_STREQ(driver.FontFace(), "No Such Face Installed");
}

TEST_F(GdiConsole, FailedWindowLeavesADriverlessConsoleThatSaysSo) {
  // An invalid menu handle makes the window creation fail.
  GDICons cons(kClass, 60, 10, 0, 0, "Courier New", 16, nullptr, nullptr, nullptr,
               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0x7777)), false);
  EXPECT_EQ(cons.Window(), nullptr);
  EXPECT_EQ(cons.GetGdiDriver(), nullptr);
  EXPECT_EQ(cons.GetOutputDriver(), nullptr);
  EXPECT_EQ(RowText(cons, 0, 0, 49), "GDICons::GDICons() failed -> CreateWindowEx failed");
}

}  // namespace
}  // namespace orvane::console
