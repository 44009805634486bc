/*
 * Writes each trace file through QSaveFile, so it is replaced whole or left as it was, as
 * Windows-1250 text with a CR LF end; written_ remembers each name's last text so an unchanged,
 * still present file is skipped.
 */
#include "run/TraceFiles.h"

#include "run/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

void TraceFiles::setFolder(const QString& folder) {
    folder_ = folder;
    written_.clear();
}

void TraceFiles::write(const QString& name, const QString& statement) {
    const QString path = folder_ + name;
    if (!alwaysRewrite_) {
        const auto it = written_.constFind(name);
        if (it != written_.cend() && it.value() == statement && QFile::exists(path)) return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toWindows1250(statement + QStringLiteral("\r\n"))) < 0 ||
        !file.commit()) {
        // Forgetting the name makes the next call write the file again.
        written_.remove(name);
        throw std::runtime_error(QStringLiteral("Ne morem pisati datoteke %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
    written_.insert(name, statement);
}
