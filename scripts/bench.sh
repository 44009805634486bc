#!/usr/bin/env bash
# Installs what is missing, builds (RelWithDebInfo) and runs the whole-report benchmark: the demo
# back office at scales 1, 10 and 100 through SQLite, ODBC and a private PostgreSQL server, each
# also in the naive mode, with the review and the grid; SQLite once more on the work tables of the
# installation script with six earlier reports in them, and the server through a loopback proxy
# that holds each message 0.5 ms each way (scales 1 and 10). Arguments go to bench-report (e.g.
# --large adds scale 1000, --repeat 3 shows median runs).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_project
"$BUILD/bench-report" "$@"
