/*
 * Converts paths between QString and platform::Path. On Windows it uses UTF-16, and on POSIX it
 * uses the file-name byte encoding Qt uses.
 */
#include "base/NativePath.h"

#include <QFile>

platform::Path nativePath(const QString& path) {
#ifdef _WIN32
    return platform::Path(path.toStdWString());
#else
    return platform::Path(QFile::encodeName(path).toStdString());
#endif
}

QString fromNativePath(const platform::Path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// errorText gives UTF-8, which is what fromStdString reads.
QString systemErrorText(const std::error_code& error) { return QString::fromStdString(platform::errorText(error)); }
