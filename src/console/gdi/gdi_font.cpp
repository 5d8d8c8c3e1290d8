// Fonts and window fitting of the GDI output driver.
#include "console/gdi/gdi_font.h"

#include <cstring>
#include <vector>

#include "console/gdi/gdi_output_driver.h"

namespace orvane::console {

namespace {

// Carries the wanted face into the enumeration callback and collects every fixed-pitch font the
// callback accepts.
struct FontSearch {
  const char* face;
  std::vector<LOGFONTA> matches;
};

// Called for each font EnumFontFamiliesExA reports; the low two bits of lfPitchAndFamily hold the
// pitch, and returning 1 keeps the enumeration going so every character set of the face is seen.
int CALLBACK CollectFixedPitch(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* search = reinterpret_cast<FontSearch*>(data);
  if ((font->lfPitchAndFamily & 3) == FIXED_PITCH && lstrcmpiA(font->lfFaceName, search->face) == 0)
    search->matches.push_back(*font);
  return 1;
}

}  // namespace

bool FindFontInfo(HDC dc, const char* face, LOGFONTA* found) {
  FontSearch search{face, {}};
  LOGFONTA query = {};
  query.lfCharSet = DEFAULT_CHARSET;
  query.lfPitchAndFamily = 0x71;
  // The search lives on this stack frame and reaches the callback through the LPARAM, so it is
  // only used while this call runs.
  EnumFontFamiliesExA(dc, &query, CollectFixedPitch, reinterpret_cast<LPARAM>(&search), 0);
  if (search.matches.empty()) return false;
  // OEM is looked for across all matches before ANSI, so an OEM entry listed after an ANSI one
  // still wins.
  for (BYTE wanted : {static_cast<BYTE>(OEM_CHARSET), static_cast<BYTE>(ANSI_CHARSET)}) {
    for (const LOGFONTA& f : search.matches) {
      if (f.lfCharSet == wanted) {
        *found = f;
        return true;
      }
    }
  }
  *found = search.matches.front();
  return true;
}

HFONT GdiOutputDriver::MakeFont(HDC dc, const char* face, int height, bool underline) {
  BYTE charset = ANSI_CHARSET;
  LOGFONTA info;
  // A face that is not found keeps ANSI_CHARSET; CreateFontA still gets the face name.
  if (FindFontInfo(dc, face, &info)) charset = info.lfCharSet;
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, face);
}

void GdiOutputDriver::SetFont(const char* face, int height) {
  if (!face) face = "";
  // Painters on other threads use the fonts under the console lock.
  Console* console = console_;
  // Before Attach console_ is null and the fonts are replaced without locking; locked records
  // whether Unlock is owed at the end.
  const bool locked = console && console->Lock().Lock();
  if (normalFont_) DeleteObject(normalFont_);
  if (underlinedFont_) DeleteObject(underlinedFont_);
  bool obtained = false;
  HDC dc = AcquireDc(&obtained);
  normalFont_ = MakeFont(dc, face, height, false);
  underlinedFont_ = MakeFont(dc, face, height, true);
  // The new font must be selected for the metrics and the extent of "*" to measure it; the
  // previous object is put back before the DC is released.
  HGDIOBJ previous = SelectObject(dc, normalFont_);
  GetTextMetricsA(dc, &metrics_);
  SIZE star = {};
  GetTextExtentPoint32A(dc, "*", 1, &star);
  // A zero cell would divide by zero in mouse and scroll arithmetic.
  cellWidth_ = star.cx > 0 ? star.cx : 1;
  cellHeight_ = metrics_.tmHeight > 0 ? metrics_.tmHeight : 1;
  lineHeight_ = cellHeight_;
  SelectObject(dc, previous);
  // Copies at most kFaceCapacity characters and the terminator, so a longer face name is cut.
  lstrcpynA(fontFace_, face, kFaceCapacity + 1);
  ReleaseAcquiredDc(dc, obtained);
  if (locked) console->Lock().Unlock();
}

void GdiOutputDriver::FitWindow() {
  HWND window = GetWindow();
  if (!console_ || !window || IsIconic(window)) return;  // a minimized window has no client area
  RECT outer = {}, client = {};
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
  // The frame's size is outer minus client, e.g. an outer width of 660 with a client width of 640
  // adds 20 to the cells' width.
  const WindowSize size = FittedWindowSize(
      console_->Width(), console_->Height(), cellWidth_, cellHeight_,
      (outer.right - outer.left) - (client.right - client.left),
      (outer.bottom - outer.top) - (client.bottom - client.top), extraColumn_, extraRow_);
  // Never activates: the viewer thread fits the window while a modal dialog may own the focus.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOACTIVATE);
}

}  // namespace orvane::console
