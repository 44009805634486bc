#pragma once

#include "store/RunRegister.h"

#include <QList>
#include <QString>
#include <optional>

// A report kept as delivered (approved, sent, or void after it was sent) keeps its workbook and
// findings workbook: no run, no checks of another report and no rewrite after a confirmation
// writes over them. TEVRA.TXT is rewritten by every run by design and is not one of them.

/// The report among `runs` that is kept as delivered and records `path` as its workbook or findings
/// workbook (the newest when several do); nullopt when none. `except` is a report number not to
/// count (the run or report asking).
std::optional<store::RunRecord> reportProtecting(const QList<store::RunRecord>& runs, const QString& path,
                                                 qint64 except = 0);
/// The same, reading every run of the register. Throws SqlError when it cannot be read.
std::optional<store::RunRecord> reportProtecting(store::RunRegister& reg, const QString& path, qint64 except = 0);

/// How a protected report stands, for the operator: "poslano (ana, 3.6.2024 10:00:00)",
/// "odobreno (...)", "razveljavljeno po pošiljanju (...)".
QString protectedStanding(const store::RunRecord& run);

/// Why a file of `run` is not written: "pripada poročilu št. 2, ki je poslano (...), in je ni mogoče
/// zamenjati".
QString protectedFileReason(const store::RunRecord& run);
/// The same naming the file: "Datoteka X pripada poročilu št. 2, ...".
QString protectedFileMessage(const QString& path, const store::RunRecord& run);
