#pragma once

#include "store/Database.h"
#include "store/RunRegister.h"

#include <QString>
#include <QStringList>

namespace store {

/// The table of the program's settings that are the database's to decide (the approval policy):
/// one row per setting, NAME and VALUE. The DBA writes its rows; the program only reads them.
inline constexpr const char* kSettingsTable = "TEVRA_SETTINGS";

/// The CREATE TABLE statement of the settings in a family (the installation scripts hold the same text).
QString createSettingsStatement(SqlFamily family);
/// The installation script of the settings for the engine of an open connection.
QString settingsScript(const Database& db);
/// Creates the table (without rows) when the database lacks it. Throws SqlError naming the script
/// when it can be neither found nor created.
void ensureSettings(Database& db);

/// The values of every row of setting `name` (the name compared without case and surrounding
/// blanks), as stored; none when the setting is not there. Throws SqlError when the table cannot
/// be read.
QStringList settingValues(Database& db, const QString& name);

} // namespace store
