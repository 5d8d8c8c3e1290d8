/*
 * Shows a scrollable full-screen text page on the console grid, wrapped two columns narrower than
 * the grid. RunAboutPage hides the cursor and then loops: it draws, reads keys, and moves the top
 * line for an Esc-CSI sequence ending in an arrow, page, Home or End letter. Any other input ends
 * the loop, after which the cursor's earlier visibility is restored. Draw writes every row under
 * the console lock, with the title bar on top and the hint bar at the bottom, then asks the output
 * driver to refresh the whole grid.
 */
#include "app/posix/about_page.h"

#include <algorithm>

#include "app/posix/modal_box.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "desktop/credits.h"

namespace orvane::app::posix {

namespace {

namespace keys = console::keys;

constexpr const char16_t* kAboutHint = u" Arrows, Page Up/Down: scroll    any other key: close";

// Fills the full width, cutting text past the last column and padding with blanks. One cell holds
// one UTF-16 unit, and each cell is marked dirty for the refresh.
void PutRow(console::Console& console, int y, const std::u16string& text, const engine::CellColors& colors) {
  for (int x = 0; x < console.Width(); ++x) {
    console::Cell* cell = console.CellAt(x, y);
    cell->character = x < static_cast<int>(text.size()) ? static_cast<std::uint16_t>(text[static_cast<std::size_t>(x)]) : u' ';
    cell->colors = colors;
    cell->dirty = 1;
  }
}

void Draw(console::Console& console, const std::vector<std::u16string>& lines, int top,
          const engine::CellColors& textColors, const engine::CellColors& barColors) {
  console::ScopedConsoleLock hold(console.Lock());
  const int rows = console.Height();
  std::u16string title = u" ";
  // The title is widened byte by byte, which keeps ASCII text as it is.
  for (const char* p = kAboutTitle; *p; ++p) title += static_cast<char16_t>(*p);
  PutRow(console, 0, title, barColors);
  for (int y = 1; y < rows - 1; ++y) {
    // Row y shows line top+y-1 led by one blank. Rows past the last line stay blank.
    const int index = top + y - 1;
    PutRow(console, y, index < static_cast<int>(lines.size()) ? u" " + lines[static_cast<std::size_t>(index)] : u"",
           textColors);
  }
  PutRow(console, rows - 1, kAboutHint, barColors);
  // Without an output driver the cells change but nothing is refreshed.
  if (console::OutputDriver* driver = console.GetOutputDriver())
    driver->Refresh(0, 0, console.Width() - 1, rows - 1);
}

}  // namespace

std::string AboutText() { return desktop::CreditsText(false) + "\n" + desktop::PcreLicenceNotice(); }

void RunAboutPage(console::Console& console, const std::string& text, const engine::CellColors& textColors,
                  const engine::CellColors& barColors) {
  const bool cursor = console.GetCursorVisible();
  console.SetCursorVisible(false);
  const std::vector<std::u16string> lines = WrapBoxText(text, std::max(1, console.Width() - 2));
  // page is the rows between the two bars, and last is the highest top that still fills a page.
  // For example, 50 lines on a 24-row grid give page 22 and last 28, while text shorter than a
  // page gives 0.
  const int page = std::max(1, console.Height() - 2);
  const int last = std::max(0, static_cast<int>(lines.size()) - page);
  int top = 0;
  for (;;) {
    Draw(console, lines, top, textColors, barColors);
    const unsigned char key = console.ReadKey();
    // Scroll keys arrive as Esc, CSI, letter. Input that breaks this pattern at any step closes
    // the page at once.
    if (key != keys::kEsc) break;
    const unsigned char second = console.ReadKey();
    if (second != keys::kCsi) break;  // Esc, or Alt with a key
    const unsigned char letter = console.ReadKey();
    switch (letter) {
      case keys::kUp: top = std::max(0, top - 1); continue;
      case keys::kDown: top = std::min(last, top + 1); continue;
      case keys::kPageUp: top = std::max(0, top - page); continue;
      case keys::kPageDown: top = std::min(last, top + page); continue;
      case keys::kHome: top = 0; continue;
      case keys::kEnd: top = last; continue;
      case keys::kMouseClick: {
        // The click's position is read and dropped, and the page then closes.
        int x = 0, y = 0;
        console.TakeMouseClick(&x, &y);
        break;
      }
      default: break;
    }
    // Letters the switch does not treat as scrolling close the page too.
    break;
  }
  console.SetCursorVisible(cursor);
}

}  // namespace orvane::app::posix
