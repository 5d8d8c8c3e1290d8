// The message box drawn into the grid: every row of its frame lines up with the corners.
#include "app/posix/modal_box.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace orvane::app::posix {
namespace {

// Three boxes are drawn in grids 20 rows high: plain text, text with a check box, and a
// 150-character word wrapped in 40 columns. In each, the first top-left corner found fixes the top
// row and left column, and the top-right corner on that row fixes the right column.
TEST(ModalBoxFrame, BodyRowsAreAsWideAsTheFrame) {
  struct Case {
    int cols;
    ModalBox box;
  };
  ModalBox plain;
  plain.caption = "Orvane File Open Error";
  plain.text = "Could not open file: missing.txt\n\nReason: No such file or directory";
  ModalBox checked = plain;
  checked.hasCheckBox = true;
  checked.checkLabel = "Do not show me this warning again";
  ModalBox wrapped = plain;
  wrapped.text = std::string(150, 'w') + " and a few words after the long one";
  for (const Case& c : {Case{80, plain}, Case{80, checked}, Case{40, wrapped}}) {
    console::Console console(nullptr, c.cols, 20);
    DrawModalBox(console, c.box, false);
    int top = -1, left = -1, right = -1;
    for (int y = 0; y < 20 && top < 0; ++y)
      for (int x = 0; x < c.cols; ++x)
        if (console.CharAt(x, y) == u'\u250C') top = y, left = x;
    ASSERT_GE(top, 0) << "no frame drawn";
    for (int x = left; x < c.cols; ++x)
      if (console.CharAt(x, top) == u'\u2510') right = x;
    ASSERT_GT(right, left);
    int y = top + 1;
    // Each body row must end in a vertical bar at the right column with a blank just inside it, so
    // no row's text overruns or falls short of the frame. The first row without a left bar must
    // hold both bottom corners.
    for (; console.CharAt(left, y) == u'\u2502'; ++y) {
      EXPECT_EQ(console.CharAt(right, y), u'\u2502') << "row " << y << " of a box " << c.cols << " wide";
      EXPECT_EQ(console.CharAt(right - 1, y), u' ') << "row " << y;
    }
    EXPECT_EQ(console.CharAt(left, y), u'\u2514');
    EXPECT_EQ(console.CharAt(right, y), u'\u2518');
  }
}

}  // namespace
}  // namespace orvane::app::posix
