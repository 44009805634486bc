#pragma once

#include <QHash>
#include <QList>

#include "rules/ClientVariants.h"

#include "run/Context.h"
#include "run/RunState.h"

/// Who reports, as start-up reads it.
struct ReporterIdentity {
    QString registration;  ///< a blank and the registration number of person 2 (field 1.2.)
    ClientVariant client;  ///< from INISET 'RW_ClientId' and the registration number
    CountryTable countries; ///< every country of DRZ
};

/// Start-up: reporter's registration number, client variant and the country table.
ReporterIdentity readReporterIdentity(const Context& ctx);

/// Abbreviation of a country key from the country table; the key itself when it is not there.
QString countryAbbreviation(const CountryTable& countries, const QString& key);

/// A person's name: NZV, a blank, IME (both trimmed); a blank when there is no such person. A failing statement is passed on.
QString personName(const Context& ctx, qint32 personId);

/// A person's registration number MTS, trimmed. A failing statement is passed on.
QString personRegistrationNumber(const Context& ctx, qint32 personId);

/// What personName and personRegistrationNumber give for one person.
struct PersonIdentity {
    QString name;
    QString registration;
};
/// The statement reading name and registration number of the persons of the key list :SFOSB_1..
/// of `places` places (the person as KEY_SFOSB).
QString personIdentityStatement(int places);
/// Name and registration number of each of `personIds` (at least one, at most `places`) by one
/// statement, each exactly as the two per-person look-ups give it (a person with several rows in
/// OSB by those look-ups themselves). A failing statement is passed on.
QHash<qint32, PersonIdentity> personIdentities(const Context& ctx, const QList<qint32>& personIds, int places);
