/*
 * Tests KeptFiles, which stores a report's files under its IDPOR in TEVRA_FILES and refuses on
 * reading any copy whose content or hash no longer agree. It also tests
 * removeKeptFilesOfUnfinishedRun and RunRegister's failure and abandon paths, which drop those
 * files only for runs recorded as still in progress. The fixture reaches one SQLite file either
 * directly or through the SQLite ODBC driver. It creates the register and file tables and records
 * one run of each state. A last test checks that the installation scripts contain the exact CREATE
 * statement the program builds.
 */
#include "store/KeptFiles.h"
#include "FixtureDb.h"
#include "store/Database.h"
#include "store/RunRegister.h"
#include "store/SqlError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A register with one run of each state (numbers 1..8), the kept files table and the work tables'
/// keys, through the embedded engine or the SQLite ODBC driver.
class KeptFilesTest : public testing::TestWithParam<store::AliasDefinition::Kind> {
protected:
    // The work tables are created over a plain Qt connection first, so they already exist when db
    // opens the same file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("k.db"));
        {
            // The work tables an abandoned run's rows are removed from (only the key).
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            c.setDatabaseName(file);
            ASSERT_TRUE(c.open());
            // Only IDPOR is created, since removal of a run's rows selects by that key alone.
            for (const char* table : {"TEMP_TEVRA", "TEMP_TEVRA1"})
                ASSERT_TRUE(QSqlQuery(c).exec(QStringLiteral("CREATE TABLE %1 (IDPOR INTEGER)").arg(QLatin1String(table))));
        }
        // The named connection is removed only after its QSqlDatabase has gone out of scope; Qt
        // warns if a connection is removed while a handle to it is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        store::AliasDefinition alias;
        alias.kind = GetParam();
        // An ODBC alias takes a connection string naming the same file, while the embedded engine
        // takes the path itself.
        alias.database = alias.kind == store::AliasDefinition::Kind::Odbc
                             ? QStringLiteral("DRIVER=SQLite3;Database=") + file
                             : file;
        ASSERT_TRUE(db.open(QStringLiteral("LB"), alias));
        store::ensureRunRegister(db);
        store::ensureKeptFiles(db);
        store::ensureKeptFiles(db); // a second start-up finds it
        QSqlQuery q(db.connection());
        // Run i+1 gets kStates[i]: 1 running, 2 delivering, 3 finished, and so on up to 8
        // abandoned. The tests below rely on that order.
        for (int i = 0; i < int(std::size(kStates)); ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TEVRA_RUNS (IDPOR, RUN_STATE) VALUES (%1, '%2')")
                                   .arg(i + 1)
                                   .arg(QLatin1String(kStates[i]))));
    }

    /// The files of report `n`: a workbook of every byte value, TEVRA.TXT's fixed-width lines, an
    /// empty findings workbook.
    static QList<store::KeptFile> filesOf(int n) {
        // 10240 bytes that differ for each report n, so report 3's and report 4's workbooks never
        // match.
        QByteArray binary;
        // Because 7 and 256 share no factor, each stretch of 256 values of i passes through every
        // byte value once.
        for (int i = 0; i < 256 * 40; ++i) binary.append(char(i * 7 + n));
        QByteArray text;
        // 2000 CRLF lines, each made of five repeats of one fixed-width field, giving a large,
        // highly repetitive text.
        for (int i = 0; i < 2000; ++i) text += QByteArray("SI0031102120  1000.00 ").repeated(5) + "\r\n";
        QList<store::KeptFile> files;
        // The third file is empty, so an empty content must also round-trip.
        const QByteArray contents[] = {binary, text, QByteArray()};
        const char* names[] = {"TEVRA_2024_05.xlsx", "TEVRA.TXT", "TEVRA_2024_05_checks.xlsx"};
        // Roles are numbered 1 to 3 in list order; FILE_ROLE=2 in the damage statements below is
        // therefore TEVRA.TXT.
        for (int i = 0; i < 3; ++i)
            files.append({static_cast<store::KeptRole>(i + 1), QString::fromUtf8(names[i]), contents[i],
                          store::sha256Hex(contents[i])});
        return files;
    }

    // Counts the stored files of report n, or gives -1 when the count query yields no row.
    int keptRows(int n) {
        QSqlQuery q(db.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TEVRA_FILES WHERE IDPOR=%1").arg(n)));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Indexed from 0, while run numbers start at 1. Only the first two states count as in progress
    // in the removal test.
    static constexpr const char* kStates[] = {"running", "delivering", "finished", "approved",
                                              "sent",    "void",       "failed",   "abandoned"};
    QTemporaryDir dir;
    QString file;
    store::Database db;
};

// Each field is compared with a freshly built filesOf(3), whose contents are the same on every
// call.
TEST_P(KeptFilesTest, ReadBackIsByteExactAndADamagedCopyIsRefused) {
    store::KeptFiles kept(db);
    kept.keep(3, filesOf(3));
    const QList<store::KeptFile> read = kept.of(3);
    ASSERT_EQ(read.size(), 3);
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].role, filesOf(3)[i].role);
        EXPECT_EQ(read[i].name, filesOf(3)[i].name);
        EXPECT_TRUE(read[i].bytes == filesOf(3)[i].bytes) << read[i].name.toStdString();
        EXPECT_EQ(read[i].sha256, filesOf(3)[i].sha256);
    }
    // Report 4 has had no files kept yet, so reading it yields an empty list rather than an error.
    EXPECT_TRUE(kept.of(4).isEmpty()) << "a report kept by no run has none";
    // A second keep of the same report throws, and the row count below shows it added nothing.
    EXPECT_THROW(kept.keep(3, filesOf(3)), store::SqlError) << "a report's files are kept once";
    EXPECT_EQ(keptRows(3), 3);

    // What a copy can suffer in the database: other bytes under the same hash, another hash, a
    // content that is no zlib stream. Each is refused on reading, naming the file.
    const struct {
        const char* name;
        QString change;
    } damages[] = {
        {"other content", QStringLiteral("UPDATE TEVRA_FILES SET CONTENT=(SELECT CONTENT FROM TEVRA_FILES WHERE "
                                         "IDPOR=4 AND FILE_ROLE=2) WHERE IDPOR=3 AND FILE_ROLE=2")},
        {"another hash", QStringLiteral("UPDATE TEVRA_FILES SET SHA256='%1' WHERE IDPOR=3 AND FILE_ROLE=2")
                             .arg(QString(64, u'0'))},
        {"not compressed", QStringLiteral("UPDATE TEVRA_FILES SET CONTENT=X'00112233445566' WHERE IDPOR=3 AND "
                                          "FILE_ROLE=2")},
    };
    // Report 4's TEVRA.TXT differs at one byte and carries its own matching hash. Copying its
    // CONTENT into report 3 therefore gives a stream that decompresses correctly but disagrees
    // with report 3's stored hash.
    QList<store::KeptFile> other = filesOf(4);
    other[1].bytes[10] = 'X';
    other[1].sha256 = store::sha256Hex(other[1].bytes);
    kept.keep(4, other);
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        QSqlQuery q(db.connection());
        // Each damage starts from a fresh, intact copy of report 3, so one damage never carries
        // over into the next.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM TEVRA_FILES WHERE IDPOR=3")));
        kept.keep(3, filesOf(3));
        ASSERT_TRUE(q.exec(d.change)) << d.change.toStdString();
        // Only a KeptFileError is caught; any other exception escapes and fails the test. The
        // message must name the damaged file.
        try {
            kept.of(3);
            ADD_FAILURE() << "a damaged copy was read";
        } catch (const store::KeptFileError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("TEVRA.TXT"))) << e.message().toStdString();
        }
    }
}

// A run that fails or is abandoned removes its own files; the files of a report recorded
// finished, and of every state after it, are never removed that way.
TEST_P(KeptFilesTest, OnlyTheFilesOfARunInProgressAreRemovedWithItsEnd) {
    store::KeptFiles kept(db);
    // Removal is asked for every run, and what happens depends only on the state recorded in
    // TEVRA_RUNS. Running and delivering lose their three files. Finished, approved, sent and void
    // keep theirs, and so do runs already recorded as failed or abandoned.
    for (int n = 1; n <= int(std::size(kStates)); ++n) kept.keep(n, filesOf(n));
    for (int n = 1; n <= int(std::size(kStates)); ++n) store::removeKeptFilesOfUnfinishedRun(db, n);
    for (int n = 1; n <= int(std::size(kStates)); ++n) {
        const bool inProgress = n <= 2;
        EXPECT_EQ(keptRows(n), inProgress ? 0 : 3) << kStates[n - 1];
    }

    store::RunRegister reg(db);
    QSqlQuery q(db.connection());
    // Runs 1 and 2 are set back to delivering, so that markFailed and abandon below act on runs in
    // progress.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TEVRA_RUNS SET RUN_STATE='delivering' WHERE IDPOR IN (1, 2)")));
    kept.keep(1, filesOf(1));
    kept.keep(2, filesOf(2));
    reg.markFailed(1, QStringLiteral("failed while delivering"));
    // Abandoning run 2 yields an empty optional and removes its files, just as marking run 1
    // failed does.
    EXPECT_FALSE(reg.abandon(2, QStringLiteral("process gone")).has_value());
    EXPECT_EQ(keptRows(1), 0) << "failed";
    EXPECT_EQ(keptRows(2), 0) << "abandoned";
    // Run 3 is recorded finished, so marking it failed afterwards leaves its files in place.
    reg.markFailed(3, QStringLiteral("an error after its end was recorded"));
    EXPECT_EQ(keptRows(3), 3) << "a finished report keeps its files";
}

// The name generator gives the two instances readable suffixes instead of numbers.
INSTANTIATE_TEST_SUITE_P(Engines, KeptFilesTest,
                         testing::Values(store::AliasDefinition::Kind::Sqlite, store::AliasDefinition::Kind::Odbc),
                         [](const testing::TestParamInfo<store::AliasDefinition::Kind>& info) {
                             return info.param == store::AliasDefinition::Kind::Odbc ? "Odbc" : "Sqlite";
                         });

// The PostgreSQL script is checked against the Db2 family's statement with the postgres flag set.
TEST(KeptFilesScripts, InstallationScriptsHoldTheStatementTheProgramRuns) {
    const struct {
        const char* file;
        store::SqlFamily family;
        bool postgres;
    } scripts[] = {{"keptfiles_sqlite.sql", store::SqlFamily::Sqlite, false},
                   {"keptfiles_oracle.sql", store::SqlFamily::Oracle, false},
                   {"keptfiles_db2.sql", store::SqlFamily::Db2, false},
                   {"keptfiles_postgres.sql", store::SqlFamily::Db2, true}};
    for (const auto& s : scripts) {
        // Scripts are read from the source tree's store/sql folder, so the test fails if a script
        // is missing.
        QFile f(FixtureDb::sourceDir() + QStringLiteral("/store/sql/") + QLatin1String(s.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.file;
        // The generated statement, followed by ";", must appear word for word somewhere in the
        // script.
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(store::createKeptFilesStatement(s.family, s.postgres) + u';'))
            << s.file;
    }
}

} // namespace
