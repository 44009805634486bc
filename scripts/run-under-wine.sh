#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and quiet: a private Wine prefix in STATE_DIR (made
# on the first run), no display, no Wine diagnostics, and the Slovenian locale of the operators'
# desktops, so that the program's ANSI code page is Windows-1250. Exit status: the program's.
#
#   scripts/run-under-wine.sh STATE_DIR PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
state="$(mkdir -p "$1" && cd "$1" && pwd)"
shift

wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "Wine is missing: apt-get install wine64 (scripts/test.sh installs it)" >&2
  exit 1
fi

# The locale lives in the state folder, so the system's locales stay as they are.
if [ ! -e "$state/locale/sl_SI.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$state/locale"
  localedef -i sl_SI -f UTF-8 "$state/locale/sl_SI.UTF-8" 2>"$state/localedef.log" || {
    cat "$state/localedef.log" >&2
    exit 1
  }
fi
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Set for Wine alone: this shell does not know the locale.
wine=(env LOCPATH="$state/locale" LC_ALL=sl_SI.UTF-8 "$wine")

if [ ! -e "$WINEPREFIX/system.reg" ]; then
  "${wine[@]}" wineboot --init >"$state/wineboot.log" 2>&1 || {
    cat "$state/wineboot.log" >&2
    exit 1
  }
fi

status=0
"${wine[@]}" "$@" </dev/null | tr -d '\r' || status=${PIPESTATUS[0]}
server="$(dirname "${wine[-1]}")/wineserver64"
[ -x "$server" ] || server="$(command -v wineserver || echo wineserver)"
# The prefix's server would linger a few seconds after the last program.
"$server" -k 2>/dev/null || true
exit "$status"
