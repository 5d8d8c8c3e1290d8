#include "viewer/win32/menu_update.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "viewer/viewer.h"
#include "viewer/engine_config.h"
#include "viewer/input_bindings.h"

namespace orvane::viewer::win32 {

namespace {

// What the menu shows of the file view, copied under viewLock.
struct ViewFlags {
  bool present = false;
  bool wrap = false;
  bool tailing = false;
  bool hex = false;
  bool searching = false;
  bool searchStringSet = false;
  bool caseSensitive = false;
  std::int32_t searchType = 0;
  std::int32_t direction = 1;
  std::uint32_t parserIndex = 0;
};

ViewFlags ReadViewFlags(viewer::Viewer& viewer) {
  ViewFlags flags;
  std::lock_guard<std::mutex> hold(viewer.viewLock);
  const viewer::FileView* view = viewer.view.get();
  if (!view) return flags;
  flags.present = true;
  flags.wrap = view->wrap;
  flags.tailing = view->tailing;
  flags.hex = view->hex;
  flags.searching = view->search.searching;
  flags.searchStringSet = view->search.searchStringSet;
  flags.caseSensitive = view->search.caseSensitive;
  flags.searchType = view->search.searchType;
  flags.direction = view->search.direction;
  flags.parserIndex = view->parserIndex;
  return flags;
}

void Check(HMENU bar, int id, bool on) {
  CheckMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Enable(HMENU bar, int id, bool on) {
  EnableMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void RebuildParsersMenu(HMENU bar, viewer::Viewer& viewer, const ViewFlags& flags) {
  HMENU parsers = GetSubMenu(bar, kParsersMenuPosition);
  if (!parsers) return;
  while (GetMenuItemCount(parsers) > 0) DeleteMenu(parsers, 0, MF_BYPOSITION);
  const UINT detect = viewer.settings.GetInt("DetectParsers") != 0 ? MF_CHECKED : MF_UNCHECKED;
  InsertMenuA(parsers, 0, MF_BYPOSITION | MF_STRING | detect, kMenuAutoDetect, "Auto detect");
  InsertMenuA(parsers, 1, MF_BYPOSITION | MF_SEPARATOR, kMenuParserSeparator, nullptr);
  const std::size_t count = ParserCount();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string caption = ParserName(i) + "\t&" + std::to_string(i + 1);
    const UINT checked = flags.present && flags.parserIndex == i ? MF_CHECKED : MF_UNCHECKED;
    InsertMenuA(parsers, static_cast<UINT>(i + 2), MF_BYPOSITION | MF_STRING | checked,
                static_cast<UINT_PTR>(kMenuParserFirst + static_cast<int>(i)), caption.c_str());
  }
}

}  // namespace

void UpdateMenu(HMENU bar, viewer::Viewer& viewer, bool selecting, bool clipboardHasText) {
  if (!bar) return;
  const ViewFlags flags = ReadViewFlags(viewer);
  const settings::SettingsHeap& settings = viewer.settings;

  Check(bar, kMenuHelp, viewer.helpPage != 0);
  Check(bar, kMenuFileInfo, viewer.fileInfoShown);
  Check(bar, kMenuWrap, flags.wrap);
  Check(bar, kMenuTailing, flags.tailing);
  Check(bar, kMenuJunkFilter, viewer.junkFilter);
  Check(bar, kMenuAlwaysOnTop, viewer.alwaysOnTop);
  Check(bar, kMenuTransparency, settings.GetInt("Transparent") == 1);
  Check(bar, kMenuHexEnabled, flags.hex);
  const std::int32_t wordSize = settings.GetInt("HexWordSizeLog2");
  for (int i = 0; i < 4; ++i) Check(bar, kMenuHexBytes + i, wordSize == i);
  Check(bar, kMenuMatchCase, flags.caseSensitive);
  Check(bar, kMenuLiteral, flags.searchType == 0);
  Check(bar, kMenuBoolean, flags.searchType == 1);
  Check(bar, kMenuRegex, flags.searchType == 2);
  Check(bar, kMenuAnimated, settings.GetInt("AnimatedSearch") != 0);
  Check(bar, kMenuSearchDown, flags.direction == 1);
  Check(bar, kMenuSearchUp, flags.direction == -1);

  Enable(bar, kMenuCopy, selecting);
  Enable(bar, kMenuPaste, clipboardHasText);

  RebuildParsersMenu(bar, viewer, flags);

  const bool idle = !flags.searching;
  Enable(bar, kMenuCancelSearch, !idle);
  Enable(bar, kMenuFind, idle);
  Enable(bar, kMenuFindNext, idle && flags.searchStringSet);
  Enable(bar, kMenuMatchCase, idle);
  Enable(bar, kMenuResetSearch, idle);
  Enable(bar, kMenuLiteral, idle);
  Enable(bar, kMenuBoolean, idle);
  Enable(bar, kMenuRegex, idle);
}

}  // namespace orvane::viewer::win32
