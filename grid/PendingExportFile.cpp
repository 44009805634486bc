#include "grid/PendingExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

QString PendingExportFile::begin(const QString& target, const QString& suffix, QString* reason) {
    discard();
    const QByteArray suffixBytes = QFile::encodeName(suffix);
    QByteArray pattern = QFile::encodeName(QFileInfo(target).absolutePath() + QStringLiteral("/.tevra-") +
                                           QString::number(::getpid()) + QStringLiteral("-XXXXXX")) +
                         suffixBytes;
    const int fd = ::mkstemps(pattern.data(), int(suffixBytes.size()));
    if (fd < 0) {
        if (reason) *reason = systemReason(errno);
        return {};
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    temporary_ = QFile::decodeName(pattern);
    target_ = target;
    return temporary_;
}

bool PendingExportFile::commit(QString* reason) {
    if (!active()) return true;
    const QByteArray temporary = QFile::encodeName(temporary_);
    const int fd = ::open(temporary.constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int syncError = errno;
    if (fd >= 0) ::close(fd);
    if (!synced || std::rename(temporary.constData(), QFile::encodeName(target_).constData()) != 0) {
        if (reason) *reason = target_ + QStringLiteral(": ") + systemReason(synced ? errno : syncError);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void PendingExportFile::discard() {
    if (!active()) return;
    ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}
