#include "run/MonthEnd.h"

#include "run/Dates.h"

#include <QFileInfo>
#include <QRegularExpression>

bool fourEyesRequired(const QString& settingsText) {
    bool required = false;
    for (QString line : settingsText.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("FourEyes"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1);
        for (const QChar comment : {u'#', u';'})
            if (const qsizetype at = value.indexOf(comment); at >= 0) value.truncate(at);
        value = value.trimmed().toLower();
        required = value == QLatin1String("yes") || value == QLatin1String("da") ||
                   value == QLatin1String("1") || value == QLatin1String("true");
    }
    return required;
}

QStringList periodNotices(const QDate& from, const QDate& to, const QDate& today) {
    QStringList notices;
    if (!from.isValid() || !to.isValid()) return notices;
    const QDate monthEnd(from.year(), from.month(), DaysInMonth(from.year(), from.month()));
    if (from.day() != 1 || to != monthEnd)
        notices.append(QStringLiteral("Obdobje %1 - %2 ni cel koledarski mesec.")
                           .arg(shortDateText(from), shortDateText(to)));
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
    static const QRegularExpression month(
        QStringLiteral("(?<!\\d)(19[9]\\d|20\\d\\d)(0[1-9]|1[0-2])(?!\\d)"));
    const QString name = QFileInfo(path).fileName();
    for (auto it = month.globalMatch(name); it.hasNext();) {
        const QString found = it.next().captured(0);
        if (found != periodCode) return found;
    }
    return {};
}
