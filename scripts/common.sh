# Shared by the set-up scripts: installs what is missing and builds into build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TEVRA_BUILD_DIR:-$ROOT/build}"
JOBS="${TEVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

PACKAGES=(build-essential cmake pkg-config git qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-odbc
  libgl-dev libxlsxwriter-dev libshp-dev pxlib-dev unixodbc-dev unixodbc libsqliteodbc libsqlite3-dev sqlite3
  libgtest-dev poppler-utils python3-openpyxl xvfb qt6-translations-l10n postgresql odbc-postgresql
  g++-mingw-w64-x86-64 wine64 locales
  file dpkg-dev) # CPack's Debian package reads its programs' libraries with file and dpkg-shlibdeps

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A configuration failure prints its message (the package to install, where it can say).
configure_project() {
  local dir="$1"; shift
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  local log
  log="$(mktemp)"
  if ! cmake -S "$ROOT" -B "$dir" "${launcher[@]}" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

build_project() {
  configure_project "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$BUILD" -j"$JOBS"
}
