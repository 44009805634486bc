/*
 * Fills in the remaining fields of every report row of a run: issuer and security data, income,
 * the direct-investment mark, country codes and the balance. readRows loads all report rows into
 * memory first. completeReportRows then walks them in chunks that RowChunk bounds by the key-list
 * size. For each chunk, readIssuers fetches the issuers and IncomeFields::prepare reads the
 * chunk's income, dividends and marks before any of its rows is edited and posted through a
 * WorkTableWriter opened on the same report rows. With per-row statements a chunk holds at most
 * one row; on any error the rows already posted are flushed, a message is shown and the error is
 * passed on.
 */
#include "aggregate/CompletionStatements.h"
#include "base/SharedTexts.h"
#include "aggregate/GroupingStatements.h"
#include "aggregate/IncomeFields.h"
#include "rules/ReportGroups.h"
#include "aggregate/ReportSteps.h"
#include "rules/ReporterIdentity.h"
#include "rules/Rounding.h"
#include "run/ReferenceData.h"
#include "store/KeyList.h"
#include "store/Query.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

#include <cmath>
#include <vector>

namespace {

/// What completion reads of a report row before writing any field.
struct VisitedRow {
    QVariant rowIdentity; ///< the engine's identity of the row, by which it is written back
    IncomeRowKeys keys;
    QString k14;
    QString k21;
    // The amounts combined into field K36 as K37 − K31 − K32 + K33 − K34 + K35.
    double k31 = 0, k32 = 0, k33 = 0, k34 = 0, k35 = 0, k37 = 0;
};

/// Issuer and security values of one security; empty texts and zeros when it is unknown.
struct IssuerValues {
    QString name;
    QString registrationNumber;
    QString sector;
    // Kept as read under the client's zozeRules, otherwise passed through withoutSuffixS.
    QString mark;
    // Cut to its first 6 characters when the client has longSecurityType, otherwise to 2.
    QString type;
    double issuedQuantity = 0;
    QString nominalCurrency;
    double nominalValue = 0;
};

/// The nominal value as field 2.10. reports it: whole, halves to even, at least 1.
double nominalValueField(double nominal) {
    // Examples: 2.5 gives 2, 3.5 gives 4, 0.4 gives 0 and so 1; a zero or negative nominal, as for
    // an unknown security, also gives 1.
    const double whole = std::nearbyint(nominal);
    return whole < 1 ? 1 : whole;
}

/// Field 2.3.: the issuer's registration number for a home issuer in a form held at home.
QString issuerRegistrationField(const CountryTable& countries, const QString& k21Written, const QString& k14,
                                const QString& registrationNumber) {
    // The check uses the already abbreviated K21 and compares only its first three characters.
    const bool homeIssuer = countryAbbreviation(countries, k21Written).left(3) == QLatin1String("SVN");
    // Rows of the forms TNR, SNR and SNN get an empty field even when the issuer is a home issuer.
    const bool foreignForm = k14 == QLatin1String("TNR") || k14 == QLatin1String("SNR") || k14 == QLatin1String("SNN");
    return homeIssuer && !foreignForm ? registrationNumber : QString();
}

// Reads every report row of the run with the engine's row identity, so the rows can later be
// edited while this query is no longer open; texts pass through SharedTexts::share.
std::vector<VisitedRow> readRows(const ReportRun& run, const Context& ctx) {
    std::vector<VisitedRow> rows;
    store::Query q(ctx.db);
    q.setSql(completion::reportRows(run.number, rowIdentityColumn(ctx.db)));
    SharedTexts texts;
    auto text = [&](const QString& column) { return texts.share(q.text(column)); };
    for (q.open(); !q.eof(); q.next()) {
        VisitedRow r;
        r.rowIdentity = q.value(QStringLiteral("ROW_IDENTITY"));
        r.keys.sfvp = q.integer(QStringLiteral("SFVP"));
        r.keys.sfosb = q.integer(QStringLiteral("SFOSB"));
        r.keys.sektorizacija = text(QStringLiteral("SEKTORIZACIJA"));
        // The sector text alone decides whether the row is a sector-group row, whose income is
        // summed over its sector's clients rather than one client.
        r.keys.sectorGroup = isSectorGroupSector(r.keys.sektorizacija);
        r.keys.oblika = text(QStringLiteral("OBLIKA"));
        r.keys.k15 = text(QStringLiteral("K15"));
        r.keys.k16 = text(QStringLiteral("K16"));
        r.keys.k313 = text(QStringLiteral("K313"));
        r.keys.k25 = text(QStringLiteral("K25"));
        r.k14 = text(QStringLiteral("K14"));
        r.k21 = text(QStringLiteral("K21"));
        r.k31 = q.number(QStringLiteral("K31"));
        r.k32 = q.number(QStringLiteral("K32"));
        r.k33 = q.number(QStringLiteral("K33"));
        r.k34 = q.number(QStringLiteral("K34"));
        r.k35 = q.number(QStringLiteral("K35"));
        r.k37 = q.number(QStringLiteral("K37"));
        rows.push_back(std::move(r));
    }
    q.close();
    return rows;
}

// Takes the issuer values from the row `q` is positioned on; the caller must have opened `q` and
// not be at its end.
IssuerValues issuerValues(const ReportRun& run, const store::Query& q) {
    IssuerValues v;
    v.name = q.text(QStringLiteral("NZV"));
    v.registrationNumber = q.text(QStringLiteral("MTS"));
    v.sector = q.text(QStringLiteral("SEKTOR_IZDAJATELJA")).left(7);
    const QString mark = q.text(QStringLiteral("OZNAKA_PAPIRJA"));
    v.mark = run.client().zozeRules ? mark : withoutSuffixS(mark);
    v.type = q.text(QStringLiteral("VRSTA_PAPIRJA")).left(run.client().longSecurityType ? 6 : 2);
    v.issuedQuantity = q.number(QStringLiteral("IZDANIH_LOTOV"));
    v.nominalCurrency = q.text(QStringLiteral("VALUTA_NOMINALE"));
    v.nominalValue = q.number(QStringLiteral("NOMINALNA_VREDNOST"));
    return v;
}

/// The issuer of one security (per-row statements), or of every security of `securities` by one statement.
QHash<qint32, IssuerValues> readIssuers(const ReportRun& run, const Context& ctx, store::Query& q,
                                        const QList<qint32>& securities) {
    // Places of 0 selects the single-security statement with :SFVP, which needs `securities`
    // non-empty because first() is read.
    const int places = run.perRowStatements ? 0 : run.chunkPlaces;
    const QString statement = completion::issuerStatement(places);
    QHash<qint32, IssuerValues> issuers;
    try {
        q.setSql(statement);
        if (places) store::KeyList(QStringLiteral("SFVP"), places).bind(q, securities);
        else q.bindInt(QStringLiteral("SFVP"), securities.first());
        QList<qint32> several;
        for (q.open(); !q.eof(); q.next()) {
            // In the single-security statement the row carries no KEY_SFVP, so the one security
            // asked for is assumed.
            const qint32 security = places ? q.integer(QStringLiteral("KEY_SFVP")) : securities.first();
            // Only the first issuer row of a security is kept from the key-list statement; any
            // later one marks the security for a rerun.
            if (issuers.contains(security)) several.append(security);
            else issuers.insert(security, issuerValues(run, q));
            // The single-security statement takes only its first row.
            if (!places) break;
        }
        q.close();
        // A security with several issuer rows: the per-row statement takes whichever the engine
        // gives first, so the security's own statement decides.
        if (!several.isEmpty()) {
            // The copy turns on per-row statements so the recursive call uses places 0, reads the
            // security's own first row and overwrites the chunk's value. Example: securities {7,
            // 9} where 9 has two issuer rows gives several = {9}, and 9 is read again alone.
            ReportRun perRow = run;
            perRow.perRowStatements = true;
            for (const qint32 security : std::as_const(several))
                issuers.insert(security, readIssuers(perRow, ctx, q, {security}).value(security));
        }
    } catch (const std::exception&) {
        ctx.op.showMessage(QStringLiteral("Napaka pri branju SFVP!") + QChar(13) + statement);
        // The rethrow lets completeReportRows flush the rows already posted and show its own
        // message too.
        throw;
    }
    return issuers;
}

/// Report rows completed together: their securities, the clients of their client-group rows and
/// the securities of their sector-group rows.
class RowChunk {
public:
    // `places_` caps both the security list and the client list, since each becomes a key list of
    // that many parameters.
    explicit RowChunk(int places) : places_(places) {}
    /// False (and nothing added) when the row's security or client would pass the places.
    bool add(const VisitedRow& row) {
        const bool newSecurity = !securities.contains(row.keys.sfvp);
        const bool newClient = !row.keys.sectorGroup && !clients.contains(row.keys.sfosb);
        // A row that brings neither a new security nor a new client always fits. Example: places 2
        // with securities {5, 6}: a row of security 5 and a known client is added; a row of
        // security 8 is refused and closes the chunk.
        if ((newSecurity && securities.size() >= places_) || (newClient && clients.size() >= places_)) return false;
        if (newSecurity) securities.append(row.keys.sfvp);
        if (newClient) clients.append(row.keys.sfosb);
        // Sector-group rows add no client, because their income is read row by row; their
        // securities are listed here so prepare can read the security lists it needs for them.
        if (row.keys.sectorGroup && !sectorSecurities.contains(row.keys.sfvp)) sectorSecurities.append(row.keys.sfvp);
        return true;
    }
    QList<qint32> securities;
    QList<qint32> clients;
    QList<qint32> sectorSecurities; ///< a part of `securities`

private:
    int places_;
};

} // namespace

// Old name: PolniOstalaPolja.
int completeReportRows(const ReportRun& run, const Context& ctx) {
    // Returns the number of rows edited and posted.
    const CountryTable& countries = run.reference.countries;
    Operator& op = ctx.op;
    op.showProgress(QStringLiteral("Ostala polja .."));

    store::BatchScope batch(ctx.db);
    IncomeFields incomeFields(run, ctx);
    int completed = 0;
    store::WorkTableWriter target(ctx.db, QStringLiteral("TEMP_TEVRA"));
    try {
        // All rows are read before the writer opens on the same report rows, so no reading query
        // stays open while they are edited.
        const std::vector<VisitedRow> rows = readRows(run, ctx);
        const QString total = QString::number(rows.size());
        target.open(grouping::reportRows(run.number));
        target.writeTogether(run.rowsWrittenTogether());
        store::Query issuerQuery(ctx.db);
        auto progress = [&](const QString& text) { op.showProgress(text, completed, qint64(rows.size())); };
        // The rows of a chunk at once: their issuers, income and marks read first, one statement
        // per kind; with the per-row statements, each row by its own.
        for (size_t next = 0; next < rows.size();) {
            RowChunk chunk(run.chunkPlaces);
            size_t end = next;
            while (end < rows.size() && !(run.perRowStatements && end > next) && chunk.add(rows[end])) ++end;
            const QHash<qint32, IssuerValues> issuers = readIssuers(run, ctx, issuerQuery, chunk.securities);
            // Must come before income() and directInvestmentMark() of the chunk's rows, which read
            // the values prepared here.
            incomeFields.prepare(chunk.securities, chunk.clients, chunk.sectorSecurities);
            for (; next < end; ++next) {
                const VisitedRow& row = rows[next];
                const QString counts = QString::number(completed) + QStringLiteral(" / ") + total;
                // A security missing from the look-up gives empty texts and zeros, so K210 then
                // becomes 1.
                const IssuerValues issuer = issuers.value(row.keys.sfvp);
                progress(QStringLiteral("3.8  ") + counts);
                const double income = incomeFields.income(row.keys);
                progress(QStringLiteral("3.12  ") + counts);
                const double mark = incomeFields.directInvestmentMark(row.keys);
                progress(QStringLiteral("3.14  ") + counts);
                progress(QStringLiteral("1.8  ") + counts);

                target.edit(row.rowIdentity);
                target.set(QStringLiteral("K15"), countryAbbreviation(countries, row.keys.k15));
                // The abbreviated K21 is both written and used for the home-issuer test of K23.
                const QString k21 = countryAbbreviation(countries, row.k21);
                target.set(QStringLiteral("K21"), k21);
                target.set(QStringLiteral("K22"), issuer.name);
                target.set(QStringLiteral("K23"), issuerRegistrationField(countries, k21, row.k14, issuer.registrationNumber));
                target.set(QStringLiteral("K24"), NormaliseSector(issuer.sector));
                target.set(QStringLiteral("K26"), issuer.mark);
                target.set(QStringLiteral("K27"), issuer.type);
                target.set(QStringLiteral("K28"), issuer.issuedQuantity);
                target.set(QStringLiteral("K29"), issuer.nominalCurrency);
                target.set(QStringLiteral("K210"), nominalValueField(issuer.nominalValue));
                // K314 receives the same nominal currency as K29.
                target.set(QStringLiteral("K314"), issuer.nominalCurrency);
                target.set(QStringLiteral("K38"), ScaleToThousands(run.euroPeriod, income));
                target.set(QStringLiteral("K312"), mark);
                target.set(QStringLiteral("K18"), NormaliseSector(row.keys.sektorizacija));
                // Summed in long double before narrowing. Example: K37 100, K31 30, K32 10, K33 5,
                // K34 20, K35 2 gives 47.
                const long double balance = static_cast<long double>(row.k37) - row.k31 - row.k32 + row.k33 - row.k34 + row.k35;
                target.set(QStringLiteral("K36"), static_cast<double>(balance));
                // Example: " S.1411" gives the head "S.14". K16 is overwritten with the normalised
                // sector only when the head is a sector-group sector other than S.13.
                const QString head = row.keys.sektorizacija.trimmed().left(4);
                if (isSectorGroupSector(head) && head != QLatin1String("S.13"))
                    target.set(QStringLiteral("K16"), NormaliseSector(row.keys.sektorizacija));
                target.post();

                ++completed;
                progress(QStringLiteral("Polja: ") + QString::number(completed) + QStringLiteral(" / ") + total);
            }
        }
        // Writes the rows the writer still holds after being asked to write them together.
        target.flush();
    } catch (const std::exception&) {
        target.flushAfterError();
        // Shows the statement IncomeFields ran last, whichever step threw.
        op.showMessage(QStringLiteral("Napaka pri azuriranju ostalih polj!") + QChar(13) + incomeFields.lastStatement());
        throw;
    }
    return completed;
}
