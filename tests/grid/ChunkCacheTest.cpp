/*
 * Checks that the chunk cache keeps at most its limit of chunks and drops the least recently used
 * one, that use() counts as a use while peek() does not, and that clear() empties it. The table
 * test builds a fresh cache per case and inserts chunks of three rows each. It may use one chunk
 * just before the last insert, then checks which chunks are kept or gone and the chunk and row
 * counts.
 */
#include "grid/ChunkCache.h"

#include <gtest/gtest.h>

namespace {

/// `n` rows of one column each, holding `chunk * 1000 + i`.
ChunkCache::Rows rowsOf(int chunk, int n) {
    ChunkCache::Rows rows;
    // Values are chunk * 1000 + i so a check can tell whose rows came back: chunk 4, row 2 holds
    // 4002.
    for (int i = 0; i < n; ++i) rows.push_back({QVariant(chunk * 1000 + i)});
    return rows;
}

TEST(ChunkCache, KeepsAtMostTheLimitAndDropsTheLeastRecentlyUsed) {
    struct Case {
        const char* name;
        int limit;
        std::vector<int> inserts;  ///< chunks inserted in this order
        int usedBeforeLast;        ///< chunk used just before the last insert, -1 for none
        std::vector<int> kept;     ///< chunks cached afterwards
        std::vector<int> dropped;
    } cases[] = {
        {"under the limit", 3, {0, 1, 2}, -1, {0, 1, 2}, {}},
        {"the oldest goes", 2, {0, 1, 2}, -1, {1, 2}, {0}},
        {"a use keeps a chunk", 2, {0, 1, 2}, 0, {0, 2}, {1}},
        {"a limit below two counts as two", 1, {5, 6, 7}, -1, {6, 7}, {5}},
        {"re-inserting a chunk replaces it", 3, {4, 4, 4}, -1, {4}, {}},
    };
    for (const Case& c : cases) {
        ChunkCache cache;
        cache.setLimit(c.limit);
        for (size_t i = 0; i < c.inserts.size(); ++i) {
            // The use comes just before the insert that goes over the limit: with limit 2 and
            // inserts 0, 1, 2, using 0 leaves 1 as the least recent, so 1 is the chunk dropped.
            if (i + 1 == c.inserts.size() && c.usedBeforeLast >= 0) {
                ASSERT_NE(cache.use(c.usedBeforeLast), nullptr) << c.name;
            }
            cache.insert(c.inserts[i], rowsOf(c.inserts[i], 3));
        }
        for (int chunk : c.kept) {
            const ChunkCache::Rows* rows = cache.peek(chunk);
            ASSERT_NE(rows, nullptr) << c.name << ": chunk " << chunk;
            EXPECT_EQ(rows->at(2).at(0).toInt(), chunk * 1000 + 2) << c.name;
        }
        for (int chunk : c.dropped) EXPECT_FALSE(cache.contains(chunk)) << c.name << ": chunk " << chunk;
        EXPECT_EQ(cache.chunkCount(), int(c.kept.size())) << c.name;
        // Each kept chunk has three rows; in the re-insert case chunk 4 counts once, so 3 rows,
        // not 9.
        EXPECT_EQ(cache.rowCount(), int(c.kept.size()) * 3) << c.name;
    }
}

TEST(ChunkCache, PeekDoesNotCountAsUseAndClearEmpties) {
    ChunkCache cache;
    cache.setLimit(2);
    cache.insert(0, rowsOf(0, 2));
    cache.insert(1, rowsOf(1, 1));
    ASSERT_NE(cache.peek(0), nullptr); // looking at chunk 0 does not make it recent
    cache.insert(2, rowsOf(2, 1));
    EXPECT_FALSE(cache.contains(0));
    EXPECT_EQ(cache.use(0), nullptr);
    EXPECT_EQ(cache.rowCount(), 2);
    cache.clear();
    EXPECT_EQ(cache.chunkCount(), 0);
    EXPECT_EQ(cache.peek(1), nullptr);
}

} // namespace
