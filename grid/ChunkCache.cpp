/*
 * Least-recently-used row cache: use() and insert() stamp an entry with a counter that rises on
 * each call, and eviction removes the entry with the smallest stamp.
 */
#include "grid/ChunkCache.h"

#include <algorithm>

void ChunkCache::setLimit(int chunks) { limit_ = std::max(chunks, 2); }

const ChunkCache::Rows* ChunkCache::use(int chunk) {
    auto it = chunks_.find(chunk);
    if (it == chunks_.end()) return nullptr;
    it->lastUse = ++clock_;
    return &it->rows;
}

const ChunkCache::Rows* ChunkCache::peek(int chunk) const {
    auto it = chunks_.constFind(chunk);
    return it == chunks_.cend() ? nullptr : &it->rows;
}

const ChunkCache::Rows& ChunkCache::insert(int chunk, Rows rows) {
    // A loop rather than one erase, so a limit lowered by setLimit is caught up here before the
    // new chunk goes in; each pass scans every entry.
    while (chunks_.size() >= limit_) {
        auto oldest = chunks_.begin();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
            if (it->lastUse < oldest->lastUse) oldest = it;
        chunks_.erase(oldest);
    }
    Entry entry;
    entry.rows = std::move(rows);
    entry.lastUse = ++clock_;
    return chunks_.insert(chunk, std::move(entry))->rows;
}

int ChunkCache::rowCount() const {
    int rows = 0;
    for (const Entry& e : chunks_) rows += int(e.rows.size());
    return rows;
}
