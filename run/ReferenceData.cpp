/*
 * Reads reference values a report run needs from the database: activity codes and names, the
 * institution name, the euro changeover date, and whether a security is reported. It also reads
 * document-type exclusions from PREKNJIZBE.CONF and builds the activity list the statements use.
 * The functions are independent; some show a failing statement to the operator before passing the
 * error on.
 */
#include "run/ReferenceData.h"

#include "run/StepErrors.h"
#include "run/TextFile.h"
#include "store/Query.h"
#include "store/SqlPieces.h"

#include <QRegularExpression>

// Old name: BeriDejavnosti.
Activities readActivities(const Context& ctx) {
    Activities a;
    store::Query Qvln(ctx.db);
    SqlPieces activities(SqlPieces::AsWritten);
    // Grouping by code with the maximal name gives at most one row for each of the five codes
    // listed.
    activities << " SELECT SFDJV, MAX(NZV) NZV FROM DJV WHERE SFDJV IN " << " ('L', 'N', 'U', 'C', 'X')  "
               << " GROUP BY SFDJV ";
    Qvln.setSql(activities.text());
    Qvln.open();
    while (!Qvln.eof()) {
        // The nine-entry cap is checked before appending, so codes and names always grow together.
        if (a.codes.size() < 9) {
            a.codes.append(Qvln.text(QStringLiteral("SFDJV")).trimmed());
            a.names.append(Qvln.text(QStringLiteral("NZV")).trimmed());
        }
        Qvln.next();
    }
    return a;
}

QString readInstitutionName(const Context& ctx) {
    store::Query Qvln(ctx.db);
    Qvln.setSql(QStringLiteral(" SELECT NZV FROM OSB WHERE SFOSB=2 "));
    Qvln.open();
    return Qvln.eof() ? QString() : Qvln.text(QStringLiteral("NZV")).trimmed();
}

// Old name: BeriSfdoge.
QString readDocumentTypeExclusions(const QString& folder, QList<ListFileProblem>* problems) {
    // Accepts a single optionally signed number with optional decimals, or one single-quoted text
    // with inner quotes doubled. For example, 12, -3.5 and 'O''B' pass, while "12 OR 1=1" and 'a'b
    // do not.
    static const QRegularExpression literal(
        QStringLiteral(R"(^(?:[+-]?\d+(?:\.\d+)?|'(?:[^']|'')*')$)"));
    QString text;
    // A file that is not read as Ok gives an empty list rather than an error.
    if (readConfigFile(folder + QStringLiteral("PREKNJIZBE.CONF"), &text) != ReadResult::Ok) return {};
    QStringList values;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString value = lines[i].trimmed();
        if (value.isEmpty()) continue;
        if (!literal.match(value).hasMatch()) {
            // Line numbers are one-based, as the operator sees them in the file.
            if (problems) problems->append({QStringLiteral("PREKNJIZBE.CONF"), i + 1, value});
            continue;
        }
        values.append(value);
    }
    return values.join(u',');
}

// Old name: Euroobd.
QDate readEuroChangeover(const Context& ctx) {
    return showingStatementOnFailure(ctx.op, [&] {
        store::Query Qeuroobd(ctx.db);
        Qeuroobd.setSql(QStringLiteral("SELECT * FROM EUROOBD WHERE OZNAKA = 'ES' "));
        Qeuroobd.open();
        // Without a row the changeover lies at the zero date: every date counts as euro period.
        const QDate date = Qeuroobd.eof() ? QDate() : Qeuroobd.dateTime(QStringLiteral("DANOD")).date();
        // A missing row and a null DANOD both end at 30.12.1899, so the changeover comparison
        // holds for every later period start.
        return date.isValid() ? date : QDate(1899, 12, 30);
    });
}

// Old name: SFVPBREZ_S.
bool isReportedSecurity(const Context& ctx, qint32 securityId) {
    return showingStatementOnFailure(ctx.op, [&] {
        store::Query Qsfvp1(ctx.db);
        SqlPieces security(SqlPieces::AsWritten);
        security << "SELECT KRT FROM SFVP WHERE SFVP=" << QString::number(securityId);
        Qsfvp1.setSql(security.text());
        Qsfvp1.open();
        const QString label = Qsfvp1.eof() ? QString() : Qsfvp1.text(QStringLiteral("KRT"));
        // A missing security reads as an empty label, which is too short and so counts as
        // reported. "AB_S" is not reported, and "_S" alone is.
        return !(label.size() >= 3 && label.endsWith(QLatin1String("_S")));
    });
}

// Old name: BREZ_S.
QString withoutSuffixS(const QString& label) {
    // "_S" itself stays, since more than two characters are required. "AB_S" becomes "AB".
    if (label.size() > 2 && label.endsWith(QLatin1String("_S"))) return label.left(label.size() - 2);
    return label;
}

QString buildSfdjvList(const QStringList& activityCodes, const QList<bool>& ticked) {
    SqlPieces list(SqlPieces::AsWritten);
    list << " 'W' ";
    // Only the first five boxes count, and a tick without a matching code is skipped. For example,
    // codes L, N, U with ticks true, false, true give " 'W' , 'L' , 'U' ".
    for (int i = 0; i < 5 && i < ticked.size(); ++i) {
        if (ticked[i] && i < activityCodes.size()) list << ", '" << activityCodes[i] << "' ";
    }
    return list.text();
}
