#pragma once

// The grid's font and row-height settings from the user's "WIN.INI" (section "ZEL").

#include <QString>

/// Grid fonts and row height from the user's "WIN.INI", section "ZEL".
struct GridFontSettings {
    int fontSize = 8;
    QString fontName = QStringLiteral("Arial CE");
    int lineHeight = 18;
    int titleFontSize = 8;
    QString titleFontName = QStringLiteral("Arial CE");

    /// Reads the settings file; missing file, section or keys keep the defaults.
    static GridFontSettings read(const QString& iniPath);
    /// The settings in the text of a settings file. A size or height that is not a whole number
    /// within kMaxFontSize or kMaxLineHeight keeps its default.
    static GridFontSettings parse(const QString& text);
    static constexpr int kMaxFontSize = 144;
    static constexpr int kMaxLineHeight = 500;
    /// The user's settings file: $TEVRA_WININI when set; on Windows the system's WIN.INI;
    /// elsewhere WIN.INI in the user's configuration folder.
    static QString winIniPath();
};

/// The process-wide grid font settings, read once on first use.
const GridFontSettings& gridFontSettings();
/// Reads the settings file again (after it changed).
void reloadGridFontSettings();
