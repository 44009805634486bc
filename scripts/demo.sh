#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo back office and produces the report
# of the previous month headless (scripts/demo-report.sh in the build folder). Prints where the
# workbook and the trace files are.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_project
TEVRA_BIN="$BUILD" exec "$ROOT/scripts/demo-report.sh" "$BUILD"
