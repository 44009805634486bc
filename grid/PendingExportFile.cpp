/*
 * Writes an export under a hidden file beside its target and, on commit, flushes that file and
 * puts it in place of the target. An empty temporary path means nothing is pending, and begin
 * discards any earlier pending file first.
 */
#include "grid/PendingExportFile.h"

#include "base/SystemFiles.h"

#include <QFileInfo>

QString PendingExportFile::begin(const QString& target, const QString& suffix, QString* reason) {
    discard();
    const auto temporary = createHiddenFile(QFileInfo(target).absolutePath(), suffix, reason);
    if (!temporary) return {};
    temporary_ = *temporary;
    target_ = target;
    return temporary_;
}

bool PendingExportFile::commit(QString* reason) {
    if (!active()) return true;
    auto failure = flushFile(temporary_);
    if (!failure) failure = replaceFile(temporary_, target_);
    if (failure) {
        if (reason) *reason = target_ + QStringLiteral(": ") + *failure;
        discard();
        return false;
    }
    // Only the path is cleared, because after a successful replace no hidden file is left to
    // remove.
    temporary_.clear();
    return true;
}

void PendingExportFile::discard() {
    if (!active()) return;
    removeFile(temporary_);
    temporary_.clear();
}
