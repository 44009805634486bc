#pragma once

#include "store/Database.h"

/// Start-up preparation of the work tables: adds the ZACLOT column to both tables on databases
/// that lack it. Every error is ignored (the column is usually there already).
void addLotColumns(store::Database& db);

/// The work tables' report-number condition, "IDPOR=<n>" ("T.IDPOR=<n>" with the table alias T):
/// every statement on the work tables takes its report number from here.
QString reportNumberCondition(qint64 idPor, const char* alias = nullptr);
