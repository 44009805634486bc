/*
 * Fuzz harnesses that feed arbitrary bytes to the program's readers of configuration files,
 * credentials, SQL text and grid font settings. Each one traps, so the fuzzer records a crash,
 * when a result breaks a rule the rest of the program depends on. The configuration harness writes
 * the same bytes under several file names in one temporary folder that lasts the whole process,
 * then runs each reader over that folder. The others pass the bytes decoded as text in more than
 * one way, because a reader sees whichever encoding the file holds.
 */
#include "fuzz/Harnesses.h"

#include "run/ConfigFiles.h"
#include "run/Credentials.h"
#include "run/TextFile.h"
#include "run/ReferenceData.h"
#include "grid/GridFontSettings.h"
#include "store/Aliases.h"
#include "store/SqlText.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One temporary folder for the whole process, made on first use and removed with it. The path ends
// in '/' so that file names can be appended directly.
const QString& folder() {
    static QTemporaryDir dir;
    static const QString path = dir.path() + u'/';
    return path;
}

void put(const QString& name, const QByteArray& bytes) {
    QFile f(folder() + name);
    // A file that cannot be opened is skipped, and the readers then see whatever the folder
    // already holds.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

} // namespace

void fuzzConfigFiles(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Every configuration file gets the same bytes, so one input exercises all the readers.
    for (const char* name : {"TEVRA.INI", "idpogi.INI", "PREKNJIZBE.CONF", "ZEL.INI"}) put(QLatin1String(name), bytes);
    readOutputPath(folder());
    QList<ListFileProblem> problems;
    const QString idpog = readContractExclusions(folder(), &problems);
    const QString sfdog = readDocumentTypeExclusions(folder(), &problems);
    // What reaches a statement is a list of whole numbers or of SQL literals, nothing else.
    for (const QString& v : idpog.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        v.toLongLong(&ok);
        if (!ok) __builtin_trap();
    }
    // "--" with no quote anywhere could only be an SQL comment marker outside a literal.
    if (sfdog.contains(QLatin1String("--")) && !sfdog.contains(u'\'')) __builtin_trap();
    QString alias, user, password, env;
    ReadZelCredentials(folder(), alias, user, password, env);
    if (alias.size() > 100 || user.size() > 100 || password.size() > 100) __builtin_trap();
    QList<store::AliasFileProblem> aliasProblems;
    // The same bytes also go through the alias parser, decoded as configuration text.
    store::parseAliases(decodeConfigText(bytes), folder(), &aliasProblems);
}

void fuzzUnscramble(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Latin-1 gives one character per byte, while UTF-8 decoding may merge or replace bytes; both
    // are tried.
    const QString text = QString::fromLatin1(bytes);
    if (Unscramble(text).size() > 100) __builtin_trap();
    HexValue(text);
    Unscramble(QString::fromUtf8(bytes));
}

void fuzzSqlText(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList names;
    const QString normalised = store::normalisePlaceholders(text, &names);
    if (normalised.size() != text.size()) __builtin_trap(); // only letter case changes
    store::rewriteOuterJoins(normalised);
    store::rewriteConcatenation(normalised);
}

void fuzzWinIni(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The settings parser sees both decodings, and every field must come out in range and
    // non-blank whatever the input.
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        const GridFontSettings s = GridFontSettings::parse(text);
        if (s.fontSize < 1 || s.fontSize > GridFontSettings::kMaxFontSize) __builtin_trap();
        if (s.titleFontSize < 1 || s.titleFontSize > GridFontSettings::kMaxFontSize) __builtin_trap();
        if (s.lineHeight < 1 || s.lineHeight > GridFontSettings::kMaxLineHeight) __builtin_trap();
        if (s.fontName.trimmed().isEmpty() || s.titleFontName.trimmed().isEmpty()) __builtin_trap();
    }
}
