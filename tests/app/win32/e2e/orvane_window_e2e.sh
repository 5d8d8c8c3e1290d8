#!/usr/bin/env bash
# End-to-end test of the Windows program: runs orvane.exe under Wine on a private Xvfb display,
# finds its window by title, types keys with xdotool and reads the screen from the grid dump
# the program writes when ORVANE_SCREEN_DUMP is set. A screenshot of every step is kept as a
# PNG in the output folder.
#
#   orvane_window_e2e.sh PROGRAM OUTPUT_DIR
#
# Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, ImageMagick or Wine missing).
set -u

program=${1:?usage: orvane_window_e2e.sh PROGRAM OUTPUT_DIR}
out=${2:?usage: orvane_window_e2e.sh PROGRAM OUTPUT_DIR}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

. "$(dirname "$0")/../../../support/wine_desktop.sh"
wine_desktop_require import
[ -f "$program" ] || { echo "FAILED: no program at $program"; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out"/screen.txt* "$out"/program*.log
build=$(cd "$(dirname "$program")" && pwd)
# A prefix of its own, so that this test's display never meets the unit tests' server.
wine_desktop_start "$build/wineprefix-e2e" "$out/xvfb.log"

# Every run starts from the default settings (a resize stores the window's size).
"$wine" reg delete 'HKCU\Software\Orvane' /f </dev/null >/dev/null 2>&1
# The automatic update check would put its first-time question over the window at the fifth
# loop pass; it has an end-to-end test of its own (desktop_e2e).
"$wine" reg add 'HKCU\Software\Orvane' /v UpdatesEnabled /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1

# The file shown: 6000 numbered lines with one needle after line 5000.
sample=$out/sample.txt
{ seq 1 5000 | sed 's/^/line number /'; echo "the needle is here"; seq 5001 6000 | sed 's/^/line number /'; } >"$sample"
screen=$out/screen.txt
export ORVANE_SCREEN_DUMP="Z:${screen//\//\\}"

failures=0
step=0
shot() {  # shot NAME: screenshot of the whole display
  step=$((step + 1))
  sleep 0.3  # the screen dump is written when the grid is presented; let the paint land too
  import -window root "$out/$(printf '%02d' "$step")-$1.png" >/dev/null 2>&1
}
# drawn WINDOW SECONDS: waits until the window is mapped and painted (more than a few colours in
# it: a window just mapped is one flat colour until it has drawn itself).
drawn() {
  local colours
  for _ in $(seq $(($2 * 10))); do
    if xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; then
      colours=$(import -window "$1" -format '%k' info: 2>/dev/null)
      [ "${colours:-0}" -gt 8 ] 2>/dev/null && return 0
    fi
    sleep 0.1
  done
  return 1
}
row() { sed -n "${1}p" "$screen" 2>/dev/null; }
# expect NAME SECONDS COMMAND...: waits until COMMAND succeeds, then takes a screenshot.
expect() {
  local name=$1 seconds=$2; shift 2
  local tries=$((seconds * 10))
  for _ in $(seq "$tries"); do
    if "$@" >/dev/null 2>&1; then
      echo "ok: $name"
      shot "$name"
      return 0
    fi
    sleep 0.1
  done
  echo "FAILED: $name"
  echo "--- screen:"; cat "$screen" 2>/dev/null
  shot "$name-failed"
  failures=$((failures + 1))
  return 1
}
screen_has() { grep -q -- "$1" "$screen"; }
row_is() { [[ "$(row "$1")" =~ $2 ]]; }
keys() { xdotool key --delay 80 "$@"; }
# find_window PATTERN TENTHS: the first window whose title matches, waiting up to TENTHS tenths of
# a second (less when the program started last has ended); prints nothing when there is none.
find_window() {
  local found
  for _ in $(seq "$2"); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null && return 1
    sleep 0.1
  done
  return 1
}

cd "$out"
"$wine" "$program" sample.txt </dev/null >"$out/program.log" 2>&1 &
program_pid=$!

title='sample.txt - Orvane 1.0 (80x25, Text)'
window=$(find_window '^sample\.txt - Orvane 1\.0 \(80x25, Text\)$' 600)
if [ -z "$window" ]; then
  echo "FAILED: no window titled \"$title\""
  shot no-window
  exit 1
fi
echo "ok: window \"$(xdotool getwindowname "$window")\""
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

expect first-screen 30 row_is 2 '^line number 1 +$'
row_is 1 'sample\.txt' || { echo "FAILED: info bar does not name the file: $(row 1)"; failures=$((failures + 1)); }

keys numbersign
expect line-prompt 10 screen_has 'Enter line number to jump to: '
xdotool type --delay 80 4000
keys Return
expect jump-to-line 15 row_is 2 '^line number 4000 +$'

keys Home
expect home 10 row_is 2 '^line number 1 +$'
keys backslash
expect search-prompt 10 screen_has 'Search for: '
xdotool type --delay 80 needle
keys Return
expect search-hit 30 screen_has 'the needle is here'

keys h
expect hex-view 15 row_is 2 '^[0-9a-f]{8}  [0-9a-f]{2} '

keys h F1
expect help-page 15 screen_has '(Page 1 of 3)'

keys Escape
expect help-closed 10 row_is 2 '^line number'

# A resize of the window gives a grid of whole cells of the new size and a title saying so.
title_is() { [[ "$(xdotool getwindowname "$window" 2>/dev/null)" =~ $1 ]]; }
dump_rows() { [ "$(wc -l <"$screen")" -eq "$1" ]; }
xdotool windowsize "$window" 1000 700
expect resized 20 title_is '^sample\.txt - Orvane 1\.0 \(([0-9]+)x([0-9]+), Text\)$'
if title_is '\(80x25,'; then
  echo "FAILED: the grid kept 80 x 25 after the resize"
  failures=$((failures + 1))
else
  size=$(xdotool getwindowname "$window" | sed -E 's/.*\(([0-9]+)x([0-9]+),.*/\2/')
  expect resized-grid 10 dump_rows "$size"
fi

# Ctrl+O: the open-file dialog, a file name typed into it, the file shown in the same window.
other=$out/other.txt
seq 1 50 | sed 's/^/other file line /' >"$other"
keys ctrl+o
dialog=$(find_window '^Open$' 200)
if [ -z "$dialog" ]; then
  echo "FAILED: Ctrl+O showed no open-file dialog"
  shot open-no-dialog
  failures=$((failures + 1))
elif ! drawn "$dialog" 20; then
  echo "FAILED: the open-file dialog was not drawn"
  shot open-dialog-not-drawn
  failures=$((failures + 1))
else
  echo "ok: open-file dialog"
  shot open-dialog
  # The dialog takes keys only once it has settled: type the name, and again while the dialog
  # is still there (a name typed too early is lost).
  for _ in 1 2 3; do
    sleep 1
    xdotool search --name '^Open$' >/dev/null 2>&1 || break
    timeout 10 xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    xdotool type --delay 60 other.txt
    keys Return
    for _ in $(seq 50); do
      xdotool search --name '^Open$' >/dev/null 2>&1 || break
      sleep 0.1
    done
  done
  expect opened-other 30 row_is 2 '^other file line 1 +$'
  window=$(find_window '^other\.txt - Orvane 1\.0 ' 100)
  [ -n "$window" ] || { echo "FAILED: no window titled other.txt after Ctrl+O"; failures=$((failures + 1)); }
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
fi

sleep 1.2  # the Esc that closed the help does not count; two quick ones quit
keys Escape Escape

code=
for _ in $(seq 300); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    code=$?
    program_pid=
    break
  fi
  sleep 0.1
done
if [ -z "$code" ]; then
  echo "FAILED: Esc Esc did not end the program"
  shot still-running
  failures=$((failures + 1))
elif [ "$code" != 0 ]; then
  echo "FAILED: exit code $code"
  failures=$((failures + 1))
else
  echo "ok: Esc Esc ended the program with exit code 0"
fi

# Standard input: lines piped in by a writer that keeps the pipe open are shown as they arrive
# (tailing), Esc Esc still ends the program, and the capture file is gone afterwards.
temp_dir=$WINEPREFIX/drive_c/users/$(id -un)/Temp
rm -f "$temp_dir"/_\$orv*.tmp
writer_done=$out/writer.done
rm -f "$writer_done" "$screen"
{
  seq 1 200 | sed 's/^/piped /'
  sleep 3
  echo "piped late line"
  # Keeps the pipe open until the program has gone (or a minute has passed).
  for _ in $(seq 600); do [ -e "$writer_done" ] && break; sleep 0.1; done
} | "$wine" "$program" "?wrap=on" >"$out/program-stdin.log" 2>&1 &
program_pid=$!
window=$(find_window '^_\$orv[0-9a-z]{16}\.tmp - Orvane 1\.0 ' 300)
if [ -z "$window" ]; then
  echo "FAILED: no window for standard input"
  shot stdin-no-window
  failures=$((failures + 1))
else
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  expect stdin-first-screen 30 screen_has 'piped 200'  # tailing starts at the end
  expect stdin-late-line 30 screen_has 'piped late line'
  keys Escape Escape
  for _ in $(seq 300); do
    xdotool search --name '^_\$orv' >/dev/null 2>&1 || break
    sleep 0.1
  done
  if xdotool search --name '^_\$orv' >/dev/null 2>&1; then
    echo "FAILED: Esc Esc did not close the standard-input window"
    failures=$((failures + 1))
  else
    echo "ok: the standard-input window closed while its writer still ran"
  fi
fi
touch "$writer_done"
wait "$program_pid" 2>/dev/null
program_pid=
if compgen -G "$temp_dir/_\$orv*.tmp" >/dev/null; then
  echo "FAILED: the capture file was left behind: $(ls "$temp_dir")"
  failures=$((failures + 1))
else
  echo "ok: the capture file was deleted"
fi

[ "$failures" = 0 ] || { echo "$failures step(s) failed; screenshots in $out"; exit 1; }
echo "passed; screenshots in $out"
