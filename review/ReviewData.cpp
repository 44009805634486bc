#include "review/ReviewData.h"

#include "run/StepErrors.h"
#include "run/ReferenceData.h"
#include "store/Query.h"
#include "run/ReportNumber.h"
#include "store/RunRegister.h"
#include "store/SqlPieces.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

namespace {

QString clientStatement() {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT " << " O.NZV NAZIV_STRANKE" << ", O.IME IME_STRANKE" << ", O.SEKTORIZACIJA SEKTORIZACIJA "
      << " FROM OSB O" << " WHERE O.SFOSB = :SFOSB ";
    return s.text();
}

QString securityStatement() {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT KRT FROM SFVP " << " WHERE SFVP = :SFVP ";
    return s.text();
}

QString openingLotStatement(const QString& sfdjvList) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT  Z.LOT0 LOT FROM VPSHST Z "
      << ", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE KTC.DAN <= "
         ":DAN30  AND KTC.SFVP=:SFVP)   ) K   "
      << ", POG P " << " WHERE Z.SFVP=:SFVP " << " AND Z.IDPOG=P.IDPOG " << " AND P.SFOSB=:SFOSB "
      << " AND Z.DAN = :DAN30 " << " AND Z.SFDJV IN (" << sfdjvList << ")  " << " AND Z.SFVP=K.SFVP";
    return s.text();
}

QString closingLotStatement(const QString& sfdjvList) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT Z.LOT0 LOT  FROM VPSHST Z "
      << ", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE KTC.DAN <= "
         ":DATUMDO  AND KTC.SFVP=:SFVP)   ) K   "
      << ", POG P " << " WHERE Z.SFVP=:SFVP " << " AND Z.IDPOG=P.IDPOG " << " AND P.SFOSB=:SFOSB "
      << " AND Z.DAN = :DATUMDO " << " AND Z.SFDJV IN (" << sfdjvList << ")  " << " AND Z.SFVP=K.SFVP ";
    return s.text();
}

struct DetailKey {
    QVariant rowIdentity; ///< the engine's identity of the detail row, by which it is written back
    qint32 sfvp;
    qint32 sfosb;
    QString k15;
};

} // namespace

QString ReviewData::displayStatement(qint64 reportNumber) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT   " << " P.IDPOR " << ",P.DATUM " << ",P.K31 ZACETNO_STANJE" << ",P.K32 IZDAJA" << ",P.K34 NAKUP"
      << ",P.K35 PRODAJA" << ",P.K37 KONCNO_STANJE" << ",P.K38 LOT_KONCNO_STANJE" << ",P.K310 LOT_ZACETNO_STANJE"
      << ",P.K39 PROVIZIJA" << ",P.SFVP SFVP" << ",P.SFSOS SFSOS" << ", DRZ.KRT DRZAVA " << ",P.SFOSB SFOSB"
      << ",P.K16 NAZIV_STRANKE" << ",P.K14 K14" << ",P.K15 K15" << ",P.K26 KRTVP " << ",P.SEKTORIZACIJA SEKTORIZACIJA"
      << " FROM TEMP_TEVRA1 P, DRZ DRZ  " << " WHERE " << reportNumberCondition(reportNumber)
      << " AND P.K15=DRZ.SFDRZ " << " AND (P.K38<>0  OR P.K37<>0 OR P.K31<>0 OR P.K32<>0 or P.K35<>0 or P.K34<>0)  ";
    return s.text();
}

qint64 ReviewData::lastReportNumber() {
    qint64 reportNumber = 1;
    store::Query query(ctx_.db);
    showingStatementOnFailure(ctx_.op, [&] {
        query.setSql(QStringLiteral("SELECT MAX(IDPOR) IDPOR FROM TEMP_TEVRA1"));
        query.open();
        if (!query.eof()) reportNumber = query.bigInteger(QStringLiteral("IDPOR"));
    });
    return reportNumber;
}

std::optional<ShownReport> ReviewData::lastFinishedReport() {
    store::RunRegister runs(ctx_.db);
    // The newest runs first; a few failed runs after the last finished one are usual, hundreds are not.
    for (const store::RunRecord& run : runs.list(500)) {
        if (!store::runstate::complete(run.state) || run.reportRows == 0) continue;
        ShownReport report;
        report.number = run.number;
        report.from = run.periodFrom;
        report.to = run.periodTo;
        report.sfdjvList = run.activities;
        report.finishedAt = run.ended;
        report.finished = true;
        return report;
    }
    return std::nullopt;
}

bool ReviewData::unfinishedRun(qint64 number) {
    const std::optional<store::RunRecord> run = store::RunRegister(ctx_.db).find(number);
    return run && !store::runstate::complete(run->state) && run->state != store::runstate::voided();
}

void ReviewData::complete(const ReportRun& review) {
    const qint64 reportNumber = review.number;
    store::Query query(ctx_.db);
    ctx_.op.setBusy(true);
    ctx_.op.processEvents();

    SqlPieces detailPieces(SqlPieces::AsWritten);
    detailPieces << "SELECT  T.*, " << rowIdentityColumn(ctx_.db) << " FROM TEMP_TEVRA1 T " << " WHERE " << reportNumberCondition(reportNumber)
                 << " AND OBLIKA IS NOT NULL";
    const QString detailText = detailPieces.text();
    // The rows are read first, then completed one by one, so that writing never disturbs the walk.
    QList<DetailKey> rows;
    store::WorkTableWriter detail(ctx_.db, QStringLiteral("TEMP_TEVRA1"));
    showingStatementOnFailure(ctx_.op, [&] {
        detail.open(detailText);
        query.setSql(detailText);
        query.open();
        while (!query.eof()) {
            rows.append({query.value(QStringLiteral("ROW_IDENTITY")), query.integer(QStringLiteral("SFVP")),
                         query.integer(QStringLiteral("SFOSB")), query.text(QStringLiteral("K15"))});
            query.next();
        }
        query.close();
    });

    store::BatchScope batch(ctx_.db);
    store::Query client(ctx_.db), security(ctx_.db), opening(ctx_.db), closing(ctx_.db);
    const QString openingText = openingLotStatement(review.activities);
    const QString closingText = closingLotStatement(review.activities);
    const int n = rows.size();
    for (int i = 0; i < n; ++i) {
        const DetailKey& row = rows[i];
        ctx_.op.showProgress(QStringLiteral("STANJE  ") + QString::number(i + 1) + QStringLiteral(" / ") +
                                 QString::number(n),
                             i + 1, n);
        QString sector, name, firstName, code;
        double openingLot = 0, closingLot = 0;
        showingStatementOnFailure(ctx_.op, [&] {
            client.setSql(clientStatement());
            client.bindInt(QStringLiteral("SFOSB"), row.sfosb);
            client.open();
            if (!client.eof()) {
                sector = client.text(QStringLiteral("SEKTORIZACIJA"));
                name = client.text(QStringLiteral("NAZIV_STRANKE"));
                firstName = client.text(QStringLiteral("IME_STRANKE"));
            }
            client.close();
        });
        showingStatementOnFailure(ctx_.op, [&] {
            security.setSql(securityStatement());
            security.bindInt(QStringLiteral("SFVP"), row.sfvp);
            security.open();
            code = security.eof() ? QString() : withoutSuffixS(security.text(QStringLiteral("KRT")));
            security.close();
        });
        showingStatementOnFailure(ctx_.op, [&] {
            opening.setSql(openingText);
            opening.bindInt(QStringLiteral("SFOSB"), row.sfosb);
            opening.bindInt(QStringLiteral("SFVP"), row.sfvp);
            opening.bindDate(QStringLiteral("DAN30"), review.period.priorClose);
            opening.open();
            openingLot = opening.eof() ? 0.0 : opening.number(QStringLiteral("LOT"));
            opening.close();
        });
        showingStatementOnFailure(ctx_.op, [&] {
            closing.setSql(closingText);
            closing.bindInt(QStringLiteral("SFOSB"), row.sfosb);
            closing.bindInt(QStringLiteral("SFVP"), row.sfvp);
            closing.bindDate(QStringLiteral("DATUMDO"), review.period.to);
            closing.open();
            closingLot = closing.eof() ? 0.0 : closing.number(QStringLiteral("LOT"));
            closing.close();
        });
        detail.edit(row.rowIdentity);
        detail.set(QStringLiteral("K32"), openingLot);
        detail.set(QStringLiteral("K38"), closingLot);
        detail.set(QStringLiteral("K310"), openingLot);
        detail.set(QStringLiteral("SEKTORIZACIJA"), sector);
        detail.set(QStringLiteral("K16"), name.trimmed() + u' ' + firstName.trimmed());
        detail.set(QStringLiteral("K26"), code.trimmed());
        if (row.k15.trimmed().isEmpty()) detail.set(QStringLiteral("K15"), QStringLiteral("S"));
        showingStatementOnFailure(ctx_.op, [&] { detail.post(); });
    }
}
