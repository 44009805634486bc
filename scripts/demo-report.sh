#!/usr/bin/env bash
# Creates the demo back office in FOLDER and produces its reports there headless: the report of
# the month before last, then last month's (whose checks compare it with the one before). FOLDER
# becomes the program folder of these runs (TEVRA_HOME), so the trace files and TEVRA.TXT go
# there too. Prints where the workbooks are; exit status: the last run's.
#
#   demo-report.sh [FOLDER]        (default: ./tevra-demo)
#
# The programs are looked for beside this script's folder (an installed package: /opt/tevra) or
# in the folder TEVRA_BIN names (a build folder).
set -euo pipefail
BIN="${TEVRA_BIN:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
HOME_DIR="$(mkdir -p "${1:-tevra-demo}" && cd "${1:-tevra-demo}" && pwd)"
export TEVRA_HOME="$HOME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

mkdir -p "$HOME_DIR/demo" "$HOME_DIR/out"
"$BIN/tevra-demo" --out "$HOME_DIR/demo/backoffice.db" --seed 1 --scale 1

month() { date -d "$(date +%Y-%m-01) -$1 month" +%Y-%m-%d; }
last_day() { date -d "$(month "$(($1 - 1))") -1 day" +%Y-%m-%d; }
report() { # FROM TO
  local out="$HOME_DIR/out/TEVRA_$(date -d "$1" +%Y%m).xlsx"
  echo "Report for $1 to $2 on the demo back office (alias LB):"
  local status=0
  "$BIN/tevra" --batch --from "$1" --to "$2" --out "$out" --unsectored continue || status=$?
  [ $status -eq 0 ] && echo "Workbook: $out" && echo "Checks: ${out%.xlsx}_checks.xlsx"
  return $status
}

report "$(month 2)" "$(last_day 2)"
status=0
report "$(month 1)" "$(last_day 1)" || status=$?
echo "Statement trace files (_*.sql) and TEVRA.TXT are in $HOME_DIR/"
exit $status
