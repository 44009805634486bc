#pragma once

#include "store/Database.h"
#include "store/RunRegister.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace store {

/// The table that keeps a byte-exact copy of every delivered report's files, beside the run register.
inline constexpr const char* kKeptFilesTable = "TEVRA_FILES";

/// Which of a report's delivered files a kept file is (FILE_ROLE), in the order of OUTPUT_HASHES.
enum class KeptRole { Workbook = 1, TraceFile = 2, ChecksWorkbook = 3 };

/// One delivered file of a report.
struct KeptFile {
    KeptRole role = KeptRole::Workbook;
    QString name;     ///< the file's name as delivered, without its folder
    QByteArray bytes; ///< the delivered bytes
    QString sha256;   ///< SHA-256 of `bytes` in hex
};

/// SHA-256 of bytes in hex (lower case), as the register records the outputs'.
QString sha256Hex(const QByteArray& bytes);

/// A kept file that cannot be read back as delivered: its bytes do not give its SHA-256, or its
/// content cannot be expanded. The message is the operator's.
class KeptFileError : public std::runtime_error {
public:
    explicit KeptFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

/// The file at `path` as a report delivers it in `role`, under the name `name` (without a folder),
/// its bytes and their SHA-256. Throws KeptFileError when it cannot be read.
KeptFile readDeliveredFile(const QString& path, KeptRole role, const QString& name);

/// The CREATE TABLE statement of the kept files for the engine of an open connection (SQLite,
/// Oracle and DB2 BLOB, PostgreSQL BYTEA); the installation scripts hold the same text.
QString createKeptFilesStatement(SqlFamily family, bool postgres);
/// The installation script of the kept files for the engine of an open connection.
QString keptFilesScript(const Database& db);
/// Whether the database has the table (read from the driver's catalogue).
bool keptFilesExist(Database& db);
/// Creates the table when the database lacks it. Throws SqlError naming the script when it can be
/// neither found nor created.
void ensureKeptFiles(Database& db);

/// Removes the kept files of report `number` when the register shows its run still running or
/// delivering (a run that fails or is abandoned leaves none behind); the files of any other report
/// stay. Nothing when the database has no such table. Called inside the transaction that ends the run.
void removeKeptFilesOfUnfinishedRun(Database& db, qint64 number);

/// Reads and writes the kept files. The content is stored compressed (zlib); the SHA-256 is of the
/// delivered bytes, and every read checks it.
class KeptFiles {
public:
    explicit KeptFiles(Database& db) : db_(db) {}

    /// Keeps the files of report `report` in one transaction (all or none). Throws SqlError.
    void keep(qint64 report, const QList<KeptFile>& files);
    /// The kept files of report `report` in their role's order (none for a report kept by no
    /// run), each checked against its SHA-256. Throws KeptFileError for one that does not match,
    /// SqlError when a statement fails.
    QList<KeptFile> of(qint64 report);
    /// How many files of report `report` are kept (their content is not read).
    int count(qint64 report);

private:
    Database& db_;
};

} // namespace store
