#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// The report a review shows: which run produced it, for which period and activities, and when.
/// The review completes the rows with this run's own values, not with what the main window holds
/// now; they come from the run register.
struct ShownReport {
    qint64 number = 0;     ///< IDPOR of the rows to show
    QDate from;            ///< the run's DATUM OD
    QDate to;              ///< the run's DATUM DO
    QString sfdjvList;     ///< the run's activity-code list, as the statements use it
    QDateTime finishedAt;  ///< when the run wrote its workbook (invalid when not known)
    bool finished = false; ///< the run ended with its workbook written
    /// Why the review shows this report; its band says it.
    enum class Origin {
        MadeHere,       ///< the last report made in the window
        LatestFinished, ///< none made in the window: the latest the run register shows finished
        NewestRows,     ///< no finished report: the highest report number in the work table
    };
    Origin origin = Origin::NewestRows;
};
