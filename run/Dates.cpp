/*
 * Calendar helpers for the report period: month lengths, the proposed previous month, and
 * conversions between dates, the dd.mm.yyyy form and YYYYMM period codes.
 */
#include "run/Dates.h"

#include <QRegularExpression>

int DaysInMonth(int year, int month) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return QDate::isLeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

ProposedPeriod proposedPeriod(const QDate& today) {
    int year = today.year();
    int month = today.month() - 1;
    // January steps back to December of the year before.
    if (month == 0) {
        month = 12;
        --year;
    }
    return {QDate(year, month, 1), QDate(year, month, DaysInMonth(year, month))};
}

std::optional<QDate> parseShortDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // The pattern checks only the shape; QDate rejects days the month lacks, such as 31.4.
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString shortDateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// Zero padding keeps the code at six characters, so month 3 becomes 03.
QString periodCodeOf(const QDate& day) { return QString::asprintf("%4.4d%2.2d", day.year(), day.month()); }
