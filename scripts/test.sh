#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build, once more in a
# build under AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run). The normal
# build's tests include the platform layer cross compiled for Windows and run under Wine, and the
# Debian package unpacked and its demo report produced.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_project
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600

if [ "${TEVRA_SKIP_SANITIZERS:-0}" != "1" ]; then
  SAN="${BUILD}-sanitize"
  configure_project "$SAN" -DCMAKE_BUILD_TYPE=Debug -DTEVRA_SANITIZE=ON -DTEVRA_WINDOWS_TESTS=OFF
  cmake --build "$SAN" -j"$JOBS"
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:suppressions=$ROOT/tests/sanitizers/asan.supp"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tests/sanitizers/ubsan.supp"
  # The SQLite ODBC driver keeps what it reads for a DSN until the process ends and is unloaded
  # before the leak check, where nothing can name it; the DSN path is tested in the normal build.
  # The server tests (a private PostgreSQL cluster through its ODBC driver) run in the normal build
  # only, which keeps the whole run within CI's time on two cores; so do the platform layer's
  # Windows tests (MinGW has no sanitizers) and the Debian package's test.
  ctest --test-dir "$SAN" --output-on-failure -j"$JOBS" --timeout 900 -E 'OdbcDsn|server_tests|package_demo'
fi
