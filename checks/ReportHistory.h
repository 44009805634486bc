#pragma once

#include "app/Context.h"

#include <QString>
#include <optional>

/// The finished reports the checks compare with.
///
/// One seam: where a run register records every finished report with its period, these two
/// functions read it. Until then they fall back on the work tables: a report is finished when
/// TEMP_TEVRA holds rows of its number (grouping ran and zero-row removal left rows), and its
/// period is the field 1.1. (YYYYMM) its rows carry.

/// The period (YYYYMM) of report `idPor`; nothing when TEMP_TEVRA holds no row of it.
std::optional<QString> reportPeriod(Context& ctx, qint32 idPor);

/// The latest finished report of the month before `periodCode` (other than `idPor`): the highest
/// number among them; nothing when there is none.
std::optional<qint32> previousReport(Context& ctx, qint32 idPor, const QString& periodCode);
