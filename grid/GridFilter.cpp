/*
 * Decides whether one field value passes a GridFilter, and words filters and their problems for
 * the operator. A text filter tests whether the shown text contains the wanted text. A range
 * filter parses its bounds by the field's kind: numbers in Slovenian or C notation, days as
 * d.M.yyyy or ISO, and anything else by a case-insensitive Slovenian collation in numeric mode.
 * filterProblem validates the bounds, and filterMatches refuses any filter it rejects, so inRange
 * only ever sees bounds that parse.
 */
#include "grid/GridFilter.h"

#include "grid/GridDataset.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <optional>

namespace {

bool isDayKind(FieldKind kind) { return kind == FieldKind::Date || kind == FieldKind::DateTime; }

/// A number as an operator types it: "1.280.000,50", "-3,5", or "1280000.5".
std::optional<double> numberOf(QString text) {
    text = text.trimmed();
    // Ordinary and no-break spaces are removed, so a number grouped with spaces parses.
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    if (text.isEmpty()) return std::nullopt;
    static const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    bool ok = false;
    QString local = text;
    // The typed ASCII minus is replaced by the locale's own negative sign, in case that sign is
    // not "-".
    if (local.startsWith(u'-')) local.replace(0, 1, slovenian.negativeSign());
    double value = slovenian.toDouble(local, &ok);
    if (ok) return value;
    // When the Slovenian reading fails, the untouched text is tried in C notation, with a point as
    // the decimal separator.
    value = QLocale::c().toDouble(text, &ok);
    if (ok) return value;
    return std::nullopt;
}

/// A day typed as dd.mm.yyyy (or d.m.yyyy, or yyyy-mm-dd).
std::optional<QDate> dayOf(const QString& text) {
    const QString t = text.trimmed();
    // The first format that yields a valid date wins.
    for (const QString& format : {QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate day = QDate::fromString(t, format);
        if (day.isValid()) return day;
    }
    return std::nullopt;
}

/// The day of a stored value: a date, a date-time, or text that starts with an ISO day.
std::optional<QDate> storedDay(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) return value.toDate();
    // Any other value is read as text from its first ten characters, so an ISO date-time string
    // yields its day.
    const QDate day = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (day.isValid()) return day;
    return std::nullopt;
}

const QCollator& collator() {
    // Built once: case is ignored, and numeric mode orders "item 9" before "item 10".
    static const QCollator c = [] {
        QCollator made(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

/// -1, 0 or 1 as `value` lies before, on or after `bound`, in the terms of the field's kind.
template <typename T> int order(const T& value, const T& bound) { return value < bound ? -1 : (bound < value ? 1 : 0); }

bool inRange(const GridField& field, const QVariant& value, const GridFilter& f) {
    // Numeric kinds compare as doubles; a value that does not convert never passes.
    if (isNumericKind(field.kind())) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok) return false;
        // Precondition: the bounds parse, which filterMatches ensures by calling filterProblem
        // first. Example: from "1.000" to "5.000" keeps 3000 and drops 999.
        if (!f.from.isEmpty() && order(v, *numberOf(f.from)) < 0) return false;
        if (!f.to.isEmpty() && order(v, *numberOf(f.to)) > 0) return false;
        return true;
    }
    if (isDayKind(field.kind())) {
        const std::optional<QDate> day = storedDay(value);
        if (!day) return false;
        if (!f.from.isEmpty() && order(*day, *dayOf(f.from)) < 0) return false;
        if (!f.to.isEmpty() && order(*day, *dayOf(f.to)) > 0) return false;
        return true;
    }
    // Other kinds compare the shown text, so a value is ranged as the grid displays it.
    const QString text = field.screenText(value).trimmed();
    if (!f.from.isEmpty() && collator().compare(text, f.from.trimmed()) < 0) return false;
    // The upper end takes in every text that begins with it: "do C" keeps "Cankar".
    const QString to = f.to.trimmed();
    // Example with the upper end "C": "Cankar" collates after "C" but starts with it, so it stays,
    // while "Dolenc" is dropped.
    if (!to.isEmpty() && collator().compare(text, to) > 0 && !text.startsWith(to, Qt::CaseInsensitive))
        return false;
    return true;
}

} // namespace

QString filterProblem(const GridField& field, const GridFilter& filter) {
    // Text filters have no bounds to check.
    if (!filter.isRange()) return {};
    const bool number = isNumericKind(field.kind());
    const bool day = isDayKind(field.kind());
    for (const QString& bound : {filter.from, filter.to}) {
        if (bound.trimmed().isEmpty()) continue;
        if (number && !numberOf(bound)) return QStringLiteral("»%1« ni število.").arg(bound.trimmed());
        if (day && !dayOf(bound)) return QStringLiteral("»%1« ni datum (dd.mm.llll).").arg(bound.trimmed());
    }
    // The order of the ends is checked only when both are given.
    if (filter.from.trimmed().isEmpty() || filter.to.trimmed().isEmpty()) return {};
    // Reversed means that from lies after to in the kind's order, for example from 10 to 5.
    const bool reversed = number ? *numberOf(filter.from) > *numberOf(filter.to)
                          : day  ? *dayOf(filter.from) > *dayOf(filter.to)
                                 : collator().compare(filter.from.trimmed(), filter.to.trimmed()) > 0;
    return reversed ? QStringLiteral("Začetek obsega je za njegovim koncem.") : QString();
}

bool filterMatches(const GridField& field, const QVariant& value, const GridFilter& filter) {
    // An empty filter matches nothing, and neither do NULL or invalid values.
    if (filter.isEmpty() || !value.isValid() || value.isNull()) return false;
    if (!filter.isRange()) {
        const QString wanted = filter.text.trimmed();
        // Both the screen text and the display text are tried, so a grouped amount and a handler's
        // text can each match.
        return field.screenText(value).contains(wanted, Qt::CaseInsensitive) ||
               field.displayText(value).contains(wanted, Qt::CaseInsensitive);
    }
    // A filter with a problem passes no value, and this check also keeps inRange's bounds parsed.
    if (!filterProblem(field, filter).isEmpty()) return false;
    return inRange(field, value, filter);
}

QString filterDescription(const QString& fieldLabel, const GridFilter& filter) {
    // Ranges name only the ends that are given, for example "Znesek od 1.000" when to is empty.
    if (!filter.isRange()) return QStringLiteral("%1 vsebuje »%2«").arg(fieldLabel, filter.text.trimmed());
    QString text = fieldLabel;
    if (!filter.from.trimmed().isEmpty()) text += QStringLiteral(" od ") + filter.from.trimmed();
    if (!filter.to.trimmed().isEmpty()) text += QStringLiteral(" do ") + filter.to.trimmed();
    return text;
}
