/*
 * Adds a calendar button and a date check to one line edit of the main window. The DateFieldCheck
 * is parented to the edit and lives as long as it. Leaving the field runs check(), which marks a
 * text that is not a date and emits rejected with the message. An edit that makes the text empty
 * or a valid date again clears the mark at once, but a wrong text is marked only on leaving. The
 * calendar popup is built on the first open and then reused. Picking a date writes it in short
 * form, clears the mark and emits picked.
 */
#include "ui/DateFields.h"

#include "run/Dates.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon calendarIcon() {
    // A 14×14 icon drawn in code: a framed white page with a red top band and six dots.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 1.5, 13, 12));
    p.fillRect(QRectF(1, 2, 12, 3), QColor(180, 30, 30));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) p.fillRect(QRectF(2.5 + col * 3.5, 6.5 + row * 3.5, 2, 2), QColor(60, 60, 60));
    return QIcon(pixmap);
}

} // namespace

DateFieldCheck::DateFieldCheck(QLineEdit* edit) : QObject(edit), edit_(edit) {
    QAction* open = edit->addAction(calendarIcon(), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("koledar"));
    open->setToolTip(QStringLiteral("Koledar"));
    connect(open, &QAction::triggered, this, &DateFieldCheck::openCalendar);
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        const QString message = check();
        if (!message.isEmpty()) Q_EMIT rejected(message);
    });
    connect(edit, &QLineEdit::textEdited, this, [this] {
        // Typing can only clear the mark, never set it.
        if (marked_ && (edit_->text().trimmed().isEmpty() || parseShortDate(edit_->text()))) mark(false);
    });
}

QString DateFieldCheck::check() {
    const QString text = edit_->text().trimmed();
    // An empty field is accepted and clears the mark.
    if (text.isEmpty() || parseShortDate(text)) {
        mark(false);
        return QString();
    }
    mark(true);
    return QStringLiteral("'") + text + QStringLiteral("' ni veljaven datum");
}

void DateFieldCheck::mark(bool on) {
    marked_ = on;
    edit_->setStyleSheet(on ? QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }") : QString());
    edit_->setToolTip(on ? QStringLiteral("Neveljaven datum (dd.mm.llll)") : QString());
}

void DateFieldCheck::openCalendar() {
    // calendar_ is a QPointer. If the window deletes the calendar, the pointer reads null and the
    // next open builds a new one.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(edit_->window());
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setObjectName(QStringLiteral("koledar"));
        calendar_->setLocale(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        calendar_->setFirstDayOfWeek(Qt::Monday);
        calendar_->setGridVisible(true);
        const auto take = [this](QDate date) {
            edit_->setText(shortDateText(date));
            calendar_->hide();
            mark(false);
            Q_EMIT picked();
        };
        // Both a click and activation (Enter or a double click) take the date.
        connect(calendar_, &QCalendarWidget::clicked, this, take);
        connect(calendar_, &QCalendarWidget::activated, this, take);
    }
    // A field whose text is not a date leaves the calendar on its previous selection.
    if (const auto date = parseShortDate(edit_->text())) calendar_->setSelectedDate(*date);
    calendar_->adjustSize();
    // A popup is a top-level window, so it is placed in global coordinates, just under the field's
    // left edge.
    calendar_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
    calendar_->show();
    calendar_->setFocus();
}
