/*
 * Runs an SQL statement over a QSqlDatabase and serves its rows to a grid in chunks of ChunkSize
 * rows. The rows are read through one forward-only cursor and kept in a ChunkCache. rowAt() reads
 * a missing chunk at once, while cachedRow() queues it for the next event-loop turn and emits
 * rowsLoaded once the rows are read. open() reads the first chunk, counts the rows, builds the
 * GridField list from the result's columns and applies a kept filter again; a filter maps the
 * grid's row numbers onto a sorted list of passing source rows. generation_ is increased on every
 * open, close or change of the shown rows, so loads queued before that are dropped. Field edits
 * and moves of the current row are announced through signals, which are held back while controls
 * are disabled.
 */
#include "grid/GridDataset.h"

#include "grid/AmountText.h"
#include "grid/GridDatasetModel.h"
#include "grid/GridScopeGuard.h"

#include "base/Placeholders.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {

// After this many milliseconds with no chunk read, the idle timer started in loadChunk releases
// the cursor.
constexpr int CursorIdleMs = 2000;
// The upper limit, in characters, for widths sampled from field sizes or data.
constexpr int MaxSampledWidth = 60;

// Maps the value type reported by the driver to a FieldKind. Unsigned types share the kind of
// their signed counterparts, and any type not listed becomes Unknown.
FieldKind kindOf(const QSqlField& field) {
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldKind::String;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Unknown;
    }
}

// Trailing semicolons are removed so the statement can be nested in SELECT ... FROM (...)
// wrappers. For example, "SELECT 1 ; ;" is trimmed, chopped and trimmed twice, giving "SELECT 1".
QString stripTrailingSemicolons(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(u';')) sql = sql.chopped(1).trimmed();
    return sql;
}

} // namespace

bool isTextKind(FieldKind kind) {
    return kind == FieldKind::String || kind == FieldKind::Memo || kind == FieldKind::FixedChar ||
           kind == FieldKind::WideString;
}

bool isNumericKind(FieldKind kind) {
    return kind == FieldKind::SmallInt || kind == FieldKind::Integer || kind == FieldKind::LargeInt ||
           kind == FieldKind::Float || kind == FieldKind::Currency;
}

// The failing SQL text is kept alongside the message.
GridDatasetError::GridDatasetError(const QString& message, const QString& sql)
    : std::runtime_error(message.toStdString()), sql_(sql) {}

// ---------------------------------------------------------------------------------------------
// GridField

void GridField::changed() {
    // A field without a dataset changes without any signal. Otherwise the dataset emits
    // fieldsChanged, or defers it while controls are disabled.
    if (dataset_) dataset_->fieldChanged();
}

void GridField::setDisplayLabel(const QString& label) {
    // Each setter returns early on an unchanged value, so only real changes are signalled.
    if (displayLabel_ == label) return;
    displayLabel_ = label;
    changed();
}

void GridField::setDisplayWidth(int width) {
    // Negative widths are stored as 0, so the -1 that buildFields uses to mean "not yet sampled"
    // cannot be set through this setter.
    width = std::max(width, 0);
    if (displayWidth_ == width) return;
    displayWidth_ = width;
    changed();
}

void GridField::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
}

// This is the field's place in the display order, which fieldMoved changes. It is not
// sourceColumn_. A field without a dataset reports 0.
int GridField::index() const { return dataset_ ? dataset_->positionOf(this) : 0; }

void GridField::setIndex(int position) {
    if (dataset_) dataset_->fieldMoved(this, position);
}

void GridField::setDisplayFormat(const QString& format) {
    if (displayFormat_ == format) return;
    displayFormat_ = format;
    changed();
}

void GridField::setAlignment(Qt::Alignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    changed();
}

// A change is always signalled here, because handlers cannot be compared.
void GridField::setOnGetText(GetTextHandler handler) {
    onGetText_ = std::move(handler);
    changed();
}

QString GridField::displayText(const QVariant& value) const {
    if (onGetText_) return onGetText_(*this, value);
    return defaultText(value);
}

QString GridField::screenText(const QVariant& value) const {
    // Amounts get grouped text only when no handler and no display format apply. A value that does
    // not convert to a number falls back to displayText.
    const bool amount = kind_ == FieldKind::Float || kind_ == FieldKind::Currency;
    if (amount && !onGetText_ && displayFormat_.isEmpty() && !value.isNull()) {
        bool number = false;
        const double v = value.toDouble(&number);
        if (number) return groupedAmountText(v);
    }
    return displayText(value);
}

QString GridField::defaultText(const QVariant& value) const {
    // Invalid and null values both show as empty text.
    if (!value.isValid() || value.isNull()) return {};
    switch (kind_) {
    case FieldKind::Float:
    case FieldKind::Currency: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A Float or Currency value that cannot be read as a double is shown as its own text.
        return ok ? formatNumber(d, displayFormat_) : value.toString();
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        if (!displayFormat_.isEmpty()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok) return formatNumber(d, displayFormat_);
        }
        return value.toString();
    case FieldKind::Date: {
        // Date and date-time values show only the day, in the form dd.MM.yyyy.
        if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime)
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        // A day kept as text ("2024-05-31 00:00:00", as SQLite keeps days): the day alone.
        const QDate day = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : value.toString();
    }
    case FieldKind::DateTime: {
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString text = value.toString();
        // Text takes its first 19 characters, with the space turned into T so that ISO parsing
        // accepts it; for example, "yyyy-MM-dd HH:mm:ss.zzz" loses its fraction. Text that cannot
        // be parsed is shown as stored.
        const QDateTime time = QDateTime::fromString(text.left(19).replace(u' ', u'T'), Qt::ISODate);
        return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : text;
    }
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    default:
        break;
    }
    // For other kinds, a double still gets the display format and anything else shows its own
    // text.
    if (value.metaType().id() == QMetaType::Double) return formatNumber(value.toDouble(), displayFormat_);
    return value.toString();
}

// ---------------------------------------------------------------------------------------------
// GridDataset

GridDataset::GridDataset(const QSqlDatabase& db, const QString& sql, const QVariantMap& params, QObject* parent)
    : QObject(parent), db_(db) {
    cursorIdle_.setSingleShot(true);
    cursorIdle_.setInterval(CursorIdleMs);
    // When the idle timer fires, the cursor is freed; the next chunk read then starts the
    // statement again.
    connect(&cursorIdle_, &QTimer::timeout, this, [this] { releaseCursor(); });
    model_ = new GridDatasetModel(this);
    // setSql only stores the statement. The dataset stays closed until open() is called.
    setSql(sql, params);
}

std::unique_ptr<GridDataset> GridDataset::forTable(const QSqlDatabase& db, const QString& table, QObject* parent) {
    // The table name is quoted by the driver when one exists. table_ keeps the unquoted name, and
    // setIndexFieldNames builds its statement from it.
    const QString quoted = db.driver() ? db.driver()->escapeIdentifier(table, QSqlDriver::TableName) : table;
    auto dataset = std::make_unique<GridDataset>(db, QStringLiteral("SELECT * FROM ") + quoted, QVariantMap{}, parent);
    dataset->table_ = table;
    return dataset;
}

void GridDataset::setIndexFieldNames(const QString& names) {
    // Ordering rewrites the statement, so it is allowed only on a dataset made by forTable.
    if (!isTable()) throw GridDatasetError(QStringLiteral("Only a table can be ordered by index fields"), sql_);
    QSqlDriver* driver = db_.driver();
    const auto quote = [driver](const QString& name, QSqlDriver::IdentifierType type) {
        return driver ? driver->escapeIdentifier(name, type) : name;
    };
    QStringList terms;
    // The names are split on ';' and each is quoted; for example, "A; B" gives ORDER BY followed
    // by the quoted A and the quoted B. A list with only empty parts adds no ORDER BY.
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        terms.append(quote(name.trimmed(), QSqlDriver::FieldName));
    QString text = QStringLiteral("SELECT * FROM ") + quote(table_, QSqlDriver::TableName);
    if (!terms.isEmpty()) text += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    // setSql closes the dataset and clears the filter. The open state and the filter are therefore
    // saved, the filter is put back, and reopening applies it again; open() drops it if it no
    // longer fits.
    const bool reopen = open_;
    const GridFilter kept = filter_;
    setSql(text);
    filter_ = kept;
    // The text is kept as given, or left empty when it named no columns.
    indexFieldNames_ = terms.isEmpty() ? QString() : names;
    if (reopen) open();
}

GridDataset::~GridDataset() {
    releaseCursor();
    // The model is a child and goes with us; it must not see a half-destroyed dataset.
    disconnect(this, nullptr, model_, nullptr);
}

void GridDataset::setSql(const QString& sql, const QVariantMap& params) {
    // Closing first means no cursor, cache or shown rows from the previous statement remain.
    close();
    sql_ = sql;
    filter_ = {};
    indexFieldNames_.clear();
    params_.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Keys are stored through upperPlaceholderName and without a leading colon. prepare()
        // looks up, under these keys, the names that normalisePlaceholders reports.
        QString name = upperPlaceholderName(it.key());
        if (name.startsWith(u':')) name.remove(0, 1);
        params_.insert(name, it.value());
    }
    // preparedSql_ is the statement that every read, offset and count wraps.
    preparedSql_ = stripTrailingSemicolons(normalisePlaceholders(sql, nullptr));
    // Only the SQLite driver gets LIMIT/OFFSET positioning. With other drivers, rows are skipped
    // by stepping the cursor.
    limitOffset_ = db_.driverName() == QLatin1String("QSQLITE");
}

QSqlQuery GridDataset::prepare(const QString& text) const {
    QStringList names;
    normalisePlaceholders(text, &names);
    QSqlQuery query(db_);
    // A forward-only query cannot go back, which is why positionCursor restarts the statement for
    // any other row.
    query.setForwardOnly(true);
    if (!query.prepare(text)) throw GridDatasetError(query.lastError().text(), text);
    for (const QString& name : names) {
        const auto it = params_.constFind(name);
        // A placeholder with no bound value throws, naming the missing parameter.
        if (it == params_.cend())
            throw GridDatasetError(QStringLiteral("Parameter :%1 has no value").arg(name), text);
        query.bindValue(u':' + name, it.value());
    }
    return query;
}

void GridDataset::positionCursor(int row) const {
    // The cursor is reused when it already stands at the wanted row, as after a chunk read that
    // ends where the next chunk starts.
    if (cursor_.isActive() && cursorRow_ == row) return;
    releaseCursor();
    // With SQLite and row > 0 the statement is wrapped with OFFSET row (LIMIT -1 means no limit),
    // so the cursor starts at that row. Otherwise it starts at 0 and next() is stepped row times;
    // for example, row 500 takes 500 steps. If the result ends early, cursorRow_ stays below row.
    const bool wrap = row > 0 && limitOffset_;
    const QString text =
        wrap ? QStringLiteral("SELECT * FROM (%1) LIMIT -1 OFFSET %2").arg(preparedSql_).arg(row) : preparedSql_;
    QSqlQuery query = prepare(text);
    if (!query.exec()) throw GridDatasetError(query.lastError().text(), text);
    cursor_ = std::move(query);
    cursorRow_ = wrap ? row : 0;
    while (cursorRow_ < row && cursor_.next()) ++cursorRow_;
}

void GridDataset::releaseCursor() const {
    // finish() ends the active statement before the query object is replaced, and cursorRow_ -1
    // marks that there is no cursor.
    if (cursor_.isActive()) cursor_.finish();
    cursor_ = QSqlQuery();
    cursorRow_ = -1;
}

const ChunkCache::Rows& GridDataset::loadChunk(int chunk) const {
    // Chunk n covers source rows n·ChunkSize through (n+1)·ChunkSize-1; with a ChunkSize of 100,
    // chunk 3 starts at row 300.
    const int start = chunk * ChunkSize;
    positionCursor(start);
    ChunkCache::Rows loaded;
    loaded.reserve(ChunkSize);
    const int columns = cursor_.record().count();
    bool atEnd = false;
    // A short chunk means the result has ended.
    while (int(loaded.size()) < ChunkSize) {
        if (!cursor_.next()) {
            atEnd = true;
            break;
        }
        QVector<QVariant> values(columns);
        for (int c = 0; c < columns; ++c) values[c] = cursor_.value(c);
        loaded.push_back(std::move(values));
        ++cursorRow_;
    }
    ++chunkLoads_;
    // At the end the cursor is released. Otherwise it stays on the next chunk's first row, and the
    // idle timer restarts.
    if (atEnd) releaseCursor();
    else cursorIdle_.start();

    // The returned reference points into the cache, which holds the rows from here on.
    return cache_.insert(chunk, std::move(loaded));
}

const QVector<QVariant>& GridDataset::rowAt(int row) const {
    // Rows outside the shown range, or past the end of a short last chunk, get this shared empty
    // vector.
    static const QVector<QVariant> none;
    if (!open_ || row < 0 || row >= count_) return none;
    // Under a filter, the shown row is first mapped to its row in the statement.
    const int source = sourceRowOf(row);
    const int chunk = source / ChunkSize;
    const ChunkCache::Rows* cached = cache_.use(chunk);
    // A missing chunk is read at once, which can throw GridDatasetError.
    const ChunkCache::Rows& rows = cached ? *cached : loadChunk(chunk);
    const size_t offset = size_t(source % ChunkSize);
    return offset < rows.size() ? rows[offset] : none;
}

// Unlike rowAt, this never reads. A missing chunk is queued and nullptr is returned, and one
// zero-delay timer handles every chunk queued before it fires.
const QVector<QVariant>* GridDataset::cachedRow(int row) const {
    if (!open_ || row < 0 || row >= count_) return nullptr;
    const int source = sourceRowOf(row);
    const int chunk = source / ChunkSize;
    if (const ChunkCache::Rows* rows = cache_.use(chunk)) {
        const size_t offset = size_t(source % ChunkSize);
        return offset < rows->size() ? &(*rows)[offset] : nullptr;
    }
    queued_.insert(chunk);
    if (!queueScheduled_) {
        queueScheduled_ = true;
        auto* self = const_cast<GridDataset*>(this);
        // The current generation_ is captured, so a batch scheduled before an open, close or new
        // filter is ignored.
        QTimer::singleShot(0, self, [self, generation = generation_] { self->processQueued(generation); });
    }
    return nullptr;
}

void GridDataset::processQueued(quint64 generation) {
    if (generation != generation_) return; // a load asked for before the data was re-read
    queueScheduled_ = false;
    QList<int> chunks = queued_.values();
    queued_.clear();
    // Chunks load in ascending order, so after each read the cursor already stands at the start of
    // the next adjacent chunk and is reused.
    std::sort(chunks.begin(), chunks.end());
    for (int chunk : chunks) {
        if (!open_ || cache_.contains(chunk)) continue;
        // The chunk's rows as the grid numbers them (fewer, and others, under a filter).
        int first = chunk * ChunkSize;
        // For example, chunk 2 with a ChunkSize of 100 and 250 source rows covers rows 200 to 249.
        int last = std::min(first + ChunkSize, sourceCount_) - 1;
        if (filtered_) {
            // The sorted shownRows_ are searched for this range; for example, rows {5, 120, 130,
            // 260} with chunk 1 of 100 rows give shown rows 1 to 2. A chunk with no passing row is
            // skipped.
            const auto begin = std::lower_bound(shownRows_.begin(), shownRows_.end(), first);
            const auto end = std::upper_bound(begin, shownRows_.end(), last);
            if (begin == end) continue;
            first = int(begin - shownRows_.begin());
            last = int(end - shownRows_.begin()) - 1;
        }
        // A visibleLast_ below 0 means no visible range has been set, so every queued chunk is
        // loaded.
        if (visibleLast_ >= 0 && (last < visibleFirst_ || first > visibleLast_)) continue; // scrolled away
        try {
            loadChunk(chunk);
        } catch (const GridDatasetError& e) {
            // A read error ends this batch, and the chunks after it are neither loaded nor
            // reported.
            qWarning("Grid rows %d-%d could not be read: %s", first, last, e.what());
            return;
        }
        // rowsLoaded carries shown row numbers, not source rows.
        Q_EMIT rowsLoaded(first, last);
    }
}

void GridDataset::setVisibleRows(int firstRow, int lastRow) {
    visibleFirst_ = firstRow;
    visibleLast_ = lastRow;
}

int GridDataset::cachedRowCount() const {
    return cache_.rowCount();
}

void GridDataset::setCacheLimit(int chunks) { cache_.setLimit(chunks); }

void GridDataset::buildFields(const QSqlRecord& record) {
    // Fields are kept, with their labels, widths, order and handlers, when the new result has the
    // same column count and each field's source column still has the same name, ignoring case. Any
    // difference rebuilds all of them.
    bool same = int(fields_.size()) == record.count();
    if (same) {
        for (const auto& f : fields_)
            if (record.fieldName(f->sourceColumn_).compare(f->name_, Qt::CaseInsensitive) != 0) same = false;
    }
    if (same) return;
    fields_.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField sqlField = record.field(i);
        auto field = std::make_unique<GridField>();
        field->dataset_ = this;
        field->name_ = sqlField.name();
        field->kind_ = kindOf(sqlField);
        // A size is taken only for text kinds, and a negative reported length becomes 0.
        field->size_ = isTextKind(field->kind_) ? std::max(0, sqlField.length()) : 0;
        field->required_ = sqlField.requiredStatus() == QSqlField::Required;
        field->displayLabel_ = sqlField.name();
        field->displayWidth_ = -1; // sampled after the first chunk
        field->alignment_ = isNumericKind(field->kind_) ? Qt::AlignRight : Qt::AlignLeft;
        field->sourceColumn_ = i;
        fields_.push_back(std::move(field));
    }
}

void GridDataset::sampleWidths() {
    const ChunkCache::Rows* firstChunk = cache_.peek(0);
    for (const auto& f : fields_) {
        // Only fields still at -1 are sampled, so widths kept by buildFields or set earlier stay.
        if (f->displayWidth_ >= 0) continue;
        // The width is the largest of the label length, the text size capped at 60, 6 for numeric
        // kinds, and the longest default text in the first chunk, clamped to 1..60. For example,
        // label "Qty" on an Integer column with values of up to 4 digits gives 6.
        int width = int(f->displayLabel_.size());
        if (f->size_ > 0) width = std::max(width, std::min(f->size_, MaxSampledWidth));
        if (isNumericKind(f->kind_)) width = std::max(width, 6);
        if (firstChunk) {
            for (const auto& row : *firstChunk)
                width = std::max(width, int(f->defaultText(row.value(f->sourceColumn_)).size()));
        }
        f->displayWidth_ = std::clamp(width, 1, MaxSampledWidth);
    }
}

void GridDataset::fitWidthsToValues() {
    const ChunkCache::Rows* firstChunk = cache_.peek(0);
    for (const auto& f : fields_) {
        // Unlike sampleWidths, this refits every field, ignores labels and measures screenText, so
        // grouped amounts and handler text count. setDisplayWidth signals each change.
        int width = isNumericKind(f->kind_) ? 6 : 1;
        if (firstChunk)
            for (const auto& row : *firstChunk)
                width = std::max(width, int(f->screenText(row.value(f->sourceColumn_)).size()));
        f->setDisplayWidth(std::clamp(width, 1, MaxSampledWidth));
    }
}

void GridDataset::open() {
    if (open_) return;
    // generation_ is increased before anything is read, so batches queued against an earlier
    // result are dropped.
    ++generation_;
    queued_.clear();
    queueScheduled_ = false;
    cache_.clear();
    // If this throws, open_ is still false and nothing has to be undone.
    positionCursor(0);
    buildFields(cursor_.record());
    open_ = true;
    filtered_ = false;
    shownRows_.clear();
    count_ = ChunkSize; // provisional, so that the first chunk can be read
    std::vector<int> passing;
    try {
        // A first chunk shorter than ChunkSize is the whole result. Only a full first chunk needs
        // a COUNT(*) over the statement.
        count_ = int(loadChunk(0).size());
        if (count_ == ChunkSize) {
            const QString text = QStringLiteral("SELECT COUNT(*) FROM (%1) T_COUNT").arg(preparedSql_);
            QSqlQuery query = prepare(text);
            if (!query.exec() || !query.next()) throw GridDatasetError(query.lastError().text(), text);
            count_ = query.value(0).toInt();
        }
        sourceCount_ = count_;
        // A filter kept from before (refresh, reordering) is applied again; one on a column the
        // statement no longer has is dropped.
        if (const GridField* on = isFiltered() ? findField(filter_.fieldName) : nullptr;
            isFiltered() && (!on || !filterProblem(*on, filter_).isEmpty()))
            filter_ = {};
        if (isFiltered()) passing = passingRows(filter_, {});
    } catch (...) {
        open_ = false;
        count_ = sourceCount_ = 0;
        cache_.clear();
        releaseCursor();
        throw;
    }
    // Widths are sampled here, while the first chunk is still in the cache.
    sampleWidths();
    showRows(std::move(passing), isFiltered());
}

// step is called once for each source row, when it is given.
std::vector<int> GridDataset::passingRows(const GridFilter& filter, const std::function<void()>& step) {
    const GridField& field = fieldByName(filter.fieldName);
    std::vector<int> rows;
    // Walk the statement's rows themselves, whatever is shown now, and show that again after.
    const bool wasFiltered = filtered_;
    const int shown = count_;
    filtered_ = false;
    count_ = sourceCount_;
    // valueAt goes through rowAt, which checks count_ and maps rows through filtered_. Both are
    // set to the unfiltered state for the walk, and the guard restores them even when a read
    // throws.
    GridScopeGuard restore([this, wasFiltered, shown] {
        filtered_ = wasFiltered;
        count_ = shown;
    });
    for (int row = 0; row < sourceCount_; ++row) {
        // Every chunk of the statement is read synchronously during the walk.
        if (filterMatches(field, valueAt(row, field), filter)) rows.push_back(row);
        if (step) step();
    }
    return rows;
}

void GridDataset::showRows(std::vector<int> rows, bool filtered) {
    filtered_ = filtered;
    shownRows_ = filtered ? std::move(rows) : std::vector<int>();
    count_ = filtered ? int(shownRows_.size()) : sourceCount_;
    ++generation_; // loads asked for under the rows shown before are dropped
    queued_.clear();
    queueScheduled_ = false;
    // The current row moves to the first shown row, or to -1 when no row is shown.
    current_ = count_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = count_ == 0;
    Q_EMIT dataReset();
    if (!controlsDisabled()) Q_EMIT currentChanged(current_);
}

void GridDataset::setFilter(const GridFilter& filter, const std::function<void()>& step) {
    // An empty filter clears the filter. Rows are reset only when an open dataset had a filter in
    // effect.
    if (filter.isEmpty()) {
        const bool was = isFiltered();
        filter_ = {};
        if (open_ && was) showRows({}, false);
        return;
    }
    if (!open_) { // checked when the dataset opens
        filter_ = filter;
        return;
    }
    // fieldByName throws for an unknown column, and a filter unfit for its column throws here. In
    // both cases the previous filter stays.
    const QString problem = filterProblem(fieldByName(filter.fieldName), filter);
    if (!problem.isEmpty()) throw GridDatasetError(problem, sql_);
    // filter_ changes only after every row has been read without error.
    std::vector<int> rows = passingRows(filter, step);
    filter_ = filter;
    showRows(std::move(rows), true);
}

void GridDataset::close() {
    if (!open_) return;
    releaseCursor();
    // Batches queued before the close are dropped through generation_.
    ++generation_;
    queued_.clear();
    queueScheduled_ = false;
    cache_.clear();
    open_ = false;
    count_ = sourceCount_ = 0;
    filtered_ = false;
    shownRows_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    Q_EMIT dataReset();
}

void GridDataset::refresh() {
    close();
    open();
}

GridField* GridDataset::field(int position) const {
    return position >= 0 && position < fieldCount() ? fields_[size_t(position)].get() : nullptr;
}

GridField* GridDataset::findField(const QString& name) const {
    // Names are compared trimmed and ignoring case, and the first match in display order is
    // returned.
    const QString wanted = name.trimmed();
    for (const auto& f : fields_)
        if (f->name_.compare(wanted, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

GridField& GridDataset::fieldByName(const QString& name) const {
    if (GridField* f = findField(name)) return *f;
    // The error carries the dataset's statement.
    throw GridDatasetError(QStringLiteral("Field '%1' not found").arg(name), sql_);
}

QList<GridField*> GridDataset::fields() const {
    QList<GridField*> list;
    for (const auto& f : fields_) list.append(f.get());
    return list;
}

QList<GridField*> GridDataset::visibleFields() const {
    QList<GridField*> list;
    for (const auto& f : fields_)
        if (f->visible_) list.append(f.get());
    return list;
}

int GridDataset::positionOf(const GridField* field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == field) return int(i);
    return -1;
}

void GridDataset::fieldMoved(GridField* field, int position) {
    const int from = positionOf(field);
    if (from < 0) return;
    // The target position is clamped; for example, moving to 99 with 5 fields puts the field last,
    // at 4.
    const int to = std::clamp(position, 0, fieldCount() - 1);
    if (from == to) return;
    // Ownership moves out and back in, so the GridField object, and pointers to it, stay the same.
    auto owned = std::move(fields_[size_t(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, std::move(owned));
    fieldChanged();
}

void GridDataset::fieldChanged() {
    // While controls are disabled, the change is only marked, and enableControls emits it later.
    if (controlsDisabled()) {
        fieldsDirty_ = true;
        return;
    }
    Q_EMIT fieldsChanged();
}

void GridDataset::moveTo(int row) {
    // An unchanged row emits no signal, but the callers below still set bof_ and eof_.
    if (current_ == row) return;
    current_ = row;
    if (!controlsDisabled()) Q_EMIT currentChanged(row);
}

void GridDataset::first() {
    if (count_ == 0) {
        eof_ = bof_ = true;
        return;
    }
    moveTo(0);
    bof_ = true;
    eof_ = false;
}

void GridDataset::next() {
    // At the last row only eof_ is set, and the current row stays where it is.
    if (count_ == 0 || current_ >= count_ - 1) {
        eof_ = true;
        return;
    }
    moveTo(current_ + 1);
    bof_ = eof_ = false;
}

void GridDataset::prior() {
    if (count_ == 0 || current_ <= 0) {
        bof_ = true;
        return;
    }
    moveTo(current_ - 1);
    bof_ = eof_ = false;
}

void GridDataset::last() {
    if (count_ == 0) {
        eof_ = bof_ = true;
        return;
    }
    moveTo(count_ - 1);
    eof_ = true;
    bof_ = false;
}

void GridDataset::setRecNo(int row) {
    if (count_ == 0) return;
    // Out-of-range rows are clamped; for example, row 50 with 10 rows goes to 9.
    moveTo(std::clamp(row, 0, count_ - 1));
    bof_ = eof_ = false;
}

QVariant GridDataset::value(const GridField& field) const { return valueAt(current_, field); }

QVariant GridDataset::valueAt(int row, const GridField& field) const {
    const QVector<QVariant>& values = rowAt(row);
    // A column past the row's values, as with the empty row that rowAt returns, gives an invalid
    // QVariant.
    return field.sourceColumn_ < values.size() ? values[field.sourceColumn_] : QVariant();
}

void GridDataset::disableControls() {
    // Calls nest: only the first disable emits controlsDisabling. Only the matching last enable
    // emits fieldsChanged (if a field changed in between) and controlsEnabled, and an extra enable
    // is ignored.
    if (disableCount_++ == 0) Q_EMIT controlsDisabling();
}

void GridDataset::enableControls() {
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    if (fieldsDirty_) {
        fieldsDirty_ = false;
        Q_EMIT fieldsChanged();
    }
    Q_EMIT controlsEnabled();
}
