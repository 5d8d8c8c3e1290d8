#!/usr/bin/env bash
# End-to-end test of the preferences dialog of the Windows program: runs orvane.exe under Wine on
# a private Xvfb display and drives the dialog with the keyboard through xdotool. The program
# writes its grid (ORVANE_SCREEN_DUMP) and the dialog's page shown (ORVANE_PREFS_DUMP) as text,
# which the steps read; the stored settings are read from the Wine prefix's registry. Each page
# is kept as a screenshot prefs-NN-PAGE.png in the output folder.
#
#   prefs_e2e.sh PROGRAM OUTPUT_DIR
#
# Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, ImageMagick or Wine missing).
set -u

program=${1:?usage: prefs_e2e.sh PROGRAM OUTPUT_DIR}
out=${2:?usage: prefs_e2e.sh PROGRAM OUTPUT_DIR}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

. "$(dirname "$0")/../../../support/wine_desktop.sh"
wine_desktop_require import convert
[ -f "$program" ] || { echo "FAILED: no program at $program"; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/prefs-*.png "$out"/prefs-screen.txt* "$out"/prefs-dialog.txt* "$out"/prefs-program.log
build=$(cd "$(dirname "$program")" && pwd)
# A prefix of its own, so that this test never meets another test's server or settings.
wine_desktop_start "$build/wineprefix-prefs-e2e" "$out/prefs-xvfb.log"

key='HKCU\Software\Orvane'
"$wine" reg delete "$key" /f </dev/null >/dev/null 2>&1
# One setting of another page that Defaults on the Parsing page must leave alone.
"$wine" reg add "$key" /v Highlight.Underline /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1
# The automatic update check would put its first-time question over the window at the fifth
# loop pass; it has an end-to-end test of its own (desktop_e2e).
"$wine" reg add "$key" /v UpdatesEnabled /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1

# The file shown: tabs whose width shows in the grid, and one line longer than the window.
sample=$out/prefs-sample.txt
{
  printf 'a\tb\n'
  printf 'long %s end\n' "$(printf 'x%.0s' $(seq 1 150))"
  seq 1 100 | sed 's/^/line /'
} >"$sample"
screen=$out/prefs-screen.txt
dialog_dump=$out/prefs-dialog.txt
export ORVANE_SCREEN_DUMP="Z:${screen//\//\\}" ORVANE_PREFS_DUMP="Z:${dialog_dump//\//\\}"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
shot_window() {  # shot_window FILE WINDOW: screenshot of one window
  import -window "$2" "$out/$1" >/dev/null 2>&1 || import -window root "$out/$1" >/dev/null 2>&1
}
# wait_for SECONDS COMMAND...: true once COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
check() {  # check NAME SECONDS COMMAND...
  local name=$1 seconds=$2; shift 2
  if wait_for "$seconds" "$@"; then echo "ok: $name"; else fail "$name"; echo "--- dialog:"; cat "$dialog_dump" 2>/dev/null; fi
}
screen_row_is() { [[ "$(sed -n "${1}p" "$screen" 2>/dev/null)" =~ $2 ]]; }
dialog_has() { grep -q -- "$1" "$dialog_dump"; }
keys() { xdotool key --delay 100 "$@"; }
stored() {  # stored NAME: the value in the registry (e.g. 0x4), empty when there is none
  "$wine" reg query "$key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}
find_window() {  # find_window PATTERN TENTHS
  local found
  for _ in $(seq "$2"); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() { ! xdotool search --name "$1" >/dev/null 2>&1; }
pixel() {  # pixel X Y: the screen's colour there as rrggbb
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p'
}

cd "$out"
"$wine" "$program" prefs-sample.txt </dev/null >"$out/prefs-program.log" 2>&1 &
program_pid=$!
window=$(find_window '^prefs-sample\.txt - Orvane 1\.0 ' 600)
[ -n "$window" ] || { fail "no program window"; exit 1; }
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
check "first screen with 8-column tabs" 30 screen_row_is 2 '^a       b'

dialog=
open_prefs() {  # opens the dialog with the keyboard through the File menu
  rm -f "$dialog_dump"
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  keys alt+f
  sleep 0.5
  keys p
  dialog=$(find_window '^Orvane Preferences$' 100)
  [ -n "$dialog" ] || return 1
  wait_for 10 dialog_has '^section Display$'
}
# Selects a page by its position in the list (0 = Display) from the list box, which has the
# focus when the dialog opens.
page() {
  keys Home
  for _ in $(seq "$1"); do keys Down; done
}

# ---- the nine pages
if ! open_prefs; then
  fail "the Preferences menu item opened no dialog"
  import -window root "$out/prefs-00-no-dialog.png" >/dev/null 2>&1
  exit 1
fi
echo "ok: File > Preferences opened the dialog on the first page"
geometry=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')
echo "dialog geometry: $geometry"
names=(Display Searching Parsing Tailing Windows Caching Index-Hive Updates Donations)
for i in "${!names[@]}"; do
  page "$i"
  title=${names[$i]//-/ }
  if wait_for 10 dialog_has "^section $title\$"; then
    sleep 0.5
    shot_window "prefs-$(printf '%02d' $((i + 1)))-${names[$i]}.png" "$dialog"
    echo "ok: page ${names[$i]}"
    [ "$i" = 0 ] && check "the font list is filled" 10 dialog_has '^1046 FontName .*items=[1-9]'
    [ "$i" = 6 ] && check "the hive statistics arrived" 10 dialog_has '^1062 - .*text=There are'
  else
    fail "page ${names[$i]} not shown"
  fi
done

# ---- tab size 4 and word wrap, Apply, OK
page 2
check "Parsing page" 10 dialog_has '^section Parsing$'
keys Tab Tab space Tab Tab
xdotool type --delay 100 4
keys alt+a
check "Apply stored tab size 4" 10 dialog_has '^1015 TabSize .*text=4$'
check "Apply stored word wrap" 10 dialog_has '^1013 WrapText checked=1'
check "Apply disabled after applying" 10 dialog_has '^apply=0$'
check "Apply saved the tab size" 10 test "$(stored TabSize)" = 0x4
# The dialog moved aside, so that the screenshot shows the text behind it with the new tabs.
xdotool windowmove "$dialog" 620 420
sleep 1
import -window root "$out/prefs-10-applied.png" >/dev/null 2>&1
keys Return
check "OK closed the dialog" 10 gone '^Orvane Preferences$'
check "the text shows 4-column tabs" 20 screen_row_is 2 '^a   b'
check "the long line wraps" 20 screen_row_is 5 '^x+ end'
check "OK saved the tab size" 10 test "$(stored TabSize)" = 0x4
check "OK saved word wrap" 10 test "$(stored WrapText)" = 0x1

# ---- reopen: the values show; a change then Cancel leaves the old value
open_prefs || fail "reopening the dialog"
page 2
check "reopened with tab size 4" 10 dialog_has '^1015 TabSize .*text=4$'
check "reopened with word wrap" 10 dialog_has '^1013 WrapText checked=1'
# The up arrow of the tab size (dialog units 184..194 x 71..83 of the 372 x 224 dialog) adds one.
size=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')
dw=${size%x*}; dh=${size#*x}
xdotool mousemove --window "$dialog" $((dw * 189 / 372)) $((dh * 74 / 224)) click 1
check "the up arrow made the tab size 5" 10 dialog_has '^1015 TabSize .*text=5$'
keys Tab Tab Tab Tab
xdotool type --delay 100 6
keys Tab
check "the edit took 6" 10 dialog_has '^1015 TabSize .*text=6$'
keys Escape
check "Cancel closed the dialog" 10 gone '^Orvane Preferences$'
check "Cancel kept the stored tab size" 10 test "$(stored TabSize)" = 0x4
check "Cancel kept the 4-column tabs" 20 screen_row_is 2 '^a   b'

# ---- Defaults resets the page shown only
open_prefs || fail "reopening the dialog"
page 2
wait_for 10 dialog_has '^section Parsing$'
keys alt+f
check "Defaults reset the tab size" 10 dialog_has '^1015 TabSize .*text=8$'
check "Defaults reset word wrap" 10 dialog_has '^1013 WrapText checked=0'
keys alt+a
check "Apply after Defaults saved tab size 8" 10 test "$(stored TabSize)" = 0x8
check "Apply after Defaults saved no wrap" 10 test "$(stored WrapText)" = 0x0
check "Defaults left the Searching page alone" 10 test "$(stored Highlight.Underline)" = 0x1
keys Escape
check "Cancel after Apply closed the dialog" 10 gone '^Orvane Preferences$'
check "the text shows 8-column tabs again" 20 screen_row_is 2 '^a       b'

# ---- a picked colour shows at once; Cancel brings the old one back. The window is made larger
# than the dialog first, so that the text area shows beside it.
xdotool windowsize "$window" 1100 800
wait_for 20 bash -c "xdotool getwindowname $window | grep -qv '(80x'" || fail "the window did not grow"
sleep 1
geom=$(xdotool getwindowgeometry "$window")
wx=$(echo "$geom" | sed -n 's/.*Position: \([0-9]*\),.*/\1/p')
wy=$(echo "$geom" | sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p')
ww=$(echo "$geom" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
wh=$(echo "$geom" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
px=$((wx + ww - 30)); py=$((wy + wh / 2))
before=$(pixel "$px" "$py")
echo "text background at ($px,$py): $before"
open_prefs || fail "reopening the dialog"
# Display page: Transparent, alpha, font, size, maximized, then the colour list.
keys Tab Tab Tab Tab Tab Tab
keys Down Down
check "the colour list chose Text Background" 10 dialog_has '^1028 ColorList .*selected=Text Background'
keys Tab space
color_dialog=$(find_window '^Color$' 100)
if [ -z "$color_dialog" ]; then
  fail "Pick Color opened no colour dialog"
else
  sleep 1
  keys alt+r
  xdotool type --delay 100 200
  keys alt+g
  xdotool type --delay 100 40
  keys alt+u
  xdotool type --delay 100 40
  sleep 0.5
  import -window root "$out/prefs-11-color-dialog.png" >/dev/null 2>&1
  keys Return
  wait_for 10 gone '^Color$' || fail "the colour dialog did not close"
  check "the picked colour shows behind the dialog" 10 test "$(pixel "$px" "$py")" != "$before"
  echo "text background while picked: $(pixel "$px" "$py")"
  import -window root "$out/prefs-12-color-picked.png" >/dev/null 2>&1
fi
keys Escape
check "Cancel closed the dialog" 10 gone '^Orvane Preferences$'
check "Cancel brought the old colour back" 10 test "$(pixel "$px" "$py")" = "$before"
import -window root "$out/prefs-13-color-cancelled.png" >/dev/null 2>&1

timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1.2
keys Escape Escape
wait_for 30 bash -c "! kill -0 $program_pid" || fail "Esc Esc did not end the program"
program_pid=

[ "$failures" = 0 ] || { echo "$failures step(s) failed; screenshots in $out"; exit 1; }
echo "passed; screenshots in $out"
