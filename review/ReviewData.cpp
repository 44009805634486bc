/*
 * Reads and completes the rows of one review report kept in TEMP_TEVRA1. It builds the grid's
 * display statement, finds the last report number and the newest finished run, and can copy a
 * report's rows and the DRZ table into another database. completeIn first collects the keys of the
 * report's detail rows. It then fills each row's lots, client name, sector and security code from
 * look-ups that always read the main database, and writes every row back through one
 * WorkTableWriter that is flushed at the end. completeCopy copies first and then completes the
 * copy, so the look-ups still read the main database.
 */
#include "review/ReviewData.h"

#include "run/StepErrors.h"
#include "run/ReferenceData.h"
#include "store/Query.h"
#include "run/ReportNumber.h"
#include "store/RunRegister.h"
#include "store/KeyList.h"
#include "store/SqlPieces.h"
#include "store/WorkTableWriter.h"
#include "store/WorkTables.h"

#include <QSqlRecord>

namespace {

// Each statement is written for one detail row or, with `places`, for the clients and securities
// of the key lists :SFOSB_1.. and :SFVP_1.. at once, with the keys as KEY_SFOSB and KEY_SFVP.

QString clientsIn(int places, const char* column) {
    // Builds the condition matching `column` against the client key list of `places` placeholders
    // :SFOSB_1.. through store::KeyList.
    return store::KeyList(QStringLiteral("SFOSB"), places).in(QLatin1String(column));
}
QString securitiesIn(int places, const char* column) {
    // Same as clientsIn, for the security key list :SFVP_1...
    return store::KeyList(QStringLiteral("SFVP"), places).in(QLatin1String(column));
}

// With places 0 one client is read by :SFOSB. Otherwise the rows of a whole key list come back,
// each tagged with KEY_SFOSB so prepareChunk can group them by client.
QString clientStatement(int places = 0) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT " << " O.NZV NAZIV_STRANKE" << ", O.IME IME_STRANKE" << ", O.SEKTORIZACIJA SEKTORIZACIJA ";
    if (places) s << ", O.SFOSB KEY_SFOSB " << " FROM OSB O" << " WHERE " << clientsIn(places, "O.SFOSB") << " ";
    else s << " FROM OSB O" << " WHERE O.SFOSB = :SFOSB ";
    return s.text();
}

// With places 0 it reads the code of one security by :SFVP. Otherwise it adds KEY_SFVP for
// grouping the rows of a key list.
QString securityStatement(int places = 0) {
    SqlPieces s(SqlPieces::AsWritten);
    if (places) s << " SELECT KRT , SFVP KEY_SFVP FROM SFVP " << " WHERE " << securitiesIn(places, "SFVP") << " ";
    else s << " SELECT KRT FROM SFVP " << " WHERE SFVP = :SFVP ";
    return s.text();
}

/// The holding quantities of a client in a security on the day `day` (a placeholder name).
QString lotStatement(const QString& sfdjvList, const char* day, int places) {
    // The same placeholder name bounds the KTC subquery's date and the holdings date: with "DAN30"
    // both become :DAN30, so a single bound date serves both.
    const QString d = QLatin1String(day);
    SqlPieces s(SqlPieces::AsWritten);
    // Subquery K takes, for each listed security, the KTC row with the highest SFKTC dated on or
    // before the day. The join Z.SFVP=K.SFVP drops holdings of securities without such a row.
    // sfdjvList is pasted into the IN list as text, not bound.
    s << " SELECT Z.LOT0 LOT , Z.SFVP KEY_SFVP, P.SFOSB KEY_SFOSB FROM VPSHST Z "
      << QStringLiteral(", (SELECT KL.SFTRG, KL.SFVP FROM KTC KL WHERE %1 AND KL.SFKTC=(SELECT MAX(SFKTC) FROM KTC "
                        "WHERE KTC.DAN <= :%2 AND KTC.SFVP=KL.SFVP)) K ")
             .arg(securitiesIn(places, "KL.SFVP"), d)
      << ", POG P " << " WHERE " << securitiesIn(places, "Z.SFVP") << " AND Z.IDPOG=P.IDPOG "
      << " AND " << clientsIn(places, "P.SFOSB") << " AND Z.DAN = :" << d << " AND Z.SFDJV IN (" << sfdjvList
      << ")  " << " AND Z.SFVP=K.SFVP";
    return s.text();
}

// The per-row opening statement binds :SFVP, :SFOSB and :DAN30. It returns only LOT, since the
// caller already knows the keys.
QString openingLotStatement(const QString& sfdjvList) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT  Z.LOT0 LOT FROM VPSHST Z "
      << ", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE KTC.DAN <= "
         ":DAN30  AND KTC.SFVP=:SFVP)   ) K   "
      << ", POG P " << " WHERE Z.SFVP=:SFVP " << " AND Z.IDPOG=P.IDPOG " << " AND P.SFOSB=:SFOSB "
      << " AND Z.DAN = :DAN30 " << " AND Z.SFDJV IN (" << sfdjvList << ")  " << " AND Z.SFVP=K.SFVP";
    return s.text();
}

// The per-row closing statement is the opening one at :DATUMDO, the period's end.
QString closingLotStatement(const QString& sfdjvList) {
    SqlPieces s(SqlPieces::AsWritten);
    s << " SELECT Z.LOT0 LOT  FROM VPSHST Z "
      << ", (SELECT SFTRG, SFVP FROM KTC WHERE  SFKTC=(SELECT MAX(SFKTC) FROM KTC WHERE KTC.DAN <= "
         ":DATUMDO  AND KTC.SFVP=:SFVP)   ) K   "
      << ", POG P " << " WHERE Z.SFVP=:SFVP " << " AND Z.IDPOG=P.IDPOG " << " AND P.SFOSB=:SFOSB "
      << " AND Z.DAN = :DATUMDO " << " AND Z.SFDJV IN (" << sfdjvList << ")  " << " AND Z.SFVP=K.SFVP ";
    return s.text();
}

// The keys of one detail row, collected before any row is written.
struct DetailKey {
    QVariant rowIdentity; ///< the engine's identity of the detail row, by which it is written back
    qint32 sfvp;
    qint32 sfosb;
    QString k15;
};

} // namespace

// Only rows with a nonzero value in at least one of K31, K32, K34, K35, K37 or K38 are shown. The
// join on P.K15=DRZ.SFDRZ also drops rows whose K15 has no DRZ row, which is why completeIn gives
// a blank K15 the value "S".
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

// Starts from 1 and replaces it with IDPOR only when the query yields a row.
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

// Returns the first run in the list of up to 500 that is complete and wrote report rows. When none
// of those qualifies it returns nullopt, even if an older run would.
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

// False for a number the register does not know, and for a complete or voided run.
bool ReviewData::unfinishedRun(qint64 number) {
    const std::optional<store::RunRecord> run = store::RunRegister(ctx_.db).find(number);
    return run && !store::runstate::complete(run->state) && run->state != store::runstate::voided();
}

void ReviewData::complete(const ReportRun& review) { completeIn(review, ctx_.db); }

// A failed copy is reported through showingStatementOnFailure before completion starts, so
// completion runs only on a copy that was made.
void ReviewData::completeCopy(const ReportRun& review, store::Database& copy) {
    showingStatementOnFailure(ctx_.op, [&] { copyReport(review.number, copy); });
    completeIn(review, copy);
}

// The copy must not already hold TEMP_TEVRA1 or DRZ, because both are created here without a
// check. The copy takes the report's rows and every DRZ row, so displayStatement's join works in
// the copy too.
void ReviewData::copyReport(qint64 number, store::Database& copy) {
    // The copy's text columns are as wide as the work table's: a name cut there is cut here too.
    const QString rowsText = QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE ") + reportNumberCondition(number);
    store::WorkTableWriter work(ctx_.db, QStringLiteral("TEMP_TEVRA1"));
    work.open(rowsText);
    const QSqlRecord record = ctx_.db.connection().record(QStringLiteral("TEMP_TEVRA1"));
    QStringList columns, declared, places;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i).toUpper();
        const int width = work.width(name);
        columns.append(name);
        // Without a declared type a column keeps each value as the back office gave it.
        declared.append(width > 0 ? QStringLiteral("%1 VARCHAR(%2)").arg(name).arg(width) : name);
        // Named placeholders :C0, :C1, ... follow the column order, and each row binds them by
        // that same index.
        places.append(QStringLiteral(":C%1").arg(i));
    }
    store::Query write(copy);
    write.setSql(QStringLiteral("CREATE TABLE TEMP_TEVRA1 (") + declared.join(QStringLiteral(", ")) + u')');
    write.exec();
    // DRZ columns get no declared types, so SFDRZ and KRT keep each value as it was read.
    write.setSql(QStringLiteral("CREATE TABLE DRZ (SFDRZ, KRT)"));
    write.exec();

    // The scope lasts to the end of the method and so covers every insert into both tables.
    store::BatchScope batch(copy);
    store::Query read(ctx_.db);
    const QString insertRow = QStringLiteral("INSERT INTO TEMP_TEVRA1 (") + columns.join(u',') +
                              QStringLiteral(") VALUES (") + places.join(u',') + u')';
    read.setSql(rowsText);
    for (read.open(); !read.eof(); read.next()) {
        write.setSql(insertRow);
        for (int i = 0; i < columns.size(); ++i) write.bindValue(QStringLiteral("C%1").arg(i), read.value(columns[i]));
        write.exec();
    }
    read.close();
    read.setSql(QStringLiteral("SELECT SFDRZ, KRT FROM DRZ"));
    for (read.open(); !read.eof(); read.next()) {
        write.setSql(QStringLiteral("INSERT INTO DRZ (SFDRZ, KRT) VALUES (:SFDRZ, :KRT)"));
        write.bindValue(QStringLiteral("SFDRZ"), read.value(QStringLiteral("SFDRZ")));
        write.bindValue(QStringLiteral("KRT"), read.value(QStringLiteral("KRT")));
        write.exec();
    }
    read.close();
}

// Reads the detail rows from `target` but looks up clients, securities and lots in ctx_.db. The
// chunking below changes only how many statements run, not the values written.
void ReviewData::completeIn(const ReportRun& review, store::Database& target) {
    const qint64 reportNumber = review.number;
    store::Query query(target);
    ctx_.op.setBusy(true);
    ctx_.op.processEvents();

    SqlPieces detailPieces(SqlPieces::AsWritten);
    // rowIdentityColumn must yield a column named ROW_IDENTITY, the name the loop reads. Rows with
    // a null OBLIKA are neither read nor completed.
    detailPieces << "SELECT  T.*, " << rowIdentityColumn(target) << " FROM TEMP_TEVRA1 T " << " WHERE " << reportNumberCondition(reportNumber)
                 << " AND OBLIKA IS NOT NULL";
    const QString detailText = detailPieces.text();
    // The rows are read first, then completed one by one, so that writing never disturbs the walk.
    QList<DetailKey> rows;
    store::WorkTableWriter detail(target, QStringLiteral("TEMP_TEVRA1"));
    showingStatementOnFailure(ctx_.op, [&] {
        // The writer is opened on the same statement, so the row identities collected here are the
        // ones edit() finds.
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

    store::BatchScope batch(target);
    // How many posted rows are written at once comes from the run; flush() at the end writes what
    // is left.
    detail.writeTogether(review.rowsWrittenTogether());
    store::Query client(ctx_.db), security(ctx_.db), opening(ctx_.db), closing(ctx_.db);
    const QString openingText = openingLotStatement(review.activities);
    const QString closingText = closingLotStatement(review.activities);

    // The per-row look-ups: each takes the first row its statement gives.
    struct ClientValues {
        QString sector, name, firstName;
    };
    // A client with no row yields empty strings, so K16 becomes a single space.
    auto clientOf = [&](qint32 sfosb) {
        ClientValues v;
        showingStatementOnFailure(ctx_.op, [&] {
            client.setSql(clientStatement());
            client.bindInt(QStringLiteral("SFOSB"), sfosb);
            client.open();
            if (!client.eof()) {
                v.sector = client.text(QStringLiteral("SEKTORIZACIJA"));
                v.name = client.text(QStringLiteral("NAZIV_STRANKE"));
                v.firstName = client.text(QStringLiteral("IME_STRANKE"));
            }
            client.close();
        });
        return v;
    };
    auto securityOf = [&](qint32 sfvp) {
        QString code;
        showingStatementOnFailure(ctx_.op, [&] {
            security.setSql(securityStatement());
            security.bindInt(QStringLiteral("SFVP"), sfvp);
            security.open();
            code = security.eof() ? QString() : security.text(QStringLiteral("KRT"));
            security.close();
        });
        return code;
    };
    // Binds the date under the placeholder name `day` and returns 0 when no holding row exists.
    auto lotOf = [&](store::Query& q, const QString& text, const char* day, const QDate& date, const DetailKey& row) {
        double lot = 0;
        showingStatementOnFailure(ctx_.op, [&] {
            q.setSql(text);
            q.bindInt(QStringLiteral("SFOSB"), row.sfosb);
            q.bindInt(QStringLiteral("SFVP"), row.sfvp);
            q.bindDate(QLatin1String(day), date);
            q.open();
            lot = q.eof() ? 0.0 : q.number(QStringLiteral("LOT"));
            q.close();
        });
        return lot;
    };

    // Unless the run asks for the per-row statements, the look-ups of a chunk of rows are read by
    // one statement per kind. A key with exactly one row takes it; a key with several rows (the
    // per-row statement takes whichever the engine gives first) is looked up by its own statement,
    // so that the result never depends on the order of rows.
    const int places = review.perRowStatements ? 0 : review.chunkPlaces;
    using Pair = QPair<qint32, qint32>;
    QHash<qint32, QList<ClientValues>> clients;
    QHash<qint32, QStringList> securities;
    QHash<Pair, QList<double>> openings, closings;
    // Only the key lists a statement names are bound: the client statement has only :SFOSB_1..,
    // the security statement only :SFVP_1.., and the lot statements have both.
    auto readChunk = [&](store::Query& q, const QString& text, const QList<qint32>& sfvps,
                         const QList<qint32>& sfosbs, auto&& bindMore, auto&& read) {
        showingStatementOnFailure(ctx_.op, [&] {
            q.setSql(text);
            if (text.contains(QLatin1String(":SFVP_1"))) store::KeyList(QStringLiteral("SFVP"), places).bind(q, sfvps);
            if (text.contains(QLatin1String(":SFOSB_1"))) store::KeyList(QStringLiteral("SFOSB"), places).bind(q, sfosbs);
            bindMore(q);
            for (q.open(); !q.eof(); q.next()) read(q);
            q.close();
        });
    };
    // The maps are cleared first so they hold only the current chunk's keys; a key of an earlier
    // chunk is never read from stale results.
    auto prepareChunk = [&](const QList<qint32>& sfvps, const QList<qint32>& sfosbs) {
        clients.clear();
        securities.clear();
        openings.clear();
        closings.clear();
        auto none = [](store::Query&) {};
        readChunk(client, clientStatement(places), sfvps, sfosbs, none, [&](store::Query& q) {
            clients[q.integer(QStringLiteral("KEY_SFOSB"))].append({q.text(QStringLiteral("SEKTORIZACIJA")),
                                                                    q.text(QStringLiteral("NAZIV_STRANKE")),
                                                                    q.text(QStringLiteral("IME_STRANKE"))});
        });
        readChunk(security, securityStatement(places), sfvps, sfosbs, none, [&](store::Query& q) {
            securities[q.integer(QStringLiteral("KEY_SFVP"))].append(q.text(QStringLiteral("KRT")));
        });
        // Each lot row is filed under its (security, client) pair, the same pair pick is given
        // below.
        auto lots = [&](QHash<Pair, QList<double>>& into) {
            return [&into](store::Query& q) {
                into[{q.integer(QStringLiteral("KEY_SFVP")), q.integer(QStringLiteral("KEY_SFOSB"))}].append(
                    q.number(QStringLiteral("LOT")));
            };
        };
        readChunk(opening, lotStatement(review.activities, "DAN30", places), sfvps, sfosbs,
                  [&](store::Query& q) { q.bindDate(QStringLiteral("DAN30"), review.period.priorClose); }, lots(openings));
        readChunk(closing, lotStatement(review.activities, "DATUMDO", places), sfvps, sfosbs,
                  [&](store::Query& q) { q.bindDate(QStringLiteral("DATUMDO"), review.period.to); }, lots(closings));
    };
    /// The chunk's one value of a key, its default for none, or the per-row look-up for several.
    auto pick = [](const auto& found, const auto& key, auto&& perRow) {
        using Value = std::decay_t<decltype(perRow())>;
        // A key the chunk never returned gives the default: empty client values, an empty code or
        // a 0 lot.
        const auto it = found.constFind(key);
        if (it == found.cend()) return Value();
        // One value is taken as it is. With several, e.g. two closing lots for pair (7, 12), the
        // per-row statement decides, as in per-row mode.
        return it->size() == 1 ? Value(it->first()) : perRow();
    };

    try {
        const int n = rows.size();
        // Example with places 2 and row securities 1, 2, 1, 3: rows 0 to 2 fit, and row 3 would be
        // a third security, so the chunk ends before it. The first row of a chunk always fits, so
        // each pass moves on.
        for (int first = 0; first < n;) {
            int end = first;
            if (places) {
                QList<qint32> sfvps, sfosbs;
                for (; end < n; ++end) {
                    const bool newSecurity = !sfvps.contains(rows[end].sfvp), newClient = !sfosbs.contains(rows[end].sfosb);
                    if ((newSecurity && sfvps.size() >= places) || (newClient && sfosbs.size() >= places)) break;
                    if (newSecurity) sfvps.append(rows[end].sfvp);
                    if (newClient) sfosbs.append(rows[end].sfosb);
                }
                prepareChunk(sfvps, sfosbs);
            } else {
                end = first + 1;
            }
            for (int i = first; i < end; ++i) {
                const DetailKey& row = rows[i];
                // The count shown is 1-based, e.g. "STANJE  3 / 40" for the third of 40 rows.
                ctx_.op.showProgress(QStringLiteral("STANJE  ") + QString::number(i + 1) + QStringLiteral(" / ") +
                                         QString::number(n),
                                     i + 1, n);
                ClientValues c;
                QString code;
                double openingLot = 0, closingLot = 0;
                if (places) {
                    c = pick(clients, row.sfosb, [&] { return clientOf(row.sfosb); });
                    code = pick(securities, row.sfvp, [&] { return securityOf(row.sfvp); });
                    const Pair key{row.sfvp, row.sfosb};
                    openingLot = pick(openings, key, [&] {
                        return lotOf(opening, openingText, "DAN30", review.period.priorClose, row);
                    });
                    closingLot = pick(closings, key, [&] { return lotOf(closing, closingText, "DATUMDO", review.period.to, row); });
                } else {
                    c = clientOf(row.sfosb);
                    code = securityOf(row.sfvp);
                    openingLot = lotOf(opening, openingText, "DAN30", review.period.priorClose, row);
                    closingLot = lotOf(closing, closingText, "DATUMDO", review.period.to, row);
                }
                code = withoutSuffixS(code);
                detail.edit(row.rowIdentity);
                // K32 and K310 both receive the opening lot and K38 the closing lot; the other
                // amounts are left as the row had them.
                detail.set(QStringLiteral("K32"), openingLot);
                detail.set(QStringLiteral("K38"), closingLot);
                detail.set(QStringLiteral("K310"), openingLot);
                detail.set(QStringLiteral("SEKTORIZACIJA"), c.sector);
                // The name and first name are trimmed and joined by one space, so "Novak " and ""
                // give "Novak ".
                detail.set(QStringLiteral("K16"), c.name.trimmed() + u' ' + c.firstName.trimmed());
                detail.set(QStringLiteral("K26"), code.trimmed());
                // Only a blank K15 is replaced; any other country key stays.
                if (row.k15.trimmed().isEmpty()) detail.set(QStringLiteral("K15"), QStringLiteral("S"));
                // Each row is posted on its own, so a failing post is reported with its statement
                // before the next row starts.
                showingStatementOnFailure(ctx_.op, [&] { detail.post(); });
            }
            first = end;
        }
    } catch (...) {
        // The rows completed before the failure are written, as when each is written at once.
        detail.flushAfterError();
        throw;
    }
    // Writes the posted rows still held back by writeTogether.
    showingStatementOnFailure(ctx_.op, [&] { detail.flush(); });
}
