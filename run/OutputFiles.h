#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// Files a run writes beside their targets until they are complete: short hidden names that stay
/// within any file-name limit, whatever the target's name. Those of report run `reportNumber` are
/// named by it (".tevra-r<number>-XXXXXX"), so that the clean-up asks the register whether that run
/// is dead, whichever computer ran it; others (0) by this process (".tevra-<process>-XXXXXX").
/// Returns the new file's path, or nullopt with `reason` set.
std::optional<QString> createTemporaryBeside(const QString& target, QString* reason, qint64 reportNumber = 0);

/// Whether the report of a number counts as delivered (the register says so); asked about the
/// replacement a killed run left, to keep its outputs instead of rolling them back.
using DeliveredReport = std::function<bool(qint64 reportNumber)>;

/// Who is gone, as the clean-up of hidden files asks it.
struct GoneOwners {
    /// Whether the run of a report number has ended, as the register says (neither running nor
    /// delivering): only then are the files named by it left over. Unset: no run has.
    std::function<bool(qint64 reportNumber)> runEnded;
    /// Whether the files named by a process (outputs written outside a run, and runs of earlier
    /// versions) are left over when that process of this computer is gone (or is this process,
    /// which starts a new output only after the last one ended).
    bool processes = true;
};

/// Clears what outputs whose owner is gone (`gone`) left in `folders`: a replacement it was killed
/// in the middle of is rolled back first (every target gets its previous content again, so the
/// outputs stay together, wherever they are) unless `delivered` says its report was delivered
/// (then its new outputs stay), then its temporary files are removed. Files of an owner not known
/// to be gone are left alone.
void removeStaleTemporaries(const QStringList& folders, const DeliveredReport& delivered = {},
                            const GoneOwners& gone = {});

/// One finished temporary file and the file it becomes.
struct Replacement {
    QString temporary;
    QString target;
};

/// Outputs put in place whose previous contents are still kept aside (with the journal), until the
/// replacement is committed or rolled back. Rolled back when it ends with neither.
class PlacedOutputs {
public:
    PlacedOutputs() = default;
    ~PlacedOutputs();
    PlacedOutputs(const PlacedOutputs&) = delete;
    PlacedOutputs& operator=(const PlacedOutputs&) = delete;

    /// The replacement counts as done: the journal and the kept-aside contents are removed.
    void commit();
    /// Every target gets its previous content back (or is removed when it did not exist).
    void rollBack();

private:
    friend std::optional<QString> placeTogether(const QList<Replacement>&, qint64,
                                                const std::function<void(const Replacement&)>&, PlacedOutputs*);
    QList<Replacement> files_;
    QStringList aside_;
    QString journal_;
};

/// The first step of replaceTogether: every temporary in place of its target, all or none, with the
/// previous contents kept aside in `placed` until it is committed or rolled back. `reportNumber`
/// (0: none) goes into the journal, for the next run to ask whether the report was delivered, and
/// names the journal and the kept-aside files as createTemporaryBeside names a run's files.
std::optional<QString> placeTogether(const QList<Replacement>& files, qint64 reportNumber,
                                     const std::function<void(const Replacement&)>& beforeEach, PlacedOutputs* placed);

/// SHA-256 of a file's content in hex; empty when it cannot be read.
QString fileSha256(const QString& path);

/// Puts every temporary file in place of its target, all or none: each is flushed to disk first,
/// the targets that exist are kept aside, and when one cannot be put in place, the targets already
/// replaced get their previous content back (or are removed when they did not exist). A journal
/// beside the last target names what was kept aside until all are in place, so that the next run
/// can roll back a replacement the process was killed in. `beforeEach`
/// is called before each file is put in place. Returns nullopt on success, or the message for the
/// operator (the target and the reason). The temporary files are gone afterwards either way.
std::optional<QString> replaceTogether(const QList<Replacement>& files,
                                       const std::function<void(const Replacement&)>& beforeEach = {});

/// Why `outputPath` cannot take the workbook: its folder is missing or not writable, the name is
/// a folder, or it is one of `ownFiles` (the files the program itself reads or writes). Nullopt when fit.
std::optional<QString> outputPathProblem(const QString& outputPath, const QStringList& ownFiles);

/// Whether two paths lead to the same file (an existing file by its device and inode, otherwise
/// by the absolute path with its folder resolved).
bool sameFile(const QString& a, const QString& b);
