#include "run/OutputFiles.h"

#include "base/SystemFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

/// The owner part of the hidden names of report run `reportNumber`'s files ("r12"); empty (this
/// process) for 0.
QString ownerName(qint64 reportNumber) {
    return reportNumber > 0 ? u'r' + QString::number(reportNumber) : QString();
}

/// Keeps the content of an existing target under a hidden name beside it (a second link, or a copy
/// where the file system has no links). Empty when there is no target; nullopt with `reason` set
/// on failure.
std::optional<QString> keepAside(const QString& target, qint64 reportNumber, QString* reason) {
    std::error_code error;
    if (!std::filesystem::exists(nativePath(target), error)) return QString();
    const auto aside = createHiddenFile(QFileInfo(target).absolutePath(), QStringLiteral(".bak"), reason,
                                        ownerName(reportNumber));
    if (!aside) return std::nullopt;
    removeFile(*aside);
    std::filesystem::create_hard_link(nativePath(target), nativePath(*aside), error);
    if (!error || QFile::copy(target, *aside)) return aside;
    *reason = systemErrorText(error);
    removeFile(*aside);
    return std::nullopt;
}

/// Whether the process that named a hidden file is gone (this process starts a new output only
/// after the last one ended, so its own files count as left over too).
bool processGone(qint64 pid) { return pid == platform::currentProcessId() || !platform::processRunning(pid); }

/// Writes the journal of a replacement: a line "#" and the report number, then one line per file,
/// target and its kept-aside copy (empty when the target did not exist), percent-encoded and
/// separated by a TAB; flushed to disk.
std::optional<QString> writeJournal(const QList<Replacement>& files, const QStringList& aside, qint64 reportNumber,
                                    QString* reason) {
    const auto journal = createHiddenFile(QFileInfo(files.last().target).absolutePath(),
                                          QStringLiteral(".jnl"), reason, ownerName(reportNumber));
    if (!journal) return std::nullopt;
    QByteArray text = '#' + QByteArray::number(reportNumber) + '\n';
    for (qsizetype i = 0; i < files.size(); ++i)
        text += QFile::encodeName(files[i].target).toPercentEncoding() + '\t' +
                QFile::encodeName(aside[i]).toPercentEncoding() + '\n';
    QFile file(*journal);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush();
    if (!written) *reason = file.errorString();
    file.close();
    if (written) {
        if (const auto failure = flushFile(*journal)) {
            *reason = *failure;
            written = false;
        }
    }
    if (!written) {
        removeFile(*journal);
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
        const QString target = QFile::decodeName(QByteArray::fromPercentEncoding(line.left(tab)));
        const QString aside = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(tab + 1)));
        if (keep) {
            if (!aside.isEmpty()) removeFile(aside);
        } else if (!aside.isEmpty()) {
            if (QFileInfo::exists(aside)) replaceFile(aside, target);
        } else {
            removeFile(target);
        }
    }
    removeFile(journal);
}

} // namespace

std::optional<QString> createTemporaryBeside(const QString& target, QString* reason, qint64 reportNumber) {
    return createHiddenFile(QFileInfo(target).absolutePath(), QStringLiteral(".tmp"), reason,
                            ownerName(reportNumber));
}

void removeStaleTemporaries(const QStringList& folders, const DeliveredReport& delivered,
                            const GoneOwners& gone) {
    // ".tevra-r<report>-" for a run's files, ".tevra-<process>-" for the others.
    static const QRegularExpression name(QStringLiteral(R"(^\.tevra-(r?)(\d+)-\w{6}\.(tmp|bak|jnl)$)"));
    QHash<qint64, bool> endedRuns; // asked once per run
    auto ownerGone = [&](bool run, qint64 number) {
        if (!run) return gone.processes && processGone(number);
        if (!gone.runEnded || number <= 0) return false;
        const auto known = endedRuns.constFind(number);
        if (known != endedRuns.cend()) return *known;
        return endedRuns[number] = gone.runEnded(number);
    };
    QStringList distinct;
    for (const QString& folder : folders) {
        const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
        if (!folder.isEmpty() && !distinct.contains(clean)) distinct.append(clean);
    }
    auto stale = [&](const QString& folder, const QString& kind) {
        QStringList paths;
        const QDir dir(folder);
        for (const QString& entry : dir.entryList({kHiddenFilePrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
            const auto m = name.match(entry);
            if (m.hasMatch() && m.captured(3) == kind &&
                ownerGone(!m.captured(1).isEmpty(), m.captured(2).toLongLong()))
                paths.append(dir.filePath(entry));
        }
        return paths;
    };
    // Journals first: their kept-aside files must still be there to be put back.
    for (const QString& folder : std::as_const(distinct))
        for (const QString& journal : stale(folder, QStringLiteral("jnl"))) endJournal(journal, delivered);
    for (const QString& folder : std::as_const(distinct))
        for (const QString& kind : {QStringLiteral("tmp"), QStringLiteral("bak")})
            for (const QString& path : stale(folder, kind)) QFile::remove(path);
}

PlacedOutputs::~PlacedOutputs() { rollBack(); }

void PlacedOutputs::commit() {
    if (journal_.isEmpty()) return;
    // Removing the journal is the moment the replacement counts as done.
    removeFile(journal_);
    journal_.clear();
    for (const QString& a : std::as_const(aside_))
        if (!a.isEmpty()) removeFile(a);
    files_.clear();
    aside_.clear();
}

void PlacedOutputs::rollBack() {
    if (journal_.isEmpty()) return;
    // Newest first.
    for (qsizetype j = files_.size() - 1; j >= 0; --j) {
        if (!aside_[j].isEmpty()) {
            if (!replaceFile(aside_[j], files_[j].target)) aside_[j].clear();
        } else {
            removeFile(files_[j].target);
        }
    }
    // A content that could not be put back stays under its hidden name, with the journal that
    // names it, for the next run to try again.
    if (std::all_of(aside_.cbegin(), aside_.cend(), [](const QString& a) { return a.isEmpty(); }))
        removeFile(journal_);
    journal_.clear();
    files_.clear();
    aside_.clear();
}

std::optional<QString> placeTogether(const QList<Replacement>& files, qint64 reportNumber,
                                     const std::function<void(const Replacement&)>& beforeEach, PlacedOutputs* placed) {
    QStringList aside(files.size());
    auto cleanUp = [&] {
        for (const Replacement& f : files) removeFile(f.temporary);
        for (const QString& a : std::as_const(aside))
            if (!a.isEmpty()) removeFile(a);
    };
    auto failure = [&](const QString& target, const QString& reason) {
        cleanUp();
        return std::optional<QString>(target + QStringLiteral(": ") + reason);
    };
    QString reason;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (const auto flushFailure = flushFile(files[i].temporary)) return failure(files[i].target, *flushFailure);
        const auto kept = keepAside(files[i].target, reportNumber, &reason);
        if (!kept) return failure(files[i].target, reason);
        aside[i] = *kept;
    }
    if (files.isEmpty()) return std::nullopt;
    const auto journal = writeJournal(files, aside, reportNumber, &reason);
    if (!journal) return failure(files.last().target, reason);
    placed->rollBack();
    placed->journal_ = *journal;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (beforeEach) beforeEach(files[i]);
        const auto replaceFailure = replaceFile(files[i].temporary, files[i].target);
        if (!replaceFailure) {
            placed->files_.append(files[i]);
            placed->aside_.append(aside[i]);
            continue;
        }
        placed->rollBack(); // what was replaced already gets its previous content back (or keeps its journal)
        for (qsizetype j = 0; j < i; ++j) aside[j].clear();
        return failure(files[i].target, *replaceFailure);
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
    if (const auto same = platform::sameFile(nativePath(a), nativePath(b))) return *same;
    auto resolved = [](const QString& p) {
        const QFileInfo info(p);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
    };
    return resolved(a) == resolved(b);
}

std::optional<QString> outputPathProblem(const QString& outputPath, const QStringList& ownFiles) {
    const QFileInfo target(outputPath);
    if (target.fileName().isEmpty()) return QStringLiteral("ime je mapa");
    if (target.isDir()) return QStringLiteral("ime je mapa");
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists()) return QStringLiteral("mapa ne obstaja");
    if (!folder.isDir()) return QStringLiteral("mapa ni mapa, temveč datoteka");
    const auto nameMax = platform::longestFileName(nativePath(folder.absoluteFilePath()));
    if (nameMax && nativePath(target.fileName()).native().size() > *nameMax)
        return QStringLiteral("ime je daljše, kot ga dovoli datotečni sistem (%1 bajtov)").arg(*nameMax);
    for (const QString& own : ownFiles)
        if (sameFile(outputPath, own)) return QStringLiteral("to datoteko uporablja program sam");
    // Whether a file can be made there: only trying tells (read-only mounts, immutable folders, rights).
    QString reason;
    const auto probe = createTemporaryBeside(outputPath, &reason);
    if (!probe) return QStringLiteral("v mapo ni mogoče pisati (") + reason + u')';
    QFile::remove(*probe);
    return std::nullopt;
}
