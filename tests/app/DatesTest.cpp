/*
 * Checks the date rules behind a report period: month lengths with the Gregorian leap-year rule,
 * the previous whole month proposed from today, operator text in day.month.year form, and the
 * values derived from a period's first month.
 */
#include "run/Dates.h"
#include "run/ReportRun.h"

#include <gtest/gtest.h>

namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 and 2100 are not.
TEST(DaysInMonth, MonthsAndLeapYears) {
    const struct {
        int year, month, days;
    } cases[] = {{2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28}, {2100, 2, 28}, {2000, 2, 29},
                 {2024, 4, 30}, {2024, 9, 30}, {2024, 12, 31}, {1900, 2, 28}};
    for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(ProposedPeriod, IsThePreviousWholeMonth) {
    const struct {
        QDate today, from, to;
    } cases[] = {{QDate(2025, 1, 15), QDate(2024, 12, 1), QDate(2024, 12, 31)},
                 {QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                 {QDate(2023, 3, 31), QDate(2023, 2, 1), QDate(2023, 2, 28)},
                 {QDate(2100, 3, 10), QDate(2100, 2, 1), QDate(2100, 2, 28)}};
    for (const auto& c : cases) {
        const ProposedPeriod p = proposedPeriod(c.today);
        EXPECT_EQ(p.from, c.from) << c.today.toString().toStdString();
        EXPECT_EQ(p.to, c.to) << c.today.toString().toStdString();
    }
}

// Day and month may have one or two digits, and surrounding blanks are ignored. The year needs
// four digits, and impossible days such as 29.02.2023, 31.04 or day 00 give no date.
TEST(ShortDates, OperatorTextToDate) {
    const struct {
        const char* text;
        QDate date;
    } cases[] = {{"01.03.2024", QDate(2024, 3, 1)}, {" 1.3.2024 ", QDate(2024, 3, 1)}, {"29.02.2024", QDate(2024, 2, 29)},
                 {"29.02.2023", QDate()},           {"", QDate()},                  {"31.04.2024", QDate()},
                 {"01.01.1900", QDate(1900, 1, 1)}, {"31.12.9999", QDate(9999, 12, 31)}, {"2024-03-01", QDate()},
                 {"1.1.24", QDate()},               {"00.01.2024", QDate()}};
    for (const auto& c : cases) {
        const auto parsed = parseShortDate(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.value_or(QDate()), c.date) << c.text;
    }
}

// Every value follows the first month of the period, whatever its last day. priorClose is the last
// day of the month before, except for a period starting on the changeover, where it is the
// changeover itself. The code pads the year to four digits, so 999 gives "099912".
TEST(PeriodValues, FollowTheFirstMonth) {
    const QDate changeover(2024, 7, 1);
    const struct {
        QDate from, to;
        const char* code;
        QDate monthStart, monthEnd, priorClose;
    } cases[] = {
        {QDate(2024, 3, 15), QDate(2024, 5, 20), "202403", QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 2, 29)},
        {QDate(2025, 1, 1), QDate(2025, 1, 31), "202501", QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2024, 12, 31)},
        {changeover, QDate(2024, 7, 31), "202407", QDate(2024, 7, 1), QDate(2024, 7, 31), changeover},
        {QDate(999, 12, 5), QDate(999, 12, 6), "099912", QDate(999, 12, 1), QDate(999, 12, 31), QDate(999, 11, 30)},
    };
    for (const auto& c : cases) {
        const PeriodValues p = periodValues(c.from, c.to, changeover);
        EXPECT_EQ(p.code, QString::fromLatin1(c.code));
        EXPECT_EQ(p.monthStart, c.monthStart);
        EXPECT_EQ(p.monthEnd, c.monthEnd);
        EXPECT_EQ(p.priorClose, c.priorClose) << c.code;
        EXPECT_EQ(p.to, c.to);
    }
    // Until the changeover date is known it matches no date.
    EXPECT_EQ(periodValues(changeover, changeover, QDate()).priorClose, QDate(2024, 6, 30));
}

} // namespace
