#pragma once

#include "run/Context.h"
#include "store/RunRegister.h"

#include <QString>
#include <functional>
#include <optional>

/// Who this process is, as the register records it.
struct RunIdentity {
    QString user;
    QString host;
    qint64 process = 0;
};
RunIdentity thisProcess();

/// Whether the process of a registered run is known to be gone: it ran on this host and no
/// process of that number exists any more (or it is this very process, which runs one report at a time).
bool runProcessGone(const store::RunRecord& run, const RunIdentity& self);

/// The message for a run refused because another one is in progress on the same database.
QString runInProgressMessage(const store::RunRecord& other);

/// The register side of one report run: claims a report number for it and records how it ends.
class RunRegistration {
public:
    /// Asked about a run in progress that cannot be shown dead (another host): true takes it over.
    using TakeOver = std::function<bool(const store::RunRecord& other)>;

    explicit RunRegistration(const Context& ctx) : ctx_(ctx), register_(ctx.db) {}

    /// Abandons the dead runs left running, refuses when a live run is in progress (unless taken
    /// over), then reserves the report number (number()). Returns the refusal message,
    /// or nullopt when the number is reserved. Throws SqlError and ReportNumberError.
    std::optional<QString> claim(store::RunRecord record, const TakeOver& takeOver);

    bool claimed() const { return number_ > 0; }
    qint64 number() const { return number_; }

    void finished(qint64 detailRows, qint64 reportRows);
    /// Records the failure; a register that cannot be written is left as it is (the next run
    /// finds the run dead and abandons it).
    void failed(const QString& message, qint64 detailRows);

private:
    const Context& ctx_;
    store::RunRegister register_;
    RunIdentity self_ = thisProcess();
    qint64 number_ = 0;
};
