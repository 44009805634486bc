#pragma once

#include "store/KeyList.h"
#include "store/Query.h"
#include "store/SqlPieces.h"

#include <QHash>
#include <QList>
#include <QString>

/// The position being valued: its ids, and the ISIN to name it in messages.
struct PositionKey {
    qint32 clientId = 0;
    qint32 securityId = 0;
    qint32 contractId = 0;
    QString isin;
};

/// A position's ids as a key of the values a set-based statement gives back.
struct PositionIds {
    qint32 client = 0;
    qint32 security = 0;
    qint32 contract = 0;
    friend bool operator==(const PositionIds&, const PositionIds&) = default;
    friend size_t qHash(const PositionIds& k, size_t seed = 0) { return qHashMulti(seed, k.client, k.security, k.contract); }
};

inline PositionIds idsOf(const PositionKey& p) { return {p.clientId, p.securityId, p.contractId}; }

/// Positions valued together by one statement per kind: their distinct contracts, securities and
/// clients, each at most `places`.
class PositionChunk {
public:
    explicit PositionChunk(int places) : places_(places) {}

    /// Adds a position; false (and nothing added) when its contract, security or client would pass the places.
    bool add(const PositionKey& position);
    bool isEmpty() const { return positions_.isEmpty(); }
    void clear();

    const QList<PositionKey>& positions() const { return positions_; }
    const QList<qint32>& contracts() const { return contracts_; }
    const QList<qint32>& securities() const { return securities_; }
    const QList<qint32>& clients() const { return clients_; }

private:
    int places_;
    QList<PositionKey> positions_;
    QList<qint32> contracts_;
    QList<qint32> securities_;
    QList<qint32> clients_;
};

/// How a statement names the positions it values: one position by its parameters (:SFOSB, :SFVP,
/// :IDPOG), or the positions of a chunk by key lists of `places` places (:IDPOG_1, :SFVP_1,
/// :SFOSB_1, ...), with the position's ids as the result's columns KEY_SFOSB, KEY_SFVP,
/// KEY_IDPOG and the result grouped by them. A group holds exactly the rows the per-row
/// statement of that position reads, so it sums to the same values.
struct KeyShape {
    int places = 0; ///< 0: one position

    bool perRow() const { return places == 0; }
    store::KeyList contracts() const { return {QStringLiteral("IDPOG"), places}; }
    store::KeyList securities() const { return {QStringLiteral("SFVP"), places}; }
    store::KeyList clients() const { return {QStringLiteral("SFOSB"), places}; }

    /// The per-row piece as it stands, or "AND column IN (...)" ("WHERE ..." with that keyword)
    /// over the chunk's contracts (`column` names a contract) or securities.
    QString contractCondition(const char* perRowPiece, const char* column) const;
    QString securityCondition(const char* perRowPiece, const char* column, const char* keyword = "AND") const;
    /// The position's ids as result columns, before the FROM piece (nothing for one position).
    void addKeyColumns(SqlPieces& s, const char* client, const char* security, const char* contract) const;
    /// The grouping by the position's ids, at the end (nothing for one position).
    void addGrouping(SqlPieces& s, const char* client, const char* security, const char* contract) const;
    /// The latest listing of each of the chunk's securities up to the day `day` (a placeholder
    /// name), as the derived table K: "(SELECT ...) K".
    QString listing(const char* day) const;
    /// The per-row piece as it stands, or ", " and the chunk's listing.
    QString listingAfterComma(const char* perRowPiece, const char* day) const;

    /// Binds the chunk's contracts, securities and clients to the lists a statement names.
    void bind(store::Query& query, const PositionChunk& chunk) const;
};

/// The ids of the current row of a set-based statement.
PositionIds readIds(const store::Query& query);
