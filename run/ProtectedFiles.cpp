/*
 * Finds the delivered report that owns an output file, and words the operator's message about it.
 * The register overload reads every run and hands the list to the list overload. The message
 * builders nest: protectedFileMessage prefixes the file name to protectedFileReason, which embeds
 * protectedStanding. Names and paths from records pass through printableText.
 */
#include "run/ProtectedFiles.h"

#include "run/OutputFiles.h"
#include "run/PrintableText.h"

#include <limits>

std::optional<store::RunRecord> reportProtecting(const QList<store::RunRecord>& runs, const QString& path,
                                                 qint64 except) {
    // A blank path is never treated as protected, whatever the records hold.
    if (path.trimmed().isEmpty()) return std::nullopt;
    std::optional<store::RunRecord> found;
    for (const store::RunRecord& run : runs) {
        if (run.number == except || !run.keptAsDelivered()) continue;
        // Once a match is held, runs with lower numbers are skipped, so the highest-numbered
        // protecting report wins regardless of list order.
        if (found && found->number > run.number) continue;
        // The findings workbook is empty for a run that wrote none, and empty entries never match.
        for (const QString& file : {run.workbook, run.checksWorkbook})
            if (!file.isEmpty() && sameFile(path, file)) {
                found = run;
                break;
            }
    }
    return found;
}

std::optional<store::RunRecord> reportProtecting(store::RunRegister& reg, const QString& path, qint64 except) {
    if (path.trimmed().isEmpty()) return std::nullopt;
    // The int maximum as the limit asks the register for every run.
    return reportProtecting(reg.list(std::numeric_limits<int>::max()), path, except);
}

QString protectedStanding(const store::RunRecord& run) {
    // A voided report gets its own caption, saying it was voided after sending, instead of the
    // generic state caption.
    const QString state = run.state == store::runstate::voided() ? QStringLiteral("razveljavljeno po pošiljanju")
                                                                 : store::runStateCaption(run.state);
    const QString by = run.movedBy();
    if (by.isEmpty()) return state;
    return QStringLiteral("%1 (%2, %3)")
        .arg(state, printableText(by), run.movedAt().toString(QStringLiteral("d.M.yyyy HH:mm:ss")));
}

QString protectedFileReason(const store::RunRecord& run) {
    return QStringLiteral("pripada poročilu št. %1, ki je %2, in je ni mogoče zamenjati")
        .arg(run.number)
        .arg(protectedStanding(run));
}

QString protectedFileMessage(const QString& path, const store::RunRecord& run) {
    return QStringLiteral("Datoteka %1 ").arg(printableText(path)) + protectedFileReason(run);
}
