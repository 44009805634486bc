#pragma once

#include "run/Context.h"
#include "store/RunRegister.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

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

/// Whether the outputs a delivering run recorded are the files now in place: the workbook, TEVRA.TXT
/// and (where it wrote one) the findings workbook each have the recorded SHA-256.
bool outputsDelivered(const store::RunRecord& run);

/// What a run's delivery must still agree with when it is recorded: the sent reports of its period
/// and the files of the reports kept as delivered.
struct DeliveryTerms {
    QDate from; ///< the run's period
    QDate to;
    qint64 revises = 0;    ///< the sent report the run revises (0: none)
    bool revision = false; ///< a run of a sent period goes on as its revision (--revision, or the operator's yes)
    QStringList outputs;   ///< the workbook and the findings workbook it puts in place
};

/// The register side of one report run: claims a report number for it and records how it ends.
class RunRegistration {
public:
    /// Asked about a run in progress that cannot be shown dead (another host): true takes it over.
    using TakeOver = std::function<bool(const store::RunRecord& other)>;

    explicit RunRegistration(const Context& ctx) : ctx_(ctx), register_(ctx.db) {}

    /// Settles the runs left unfinished by a process that is gone (a delivering run whose outputs
    /// are in place is finished, any other abandoned), refuses when a live run is in progress (one
    /// of another computer can be taken over; one of this computer never is), then reserves the
    /// report number (number()). Returns the refusal message, or nullopt when the number is
    /// reserved. Throws SqlError and ReportNumberError.
    std::optional<QString> claim(store::RunRecord record, const TakeOver& takeOver);

    /// Whether the report of `number` counts as delivered: finished, or delivering with its outputs
    /// in place (asked about the replacement a killed run left).
    bool delivered(qint64 number);

    /// After claim(), refused or not: clears what runs the register shows ended left behind, in the
    /// folders the runs claim() settled wrote to (of their workbook, TEVRA.TXT and findings
    /// workbook) and in `folders` (the new run's): a replacement it was killed in is rolled back
    /// unless its report was delivered, then its temporaries and journal go. The files of a run in
    /// progress are left alone, whichever computer runs it; files named by a process only go once
    /// the number is claimed (no run of another computer is then in progress) and that process of
    /// this computer is gone.
    void removeLeftovers(const QStringList& folders);

    bool claimed() const { return number_ > 0; }
    qint64 number() const { return number_; }

    /// Records the hashes of the outputs about to be put in place (state delivering). In the same
    /// transaction the register is read again (setDeliveryTerms): a report of the period marked sent meanwhile (other
    /// than the one the run revises) refuses a run that is no revision and becomes the report a
    /// revision revises; an output that is a file of a report kept as delivered refuses the run.
    /// Throws std::runtime_error naming the reason when it cannot or may not be recorded (then
    /// nothing may be put in place).
    void delivering(const QString& outputHashes, const QString& checksWorkbook);
    /// What delivering() holds the run to (by default nothing but its number).
    void setDeliveryTerms(DeliveryTerms terms) { terms_ = std::move(terms); }
    /// Records the end of a run whose outputs are in place (or that had none to write). Throws
    /// std::runtime_error naming the reason when it cannot.
    void finished(qint64 detailRows, qint64 reportRows);
    /// Records the failure; a register that cannot be written is left as it is (the next run
    /// finds the run dead and abandons it).
    void failed(const QString& message, qint64 detailRows);

private:
    /// Ends a run that cannot go on: finished when it was delivering and its outputs are in place,
    /// else abandoned. Returns the state it had meanwhile when it was neither (left alone).
    std::optional<QString> settle(const store::RunRecord& run, const QString& why);

    const Context& ctx_;
    store::RunRegister register_;
    RunIdentity self_ = thisProcess();
    qint64 number_ = 0;
    QList<store::RunRecord> settled_; ///< the dead runs the last claim() ended
    DeliveryTerms terms_;
};
