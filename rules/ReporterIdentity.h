#pragma once

#include "rules/ClientVariants.h"

#include "run/Context.h"

/// Start-up: reporter's registration number, client variant and the country table.
void readReporterIdentity(Context& ctx);

/// Abbreviation of a country key from the country table; the key itself when it is not there.
QString countryAbbreviation(const RunState& state, const QString& key);

/// A person's name: NZV, a blank, IME (both trimmed); a blank when there is no such person. A failing statement is passed on.
QString personName(Context& ctx, qint32 personId);

/// A person's registration number MTS, trimmed. A failing statement is passed on.
QString personRegistrationNumber(Context& ctx, qint32 personId);
