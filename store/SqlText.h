#pragma once

#include "base/Placeholders.h"

#include <QString>
#include <QStringList>

namespace store {

/// Placeholders are upper-cased and collected by the shared normalisePlaceholders (base/Placeholders.h).
using ::normalisePlaceholders;

/// Rewrites the outer-join notation "A.X=B.Y(+)" of a statement into an equivalent
/// "LEFT JOIN <item B> ON A.X=B.Y" for engines that do not know the notation.
/// The item whose alias is B is taken out of the top-level FROM list and joined at its end;
/// the condition is replaced by "1=1" so that the surrounding ANDs stay valid.
/// A statement without the notation is returned unchanged.
QString rewriteOuterJoins(const QString& sql);
/// As above; with `chainJoins` the remaining comma joins of the FROM list become CROSS JOIN, for
/// engines on which a LEFT JOIN binds only to the item just before it (PostgreSQL). SQLite keeps
/// the comma list, whose join order its planner is free to choose.
QString rewriteOuterJoins(const QString& sql, bool chainJoins);

/// Oracle joins texts with "||" treating NULL as an empty text; SQLite gives NULL. Column operands
/// of "||" (plain or qualified names) are wrapped as COALESCE(name,'') so both engines agree.
/// Literals and other operands are left as they are.
QString rewriteConcatenation(const QString& sql);

} // namespace store
