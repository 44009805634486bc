/*
 * Reads the grid's font names, font sizes and row height from INI-style text and keeps one
 * process-wide copy of them. parse walks the lines and takes keys only inside the [ZEL] section,
 * matched regardless of case. Any missing or invalid value keeps its default. gridFontSettings
 * reads the file lazily on its first call. reloadGridFontSettings assigns into the same engaged
 * optional, so references returned earlier see the new values.
 */
#include "grid/GridFontSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {

std::optional<GridFontSettings>& fontSettings() {
    // Empty until gridFontSettings first fills it.
    static std::optional<GridFontSettings> settings;
    return settings;
}

/// A whole number from 1 to `max`, or `fallback`: a size of 0, a negative one or one of millions
/// would leave the grid without text or overflow where its print fonts are scaled.
int toInt(const QString& text, int fallback, int max) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Example with max 144: "12" gives 12, while "0", "-3", "abc" or "200" each give the fallback.
    return ok && value >= 1 && value <= max ? value : fallback;
}

} // namespace

GridFontSettings GridFontSettings::read(const QString& iniPath) {
    QFile file(iniPath);
    // An empty path or a file that cannot be opened yields the defaults.
    if (iniPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    return parse(QString::fromUtf8(file.readAll()));
}

GridFontSettings GridFontSettings::parse(const QString& text) {
    GridFontSettings settings;
    // Lines end in CR LF, LF or a lone CR.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Every header switches the section: keys after any other header are ignored until
            // [ZEL] appears again.
            inSection = line.compare(QLatin1String("[ZEL]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no "=" or with "=" first, so no key, are skipped.
        if (!inSection || eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys are lowercased, so "FontSize" matches too; a later duplicate key overrides an
        // earlier one, and an empty font name keeps the previous name.
        if (key == QLatin1String("fontsize")) settings.fontSize = toInt(value, settings.fontSize, kMaxFontSize);
        else if (key == QLatin1String("fontname") && !value.isEmpty()) settings.fontName = value;
        else if (key == QLatin1String("lineheight"))
            settings.lineHeight = toInt(value, settings.lineHeight, kMaxLineHeight);
        else if (key == QLatin1String("titlefontsize"))
            settings.titleFontSize = toInt(value, settings.titleFontSize, kMaxFontSize);
        else if (key == QLatin1String("titlefontname") && !value.isEmpty()) settings.titleFontName = value;
    }
    return settings;
}

QString GridFontSettings::winIniPath() {
    // The environment variable takes precedence over the platform's default location.
    const QString overridden = qEnvironmentVariable("TEVRA_WININI");
    if (!overridden.isEmpty()) return overridden;
#ifdef Q_OS_WIN
    QString windows = qEnvironmentVariable("WINDIR");
    if (windows.isEmpty()) windows = QStringLiteral("C:/Windows");
    return windows + QStringLiteral("/WIN.INI");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/WIN.INI");
#endif
}

const GridFontSettings& gridFontSettings() {
    if (!fontSettings()) fontSettings() = GridFontSettings::read(GridFontSettings::winIniPath());
    return *fontSettings();
}

void reloadGridFontSettings() { fontSettings() = GridFontSettings::read(GridFontSettings::winIniPath()); }
