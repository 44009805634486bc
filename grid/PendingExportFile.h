#pragma once

#include <QString>

/// An export file written under a short hidden name beside the file it replaces, and put in place
/// only when finished: an export that fails leaves the previous file as it was.
class PendingExportFile {
public:
    PendingExportFile() = default;
    ~PendingExportFile() { discard(); }
    PendingExportFile(const PendingExportFile&) = delete;
    PendingExportFile& operator=(const PendingExportFile&) = delete;

    /// Creates the hidden file (its name ends in `suffix`) in the folder of `target` and returns its
    /// path; empty with `reason` set when the folder takes no new file.
    QString begin(const QString& target, const QString& suffix, QString* reason);
    /// Flushes the finished file to disk and puts it in place of the target in one step.
    bool commit(QString* reason);
    /// Removes the hidden file (nothing happens to the target).
    void discard();

    bool active() const { return !temporary_.isEmpty(); }
    const QString& target() const { return target_; }

private:
    QString temporary_;
    QString target_;
};
