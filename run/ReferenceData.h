#pragma once

#include "run/ConfigFiles.h"
#include "run/Context.h"

#include <QDate>
#include <QStringList>

/// The activities the database offers: codes and names, in the order of the boxes cbD1..cbD5.
struct Activities {
    QStringList codes; ///< at most nine
    QStringList names;
};
/// The activities (DJV) the report can select.
Activities readActivities(const Context& ctx);
/// The reporting institution's name (OSB.NZV of person 2); null when there is no such person.
QString readInstitutionName(const Context& ctx);

/// Document types of PREKNJIZBE.CONF left out of purchases and sales, as an SQL list. Only lines
/// that are one SQL literal (a number, or a quoted text with quotes doubled inside) are accepted;
/// any other non-blank line is reported in `problems` and left out.
QString readDocumentTypeExclusions(const QString& folder, QList<ListFileProblem>* problems);

/// The euro changeover date (EUROOBD 'ES'); without one, the zero date (every date counts as euro period).
QDate readEuroChangeover(const Context& ctx);

/// False when the security's short label ends in "_S" (and has at least three characters).
bool isReportedSecurity(const Context& ctx, qint32 securityId);

/// A label without its "_S" ending.
QString withoutSuffixS(const QString& label);

/// The activity-code list for the statements: " 'W' " and ", '<code>' " for every ticked box.
QString buildSfdjvList(const QStringList& activityCodes, const QList<bool>& ticked);
