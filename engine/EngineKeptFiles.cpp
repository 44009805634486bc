/*
 * Writes the files a report delivered, as the database keeps them, back into a folder the operator
 * picks, all or none. writeReportFiles checks the folder, reads the kept files, and refuses names
 * that are not plain or that repeat, as well as any target already present. Only then does it
 * write each file through writeNewFile. A failure part way removes what this call wrote, and
 * errors of the store come back as a failed ReportChange instead of an exception.
 */
#include "engine/Engine.h"

#include "base/platform/Platform.h"
#include "run/OutputFiles.h"
#include "store/KeptFiles.h"
#include "store/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The delivered files of a report, as the database keeps them, written back into a folder.

namespace {

/// A kept name that is a plain file name: no folder, no way out of the folder it is written to.
bool plainFileName(const QString& name) {
    // Refuses empty names, "." and "..", names with either slash and names with a NUL, so the
    // joined path cannot leave the folder: "../x" and "a\b" are both refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

/// Writes `bytes` to a new file `target` through a temporary beside it; never replaces a file that
/// is there. The reason when it could not.
std::optional<QString> writeNewFile(const QString& target, const QByteArray& bytes) {
    QString reason;
    // The temporary sits beside the target so that the final rename stays within one folder.
    const auto temporary = createTemporaryBeside(target, &reason);
    if (!temporary) return reason;
    QFile f(*temporary);
    // A short write counts as a failure: the file counts as written only when all bytes.size()
    // bytes went out and the flush succeeded.
    bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
    if (!written) reason = f.errorString();
    f.close();
    // The temporary is forced to disk only after QFile has closed it. A failure here keeps the
    // platform's error text as the reason.
    if (written)
        if (const std::error_code e = platform::flushToDisk(platform::pathFromUtf8(temporary->toStdString()))) {
            written = false;
            reason = QString::fromStdString(platform::errorText(e));
        }
    // QFile::rename never replaces an existing target.
    if (written && !QFile::rename(*temporary, target)) {
        written = false;
        // When the target appeared in the meantime, the reason says a file of that name exists;
        // otherwise it is QFile's error text.
        reason = QFileInfo::exists(target) ? QStringLiteral("datoteka s tem imenom že obstaja") : f.errorString();
    }
    if (!written) {
        // After the temporary was made, every failure removes it, so no stray file stays beside
        // the target.
        QFile::remove(*temporary);
        return reason;
    }
    return std::nullopt;
}

} // namespace

ReportChange Engine::writeReportFiles(qint64 report, const QString& folder) {
    try {
        const QFileInfo dir(folder);
        // A blank or whitespace-only folder, or a path that is not a directory, is refused before
        // the database is read.
        if (folder.trimmed().isEmpty() || !dir.isDir())
            return {false, QStringLiteral("Mape %1 ni: datoteke poročila št. %2 niso zapisane.").arg(folder).arg(report)};
        const QList<store::KeptFile> kept = store::KeptFiles(db_).of(report); // each one checked against its SHA-256
        if (kept.isEmpty())
            return {false, QStringLiteral("Baza nima shranjenih datotek poročila št. %1 (ni ga v registru, ni bilo "
                                          "oddano ali pa ga je izdelala prejšnja različica programa).")
                               .arg(report)};
        QStringList names, targets;
        for (const store::KeptFile& f : kept) {
            // Repeated names are refused up front: otherwise the second file's rename would fail
            // only after the first had been written.
            if (!plainFileName(f.name) || names.contains(f.name))
                return {false, QStringLiteral("Shranjena datoteka poročila št. %1 ima neveljavno ime \"%2\": "
                                              "datoteke niso zapisane.")
                                   .arg(report)
                                   .arg(f.name)};
            names.append(f.name);
            // targets stays parallel to kept by index, and the write loop relies on this.
            targets.append(QDir(dir.absoluteFilePath()).filePath(f.name));
        }
        // Every target is checked before any write, so a clash writes nothing. isSymLink also
        // catches a dangling link, which exists() reports as absent.
        for (const QString& target : std::as_const(targets))
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                return {false, QStringLiteral("V mapi %1 že je datoteka %2: datoteke poročila št. %3 niso zapisane "
                                              "(izberite drugo mapo).")
                                   .arg(dir.absoluteFilePath(), QFileInfo(target).fileName())
                                   .arg(report)};
        QStringList written;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // For example, with three kept files and the second failing, the first is removed and
            // the third is never written.
            if (const auto failure = writeNewFile(targets[i], kept[i].bytes)) {
                // All or none: what this call wrote goes again.
                for (const QString& path : std::as_const(written)) QFile::remove(path);
                return {false, QStringLiteral("Datoteke %1 ni mogoče zapisati (%2): datoteke poročila št. %3 niso "
                                              "zapisane.")
                                   .arg(targets[i], *failure)
                                   .arg(report)};
            }
            written.append(targets[i]);
        }
        return {true, QStringLiteral("Datoteke poročila št. %1, kot jih je izdelava oddala, so zapisane v %2: %3.")
                          .arg(report)
                          .arg(dir.absoluteFilePath(), names.join(QStringLiteral(", ")))};
    } catch (const store::KeptFileError& e) {
        // The store is read only before the write loop, so these failures leave no file in the
        // folder.
        return {false, e.message() + QStringLiteral(" Datoteke niso zapisane.")};
    } catch (const store::SqlError& e) {
        return {false, e.reason() + u'\n' + e.statement()};
    } catch (const std::exception& e) {
        return {false, QString::fromStdString(e.what())};
    }
}
