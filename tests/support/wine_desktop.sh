# Shared set-up of the end-to-end tests that drive the Windows program under Wine on a private
# Xvfb display. Source it, then:
#   wine_desktop_require TOOL...   skips the test (exit 77) unless the tools and Wine are
#                                  installed; sets $wine and $server
#   wine_desktop_start PREFIX LOG  starts a Wine prefix of the test's own (PREFIX, a folder;
#                                  a copy of $ORVANE_WINE_TEMPLATE when that is a booted one)
#                                  and an Xvfb display (its output in LOG), sets DISPLAY, and
#                                  stops both at exit, with the program in $program_pid and
#                                  whatever the test's own wine_desktop_extra_cleanup stops.

skip() { echo "SKIPPED: $*"; exit 77; }

wine_desktop_require() {
  local tool
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/bootstrap installs it)"
  done
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  [ -x "$wine" ] && [ -x "$server" ] || skip "Wine is not installed"
}

wine_desktop_stop() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  declare -F wine_desktop_extra_cleanup >/dev/null && wine_desktop_extra_cleanup
  "$server" -k </dev/null >/dev/null 2>&1
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}

wine_desktop_start() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  xvfb_pid= program_pid=
  trap wine_desktop_stop EXIT
  local display= n
  for n in $(seq 90 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
  done
  [ -n "$display" ] || { echo "FAILED: no free X display"; exit 1; }
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$2" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:$display
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getmouselocation >/dev/null 2>&1 || { echo "FAILED: Xvfb did not start"; exit 1; }

  # A booted prefix to copy (scripts/test boots one per run) saves booting one here.
  if [ ! -f "$WINEPREFIX/system.reg" ] && [ -f "${ORVANE_WINE_TEMPLATE:-}/system.reg" ]; then
    echo "copying the Wine prefix from $ORVANE_WINE_TEMPLATE"
    rm -rf "$WINEPREFIX"
    cp -a "$ORVANE_WINE_TEMPLATE" "$WINEPREFIX"
  fi
  "$server" -p </dev/null >/dev/null 2>&1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "booting the Wine prefix (first run only)"
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
  fi
}
