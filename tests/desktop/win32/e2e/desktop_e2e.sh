#!/usr/bin/env bash
# End-to-end test of the Windows program's desktop integration under Wine on a private Xvfb
# display: the About box (Help > About), the update notice fetched from an HTTP server on the
# loopback address that this test starts, the first-time question, and a check without a
# server. The program is pointed at the server through ORVANE_UPDATE_TEST_ADDRESS, which it
# accepts for loopback addresses only. Dialog contents are read with dialog_probe; a
# screenshot of each step is kept as a PNG in the output folder.
#
#   desktop_e2e.sh PROGRAM DIALOG_PROBE OUTPUT_DIR
#
# Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, ImageMagick, python3 or Wine missing).
set -u

program=${1:?usage: desktop_e2e.sh PROGRAM DIALOG_PROBE OUTPUT_DIR}
probe=${2:?usage: desktop_e2e.sh PROGRAM DIALOG_PROBE OUTPUT_DIR}
out=${3:?usage: desktop_e2e.sh PROGRAM DIALOG_PROBE OUTPUT_DIR}

. "$(dirname "$0")/../../../support/wine_desktop.sh"
wine_desktop_require import python3
for f in "$program" "$probe"; do [ -f "$f" ] || { echo "FAILED: no program at $f"; exit 1; }; done
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
probe=$(cd "$(dirname "$probe")" && pwd)/$(basename "$probe")

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out"/*.log
build=$(cd "$(dirname "$program")" && pwd)
http_pid=
wine_desktop_extra_cleanup() { [ -n "$http_pid" ] && kill "$http_pid" 2>/dev/null; return 0; }
wine_desktop_start "$build/wineprefix-desktop-e2e" "$out/xvfb.log"

# The update file is served from a folder of this test by a server on a free loopback port.
site=$out/site
mkdir -p "$site"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export ORVANE_UPDATE_TEST_ADDRESS="http://127.0.0.1:$port/orvane_updateinfo.txt"
start_http() {
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" </dev/null >"$out/http.log" 2>&1 &
  http_pid=$!
  for _ in $(seq 50); do grep -q "Serving HTTP" "$out/http.log" 2>/dev/null && return 0; sleep 0.1; done
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null
}
stop_http() { [ -n "$http_pid" ] && kill "$http_pid" 2>/dev/null; wait "$http_pid" 2>/dev/null; http_pid=; }
requests() { grep -c 'GET /orvane_updateinfo.txt' "$out/http.log" 2>/dev/null; }

failures=0
step=0
shot() {
  step=$((step + 1))
  import -window root "$out/$(printf '%02d' "$step")-$1.png" >/dev/null 2>&1
}
fail() { echo "FAILED: $*"; failures=$((failures + 1)); shot "failed"; }
ok() { echo "ok: $*"; }
probe() { "$wine" "$probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
reg_value() {  # reg_value NAME: the stored value's data, empty when there is none
  "$wine" reg query 'HKCU\Software\Orvane' /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    awk -v n="$1" '$1 == n { print $3 }'
}
reg_dword() { "$wine" reg add 'HKCU\Software\Orvane' /v "$1" /t REG_DWORD /d "$2" /f </dev/null >/dev/null 2>&1; }
fresh_settings() { "$wine" reg delete 'HKCU\Software\Orvane' /f </dev/null >/dev/null 2>&1; }
# wait_window PATTERN TENTHS: the first window whose title matches, or nothing.
wait_window() {
  local found
  for _ in $(seq "$2"); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq "$2"); do
    xdotool search --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

main_title='sample.txt - Orvane 1.0 (80x25, Text)'
main_pattern='^sample\.txt - Orvane 1\.0 \(80x25, Text\)$'
seq 1 300 | sed 's/^/line number /' >"$out/sample.txt"
cd "$out"

start_program() {
  "$wine" "$program" sample.txt </dev/null >"$out/program-$1.log" 2>&1 &
  program_pid=$!
  window=$(wait_window "$main_pattern" 600) || { fail "$1: no window titled \"$main_title\""; return 1; }
}
stop_program() {
  probe close "$main_title" >/dev/null
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=
}

# --- The About box: Help > About shows the credits with links; OK closes it.
fresh_settings
reg_dword UpdatesEnabled 0
if start_program about; then
  sleep 2
  shot console
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --delay 150 alt+h a
  if about=$(wait_window '^About Orvane$' 100); then
    sleep 1
    shot about-box
    children=$(probe children 'About Orvane')
    credits=$(probe text 'About Orvane' 1026)
    grep -q '^1027 SysLink 1$' <<<"$children" && grep -q '^1026 Static 0$' <<<"$children" &&
      ok "about: the credits are a link control" || fail "about: no visible link control: $children"
    grep -q 'Build 1711' <<<"$credits" && grep -q 'Instruction path: ' <<<"$credits" &&
      grep -q 'PCRE2' <<<"$credits" && ok "about: credits and instruction path" ||
      fail "about: credits text: $credits"
    timeout 10 xdotool windowfocus --sync "$about" 2>/dev/null
    xdotool key Return
    wait_gone '^About Orvane$' 50 && ok "about: OK closes the box" || fail "about: OK did not close the box"
    shot about-closed
  else
    fail "about: Help > About showed no \"About Orvane\" box"
  fi
  stop_program
fi

# --- A newer version: the notice shows both versions and the message on two lines.
printf 'LatestVersion=1.1\nMessage2=First line`Second line\n' >"$site/orvane_updateinfo.txt"
fresh_settings
reg_dword UpdatesFirstTime 0
start_http
if start_program notice; then
  if wait_window '^An Update is Available$' 300 >/dev/null; then
    sleep 1
    shot update-notice
    texts=$(probe text 'An Update is Available' 1094 1095 1096 1098)
    expected=$'1094=1.0\n1095=1.1\n1096=First line\\r\\nSecond line\n1098=Remind Me Later'
    [ "$texts" = "$expected" ] && ok "notice: versions and message" || fail "notice: got $texts"
    probe click 'An Update is Available' 1052 >/dev/null
    sleep 1
    [ "$(probe text 'An Update is Available' 1098)" = "1098=Close" ] && ok "notice: ticking 1052 shows Close" ||
      fail "notice: caption after ticking: $(probe text 'An Update is Available' 1098)"
    shot notice-ticked
    probe click 'An Update is Available' 1098 >/dev/null
    wait_gone '^An Update is Available$' 50 && ok "notice: Close closes it" || fail "notice: still open"
  else
    fail "notice: no \"An Update is Available\" box"
  fi
  stop_program
  [ "$(reg_value UpdatesEnabled)" = "0x0" ] && ok "notice: UpdatesEnabled = 0 stored" ||
    fail "notice: UpdatesEnabled is '$(reg_value UpdatesEnabled)'"
fi
stop_http

# --- The same version: no notice, but the time of the check is stored.
printf 'LatestVersion=1.0\n' >"$site/orvane_updateinfo.txt"
fresh_settings
reg_dword UpdatesFirstTime 0
start_http
if start_program same-version; then
  for _ in $(seq 100); do [ "$(requests)" -ge 1 ] && break; sleep 0.1; done
  sleep 2
  wait_window '^An Update is Available$' 1 >/dev/null && fail "same version: a notice was shown"
  shot same-version
  stop_program
  [ "$(requests)" = 1 ] && ok "same version: one request" || fail "same version: $(requests) requests"
  [ -n "$(reg_value UpdatesLastChecked)" ] && ok "same version: UpdatesLastChecked stored" ||
    fail "same version: no UpdatesLastChecked"
fi
stop_http

# --- First time, answered No: nothing is downloaded and the check is switched off.
fresh_settings
start_http
if start_program first-time-no; then
  if question=$(wait_window '^Auto-Notification of Updates$' 300); then
    shot consent-question
    probe click 'Auto-Notification of Updates' 7 >/dev/null  # No
    wait_gone '^Auto-Notification of Updates$' 50 || fail "first time: the question stayed"
    sleep 2
    stop_program
    [ "$(requests)" = 0 ] && ok "first time, No: no request arrived" || fail "first time, No: $(requests) requests"
    [ "$(reg_value UpdatesEnabled)" = "0x0" ] && [ "$(reg_value UpdatesFirstTime)" = "0x0" ] &&
      ok "first time, No: UpdatesEnabled and UpdatesFirstTime = 0" ||
      fail "first time, No: UpdatesEnabled '$(reg_value UpdatesEnabled)', UpdatesFirstTime '$(reg_value UpdatesFirstTime)'"
  else
    fail "first time: no question"
    stop_program
  fi
fi
stop_http

# --- No server: nothing shown, nothing stored.
fresh_settings
reg_dword UpdatesFirstTime 0
if start_program no-server; then
  sleep 5
  wait_window '^An Update is Available$' 1 >/dev/null && fail "no server: a notice was shown"
  shot no-server
  stop_program
  [ -z "$(reg_value UpdatesLastChecked)" ] && ok "no server: nothing stored" ||
    fail "no server: UpdatesLastChecked is $(reg_value UpdatesLastChecked)"
fi

# --- A file beyond the size limit (a broken or hostile server) counts as a failed check.
{ printf 'LatestVersion=1.1\nMessage2=too big\n'; head -c 70000 /dev/zero | tr '\0' 'x'; printf '\n'; } \
  >"$site/orvane_updateinfo.txt"
fresh_settings
reg_dword UpdatesFirstTime 0
start_http
if start_program oversized; then
  for _ in $(seq 100); do [ "$(requests)" -ge 1 ] && break; sleep 0.1; done
  sleep 3
  wait_window '^An Update is Available$' 1 >/dev/null && fail "oversized: a notice was shown"
  shot oversized
  stop_program
  [ "$(requests)" = 1 ] && [ -z "$(reg_value UpdatesLastChecked)" ] && ok "oversized: read, refused, nothing stored" ||
    fail "oversized: $(requests) requests, UpdatesLastChecked '$(reg_value UpdatesLastChecked)'"
fi
stop_http

[ "$failures" = 0 ] && { echo "PASSED"; exit 0; }
echo "$failures FAILED"
exit 1
