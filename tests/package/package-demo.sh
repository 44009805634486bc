#!/usr/bin/env bash
# Makes the Debian package of BUILD_DIR (CPack), unpacks it into a temporary folder without
# installing it (dpkg-deb -x), checks that it holds what the README promises, and produces the demo
# report with the unpacked programs and script.
#
#   package-demo.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/package/tevra_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "no package made"; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
root="$work/root"
dpkg-deb -x "$deb" "$root"

status=0
for f in opt/tevra/tevra opt/tevra/tevra-demo opt/tevra/scripts/demo-report.sh; do
  [ -x "$root/$f" ] || { echo "not an executable in the package: $f"; status=1; }
done
for f in usr/share/applications/tevra.desktop usr/share/doc/tevra/README.md usr/share/doc/tevra/docs/main-window.png \
  opt/tevra/sql/runregister_oracle.sql opt/tevra/sql/worktables_postgres.sql; do
  [ -f "$root/$f" ] || { echo "missing in the package: $f"; status=1; }
done
# Every picture the guide shows is in the package.
for picture in $(grep -o 'docs/[A-Za-z0-9_-]*\.png' "$root/usr/share/doc/tevra/README.md" | sort -u); do
  [ -f "$root/usr/share/doc/tevra/$picture" ] || { echo "the guide's picture is missing: $picture"; status=1; }
done
# The desktop entry starts the packaged program.
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tevra.desktop")"
[ -x "$root${exec_line%% *}" ] || { echo "the desktop entry starts what the package lacks: $exec_line"; status=1; }
[ $status -eq 0 ] || exit 1

# The demo report, with nothing of the build folder or the source tree on the way.
cd "$work"
env -u TEVRA_HOME -u TEVRA_BIN "$root/opt/tevra/scripts/demo-report.sh" "$work/demo" >"$work/demo.log" 2>&1 || {
  cat "$work/demo.log"
  echo "the demo report failed"
  exit 1
}
month="$(date -d "$(date +%Y-%m-01) -1 month" +%Y%m)"
for f in "out/TEVRA_$month.xlsx" "out/TEVRA_${month}_checks.xlsx" TEVRA.TXT; do
  [ -s "$work/demo/$f" ] || { cat "$work/demo.log"; echo "the demo report left no $f"; exit 1; }
done
echo "demo report from the unpacked package: $(wc -l <"$work/demo/TEVRA.TXT") lines in TEVRA.TXT"
