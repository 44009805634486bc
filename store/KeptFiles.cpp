/*
 * Keeps a compressed, hash-checked copy of each file a report delivers in its own table, beside
 * the run register. readDeliveredFile reads a file and hashes its raw bytes; KeptFiles::keep
 * stores them compressed in one transaction, and KeptFiles::of expands them again and rejects any
 * whose size or SHA-256 differs from what was stored. ensureKeptFiles creates the table before
 * keep can write to it, and removeKeptFilesOfUnfinishedRun deletes the copies of a report whose
 * run the register still shows unfinished. Statement text is chosen per engine: PostgreSQL is told
 * apart by its engine name, the others by their SQL family.
 */
#include "store/KeptFiles.h"

#include "store/Query.h"
#include "store/SqlError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDateTime>
#include <QSqlDriver>

namespace store {
namespace {

/// zlib's fastest level: TEVRA.TXT's fixed-width lines shrink about tenfold even so, and a higher
/// level costs several times the time for a few per cent less (README, "Performance").
constexpr int kCompressionLevel = 1;

QString table() {
    return QLatin1String(kKeptFilesTable);
}

// The same test as Database::endsTransactionOnError: the engine name contains "POSTGRES" in any
// case. The family switches below name only SQLite, Oracle and DB2.
bool postgresEngine(const Database& db) {
    return db.engineName().contains(QLatin1String("POSTGRES"), Qt::CaseInsensitive);
}

// PostgreSQL is checked first and gets BYTEA whatever its family; DB2 gets BLOB(2G) and every
// other family a plain BLOB.
QString contentType(SqlFamily family, bool postgres) {
    if (postgres) return QStringLiteral("BYTEA");
    return family == SqlFamily::Db2 ? QStringLiteral("BLOB(2G)") : QStringLiteral("BLOB");
}

// Names a role in the mismatch message of KeptFiles::of; a FILE_ROLE read back that matches no
// enumerator gives an empty name.
QString roleName(KeptRole role) {
    switch (role) {
    case KeptRole::Workbook:
        return QStringLiteral("delovni zvezek");
    case KeptRole::TraceFile:
        return QStringLiteral("TEVRA.TXT");
    case KeptRole::ChecksWorkbook:
        return QStringLiteral("zvezek ugotovitev");
    }
    return {};
}

} // namespace

// Lower-case hex from toHex, 64 characters, which fits the SHA256 VARCHAR(64) column;
// KeptFiles::of lower-cases the stored hash before comparing it with this.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

KeptFile readDeliveredFile(const QString& path, KeptRole role, const QString& name) {
    QFile f(path);
    KeptFile k;
    k.role = role;
    k.name = name;
    // The file is read whole into memory; a file that cannot be opened leaves bytes empty and is
    // caught by the test below.
    if (f.open(QIODevice::ReadOnly)) k.bytes = f.readAll();
    // Covers both failures: an open that failed, and a read that failed after the file opened. An
    // empty but readable file passes and gets the hash of no bytes.
    if (!f.isOpen() || f.error() != QFileDevice::NoError)
        throw KeptFileError(QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(path, f.errorString()));
    k.sha256 = sha256Hex(k.bytes);
    return k;
}

// IDPOR and FILE_SIZE take the family's big-integer type; KEPT_AT holds 19 characters, the length
// of the "yyyy-MM-dd HH:mm:ss" stamp keep writes. The unique key allows one file per role per
// report, so keeping a role twice for a report makes the insert fail.
QString createKeptFilesStatement(SqlFamily family, bool postgres) {
    const QString big = bigType(family);
    return QStringLiteral("CREATE TABLE ") + table() + QStringLiteral(" (\n") +
           QStringLiteral("    IDPOR           %1 NOT NULL,\n").arg(big) +
           QStringLiteral("    FILE_ROLE       INTEGER NOT NULL,\n") +
           QStringLiteral("    FILE_NAME       VARCHAR(1000) NOT NULL,\n") +
           QStringLiteral("    FILE_SIZE       %1 NOT NULL,\n").arg(big) +
           QStringLiteral("    SHA256          VARCHAR(64) NOT NULL,\n") +
           QStringLiteral("    CONTENT         %1 NOT NULL,\n").arg(contentType(family, postgres)) +
           QStringLiteral("    KEPT_AT         VARCHAR(19),\n") +
           QStringLiteral("    CONSTRAINT TEVRA_FILES_KEY UNIQUE (IDPOR, FILE_ROLE)\n)");
}

// The script named in ensureKeptFiles' error. PostgreSQL is tested before the family, as in
// contentType; a family with no case gives an empty path.
QString keptFilesScript(const Database& db) {
    if (postgresEngine(db)) return QStringLiteral("store/sql/keptfiles_postgres.sql");
    switch (sqlFamily(db)) {
    case SqlFamily::Sqlite:
        return QStringLiteral("store/sql/keptfiles_sqlite.sql");
    case SqlFamily::Oracle:
        return QStringLiteral("store/sql/keptfiles_oracle.sql");
    case SqlFamily::Db2:
        return QStringLiteral("store/sql/keptfiles_db2.sql");
    }
    return {};
}

bool keptFilesExist(Database& db) {
    if (!db.isOpen()) throw SqlError(table(), QStringLiteral("the database connection is not open"));
    // Compared ignoring case because catalogues may report unquoted names folded: upper case on
    // Oracle and DB2, lower case on PostgreSQL.
    const QStringList tables = db.connection().tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void ensureKeptFiles(Database& db) {
    if (keptFilesExist(db)) return;
    Query query(db);
    query.setSql(createKeptFilesStatement(sqlFamily(db), postgresEngine(db)));
    try {
        query.exec();
    } catch (const SqlError& e) {
        // Another program starting at the same moment created it first.
        if (keptFilesExist(db)) return;
        // The rethrown error keeps the engine's reason and names the installation script for this
        // engine.
        throw SqlError(e.statement(), QStringLiteral("Tabele ") + table() +
                                          QStringLiteral(" ni mogoče ustvariti (") + e.reason() +
                                          QStringLiteral("); ustvarite jo s skripto ") + keptFilesScript(db) +
                                          u'.');
    }
}

void removeKeptFilesOfUnfinishedRun(Database& db, qint64 number) {
    if (!keptFilesExist(db)) return;
    Query query(db);
    // The condition reads the run's state in the same statement: the files of a report whose run
    // was recorded finished (and of every later state) are never removed here.
    query.setSql(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE IDPOR=") +
                 QString::number(number) + QStringLiteral(" AND EXISTS (SELECT 1 FROM ") +
                 QLatin1String(kRunRegisterTable) + QStringLiteral(" R WHERE R.IDPOR=") +
                 QString::number(number) + QStringLiteral(" AND R.RUN_STATE IN ('running','delivering'))"));
    query.exec();
}

void KeptFiles::keep(qint64 report, const QList<KeptFile>& files) {
    // own is false when a transaction is already active, for example one held by a BatchScope; the
    // files then join it, and its owner, not this method, commits or rolls back.
    const bool own = db_.beginBatch();
    try {
        Query query(db_);
        // Set once before the loop, so the insert is prepared once and each file only rebinds all
        // seven values and executes.
        query.setSql(QStringLiteral("INSERT INTO ") + table() +
                     QStringLiteral(" (IDPOR, FILE_ROLE, FILE_NAME, FILE_SIZE, SHA256, CONTENT, KEPT_AT) VALUES "
                                    "(:IDPOR, :FILE_ROLE, :FILE_NAME, :FILE_SIZE, :SHA256, :CONTENT, :KEPT_AT)"));
        // One stamp for the whole call, so every file kept together has the same KEPT_AT.
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const KeptFile& f : files) {
            query.bindValue(QStringLiteral("IDPOR"), QVariant(report));
            query.bindValue(QStringLiteral("FILE_ROLE"), QVariant(static_cast<int>(f.role)));
            query.bindText(QStringLiteral("FILE_NAME"), f.name);
            query.bindValue(QStringLiteral("FILE_SIZE"), QVariant(qint64(f.bytes.size())));
            query.bindText(QStringLiteral("SHA256"), f.sha256);
            // Only CONTENT is compressed; FILE_SIZE and SHA256 describe the bytes before
            // compression, which is what of checks after expanding them.
            query.bindValue(QStringLiteral("CONTENT"), QVariant(qCompress(f.bytes, kCompressionLevel)));
            query.bindText(QStringLiteral("KEPT_AT"), now);
            query.exec();
        }
    } catch (...) {
        // Any exception, SQL or other, undoes the rows already inserted in a transaction this call
        // began, and is rethrown unchanged.
        if (own) db_.rollbackBatch();
        throw;
    }
    // An empty list inserts nothing and still commits its own transaction. commitBatch has already
    // rolled back when it refuses, so no file of the call stays.
    if (own && !db_.commitBatch())
        throw SqlError(table(), QStringLiteral("the files of report %1 could not be committed").arg(report));
}

QList<KeptFile> KeptFiles::of(qint64 report) {
    Query query(db_);
    // ORDER BY FILE_ROLE returns workbook, trace file, checks workbook (roles 1, 2, 3).
    query.setSql(QStringLiteral("SELECT FILE_ROLE, FILE_NAME, FILE_SIZE, SHA256, CONTENT FROM ") + table() +
                 QStringLiteral(" WHERE IDPOR=") + QString::number(report) + QStringLiteral(" ORDER BY FILE_ROLE"));
    QList<KeptFile> files;
    for (query.open(); !query.eof(); query.next()) {
        KeptFile f;
        f.role = static_cast<KeptRole>(query.integer(QStringLiteral("FILE_ROLE")));
        // Trimmed, like SHA256 below, in case the engine returns the text padded with blanks.
        f.name = query.text(QStringLiteral("FILE_NAME")).trimmed();
        const qint64 size = query.bigInteger(QStringLiteral("FILE_SIZE"));
        f.sha256 = query.text(QStringLiteral("SHA256")).trimmed();
        // qUncompress gives an empty array for data it cannot expand, so the size check below
        // fails for any damaged file that was not empty.
        f.bytes = qUncompress(query.value(QStringLiteral("CONTENT")).toByteArray());
        // An empty file expands to nothing as well: the size and the hash tell it from a damaged one.
        if (f.bytes.size() != size || sha256Hex(f.bytes) != f.sha256.toLower())
            throw KeptFileError(QStringLiteral("Shranjena datoteka %1 (%2) poročila št. %3 ni taka, kot jo je "
                                               "izdelava oddala: njena vsebina se ne ujema z njenim SHA-256.")
                                    .arg(f.name, roleName(f.role))
                                    .arg(report));
        files.append(std::move(f));
    }
    query.close();
    return files;
}

// Counts without reading CONTENT; an empty result counts as 0.
int KeptFiles::count(qint64 report) {
    Query query(db_);
    query.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + table() + QStringLiteral(" WHERE IDPOR=") +
                 QString::number(report));
    query.open();
    const int n = query.eof() ? 0 : query.integer(QStringLiteral("N"));
    query.close();
    return n;
}

} // namespace store
