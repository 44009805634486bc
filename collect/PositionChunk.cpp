/*
 * Groups positions into chunks capped by distinct contracts, securities and clients, and turns
 * KeyShape's choice between one position and a chunk into SQL pieces and bindings. Each per-row
 * form returns the given piece unchanged or adds nothing. The chunk forms emit IN lists over the
 * chunk's key lists, KEY_ columns and GROUP BY. `readIds` reads back the columns that
 * `addKeyColumns` put into each result row.
 */
#include "collect/PositionChunk.h"

bool PositionChunk::add(const PositionKey& position) {
    const bool newContract = !contracts_.contains(position.contractId);
    const bool newSecurity = !securities_.contains(position.securityId);
    const bool newClient = !clients_.contains(position.clientId);
    // All three limits are checked before anything changes, so a refused position leaves the chunk
    // as it was. With places 2 and contracts {5, 6}, a position with contract 7 is refused even if
    // its security and client are already there. A position whose three ids are all present is
    // always accepted and appended again.
    if ((newContract && contracts_.size() >= places_) || (newSecurity && securities_.size() >= places_) ||
        (newClient && clients_.size() >= places_))
        return false;
    if (newContract) contracts_.append(position.contractId);
    if (newSecurity) securities_.append(position.securityId);
    if (newClient) clients_.append(position.clientId);
    positions_.append(position);
    return true;
}

void PositionChunk::clear() {
    positions_.clear();
    contracts_.clear();
    securities_.clear();
    clients_.clear();
}

QString KeyShape::contractCondition(const char* perRowPiece, const char* column) const {
    if (perRow()) return QString::fromUtf8(perRowPiece);
    return QStringLiteral("AND ") + contracts().in(QLatin1String(column));
}

QString KeyShape::securityCondition(const char* perRowPiece, const char* column, const char* keyword) const {
    if (perRow()) return QString::fromUtf8(perRowPiece);
    // The keyword lets a security list open the WHERE clause; `addPosition` writes its own "WHERE
    // ".
    return QLatin1String(keyword) + u' ' + securities().in(QLatin1String(column));
}

QString KeyShape::listingAfterComma(const char* perRowPiece, const char* day) const {
    return perRow() ? QString::fromUtf8(perRowPiece) : QStringLiteral(", ") + listing(day);
}

void KeyShape::addKeyColumns(SqlPieces& s, const char* client, const char* security, const char* contract) const {
    if (perRow()) return;
    s << QStringLiteral(", %1 KEY_SFOSB, %2 KEY_SFVP, %3 KEY_IDPOG")
             .arg(QLatin1String(client), QLatin1String(security), QLatin1String(contract));
}

void KeyShape::addGrouping(SqlPieces& s, const char* client, const char* security, const char* contract) const {
    if (perRow()) return;
    s << QStringLiteral("GROUP BY %1, %2, %3").arg(QLatin1String(client), QLatin1String(security), QLatin1String(contract));
}

QString KeyShape::listing(const char* day) const {
    // Per security, as the per-row piece: the listing rows whose SFKTC is the security's largest
    // up to the day.
    return QStringLiteral("(SELECT KL.SFTRG, KL.SFVP FROM KTC KL WHERE %1 AND KL.SFKTC=(SELECT MAX(SFKTC) FROM KTC "
                          "WHERE KTC.DAN<= :%2 AND KTC.SFVP=KL.SFVP)) K")
        .arg(securities().in(QStringLiteral("KL.SFVP")), QLatin1String(day));
}

// All three lists are bound for every statement, whichever of them its text names.
void KeyShape::bind(store::Query& query, const PositionChunk& chunk) const {
    contracts().bind(query, chunk.contracts());
    securities().bind(query, chunk.securities());
    clients().bind(query, chunk.clients());
}

// The column order (client, security, contract) matches `idsOf`, so a position's ids find the rows
// filed under them.
PositionIds readIds(const store::Query& query) {
    return {query.integer(QStringLiteral("KEY_SFOSB")), query.integer(QStringLiteral("KEY_SFVP")),
            query.integer(QStringLiteral("KEY_IDPOG"))};
}
