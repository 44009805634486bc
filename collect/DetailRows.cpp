#include "collect/DetailRows.h"

#include "rules/ReporterIdentity.h"
#include "rules/Rounding.h"
#include "collect/Unsectored.h"
#include "run/StepErrors.h"
#include "collect/HoldingsSelection.h"
#include "collect/HoldingsValuation.h"
#include "collect/PeriodFlows.h"
#include "run/ReferenceData.h"
#include "store/Query.h"
#include "store/SqlPieces.h"
#include "run/ReportNumber.h"
#include "store/WorkTableWriter.h"
#include "rules/ClientVariants.h"
#include "store/WorkTables.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <tuple>

QString FormCode(bool clientDomestic, bool issuerDomestic, bool marketDomestic) {
    if (clientDomestic == issuerDomestic && issuerDomestic == marketDomestic) return {};
    QString code;
    code += marketDomestic ? u'S' : u'T';
    code += issuerDomestic ? u'R' : u'N';
    code += clientDomestic ? u'R' : u'N';
    return code;
}

QString personGroup(const QString& sector) {
    for (const char* natural : {"S.14", "S.24", "S.15", "S.25"}) {
        if (sector.startsWith(QLatin1String(natural))) return QStringLiteral("F");
    }
    return QStringLiteral("P");
}

QString detailRowsDeleteStatement(qint64 idPor) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "DELETE FROM TEMP_TEVRA1 " << " WHERE " << reportNumberCondition(idPor);
    return s.text();
}

namespace {

/// The texts of the selection, each kept once: a selection of a large back office has hundreds of
/// thousands of rows but few distinct countries, sectors and ISINs.
class SelectionTexts {
public:
    SelectionTexts() { texts_.append(QString()); }
    /// The number of a text; a NULL stays apart from an empty text (0).
    qint32 add(const QString& text) {
        if (text.isNull()) return 0;
        const auto it = numbers_.constFind(text);
        if (it != numbers_.cend()) return it.value();
        texts_.append(text);
        numbers_.insert(text, static_cast<qint32>(texts_.size() - 1));
        return static_cast<qint32>(texts_.size() - 1);
    }
    const QString& operator[](qint32 number) const { return texts_[number]; }

private:
    QHash<QString, qint32> numbers_;
    QList<QString> texts_;
};

/// One row of the holdings and turnover selection, as the transfer reads it; its texts are
/// numbers in the selection's texts.
struct SelectionRow {
    qint32 clientId = 0;
    qint32 securityId = 0;
    qint32 contractId = 0;
    qint32 status = 0;       ///< SFSOS
    qint32 clientCountry = 0;
    qint32 sector = 0;       ///< SEKTORIZACIJA as stored
    qint32 issuerCountry = 0;
    qint32 isin = 0;
    qint32 marketCountry = 0; ///< SFDRZTRG
    double closingQuantity = 0; ///< KONCNO
};

const QString S = QStringLiteral("S");

/// Positions valued before their rows are written, in chunks: so many times a chunk's places.
constexpr int kPendingChunks = 10;

QString orDomestic(const QString& country) { return country.trimmed().isEmpty() ? S : country; }

/// The transfer of one run: the selection, its rows and the per-row look-ups and valuations.
class DetailTransfer {
public:
    DetailTransfer(const ReportRun& run, const Context& ctx)
        : ctx_(ctx), run_(run), writer_(ctx.db, QStringLiteral("TEMP_TEVRA1")), holdings_(run, ctx, &last_),
          flows_(run, ctx, &last_), chunk_(run.chunkPlaces) {}

    int run();
    int positions() const { return static_cast<int>(rows_.size()); }

private:
    /// A step text without counts (selection), or with the positions handled of all selected.
    void progress(const QString& text, bool counted = true) {
        if (counted)
            ctx_.op.showProgress(text, visited_, rows_.size());
        else
            ctx_.op.showProgress(text);
    }
    void select();
    bool sectorCheckStops();
    /// The form code of a row that is written, empty for a row left out.
    QString formCode(const SelectionRow& row);
    /// Values the pending positions (one statement per kind for each chunk of them, or one per
    /// position) and writes their rows in the selection's order.
    void writePending();
    /// Reads the values of the chunk's positions, and its clients' names, and empties it.
    void valueChunk();
    void writeRow(const SelectionRow& row, const QString& formCode);
    const QDateTime& writingTime();
    bool labelWithoutS(qint32 securityId);
    QString clientName(qint32 clientId);
    /// Names and registration numbers of the chunk's clients not read yet, by one statement.
    void readClientIdentities();
    QString clientRegistration(qint32 clientId);

    const Context& ctx_;
    const ReportRun& run_;
    QString last_; ///< the statement built last, shown when the run fails
    store::WorkTableWriter writer_;
    HoldingsValuation holdings_;
    PeriodFlows flows_;
    SelectionTexts texts_;
    QList<SelectionRow> rows_;
    /// A row waiting for its chunk's values: its form code and its place in the selection.
    struct Pending {
        const SelectionRow* row;
        QString formCode;
        int visited;
    };
    PositionKey positionOf(const SelectionRow& row) const {
        return {row.clientId, row.securityId, row.contractId, texts_[row.isin]};
    }

    PositionChunk chunk_;
    QList<Pending> pending_;
    int written_ = 0;
    qint64 stampSecond_ = -1;
    QDateTime stamp_;
    int visited_ = 0;                 ///< selection rows handled so far (progress)
    QList<qint32> unsectoredPersons_; ///< clients without a sector, for the question (ZOZE)
    QHash<qint32, bool> labels_;
    QHash<qint32, QString> names_;
    QHash<qint32, QString> registrations_;
};

int DetailTransfer::run() {
    showingStatementOnFailure(ctx_.op, [&] {
        // Rows a failed run left under this report number would be reported twice.
        store::Query remove(ctx_.db);
        last_ = detailRowsDeleteStatement(run_.number);
        remove.setSql(last_);
        remove.exec();
        last_ = detailRowsStatement(run_.number);
        writer_.open(last_);
        writer_.writeTogether(run_.rowsWrittenTogether());
    });
    try {
        select();
        if (run_.client().zozeRules && sectorCheckStops()) return -1;

        store::BatchScope batch(ctx_.db);
        for (const SelectionRow& row : std::as_const(rows_)) {
            ++visited_;
            const QString code = formCode(row);
            if (code.isEmpty()) {
                progress(QStringLiteral("V temp  ") + QString::number(written_));
                continue;
            }
            pending_.append({&row, code, visited_});
            if (run_.perRowStatements || pending_.size() >= kPendingChunks * run_.chunkPlaces) writePending();
        }
        writePending();
        try {
            writer_.flush();
        } catch (const std::exception&) {
            ctx_.op.showMessage(QStringLiteral("Napaka pri dodajanju v tabelo TEMP_TEVRA"));
            throw;
        }
    } catch (const std::exception& e) {
        writer_.flushAfterError();
        const auto* sqlError = dynamic_cast<const store::SqlError*>(&e);
        const QString statement = sqlError ? sqlError->statement() : last_;
        ctx_.op.showMessage(statement);
        ctx_.op.showFailedStatement(statement);
        throw;
    }
    writer_.close();
    ctx_.op.processEvents();
    return written_;
}

void DetailTransfer::select() {
    progress(QStringLiteral("Stanje+promet .."), false);
    last_ = holdingsSelectionStatement(run_.activities, run_.euroPeriod);
    ctx_.trace.write(QStringLiteral("_stanje.sql"), last_);
    store::Query Qdog(ctx_.db);
    Qdog.setSql(last_);
    Qdog.bindDate(QStringLiteral("DAN30"), run_.period.priorClose);
    Qdog.bindDate(QStringLiteral("DANDO"), run_.period.to);
    Qdog.open();
    progress(QStringLiteral("Polni temp "), false);
    rows_.clear();
    for (; !Qdog.eof(); Qdog.next()) {
        SelectionRow r;
        r.clientId = Qdog.integer(QStringLiteral("SFOSB"));
        r.securityId = Qdog.integer(QStringLiteral("SFVP"));
        r.contractId = Qdog.integer(QStringLiteral("IDPOG"));
        r.status = texts_.add(Qdog.text(QStringLiteral("SFSOS")));
        r.clientCountry = texts_.add(Qdog.text(QStringLiteral("DSTRANKE")));
        r.sector = texts_.add(Qdog.text(QStringLiteral("SEKTORIZACIJA")));
        r.issuerCountry = texts_.add(Qdog.text(QStringLiteral("DIZDAJATELJA")));
        r.isin = texts_.add(Qdog.text(QStringLiteral("ISIN")));
        r.marketCountry = texts_.add(Qdog.text(QStringLiteral("SFDRZTRG")));
        r.closingQuantity = Qdog.number(QStringLiteral("KONCNO"));
        rows_.append(r);
    }
    Qdog.close();
}

bool DetailTransfer::sectorCheckStops() {
    for (const SelectionRow& row : std::as_const(rows_)) {
        if (!NormaliseSector(texts_[row.sector]).trimmed().isEmpty()) continue;
        if (unsectoredPersons_.contains(row.clientId)) continue;
        if (unsectoredPersons_.size() >= kMaxUnsectoredPersons) continue;
        unsectoredPersons_.append(row.clientId);
    }
    if (unsectoredPersons_.isEmpty()) return false;
    return askAboutUnsectoredClients(run_, ctx_, unsectoredPersons_) > 0;
}

bool DetailTransfer::labelWithoutS(qint32 securityId) {
    const auto it = labels_.constFind(securityId);
    if (it != labels_.cend()) return it.value();
    const bool result = isReportedSecurity(ctx_, securityId);
    labels_.insert(securityId, result);
    return result;
}

QString DetailTransfer::clientName(qint32 clientId) {
    auto it = names_.constFind(clientId);
    if (it == names_.cend()) it = names_.insert(clientId, personName(ctx_, clientId));
    return it.value();
}

void DetailTransfer::readClientIdentities() {
    QList<qint32> unread;
    for (const qint32 client : chunk_.clients())
        if (!names_.contains(client) || !registrations_.contains(client)) unread.append(client);
    if (unread.isEmpty()) return;
    last_ = personIdentityStatement(run_.chunkPlaces);
    const QHash<qint32, PersonIdentity> identities = personIdentities(ctx_, unread, run_.chunkPlaces);
    for (auto it = identities.cbegin(); it != identities.cend(); ++it) {
        names_.insert(it.key(), it->name);
        registrations_.insert(it.key(), it->registration);
    }
}

QString DetailTransfer::clientRegistration(qint32 clientId) {
    auto it = registrations_.constFind(clientId);
    if (it == registrations_.cend()) it = registrations_.insert(clientId, personRegistrationNumber(ctx_, clientId));
    return it.value();
}

void DetailTransfer::valueChunk() {
    holdings_.prepare(chunk_);
    flows_.prepare(chunk_);
    if (!run_.perRowStatements) readClientIdentities();
    chunk_.clear();
}

void DetailTransfer::writePending() {
    if (pending_.isEmpty()) return;
    try {
        // The chunks are made of the pending positions in the order of their securities and
        // contracts: a chunk then names few securities, and an engine that walks an index of the
        // deals or holdings by security and contract walks it for few pairs that hold nothing.
        // The values do not depend on the chunk a position is read in.
        QList<qsizetype> order(pending_.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const SelectionRow& x = *pending_[a].row;
            const SelectionRow& y = *pending_[b].row;
            return std::tie(x.securityId, x.contractId) < std::tie(y.securityId, y.contractId);
        });
        for (const qsizetype i : std::as_const(order)) {
            const PositionKey position = positionOf(*pending_[i].row);
            if (!chunk_.add(position)) {
                valueChunk();
                chunk_.add(position);
            }
        }
        valueChunk();
    } catch (const std::exception&) {
        // As when the statement of one row fails: the rows being filled are not written.
        ctx_.op.showMessage(QStringLiteral("Napaka pri dodajanju v tabelo TEMP_TEVRA"));
        throw;
    }
    for (const Pending& p : std::as_const(pending_)) {
        visited_ = p.visited;
        writeRow(*p.row, p.formCode);
        progress(QStringLiteral("V temp  ") + QString::number(written_));
    }
    pending_.clear();
    holdings_.forget();
    flows_.forget();
    // The next positions read their clients' names anew: a run holds no more of them than its
    // pending positions'.
    if (!run_.perRowStatements) {
        names_.clear();
        registrations_.clear();
    }
}

QString DetailTransfer::formCode(const SelectionRow& row) {
    const bool veruvi = run_.client().veruviFilter;
    QString classificationMarket = orDomestic(texts_[row.marketCountry]);
    if (veruvi) {
        classificationMarket =
            texts_[row.isin].trimmed().left(2).toUpper() == QLatin1String("SI") ? S : QStringLiteral("T");
        if (texts_[row.status] == QLatin1String("V")) classificationMarket = S;
    }
    const QString code = FormCode(orDomestic(texts_[row.clientCountry]) == S, texts_[row.issuerCountry] == S,
                                  classificationMarket == S);
    if (code.isEmpty()) return {};

    if (run_.euroPeriod && !run_.client().zozeRules && !labelWithoutS(row.securityId))
        return {};
    if (veruvi && !countsUnderVeruviFilter(texts_[row.status], row.contractId)) return {};
    return code;
}

/// The time a row is written, to the second DATUM keeps: the local time (a look-up of the time
/// zone) is worked out only when the second changes, not for every row.
const QDateTime& DetailTransfer::writingTime() {
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != stampSecond_) {
        stampSecond_ = second;
        stamp_ = QDateTime::fromSecsSinceEpoch(second);
    }
    return stamp_;
}

void DetailTransfer::writeRow(const SelectionRow& row, const QString& formCode) {
    try {
        ++written_;
        writer_.append();
        const QString sector = NormaliseSector(texts_[row.sector]);
        const QString group = personGroup(sector);
        const QString clientCountry = orDomestic(texts_[row.clientCountry]);
        writer_.set(QStringLiteral("CTRL"), written_);
        writer_.set(QStringLiteral("DATUM"), writingTime());
        writer_.set(QStringLiteral("IDPOR"), run_.number);
        writer_.set(QStringLiteral("SFOSB"), row.clientId);
        writer_.set(QStringLiteral("SFVP"), row.securityId);
        writer_.set(QStringLiteral("SFSOS"), group);
        writer_.set(QStringLiteral("OBLIKA"), formCode);
        writer_.set(QStringLiteral("K11"), run_.period.code);
        writer_.set(QStringLiteral("K12"), run_.reference.reporterRegistration);
        writer_.set(QStringLiteral("K13"), row.clientId == 2 ? QStringLiteral("1") : QStringLiteral("2"));
        writer_.set(QStringLiteral("K14"), formCode);
        writer_.set(QStringLiteral("K15"), clientCountry);
        writer_.set(QStringLiteral("K16"), group == QLatin1String("F") ? sector : NormaliseSector(clientName(row.clientId)));
        QString registration;
        if (clientCountry == S && group != QLatin1String("F")) {
            registration = clientRegistration(row.clientId);
            if (run_.client().shortRegistrationNumbers) registration = registration.trimmed().left(7);
        }
        writer_.set(QStringLiteral("K17"), registration);
        writer_.set(QStringLiteral("K21"), texts_[row.issuerCountry]);
        writer_.set(QStringLiteral("K25"), texts_[row.isin]);
        writer_.set(QStringLiteral("K311"), row.closingQuantity);
        writer_.set(QStringLiteral("K313"), orDomestic(texts_[row.marketCountry]));
        writer_.set(QStringLiteral("SEKTORIZACIJA"), sector);

        const PositionKey position = positionOf(row);
        const QString n = QString::number(visited_);
        const QString t = QString::number(rows_.size());
        const QString of = QStringLiteral(" / ") + t;
        HoldingValues holding;
        FlowValues flow;
        progress(QStringLiteral("3.1  ") + n + QStringLiteral("-/-") + t);
        holdings_.opening(position, holding);
        progress(QStringLiteral("3.2  ") + n + of);
        flows_.issuePurchases(position, flow);
        progress(QStringLiteral("3.3  ") + n + of);
        flows_.maturities(position, flow);
        progress(QStringLiteral("3.4  ") + n + of);
        flows_.purchases(position, flow);
        progress(QStringLiteral("3.5  ") + n + of);
        flows_.sales(position, flow);
        progress(QStringLiteral("3.7  ") + n + of);
        holdings_.closing(position, holding);

        writer_.set(QStringLiteral("K31"), holding.openingValue);
        writer_.set(QStringLiteral("K32"), flow.issuePurchases);
        writer_.set(QStringLiteral("K33"), flow.maturities);
        writer_.set(QStringLiteral("K34"), flow.purchases);
        writer_.set(QStringLiteral("K35"), flow.sales);
        writer_.set(QStringLiteral("K37"), holding.closingValue);
        writer_.set(QStringLiteral("K39"), flow.commission);
        writer_.set(QStringLiteral("K310"), holding.accruedInterest);
        writer_.set(QStringLiteral("ZACLOT"), holding.openingQuantity);
        writer_.post();
    } catch (const std::exception&) {
        writer_.cancel();
        ctx_.op.showMessage(QStringLiteral("Napaka pri dodajanju v tabelo TEMP_TEVRA"));
        throw;
    }
}

} // namespace

// Old name: PolniTemp.
int collectDetailRows(const ReportRun& run, const Context& ctx, int* positions) {
    DetailTransfer transfer(run, ctx);
    const int written = transfer.run();
    if (positions) *positions = transfer.positions();
    return written;
}
