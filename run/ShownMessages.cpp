/*
 * Every shown message is stored whole and as its trimmed lines, line ends normalised to LF;
 * unshown drops a message shown whole, otherwise keeps only its non-blank lines not seen yet.
 */
#include "run/ShownMessages.h"

#include <QStringList>

QString ShownMessages::normalised(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar(13), QChar(10));
    return t.trimmed();
}

void ShownMessages::showMessage(const QString& text) {
    shown_.insert(normalised(text));
    for (const QString& line : normalised(text).split(u'\n')) shown_.insert(line.trimmed());
    op_.showMessage(text);
}

QString ShownMessages::unshown(const QString& message) const {
    if (shown_.contains(normalised(message))) return {};
    QStringList lines;
    // Kept lines keep their own indentation; only the test uses the trimmed form.
    for (const QString& line : normalised(message).split(u'\n'))
        if (!line.trimmed().isEmpty() && !shown_.contains(line.trimmed())) lines.append(line);
    return lines.join(u'\n');
}
