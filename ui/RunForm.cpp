#include "ui/RunForm.h"

#include "run/Dates.h"

std::variant<RunInput, QString> runInputFrom(const RunForm& form) {
    if (form.dateFrom.trimmed().isEmpty() || form.dateTo.trimmed().isEmpty()) return QStringLiteral("Neveljavni datum!");
    if (form.outputPath.trimmed().isEmpty()) return QStringLiteral("Izberi izhodno datoteko!");
    RunInput input;
    for (const auto& [text, date] : {std::pair{&form.dateFrom, &input.from}, std::pair{&form.dateTo, &input.to}}) {
        const std::optional<QDate> parsed = parseShortDate(*text);
        if (!parsed) return QStringLiteral("'") + text->trimmed() + QStringLiteral("' ni veljaven datum");
        *date = *parsed;
    }
    input.outputPath = form.outputPath;
    input.ticked = form.ticked;
    return input;
}

RunResult runReportFromForm(Engine& engine, Operator& op, const RunForm& form, bool showWorkbook) {
    const std::variant<RunInput, QString> input = runInputFrom(form);
    if (const QString* rejected = std::get_if<QString>(&input)) {
        op.showMessage(*rejected);
        return {RunStatus::InputRejected, *rejected};
    }
    return engine.runReport(std::get<RunInput>(input), showWorkbook);
}
