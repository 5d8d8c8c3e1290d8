// The menu's check marks and enabled states for a table of viewer states, shared by the test of
// the menu model and the test of the Windows menu, so that both menus are held to one table.
#pragma once
#include <string>
#include <vector>

#include "viewer/engine_config.h"
#include "viewer/input_bindings.h"
#include "viewer/viewer.h"

namespace orvane::viewer {

struct MenuStateCase {
  std::string name;
  bool withView = true;  // a file view runs
  // Optional, and may be null. Every setup given here dereferences `v.view`, so a case with a
  // setup must keep `withView` true.
  void (*setup)(Viewer& viewer) = nullptr;
  // Copied into the view's `parserIndex` only when `withView` is true.
  std::uint32_t parser = 0;  // parserIndex of the file view
  // Neither `selecting` nor `clipboardHasText` is applied by `ApplyMenuStateCase`; the test using
  // the case has to put them in place itself.
  bool selecting = false;
  bool clipboardHasText = false;
  std::vector<int> checked;
  std::vector<int> unchecked;
  std::vector<int> grayed;
  std::vector<int> enabled;
};

// While a search runs only Cancel is offered; idle, Find next needs a search string.
inline std::vector<MenuStateCase> MenuStateCases() {
  // The first two cases mirror each other: these items are grayed while a search runs and enabled
  // when it is idle with a search string.
  const std::vector<int> blockedWhileRunning = {kMenuFind, kMenuFindNext, kMenuMatchCase, kMenuResetSearch,
                                                kMenuLiteral, kMenuBoolean, kMenuRegex};
  std::vector<MenuStateCase> cases;
  {
    MenuStateCase c;
    c.name = "search running";
    // The lambda captures nothing, so it converts to the plain function pointer in `setup`. Both
    // flags are set because the running case also has a search string.
    c.setup = [](Viewer& v) {
      v.view->search.searchStringSet = true;
      v.view->search.searching = true;
    };
    c.grayed = blockedWhileRunning;
    c.enabled = {kMenuCancelSearch};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "idle with a search string";
    c.setup = [](Viewer& v) { v.view->search.searchStringSet = true; };
    // Each case names, in `checked`, `unchecked`, `grayed` and `enabled`, the menu ids it expects
    // in one viewer state. `ApplyMenuStateCase` uses only `withView`, `parser` and `setup`; the
    // other fields are for the tests that include this table.
    c.grayed = {kMenuCancelSearch};
    c.enabled = blockedWhileRunning;
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "idle without a search string";
    // Without a search string only Find next joins Cancel among the grayed items. Boolean, Regex
    // and Reset search are not asserted here.
    c.grayed = {kMenuCancelSearch, kMenuFindNext};
    c.enabled = {kMenuFind, kMenuMatchCase, kMenuLiteral};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "hex on, double words, regex upwards, help shown";
    c.setup = [](Viewer& v) {
      v.view->hex = true;
      v.view->wrap = true;
      // The table pairs `searchType` 2 with the Regex item and `direction` -1 with Search up.
      v.view->search.searchType = 2;
      v.view->search.direction = -1;
      v.view->search.caseSensitive = true;
      v.helpPage = 2;
      v.alwaysOnTop = true;
      // These items come from `viewer.settings`, not from the view: `HexWordSizeLog2` 2 pairs with
      // double words, and `DetectParsers` 0 with Auto-detect unchecked.
      v.settings.SetInt("HexWordSizeLog2", 2);
      v.settings.SetInt("Transparent", 1);
      v.settings.SetInt("DetectParsers", 0);
    };
    c.checked = {kMenuHexEnabled, kMenuHexDWords, kMenuWrap, kMenuRegex, kMenuSearchUp, kMenuMatchCase,
                 kMenuHelp, kMenuAlwaysOnTop, kMenuTransparency};
    c.unchecked = {kMenuHexBytes, kMenuHexWords, kMenuHexQWords, kMenuLiteral, kMenuBoolean, kMenuSearchDown,
                   kMenuTailing, kMenuJunkFilter, kMenuFileInfo, kMenuAnimated, kMenuAutoDetect};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "hex off, tailing, junk filter, file information, animated";
    c.setup = [](Viewer& v) {
      v.view->tailing = true;
      v.junkFilter = true;
      v.fileInfoShown = true;
      v.settings.SetInt("AnimatedSearch", 1);
      // `HexWordSizeLog2` 0 pairs with Bytes. Literal and Search down are checked with no setup
      // touching them, so a new `FileView` starts with them.
      v.settings.SetInt("HexWordSizeLog2", 0);
    };
    c.checked = {kMenuTailing, kMenuJunkFilter, kMenuFileInfo, kMenuAnimated, kMenuHexBytes, kMenuLiteral,
                 kMenuSearchDown, kMenuAutoDetect};
    c.unchecked = {kMenuHexEnabled, kMenuWrap, kMenuHelp, kMenuTransparency, kMenuAlwaysOnTop};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "copy and paste offered";
    c.selecting = true;
    c.clipboardHasText = true;
    c.enabled = {kMenuCopy, kMenuPaste};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "nothing to copy or paste";
    // With no selection and no clipboard text, both Copy and Paste are grayed.
    c.grayed = {kMenuCopy, kMenuPaste};
    cases.push_back(c);
  }
  {
    MenuStateCase c;
    c.name = "no file view";
    c.withView = false;
    c.checked = {kMenuLiteral, kMenuSearchDown};  // what a new file view starts with
    // With no view, no parser is checked; only the first parser item is asserted.
    c.unchecked = {kMenuParserFirst};
    c.grayed = {kMenuFindNext, kMenuCancelSearch};
    cases.push_back(c);
  }
  // One case per parser. Item ids are taken as contiguous from `kMenuParserFirst`: with three
  // parsers, case "parser 1" checks `kMenuParserFirst`+1 and unchecks +0 and +2.
  for (std::size_t i = 0; i < ParserCount(); ++i) {
    MenuStateCase c;
    c.name = "parser " + ParserName(i);
    c.parser = static_cast<std::uint32_t>(i);
    for (std::size_t k = 0; k < ParserCount(); ++k)
      (k == i ? c.checked : c.unchecked).push_back(kMenuParserFirst + static_cast<int>(k));
    cases.push_back(c);
  }
  return cases;
}

// Puts the viewer into the case's state.
inline void ApplyMenuStateCase(Viewer& viewer, const MenuStateCase& c) {
  // The view is dropped first, so nothing from an earlier case survives; with `withView` false the
  // viewer is left with no view at all.
  viewer.view.reset();
  if (c.withView) {
    viewer.view = std::make_unique<FileView>();
    viewer.view->parserIndex = c.parser;
  }
  // Setup runs after the view exists and its parser is set, so it can override either.
  if (c.setup) c.setup(viewer);
}

}  // namespace orvane::viewer
