/*
 * Manages a throw-away SQLite table file. open() picks the next "_TMP<n>" name in a process-wide
 * private directory, deletes any file left under that name, opens its own named connection and
 * creates the table from the field definitions and the ';'-separated primary key. appendRecord()
 * feeds rows through one insert statement that is prepared on first use and then reused, and
 * recordCount() queries the file directly. close() releases the query, then the connection, then
 * the file. The private directory, the name and connection counters and the message handler are
 * shared by every table.
 */
#include "grid/LocalTable.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSqlError>
#include <QTemporaryDir>

#include <memory>

namespace {

// nameCounter only grows, so each open in the process gets a new table name; connectionCounter
// likewise keeps connection names unique.
int nameCounter = 0;
int connectionCounter = 0;

struct PrivateDir {
    std::unique_ptr<QTemporaryDir> temporary;
    QString path;
    bool set = false;
};

// A function-local static, created on first use; set tells a path that is empty on purpose (from
// setPrivateDir or a failed temporary directory) apart from one not yet chosen.
PrivateDir& privateDirState() {
    static PrivateDir dir;
    return dir;
}

std::function<void(const QString&)>& messageHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

// Embedded double quotes are doubled, so a"b becomes "a""b", which stays one SQL identifier even
// when the name is a file path.
QString quoted(const QString& name) {
    QString text = name;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString sqlType(const LocalFieldDef& def) {
    switch (def.kind) {
    case FieldKind::String:
    case FieldKind::FixedChar:
    case FieldKind::WideString:
        // A size of 0 or less gives VARCHAR without a length.
        return def.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(def.size) : QStringLiteral("VARCHAR");
    case FieldKind::Memo:
        return QStringLiteral("TEXT");
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Boolean:
        return QStringLiteral("INTEGER");
    case FieldKind::Float:
    case FieldKind::Currency:
        return QStringLiteral("FLOAT");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::DateTime:
        return QStringLiteral("DATETIME");
    case FieldKind::Time:
        return QStringLiteral("TIME");
    case FieldKind::Blob:
        return QStringLiteral("BLOB");
    case FieldKind::Unknown:
        break;
    }
    // Unknown yields an empty type, and createStatement() then writes the column name alone.
    return {};
}

} // namespace

LocalTable::LocalTable(QObject* parent) : QObject(parent) {}

LocalTable::~LocalTable() { close(); }

// The temporary directory is made on the first call. When it cannot be created, the path is empty
// and tables are named "_TMP<n>" relative to the current directory.
QString LocalTable::privateDir() {
    PrivateDir& dir = privateDirState();
    if (!dir.set) {
        dir.temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tevra-local-XXXXXX"));
        dir.path = dir.temporary->isValid() ? dir.temporary->path() : QString();
        dir.set = true;
    }
    return dir.path;
}

void LocalTable::setPrivateDir(const QString& path) {
    PrivateDir& dir = privateDirState();
    // Destroying the QTemporaryDir deletes the folder it made, together with its contents, because
    // it removes itself by default.
    dir.temporary.reset();
    dir.path = path;
    dir.set = true;
}

int LocalTable::nextNameNumber() { return nameCounter; }

void LocalTable::setMessageHandler(std::function<void(const QString&)> handler) {
    messageHandler() = std::move(handler);
}

void LocalTable::report(const QString& message) const {
    if (messageHandler()) messageHandler()(message);
    else QMessageBox::warning(nullptr, QString(), message);
}

void LocalTable::addFieldDef(const QString& name, FieldKind kind, int size, bool required) {
    fieldDefs_.append(LocalFieldDef{name, kind, size, required});
}

QString LocalTable::fileName() const { return tableName_.isEmpty() ? QString() : tableName_ + QStringLiteral(".db"); }

QString LocalTable::quotedTableName() const { return quoted(tableName_); }

QString LocalTable::createStatement() const {
    QStringList columns;
    for (const LocalFieldDef& def : fieldDefs_) {
        QString column = quoted(def.name);
        const QString type = sqlType(def);
        if (!type.isEmpty()) column += u' ' + type;
        if (def.required) column += QStringLiteral(" NOT NULL");
        columns.append(column);
    }
    // Empty pieces are skipped and names are trimmed: "ID; Name;" gives CONSTRAINT "PK" PRIMARY
    // KEY ("ID","Name").
    const QStringList keys = indexFieldNames_.split(u';', Qt::SkipEmptyParts);
    if (!keys.isEmpty()) {
        QStringList names;
        for (const QString& key : keys) names.append(quoted(key.trimmed()));
        columns.append(QStringLiteral("CONSTRAINT \"PK\" PRIMARY KEY (%1)").arg(names.join(u',')));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedTableName(), columns.join(QStringLiteral(", ")));
}

void LocalTable::open() {
    if (open_) return;
    dataBaseName_.clear();
    const QString dir = privateDir();
    // With private directory /tmp/d and nameCounter 3, the table is /tmp/d/_TMP3 (in native
    // separators), its file is /tmp/d/_TMP3.db, and nameCounter becomes 4.
    const QString name = QStringLiteral("_TMP") + QString::number(nameCounter++);
    tableName_ = dir.isEmpty() ? name : QDir::toNativeSeparators(dir + u'/' + name);

    connection_ = QStringLiteral("tevra_local_%1").arg(++connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    // A file already under this name is deleted first, so the CREATE TABLE below starts from an
    // empty file.
    QFile::remove(fileName());
    db.setDatabaseName(fileName());
    if (!db.open()) {
        report(db.lastError().text());
    } else {
        QSqlQuery create(db);
        if (!create.exec(createStatement())) report(create.lastError().text());
    }
    // open_ is set even when opening or creating failed, since those errors are only reported, so
    // close() still removes the connection.
    open_ = true;
}

void LocalTable::close() {
    if (!open_) return;
    open_ = false;
    // The insert query and the database handle are released before removeDatabase(), because Qt
    // warns when a connection is removed while queries or handles on it still exist.
    insert_ = QSqlQuery();
    {
        // Passing false looks the connection up without opening it again.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
    if (QFile::exists(fileName()) && !QFile::remove(fileName()))
        report(QStringLiteral("Cannot delete %1").arg(fileName()));
}

QSqlDatabase LocalTable::database() const {
    return open_ ? QSqlDatabase::database(connection_, false) : QSqlDatabase();
}

void LocalTable::appendRecord(const QVariantList& values) {
    if (!open_) throw GridDatasetError(QStringLiteral("The local table is not open"), tableName_);
    // The insert is prepared on the first append after each open, because close() resets it, and
    // is then reused. A prepared query is not positioned on a record, so the non-empty lastQuery()
    // is what shows that it already exists.
    if (!insert_.isValid() && insert_.lastQuery().isEmpty()) {
        QStringList names;
        QStringList marks;
        for (const LocalFieldDef& def : fieldDefs_) {
            names.append(quoted(def.name));
            marks.append(QStringLiteral("?"));
        }
        const QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(quotedTableName(), names.join(u','), marks.join(u','));
        insert_ = QSqlQuery(database());
        if (!insert_.prepare(text)) {
            const QString message = insert_.lastError().text();
            // The query is reset on failure, so the next append prepares it again instead of
            // reusing the failed one.
            insert_ = QSqlQuery();
            throw GridDatasetError(message, text);
        }
    }
    // Missing trailing values bind as null and extra values are ignored: three fields and the
    // values {1} bind 1, null and null.
    for (int i = 0; i < fieldDefs_.size(); ++i) insert_.bindValue(i, i < values.size() ? values[i] : QVariant());
    if (!insert_.exec()) throw GridDatasetError(insert_.lastError().text(), insert_.lastQuery());
}

int LocalTable::recordCount() const {
    const QString text = QStringLiteral("SELECT COUNT(*) FROM ") + quotedTableName();
    QSqlQuery query(database());
    // A failed query and a missing result row both throw.
    if (!query.exec(text) || !query.next()) throw GridDatasetError(query.lastError().text(), text);
    return query.value(0).toInt();
}
