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

/// A report run (PREPIS) from the form: a form the checks above reject is told to `op` and ends
/// as InputRejected without reaching the engine.
RunResult runReportFromForm(Engine& engine, Operator& op, const RunForm& form, bool showWorkbook);
