/*
 * Decides the four-eyes approval policy from the FourEyes rows of the database settings and from
 * any FourEyes line still left in the old settings file. It also builds the operator's notices
 * about a report period and the workbook name for it. fourEyesFileValue reads that file's text and
 * fourEyesValue interprets one value. approvalPolicyOf joins them into either a refusal or a
 * recorded policy. The refusal and notice texts are Slovenian messages for the operator.
 */
#include "run/MonthEnd.h"

#include "run/Dates.h"
#include "run/PrintableText.h"

#include <QFileInfo>
#include <QRegularExpression>

std::optional<bool> fourEyesValue(const QString& value) {
    const QString v = value.trimmed().toLower();
    for (const char* yes : {"yes", "da", "1", "true"})
        if (v == QLatin1String(yes)) return true;
    for (const char* no : {"no", "ne", "0", "false"})
        if (v == QLatin1String(no)) return false;
    return std::nullopt;
}

std::optional<QString> fourEyesFileValue(const QString& settingsText) {
    std::optional<QString> found;
    // Only '\n' splits lines, and the trim also drops the '\r' of CRLF text. Each matching line
    // overwrites found, so the last one wins.
    for (QString line : settingsText.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        // The key is everything before the first '=', so a value may itself hold '='. A line
        // without '=' is skipped.
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String(kFourEyesSetting), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1);
        for (const QChar comment : {u'#', u';'})
            if (const qsizetype at = value.indexOf(comment); at >= 0) value.truncate(at);
        found = value.trimmed();
    }
    return found;
}

ApprovalPolicy approvalPolicyOf(const std::optional<QStringList>& values, const QString& readFailure,
                                const ApprovalFileLine& file) {
    const QString setting = QStringLiteral("TEVRA_SETTINGS.") + QLatin1String(kFourEyesSetting);
    auto quoted = [](const QString& value) { return u'\'' + printableText(value) + u'\''; };
    ApprovalPolicy policy;
    // The checks run in this order: rows unreadable, several rows, no row, then one value that is
    // not understood. Each refusal returns with fourEyes false, and every refusal except the
    // no-row one leaves recorded empty.
    if (!values) {
        policy.refusal = QStringLiteral("nastavitve %1 ni mogoče prebrati (%2).")
                             .arg(setting, printableText(readFailure.trimmed(), true));
        return policy;
    }
    if (values->size() > 1) {
        QStringList all;
        for (const QString& v : *values) all.append(quoted(v));
        policy.refusal = QStringLiteral("nastavitev %1 ima v bazi več vrstic (vrednosti %2); pustite eno.")
                             .arg(setting, all.join(QStringLiteral(", ")));
        return policy;
    }
    if (values->isEmpty()) {
        const QString moved = QStringLiteral(" Nastavitev velja le še v bazi: skrbnik baze naj jo vpiše v "
                                             "TEVRA_SETTINGS, vrstico FourEyes pa odstranite iz %1.")
                                  .arg(QLatin1String(kApprovalSettingsFile));
        // Any FourEyes line left in the file refuses, even FourEyes=no, because the setting must
        // be moved to the database first. recorded is still set below in that case.
        if (file.unreadable)
            policy.refusal = QStringLiteral("v bazi ni nastavitve %1, datoteke %2 v mapi programa pa ni mogoče "
                                            "prebrati.")
                                 .arg(setting, QLatin1String(kApprovalSettingsFile)) +
                             moved;
        else if (file.fourEyes)
            policy.refusal = QStringLiteral("v bazi ni nastavitve %1, v mapi programa pa je %2 s FourEyes=%3.")
                                 .arg(setting, QLatin1String(kApprovalSettingsFile), printableText(*file.fourEyes)) +
                             moved;
        policy.recorded = QStringLiteral("FourEyes=no (ni nastavljeno)");
        return policy;
    }
    const std::optional<bool> on = fourEyesValue(values->first());
    if (!on) {
        policy.refusal = QStringLiteral("nastavitev %1 ima vrednost %2, ki je program ne pozna (yes ali no).")
                             .arg(setting, quoted(values->first()));
        return policy;
    }
    policy.fourEyes = *on;
    policy.recorded = *on ? QStringLiteral("FourEyes=yes") : QStringLiteral("FourEyes=no");
    return policy;
}

QStringList periodNotices(const QDate& from, const QDate& to, const QDate& today) {
    QStringList notices;
    if (!from.isValid() || !to.isValid()) return notices;
    // monthEnd is the last day of from's month. A period that starts after day 1, or ends on any
    // other day (including one in a later month), is therefore not whole.
    const QDate monthEnd(from.year(), from.month(), DaysInMonth(from.year(), from.month()));
    if (from.day() != 1 || to != monthEnd)
        notices.append(QStringLiteral("Obdobje %1 - %2 ni cel koledarski mesec.")
                           .arg(shortDateText(from), shortDateText(to)));
    // Only one of the two timing notices is given. A period starting after today is future;
    // otherwise its month counts as unfinished while its last day is today or later.
    if (from > today)
        notices.append(
            QStringLiteral("Obdobje %1 - %2 je v prihodnosti.").arg(shortDateText(from), shortDateText(to)));
    else if (monthEnd >= today)
        notices.append(
            QStringLiteral("Mesec obdobja se še ni končal (konča se %1): podatki še niso dokončni.")
                .arg(shortDateText(monthEnd)));
    return notices;
}

QString proposedWorkbookName(const QDate& from) { return QStringLiteral("TEVRA_") + periodCodeOf(from) + QStringLiteral(".xlsx"); }

QString otherMonthInName(const QString& path, const QString& periodCode) {
    // The look-arounds keep a match from touching other digits, so 12024021 holds no month. Years
    // run from 1990 to 2099 and months from 01 to 12.
    static const QRegularExpression month(
        QStringLiteral("(?<!\\d)(19[9]\\d|20\\d\\d)(0[1-9]|1[0-2])(?!\\d)"));
    const QString name = QFileInfo(path).fileName();
    // Only the file name is searched, not its folders. The first YYYYMM that differs from
    // periodCode is returned, so TEVRA_202402 (202401).xlsx with code 202402 gives 202401.
    for (auto it = month.globalMatch(name); it.hasNext();) {
        const QString found = it.next().captured(0);
        if (found != periodCode) return found;
    }
    return {};
}
