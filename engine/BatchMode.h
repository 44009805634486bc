#pragma once

#include <QStringList>

/// The headless batch mode: one job without any window, as the command line asks (the table of
/// engine/ProgramOptions): a report run, --runs, --check N, or a month-end change of a report.
/// Returns the process exit status (0 workbook written or change done, 1 failure or refusal,
/// 2 bad input or usage, 3 no data for the period, 4 stopped at the question about clients without a
/// sector, 5 with --strict: the checks found errors).
int runBatch(const QStringList& arguments, const QString& programFilePath);

/// The text of --help: the usage lines and options from the table, then the exit statuses.
QString batchUsage();
