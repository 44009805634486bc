/*
 * Handles the program's folder, its two INI files and the integer parsing of text. programFolder
 * gives a path ending in a separator, and the file functions append their file names to that path
 * directly. TEVRA.INI holds one output path, and idpogi.INI holds contract ids that become a
 * comma-separated list.
 */
#include "run/ConfigFiles.h"

#include "run/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString programFolder(const QString& programFilePath) {
    // When TEVRA_HOME is set it wins over the program file's folder; a relative value is made
    // absolute.
    QString folder = qEnvironmentVariable("TEVRA_HOME");
    if (folder.isEmpty()) folder = QFileInfo(programFilePath).absolutePath();
    else folder = QDir(folder).absolutePath();
    // The trailing separator lets callers append a file name, such as "TEVRA.INI", directly.
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    return folder;
}

// Old name: BeriIniDatoteko.
std::optional<QString> readOutputPath(const QString& folder) {
    QString text;
    if (readConfigFile(folder + QStringLiteral("TEVRA.INI"), &text) != ReadResult::Ok) return std::nullopt;
    const QStringList lines = splitLines(text);
    if (lines.isEmpty()) return std::nullopt;
    // The first line is returned untrimmed; any later lines are ignored.
    return lines.first();
}

// Old name: PisiIniDatoteko.
bool writeOutputPath(const QString& folder, const QString& outputPath) {
    // QSaveFile replaces the file only on commit, so a failed write leaves the old TEVRA.INI in
    // place.
    QSaveFile file(folder + QStringLiteral("TEVRA.INI"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(toWindows1250(outputPath + QStringLiteral("\r\n")));
    return file.commit();
}

QString listFileProblemMessage(const ListFileProblem& problem) {
    // The numeric arg fills %1 first, then the two strings fill %2 and %3; the text is cut to 80
    // characters.
    return QStringLiteral("Neveljavna vrstica %1 v datoteki %2: %3")
        .arg(problem.line)
        .arg(problem.file, problem.text.left(80));
}

// Old name: BeriIdpogiIni.
QString readContractExclusions(const QString& folder, QList<ListFileProblem>* problems) {
    // An optional sign and 1 to 18 digits: "1,2" or "12a" are reported. Line numbers count from 1,
    // blank lines are skipped silently, and a missing file gives an empty list.
    static const QRegularExpression wholeNumber(QStringLiteral(R"(^[+-]?\d{1,18}$)"));
    QString text;
    if (readConfigFile(folder + QStringLiteral("idpogi.INI"), &text) != ReadResult::Ok) return {};
    QStringList values;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString value = lines[i].trimmed();
        if (value.isEmpty()) continue;
        if (!wholeNumber.match(value).hasMatch()) {
            if (problems) problems->append({QStringLiteral("idpogi.INI"), i + 1, value});
            continue;
        }
        values.append(value);
    }
    return values.join(u',');
}

namespace {
std::optional<qint64> parseInteger(const QString& text, qint64 min, qint64 max, int maxDigits) {
    // Leading blanks are allowed, trailing ones are not. Leading zeros are stripped before the
    // digit count, so "0000012" counts as 2 digits. The count check runs before toLongLong.
    static const QRegularExpression form(QStringLiteral(R"(^\s*([+-]?)(\d+)$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString digits = m.captured(2);
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.size() > maxDigits) return std::nullopt;
    bool ok = false;
    qint64 v = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    // The sign is applied after the conversion, so "-2147483648" fits the 32-bit range.
    if (m.captured(1) == QLatin1String("-")) v = -v;
    if (v < min || v > max) return std::nullopt;
    return v;
}
} // namespace

qint32 TextToIntOrZero(const QString& text) {
    // "abc", " 12 " and "2147483648" all give 0.
    return static_cast<qint32>(parseInteger(text, INT32_MIN, INT32_MAX, 10).value_or(0));
}

qint64 TextToInt64OrZero(const QString& text) {
    // A 16-digit number gives 0.
    return parseInteger(text, -999999999999999LL, 999999999999999LL, 15).value_or(0);
}
