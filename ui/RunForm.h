#pragma once

#include "engine/Engine.h"

#include <QList>
#include <QString>
#include <variant>

/// What the main window's fields hold when PREPIS is pressed, as typed.
struct RunForm {
    QString dateFrom; ///< DATUM OD (dd.mm.yyyy)
    QString dateTo;   ///< DATUM DO
    QString outputPath;
    QList<bool> ticked; ///< cbD1..cbD5
};

/// The run input of a filled form, or the message that rejects it, in the order the operator is
/// told them: an empty date ("Neveljavni datum!"), no output file, a text that is not a date. The
/// engine checks the rest (the order of the dates, the output path, the list files).
std::variant<RunInput, QString> runInputFrom(const RunForm& form);

/// The output workbook proposed for a period starting on `from`: TEVRA_YYYYMM.xlsx in the folder
/// of the last output path; empty when there is no last path.
QString proposedOutputPath(const QString& lastPath, const QDate& from);
/// Whether the name of `path` is one proposedOutputPath gives (TEVRA_YYYYMM.xlsx), so that another
/// period may propose its own in its place.
bool isProposedOutputName(const QString& path);

/// The question before an existing workbook is replaced.
QString replaceQuestion(const QString& path);

/// The questions asked before a run starts, each answered Yes to go on: the period's notices (not
/// one whole calendar month, in the future, its month not ended on `today`), an output name holding
/// another month's YYYYMM, and an existing workbook that would be replaced (unless its path is one
/// of `agreedOutputs`, the paths the operator already agreed to replace or wrote in this window).
bool askBeforeRun(Operator& op, const RunInput& input, const QDate& today, const QStringList& agreedOutputs);

/// A report run (PREPIS) from the form: a form the checks above reject is told to `op` and ends
/// as InputRejected without reaching the engine; so does a No to a question of askBeforeRun.
RunResult runReportFromForm(Engine& engine, Operator& op, const RunForm& form, bool showWorkbook,
                            const QDate& today, const QStringList& agreedOutputs);
