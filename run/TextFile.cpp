/*
 * Reads configuration text: a file is opened only when it exists and is regular, read whole, then
 * decoded with NUL bytes dropped, as UTF-8 when that decodes cleanly, else Windows-1250, else
 * Latin-1.
 */
#include "run/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

QString decodeConfigText(const QByteArray& bytes) {
    QByteArray clean = bytes;
    clean.replace('\0', QByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(clean);
    if (!utf8.hasError()) {
        // A UTF-8 byte order mark decodes to U+FEFF and would otherwise start the first line.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid()) return cp1250.decode(clean);
    // Reached only when Qt has no Windows-1250 codec.
    return QString::fromLatin1(clean);
}

QStringList splitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // Text a LF b LF splits into a, b and an empty string; only that one final empty entry is
    // dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

ReadResult readConfigFile(const QString& path, QString* text) {
    QFile file(path);
    if (!file.exists()) return ReadResult::Missing;
    // A FIFO or device would block or never end: only regular files are read.
    if (!QFileInfo(path).isFile()) return ReadResult::NotRegular;
    if (!file.open(QIODevice::ReadOnly)) return ReadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return ReadResult::Unreadable;
    *text = decodeConfigText(bytes);
    return ReadResult::Ok;
}
