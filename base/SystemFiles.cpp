/*
 * Applies the platform layer's file calls to Qt paths. It converts QString paths to platform::Path
 * and back, and turns std::error_code results into the system's text. For flush and replace,
 * nullopt means success.
 */
#include "base/SystemFiles.h"

#include <QFile>

platform::Path nativePath(const QString& path) {
#ifdef _WIN32
    return platform::Path(path.toStdWString());
#else
    return platform::Path(QFile::encodeName(path).toStdString());
#endif
}

namespace {

QString fromNativePath(const platform::Path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// An empty error_code means success and gives nullopt; any error gives its text.
std::optional<QString> reasonOf(const std::error_code& error) {
    if (!error) return std::nullopt;
    return systemErrorText(error);
}

} // namespace

QString systemErrorText(const std::error_code& error) { return QString::fromStdString(platform::errorText(error)); }

std::optional<QString> createHiddenFile(const QString& folder, const QString& suffix, QString* reason,
                                        const QString& owner) {
    std::error_code error;
    // The prefix takes the owner or else this process's id, so with no owner and process 4711 it
    // is ".tevra-4711-". Six random characters and the suffix follow.
    const std::string prefix =
        (kHiddenFilePrefix + (owner.isEmpty() ? QString::number(platform::currentProcessId()) : owner) + u'-')
            .toStdString();
    const auto path = platform::createUniqueFile(nativePath(folder), prefix, suffix.toStdString(), error);
    if (!path) {
        // reason may be null, in which case only nullopt tells of the failure.
        if (reason) *reason = systemErrorText(error);
        return std::nullopt;
    }
    return fromNativePath(*path);
}

std::optional<QString> flushFile(const QString& path) { return reasonOf(platform::flushToDisk(nativePath(path))); }

std::optional<QString> replaceFile(const QString& source, const QString& target) {
    return reasonOf(platform::replaceFile(nativePath(source), nativePath(target)));
}

bool removeFile(const QString& path) {
    std::error_code error;
    // std::filesystem::remove reports no error when the file does not exist, so a missing file
    // counts as removed.
    std::filesystem::remove(nativePath(path), error);
    return !error;
}
