#include "review/ReviewData.h"
#include "run/ReferenceData.h"
#include "store/Query.h"
#include "store/SqlError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include "tests/support/FixtureDb.h"

#include <gtest/gtest.h>

namespace {

class SilentOperator : public Operator {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    bool askYesNo(const QString&) override { return false; }
    void setProgressText(const QString& text) override { progress = text; }
    void processEvents() override {}
    void requestTermination() override {}
    QStringList messages;
    QString progress;
};

/// Two detail rows of report 5 and one of report 4; holdings on the prior close, the changeover
/// day and the period end.
const char* kBackOffice = R"(
INSERT INTO DRZ (SFDRZ, KRT) VALUES ('S', 'SI');
INSERT INTO DRZ (SFDRZ, KRT) VALUES ('A', 'AT');
INSERT INTO OSB (SFOSB, NZV, IME, SEKTORIZACIJA) VALUES (10, 'Novak ', ' Ana', 'S.14');
INSERT INTO OSB (SFOSB, NZV, IME, SEKTORIZACIJA) VALUES (11, 'Podjetje d.o.o.', NULL, 'S.11001');
INSERT INTO SFVP (SFVP, KRT) VALUES (100, 'ABC_S');
INSERT INTO SFVP (SFVP, KRT) VALUES (101, '_S');
INSERT INTO POG (IDPOG, SFOSB, SFDJV) VALUES (1000, 10, 'L');
INSERT INTO POG (IDPOG, SFOSB, SFDJV) VALUES (1001, 11, 'W');
INSERT INTO KTC (SFKTC, SFVP, SFTRG, DAN) VALUES (1, 100, 1, '2024-01-01 00:00:00');
INSERT INTO KTC (SFKTC, SFVP, SFTRG, DAN) VALUES (2, 101, 1, '2024-01-01 00:00:00');
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-02-29 00:00:00', 1000, 100, 'L', 7);
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-03-01 00:00:00', 1000, 100, 'L', 8);
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-03-31 00:00:00', 1000, 100, 'L', 9);
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-03-31 00:00:00', 1001, 101, 'W', 3);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 1, 'TRN', 10, 100, ' ', 0, 0);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 2, 'TRN', 11, 101, 'A', 0, 0);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 3, NULL, 11, 101, 'A', 0, 0);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15) VALUES (4, 1, 'TRN', 10, 100, 'A');
)";

class ReviewDataTest : public testing::Test {
protected:
    void open(const FixtureDb& fixture) {
        ASSERT_TRUE(fixture.ok()) << fixture.error().toStdString();
        store::AliasDefinition def;
        def.database = fixture.path();
        ASSERT_TRUE(db.open(QStringLiteral("LB"), def));
        startUp.activityCodes = {QStringLiteral("L")};
        startUp.reference.euroChangeover = QDate(2024, 3, 1);
    }
    /// Completes the rows of the highest report number for the period and boxes given, as the
    /// review of such a report does; returns that number.
    qint64 complete(const QDate& from, const QDate& to, const QList<bool>& ticked, bool perRow = false,
                    int places = 500) {
        ReviewData review(ctx);
        const qint64 number = review.lastReportNumber();
        ReportRun run = reportRun(number, from, to, buildSfdjvList(startUp.activityCodes, ticked), QString(), startUp);
        run.perRowStatements = perRow;
        run.chunkPlaces = places;
        review.complete(run);
        return number;
    }
    QList<QVariantList> rows(const QString& sql) {
        QList<QVariantList> out;
        store::Query q(db);
        q.setSql(sql);
        q.open();
        while (!q.eof()) {
            QVariantList r;
            for (const char* c : {"CTRL", "K16", "K26", "K15", "K32", "K38", "K310", "SEKTORIZACIJA"})
                r.append(q.hasField(QLatin1String(c)) ? q.value(QLatin1String(c)) : QVariant());
            out.append(r);
            q.next();
        }
        return out;
    }

    RunState startUp;
    store::Database db;
    TraceFiles trace;
    SilentOperator op;
    Context ctx{db, op, trace};
};

TEST_F(ReviewDataTest, EmptyTableGivesReportNumberZeroAndNoRows) {
    FixtureDb fixture;
    open(fixture);
    EXPECT_EQ(complete(QDate(2024, 3, 1), QDate(2024, 3, 31), {}), 0);
    EXPECT_TRUE(rows(ReviewData::displayStatement(0)).isEmpty());
}

TEST_F(ReviewDataTest, CompletesTheLastReportsRowsAndShowsOnlyThoseWithAmounts) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice));
    open(fixture);
    // Period from 15 March: the opening lot is read on the last day of February; box L ticked.
    EXPECT_EQ(complete(QDate(2024, 3, 15), QDate(2024, 3, 31), {true}), 5);
    EXPECT_EQ(op.progress, QStringLiteral("STANJE  2 / 2"));
    const auto detail = rows(QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=5 ORDER BY CTRL"));
    ASSERT_EQ(detail.size(), 3);
    EXPECT_EQ(detail[0][1].toString(), QStringLiteral("Novak Ana"));
    EXPECT_EQ(detail[0][2].toString(), QStringLiteral("ABC")); // "_S" dropped
    EXPECT_EQ(detail[0][3].toString(), QStringLiteral("S"));   // blank country becomes S
    EXPECT_EQ(detail[0][4].toDouble(), 7.0);                   // K32: opening lot
    EXPECT_EQ(detail[0][5].toDouble(), 9.0);                   // K38: closing lot
    EXPECT_EQ(detail[0][6].toDouble(), 7.0);                   // K310: opening lot again
    EXPECT_EQ(detail[0][7].toString(), QStringLiteral("S.14"));
    EXPECT_EQ(detail[1][2].toString(), QStringLiteral("_S")); // a two-character code stays
    EXPECT_EQ(detail[1][5].toDouble(), 3.0);                  // activity W is always reported
    EXPECT_TRUE(detail[2][1].isNull());                       // rows without a form are left alone
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=4"))[0][1].isNull());

    const auto shown = rows(ReviewData::displayStatement(5));
    ASSERT_EQ(shown.size(), 2); // both have a lot; the row without a form has none
}

TEST_F(ReviewDataTest, OnTheChangeoverDayTheOpeningLotIsThatDays) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice));
    open(fixture);
    complete(QDate(2024, 3, 1), QDate(2024, 3, 31), {true});
    const auto detail = rows(QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=5 AND CTRL=1"));
    EXPECT_EQ(detail[0][4].toDouble(), 8.0);
}

TEST_F(ReviewDataTest, WithoutTickedBoxesOnlyActivityWCounts) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice));
    open(fixture);
    complete(QDate(2024, 3, 15), QDate(2024, 3, 31), {false});
    const auto detail = rows(QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=5 ORDER BY CTRL"));
    EXPECT_EQ(detail[0][5].toDouble(), 0.0); // contract 1000 holds under L
    EXPECT_EQ(detail[1][5].toDouble(), 3.0); // contract 1001 under W
}

// The look-ups of a chunk of rows at once give what each row's own look-ups give: also for a client
// holding the security under two contracts (two lots: the row's own statement decides), a client
// and a security the back office does not know, one place per key list and many.
TEST_F(ReviewDataTest, ChunksCompleteTheRowsAsThePerRowStatements) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice) + R"(
INSERT INTO POG (IDPOG, SFOSB, SFDJV) VALUES (1002, 10, 'L');
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-02-29 00:00:00', 1002, 100, 'L', 4);
INSERT INTO VPSHST (DAN, IDPOG, SFVP, SFDJV, LOT0) VALUES ('2024-03-31 00:00:00', 1001, 100, 'W', 6);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 4, 'TRN', 11, 100, 'A', 0, 0);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 5, 'TRN', 12, 102, 'A', 0, 0);
INSERT INTO TEMP_TEVRA1 (IDPOR, CTRL, OBLIKA, SFOSB, SFVP, K15, K31, K37) VALUES (5, 6, 'TRN', 10, 101, 'A', 0, 0);
)");
    open(fixture);
    const QString all = QStringLiteral("SELECT * FROM TEMP_TEVRA1 WHERE IDPOR=5 ORDER BY CTRL");
    complete(QDate(2024, 3, 15), QDate(2024, 3, 31), {true}, true);
    const auto perRow = rows(all);
    ASSERT_EQ(perRow.size(), 6);
    for (const int places : {1, 500}) {
        store::Query reset(db);
        reset.setSql(QStringLiteral("UPDATE TEMP_TEVRA1 SET K16=NULL, K26=NULL, K32=NULL, K38=NULL, K310=NULL, "
                                    "SEKTORIZACIJA=NULL WHERE IDPOR=5"));
        reset.exec();
        complete(QDate(2024, 3, 15), QDate(2024, 3, 31), {true}, false, places);
        EXPECT_EQ(rows(all), perRow) << "places " << places;
    }
}

// A copy completed in a database of its own shows what the review of the rows themselves shows,
// with the work table's text widths (a long name cut alike), and the work table is only read.
TEST_F(ReviewDataTest, ACompletedCopyShowsWhatTheCompletedRowsShowAndTheRowsStay) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice) + R"(
UPDATE OSB SET NZV='Podjetje z zelo dolgim imenom, ki ga stolpec K16 ne more sprejeti celega, saj je daljše od devetdeset znakov d.o.o.' WHERE SFOSB=11;
)");
    open(fixture);
    const QString everything = QStringLiteral("SELECT * FROM TEMP_TEVRA1 ORDER BY IDPOR, CTRL");
    auto dump = [&](store::Database& on, const QString& sql) {
        QStringList out;
        QSqlQuery q(on.connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out.append(row.join(u'|'));
        }
        return out;
    };
    const QStringList delivered = dump(db, everything);
    ReportRun run = reportRun(5, QDate(2024, 3, 15), QDate(2024, 3, 31), buildSfdjvList(startUp.activityCodes, {true}),
                              QString(), startUp);
    store::Database copy;
    store::AliasDefinition memory;
    memory.database = QStringLiteral(":memory:");
    ASSERT_TRUE(copy.open(QStringLiteral("PREGLED"), memory));
    ReviewData(ctx).completeCopy(run, copy);
    EXPECT_EQ(dump(db, everything), delivered) << "the work table is only read";
    const QStringList shownFromCopy = dump(copy, ReviewData::displayStatement(5));

    ReviewData(ctx).complete(run);
    ASSERT_NE(dump(db, everything), delivered);
    const QStringList shown = dump(db, ReviewData::displayStatement(5));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shownFromCopy, shown);
}

TEST_F(ReviewDataTest, AFailingStatementIsShownAndPassedOn) {
    FixtureDb fixture = FixtureDb::withScript(QString::fromLatin1(kBackOffice) + "DROP TABLE VPSHST;");
    open(fixture);
    EXPECT_THROW(complete(QDate(2024, 3, 15), QDate(2024, 3, 31), {true}), store::SqlError);
    ASSERT_FALSE(op.messages.isEmpty());
    EXPECT_TRUE(op.messages.last().contains(QLatin1String("FROM VPSHST Z"))) << op.messages.last().toStdString();
}

} // namespace
