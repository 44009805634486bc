#pragma once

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
