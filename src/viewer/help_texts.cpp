// The texts of the three help pages, kept exactly as the program has always shown them
// (including the repeated "h" line on the first page), and the terminal program's fourth.
#include <cstddef>
#include <span>
#include <string>

#include "viewer/pages.h"

namespace orvane::viewer {
namespace {

// Page 1 of the help. Each entry is one screen row, padded to kHelpLineWidth by HelpPageText; the
// empty entries are blank rows that end up as a full row of spaces, and the last row points the
// reader on to the next page.
constexpr const char* kKeyboardPage[] = {
    " Keyboard and mouse commands",
    " Up,Down,Left,Right,Page Up,Page Down,Home,End = These work as expected",
    " Esc  Press twice to quit. Pressing once will cancel any in-progress search",
    "  F1  Toggle this help display, or go to the next help page. Esc closes help.",
    "  w   Toggle line wrapping                      *      Toggle ASCII junk",
    "  \\   Search for text (case insensitive)      Ctrl+F   Search for text",
    "  |   Search for text (case sensitive)          a      Toggle animated search",
    "  n   Find next occurence of text               c      Toggle case sensitive",
    "  N   Find previous occurence of text           e      Edit search string",
    "  r   Reset next search to beginning of file    d      Toggle search direction",
    "  t   Reset next search to the current line    s/F3    Perform search again",
    "  h   Toggle hexadecimal view                   g      Toggle search type",
    "  +   Type # lines to jump forward            l/b/x    Set search type",
    "  -   Type # lines to jump backward             #      Type line # to jump to",
    "  h   Toggle hexadecimal view                  Tab     Toggle file info/stats",
    "  q   Clear all caches                         Ctrl+T  Toggle tailing",
    "                                               Space   Pagedown",
    "",
    "                                         Press F1 for the next page of help ->",
};

// Page 2, on selecting text with the mouse, copying and pasting it, and scrolling with the wheel.
// Its two empty entries leave blank rows before the pointer to the next page.
constexpr const char* kClipboardPage[] = {
    " Copy and paste help:",
    " Highlight a rectangular region by holding down the left mouse button and",
    " dragging. Highlight a a 'line-wrap' region by holding down Shift or Ctrl with",
    " the left mouse button. Then you can press the right mouse button to copy the",
    " selection to the clipboard. Press Shift with the right mouse button to paste",
    " from the clipboard. Use the mousewheel to scroll up or down. Optionally hold",
    " down shift or control to scroll by pages.",
    "",
    "",
    "                                         Press F1 for the next page of help ->",
};

// Page 3, describing the Boolean search operators and how an expression is evaluated line by line.
// Unlike the first two pages it has no closing pointer to a further page.
constexpr const char* kBooleanPage[] = {
    " Boolean Search Help:",
    " The following operators may be used in a Boolean search expression:",
    "     and or not xor eqv xnor & && | || ^ = == != ~ !",
    " Strings not separated with Boolean operators are implicitely separated using",
    " the 'and' operator. & and && are synonyms for 'and', | and || are synonyms",
    " for 'or', ^ and != are synonyms for 'xor', = and == are synonyms for 'eqv',",
    " ~ and ! are synonyms for 'not'.",
    " The way Boolean expressions are evaluated is that each search string is first",
    " matched against a given line of text from the file. The string evaluates to",
    " 'true' if it present, or 'false' if it is not. Then the true and false terms",
    " are substituted into the boolean expression in place of the search strings and",
    " the proper Boolean expression is evaluated.",
    " The inclusion of operators such as 'xor' may seem odd at first, as most",
    " search evaluators (i.e. web search engines) do not support them. If you were",
    " to search for 'bob xor jane', Orvane will find lines that contain 'bob' but",
    " don't contain 'jane', and lines that do not contain 'bob' but do contain",
    " 'jane'. 'eqv' and '==' work in the opposite way in that they will match lines",
    " that contain either both or neither of the terms.",
    " Strings may be atomized using double-quotations, and evaluation order may be",
    " forced using parenthesis. For example:",
    "     bob and \"jill doe\" or (taco and (grande or cheese)) or \"taco grande\"",
};
// The terminal program's own keys and the mouse in a terminal.
constexpr const char* kPagerKeysPageLines[] = {
    " Keys of the terminal program",
    "  F10   Open the menu bar. Left/Right change menus, Up/Down move, Enter",
    "        chooses, Esc closes; an underlined letter chooses its item and",
    "        Alt with a letter opens that menu",
    "  /     Search for text downward (case insensitive)",
    "  ?     Search for text upward (case insensitive)",
    "  q     Quit, as Esc Esc does (File > Clear all caches clears the caches)",
    " Ctrl+C Cancel the running search, otherwise quit",
    "  f     Toggle tailing (follow a growing file), as Ctrl+T does",
    "",
    " Mouse",
    "  The wheel scrolls by lines, with Shift by pages. A click on the top row",
    "  opens the menu bar at the menu under the pointer; in the menu bar a click",
    "  chooses an item. To select text and copy it, hold Shift while you drag:",
    "  the terminal's own selection and copy keys do the rest.",
};
// Each help line is shown padded with spaces to this width.
constexpr std::size_t kHelpLineWidth = 79;

// Maps a help page number to its lines. Duplicate case labels do not compile, so kPagerKeysPage
// differs from 1, 2 and 3; each of the four pages has its own array.
std::span<const char* const> PageLines(int page) {
  switch (page) {
    case 1:
      return kKeyboardPage;
    case 2:
      return kClipboardPage;
    case 3:
      return kBooleanPage;
    case kPagerKeysPage:
      return kPagerKeysPageLines;
    default:
      // Any other page number, 0 or a negative one included, gives an empty span, so HelpPageText
      // returns an empty string rather than failing.
      return {};
  }
}

}  // namespace

// Joins the page's lines, each padded with spaces to 79 characters and ended with a newline, so
// every row overwrites a full width of the screen: a 30-character line gets 49 spaces, an empty
// entry becomes 79 spaces.
std::string HelpPageText(int page) {
  std::string text;
  for (const char* line : PageLines(page)) {
    std::string padded(line);
    // The size check keeps the unsigned subtraction from wrapping; a line of 79 characters or more
    // is kept whole, not cut.
    if (padded.size() < kHelpLineWidth) padded.append(kHelpLineWidth - padded.size(), ' ');
    text += padded;
    text += '\n';
  }
  return text;
}

}  // namespace orvane::viewer
