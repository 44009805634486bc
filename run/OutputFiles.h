#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// Files a run writes beside their targets until they are complete: short hidden names
/// (".tevra-<process>-XXXXXX") that stay within any file-name limit, whatever the target's name.
/// Returns the new file's path, or nullopt with `reason` set.
std::optional<QString> createTemporaryBeside(const QString& target, QString* reason);

/// Clears what outputs of a process that is gone (or of this process, which starts a new output
/// only after the last one ended) left in `folders`: a replacement it was killed in the middle of
/// is rolled back first (every target gets its previous content again, so the outputs stay
/// together), then its temporary files are removed.
void removeStaleTemporaries(const QStringList& folders);

/// One finished temporary file and the file it becomes.
struct Replacement {
    QString temporary;
    QString target;
};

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
