#pragma once

// The dataset's row cache: rows kept by chunk number, at most a limit of chunks; when a new chunk
// comes in and the cache is full, the chunk used longest ago goes.

#include <QHash>
#include <QVariant>
#include <QVector>

#include <vector>

class ChunkCache {
public:
    using Row = QVector<QVariant>;
    using Rows = std::vector<Row>;

    /// Most chunks kept (at least 2).
    void setLimit(int chunks);
    int limit() const { return limit_; }

    /// The rows of a cached chunk, marked as just used; nullptr when the chunk is not cached.
    const Rows* use(int chunk);
    /// The rows of a cached chunk without marking it used; nullptr when it is not cached.
    const Rows* peek(int chunk) const;
    bool contains(int chunk) const { return chunks_.contains(chunk); }
    /// Keeps a chunk's rows as just used, first dropping the least recently used chunks while the
    /// cache is full; returns the kept rows.
    const Rows& insert(int chunk, Rows rows);
    void clear() { chunks_.clear(); }

    int chunkCount() const { return int(chunks_.size()); }
    int rowCount() const;

private:
    struct Entry {
        Rows rows;
        quint64 lastUse = 0;
    };
    QHash<int, Entry> chunks_;
    quint64 clock_ = 0;
    int limit_ = 64;
};
