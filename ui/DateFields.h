#pragma once

#include <QCalendarWidget>
#include <QObject>
#include <QPointer>

class QLineEdit;

/// A date field of the main window (dd.mm.yyyy): a calendar to pick the date from, and a check
/// when the field is left: a text that is not a date marks the field and is reported; an empty
/// field is allowed.
class DateFieldCheck : public QObject {
    Q_OBJECT
public:
    explicit DateFieldCheck(QLineEdit* edit);

    /// Checks the text now in the field: marks it and returns the message for a wrong date,
    /// clears the mark and returns an empty text otherwise.
    QString check();
    /// True while the field holds a text that is not a date.
    bool marked() const { return marked_; }
    /// The calendar, once opened.
    QCalendarWidget* calendar() const { return calendar_; }
    /// Opens the calendar under the field, on the field's date (what the field's calendar button does).
    void openCalendar();

Q_SIGNALS:
    /// The field was left with a text that is not a date.
    void rejected(const QString& message);
    /// A date was picked in the calendar (the field holds it now).
    void picked();

private:
    void mark(bool on);

    QLineEdit* edit_;
    QPointer<QCalendarWidget> calendar_;
    bool marked_ = false;
};
