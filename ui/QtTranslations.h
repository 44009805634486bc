#pragma once

class QCoreApplication;

/// Loads Qt's own Slovenian texts (buttons, file choosers, context menus) into the application:
/// "qtbase_sl" from Qt's translations folder, or the older combined catalogue "qt_sl" where that
/// is all the installation ships. Returns whether one was loaded.
bool installQtTranslations(QCoreApplication& app);
