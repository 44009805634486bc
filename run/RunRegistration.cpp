#include "run/RunRegistration.h"

#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

RunIdentity thisProcess() {
    RunIdentity id;
    if (const passwd* pw = ::getpwuid(::getuid())) id.user = QString::fromLocal8Bit(pw->pw_name);
    if (id.user.isEmpty()) id.user = qEnvironmentVariable("USER");
    id.host = QSysInfo::machineHostName();
    id.process = static_cast<qint64>(::getpid());
    return id;
}

bool runProcessGone(const store::RunRecord& run, const RunIdentity& self) {
    if (run.host != self.host) return false;
    if (run.process == self.process) return true;
    if (run.process <= 0 || run.process > 0x7fffffff) return true;
    return ::kill(static_cast<pid_t>(run.process), 0) != 0 && errno == ESRCH;
}

QString runInProgressMessage(const store::RunRecord& other) {
    return QStringLiteral("Poročilo št. %1 že izdeluje %2 na računalniku %3 (proces %4) od %5; počakajte, da se "
                          "konča.")
        .arg(other.number)
        .arg(other.user, other.host)
        .arg(other.process)
        .arg(other.started.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

std::optional<QString> RunRegistration::claim(store::RunRecord record, const TakeOver& takeOver) {
    store::ensureRunRegister(ctx_.db);
    for (const store::RunRecord& other : register_.running()) {
        if (runProcessGone(other, self_)) {
            register_.abandon(other.number, QStringLiteral("the process ended without finishing the run"));
        } else if (takeOver && takeOver(other)) {
            register_.abandon(other.number, QStringLiteral("taken over by %1 on %2").arg(self_.user, self_.host));
        } else {
            return runInProgressMessage(other);
        }
    }
    record.user = self_.user;
    record.host = self_.host;
    record.process = self_.process;
    record.started = QDateTime::currentDateTime();
    const qint64 number = register_.reserve(record);
    // Two runs that both found the way free: the one with the lower number goes on, the other
    // withdraws before it has written anything.
    for (const store::RunRecord& other : register_.running()) {
        if (other.number >= number) break;
        if (runProcessGone(other, self_)) continue;
        register_.release(number);
        return runInProgressMessage(other);
    }
    number_ = number;
    return std::nullopt;
}

void RunRegistration::finished(qint64 detailRows, qint64 reportRows) {
    if (!claimed()) return;
    register_.markFinished(number_, detailRows, reportRows);
}

void RunRegistration::failed(const QString& message, qint64 detailRows) {
    if (!claimed()) return;
    try {
        register_.markFailed(number_, message, detailRows, -1);
    } catch (const std::exception&) {
        // The register cannot be written now (connection lost, database read-only).
    }
}
