/*
 * Finds ZEL.INI in the program folder or up to two folders above it, reads four fixed-column keys
 * from it, and turns the three scrambled ones into plain text. ParentFolder drives the folder
 * search and columns cuts keys and values out of each line. Unscramble uses HexValue to turn each
 * pair of hex digits into one byte before the XOR with the key.
 */
#include "run/Credentials.h"

#include "run/TextFile.h"

#include <QFile>
#include <QStringDecoder>

qint32 HexValue(const QString& text) {
    const QString upper = text.toUpper();
    quint32 weight = 1;
    quint32 value = 0;
    for (qsizetype i = upper.size() - 1; i >= 0; --i) {
        const char16_t c = upper[i].unicode();
        // '0' needs no branch because it adds nothing. Any other character also adds nothing but
        // still moves the weight on, so "1G" counts as 16.
        if (c >= u'1' && c <= u'9') value += quint32(c - u'0') * weight;
        else if (c >= u'A' && c <= u'F') value += quint32(c - u'A' + 10) * weight;
        weight *= 16;
    }
    return static_cast<qint32>(value);
}

QString Unscramble(const QString& text) {
    static const char key[] = "qok";
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    int k = 0;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        QString pair = text.mid(i, 2);
        // A lone last digit is padded with a NUL, which HexValue skips while still weighting the
        // digit by 16, so "A" becomes 160, not 10.
        if (pair.size() == 1) pair += QChar(0);
        const quint32 v = static_cast<quint32>(HexValue(pair));
        bytes.append(static_cast<char>((static_cast<quint32>(key[k]) ^ v) & 0xFF));
        k = (k + 1) % 3;
    }
    if (bytes.size() <= 20) return {};
    QStringDecoder cp1250("windows-1250");
    const QByteArray kept = bytes.mid(20, 100);
    return cp1250.isValid() ? cp1250.decode(kept) : QString::fromLatin1(kept);
}

QString ParentFolder(const QString& path) {
    QString rest = path;
    if (rest.endsWith(u'\\') || rest.endsWith(u'/')) rest.chop(1);
    const qsizetype last = std::max(rest.lastIndexOf(u'\\'), rest.lastIndexOf(u'/'));
    if (last < 0) return path;
    return rest.left(last + 1);
}

namespace {
/// The trimmed text of columns [from, to] (counted from 1) of a line.
QString columns(const QString& line, int from, int count) { return line.mid(from - 1, count).trimmed(); }
} // namespace

void ReadZelCredentials(const QString& programFolder, QString& alias, QString& user, QString& password,
                        QString& environment) {
    const QString name = QStringLiteral("ZEL.INI");
    // programFolder must end with a separator, since the name is appended directly. The
    // grandparent path is used without an existence check, so a missing file there ends in the
    // read failure below and leaves every output unchanged.
    QString path = programFolder + name;
    if (!QFile::exists(path)) {
        const QString parent = ParentFolder(programFolder);
        path = parent + name;
        if (!QFile::exists(path)) path = ParentFolder(parent) + name;
    }
    QString text;
    if (readConfigFile(path, &text) != ReadResult::Ok) return;

    struct Key {
        const char* key;
        int keyColumns;
        int valueColumn;
        QString* value;
    };
    QString database, userName, pass, env;
    const Key keys[] = {{"DATABASENAME", 12, 14, &database},
                        {"USERNAME", 8, 10, &userName},
                        {"PASSWORD", 8, 10, &pass},
                        {"TEST/PRODUKCIJA", 15, 17, &env}};
    for (const QString& line : splitLines(text)) {
        for (const Key& k : keys) {
            // Keys match without case over their exact width, and each value starts two columns
            // after its key, skipping one separator column (USERNAME fills columns 1-8, its value
            // starts at 10). A later line with the same key overwrites an earlier one, and a key
            // never found leaves its value empty.
            if (columns(line, 1, k.keyColumns).toUpper() == QLatin1String(k.key))
                *k.value = columns(line, k.valueColumn, 100);
        }
    }
    alias = Unscramble(database);
    user = Unscramble(userName);
    password = Unscramble(pass);
    environment = env;
}
