#include "run/OutputFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral(".tevra-");

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

/// A new empty file in `folder` under a short hidden name of this process; its path or nullopt.
std::optional<QString> newHiddenFile(const QString& folder, const char* suffix, int* error) {
    QByteArray pattern = native(folder + u'/' + kPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")) +
                         suffix;
    const int fd = ::mkstemps(pattern.data(), int(std::strlen(suffix)));
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    return QFile::decodeName(pattern);
}

bool flushToDisk(const QString& path, int* error) {
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = errno;
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

/// Keeps the content of an existing target under a hidden name beside it (a second link, or a copy
/// where the file system has no links). Empty when there is no target; nullopt on failure.
std::optional<QString> keepAside(const QString& target, int* error) {
    struct stat st {};
    if (::stat(native(target).constData(), &st) != 0) return QString();
    const QString folder = QFileInfo(target).absolutePath();
    const auto aside = newHiddenFile(folder, ".bak", error);
    if (!aside) return std::nullopt;
    ::unlink(native(*aside).constData());
    if (::link(native(target).constData(), native(*aside).constData()) == 0) return aside;
    if (QFile::copy(target, *aside)) return aside;
    *error = errno ? errno : EIO;
    ::unlink(native(*aside).constData());
    return std::nullopt;
}

bool processGone(qint64 pid) {
    if (pid == ::getpid()) return true;
    if (pid <= 0 || pid > 0x7fffffff) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

/// Writes the journal of a replacement: a line "#" and the report number, then one line per file,
/// target and its kept-aside copy (empty when the target did not exist), percent-encoded and
/// separated by a TAB; flushed to disk.
std::optional<QString> writeJournal(const QList<Replacement>& files, const QStringList& aside, qint64 reportNumber,
                                    int* error) {
    const auto journal = newHiddenFile(QFileInfo(files.last().target).absolutePath(), ".jnl", error);
    if (!journal) return std::nullopt;
    QByteArray text = '#' + QByteArray::number(reportNumber) + '\n';
    for (qsizetype i = 0; i < files.size(); ++i)
        text += native(files[i].target).toPercentEncoding() + '\t' + native(aside[i]).toPercentEncoding() + '\n';
    const int fd = ::open(native(*journal).constData(), O_WRONLY | O_TRUNC);
    const bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    *error = errno;
    if (fd >= 0) ::close(fd);
    if (!written) {
        ::unlink(native(*journal).constData());
        return std::nullopt;
    }
    return journal;
}

/// Ends the replacement a journal describes. Rolled back: every target gets its kept-aside content
/// back, or is removed when it did not exist before. Kept (its report was delivered): the kept-aside
/// contents are removed and the targets stay. The journal is removed either way.
void endJournal(const QString& journal, const DeliveredReport& delivered) {
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    qint64 number = 0;
    if (!lines.isEmpty() && lines.first().startsWith('#')) number = lines.first().mid(1).toLongLong();
    const bool keep = number > 0 && delivered && delivered(number);
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0) continue;
        const QByteArray target = QByteArray::fromPercentEncoding(line.left(tab));
        const QByteArray aside = QByteArray::fromPercentEncoding(line.mid(tab + 1));
        if (keep) {
            if (!aside.isEmpty()) ::unlink(aside.constData());
        } else if (!aside.isEmpty()) {
            if (::access(aside.constData(), F_OK) == 0) std::rename(aside.constData(), target.constData());
        } else {
            ::unlink(target.constData());
        }
    }
    ::unlink(native(journal).constData());
}

} // namespace

std::optional<QString> createTemporaryBeside(const QString& target, QString* reason) {
    int error = 0;
    const auto path = newHiddenFile(QFileInfo(target).absolutePath(), ".tmp", &error);
    if (!path && reason) *reason = systemReason(error);
    return path;
}

void removeStaleTemporaries(const QStringList& folders, const DeliveredReport& delivered) {
    static const QRegularExpression name(QStringLiteral(R"(^\.tevra-(\d+)-\w{6}\.(tmp|bak|jnl)$)"));
    auto stale = [&](const QString& folder, const QString& kind) {
        QStringList paths;
        const QDir dir(folder);
        for (const QString& entry : dir.entryList({kPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
            const auto m = name.match(entry);
            if (m.hasMatch() && m.captured(2) == kind && processGone(m.captured(1).toLongLong()))
                paths.append(dir.filePath(entry));
        }
        return paths;
    };
    // Journals first: their kept-aside files must still be there to be put back.
    for (const QString& folder : folders)
        for (const QString& journal : stale(folder, QStringLiteral("jnl"))) endJournal(journal, delivered);
    for (const QString& folder : folders)
        for (const QString& kind : {QStringLiteral("tmp"), QStringLiteral("bak")})
            for (const QString& path : stale(folder, kind)) QFile::remove(path);
}

PlacedOutputs::~PlacedOutputs() { rollBack(); }

void PlacedOutputs::commit() {
    if (journal_.isEmpty()) return;
    // Removing the journal is the moment the replacement counts as done.
    ::unlink(native(journal_).constData());
    journal_.clear();
    for (const QString& a : std::as_const(aside_))
        if (!a.isEmpty()) ::unlink(native(a).constData());
    files_.clear();
    aside_.clear();
}

void PlacedOutputs::rollBack() {
    if (journal_.isEmpty()) return;
    // Newest first.
    for (qsizetype j = files_.size() - 1; j >= 0; --j) {
        if (!aside_[j].isEmpty()) {
            if (std::rename(native(aside_[j]).constData(), native(files_[j].target).constData()) == 0) aside_[j].clear();
        } else {
            ::unlink(native(files_[j].target).constData());
        }
    }
    // A content that could not be put back stays under its hidden name, with the journal that
    // names it, for the next run to try again.
    if (std::all_of(aside_.cbegin(), aside_.cend(), [](const QString& a) { return a.isEmpty(); }))
        ::unlink(native(journal_).constData());
    journal_.clear();
    files_.clear();
    aside_.clear();
}

std::optional<QString> placeTogether(const QList<Replacement>& files, qint64 reportNumber,
                                     const std::function<void(const Replacement&)>& beforeEach, PlacedOutputs* placed) {
    QStringList aside(files.size());
    auto cleanUp = [&] {
        for (const Replacement& f : files) ::unlink(native(f.temporary).constData());
        for (const QString& a : std::as_const(aside))
            if (!a.isEmpty()) ::unlink(native(a).constData());
    };
    auto failure = [&](const QString& target, int error) {
        cleanUp();
        return std::optional<QString>(target + QStringLiteral(": ") + systemReason(error));
    };
    int error = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!flushToDisk(files[i].temporary, &error)) return failure(files[i].target, error);
        const auto kept = keepAside(files[i].target, &error);
        if (!kept) return failure(files[i].target, error);
        aside[i] = *kept;
    }
    if (files.isEmpty()) return std::nullopt;
    const auto journal = writeJournal(files, aside, reportNumber, &error);
    if (!journal) return failure(files.last().target, error);
    placed->rollBack();
    placed->journal_ = *journal;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (beforeEach) beforeEach(files[i]);
        if (std::rename(native(files[i].temporary).constData(), native(files[i].target).constData()) == 0) {
            placed->files_.append(files[i]);
            placed->aside_.append(aside[i]);
            continue;
        }
        error = errno;
        placed->rollBack(); // what was replaced already gets its previous content back (or keeps its journal)
        for (qsizetype j = 0; j < i; ++j) aside[j].clear();
        return failure(files[i].target, error);
    }
    return std::nullopt;
}

std::optional<QString> replaceTogether(const QList<Replacement>& files,
                                       const std::function<void(const Replacement&)>& beforeEach) {
    PlacedOutputs placed;
    if (auto problem = placeTogether(files, 0, beforeEach, &placed)) return problem;
    placed.commit();
    return std::nullopt;
}

QString fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    auto resolved = [](const QString& p) {
        const QFileInfo info(p);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
    };
    return resolved(a) == resolved(b);
}

std::optional<QString> outputPathProblem(const QString& outputPath, const QStringList& ownFiles) {
    const QFileInfo target(outputPath);
    if (target.fileName().isEmpty()) return QStringLiteral("the name is a folder");
    if (target.isDir()) return QStringLiteral("the name is a folder");
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists()) return QStringLiteral("the folder does not exist");
    if (!folder.isDir()) return QStringLiteral("the folder is not a folder");
    const long nameMax = ::pathconf(native(folder.absoluteFilePath()).constData(), _PC_NAME_MAX);
    if (nameMax > 0 && native(target.fileName()).size() > nameMax)
        return QStringLiteral("the name is longer than the file system allows (%1 bytes)").arg(nameMax);
    for (const QString& own : ownFiles)
        if (sameFile(outputPath, own)) return QStringLiteral("the program itself uses this file");
    // Whether a file can be made there: only trying tells (read-only mounts, immutable folders, rights).
    QString reason;
    const auto probe = createTemporaryBeside(outputPath, &reason);
    if (!probe) return QStringLiteral("the folder is not writable (") + reason + u')';
    QFile::remove(*probe);
    return std::nullopt;
}
