#!/usr/bin/env bash
# Produces the report on a fresh demo back office through the batch mode and keeps what a change
# must not alter: TEVRA.TXT, the statement trace files (_*.sql), the workbook's cells and the
# run's exit status and messages. Used to prove that a refactoring changes no output.
#
#   scripts/compare-report.sh capture BUILD_DIR SCALE OUT_DIR   # outputs of one build at one scale
#   scripts/compare-report.sh compare DIR_A DIR_B               # exit 0 when both hold the same
#   scripts/compare-report.sh check BUILD_DIR SCALE BASELINE    # capture into a temporary folder and compare
#
# The demo data is built around a fixed day (2026-06-15, seed 1), so a saved capture stays valid.
# Each capture holds two periods: the month before that day (euro period) and a month before the
# changeover (amounts in thousands).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TODAY=2026-06-15
PERIODS=("2026-05-01 2026-05-31" "2025-10-01 2025-10-31")

capture() {
    local build scale out
    build="$(cd "$1" && pwd)"
    scale="$2"
    out="$3"
    mkdir -p "$out"
    local home
    home="$(mktemp -d)"
    trap 'rm -rf "$home"' RETURN
    "$build/tevra-demo" --out "$home/backoffice.db" --seed 1 --scale "$scale" --today "$TODAY" >/dev/null
    printf '[LB]\nDRIVER=SQLITE\nDATABASE=backoffice.db\n' >"$home/ALIASES.INI"
    for period in "${PERIODS[@]}"; do
        set -- $period
        local from="$1" to="$2"
        local dest="$out/scale$scale-${from:0:7}"
        rm -rf "$dest"
        mkdir -p "$dest"
        rm -f "$home"/_*.sql "$home/TEVRA.TXT"
        local status=0
        TEVRA_HOME="$home" QT_QPA_PLATFORM=offscreen "$build/tevra" --batch --from "$from" --to "$to" \
            --out "$home/report.xlsx" --unsectored continue LB >"$dest/stdout.txt" 2>"$dest/stderr.txt" ||
            status=$?
        echo "$status" >"$dest/status.txt"
        sed -i "s|$home|HOME|g" "$dest/stdout.txt" "$dest/stderr.txt"
        cp "$home"/_*.sql "$dest/" 2>/dev/null || true
        [ -f "$home/TEVRA.TXT" ] && cp "$home/TEVRA.TXT" "$dest/"
        if [ -f "$home/report.xlsx" ]; then
            /usr/bin/python3 "$ROOT/tests/workbook/read_workbook.py" "$home/report.xlsx" >"$dest/cells.txt"
            rm -f "$home/report.xlsx"
        fi
        echo "scale $scale, $from..$to: exit $status, $(wc -l <"$dest/cells.txt" 2>/dev/null || echo 0) cell lines"
    done
}

compare() {
    if diff -r "$1" "$2" >/dev/null; then
        echo "same: $1 and $2"
    else
        diff -r "$1" "$2" | head -40
        echo "DIFFERENT: $1 and $2" >&2
        return 1
    fi
}

case "${1:-}" in
capture) capture "$2" "$3" "$4" ;;
compare) compare "$2" "$3" ;;
check)
    tmp="$(mktemp -d)"
    capture "$2" "$3" "$tmp"
    status=0
    for d in "$tmp"/scale"$3"-*; do
        compare "$d" "$4/$(basename "$d")" || status=1
    done
    rm -rf "$tmp"
    exit $status
    ;;
*)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
